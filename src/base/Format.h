#pragma once
// The one composite formatter of the game: "{0}", "{1:N2}", "{0:D04}", "{2:0.}", "{0,-8}" with the invariant
// culture. Floats print in their shortest round-trip form, booleans as True/False, enumerations by name.
// Nothing here throws: a format that is malformed or does not fit its arguments is reported by TryFormat, and
// Format then gives the format text back unchanged (Veldra::Debug writes its fallback line instead).
// A precision above MaxFormatPrecision ("{0:F99999999}", "{0:X200000}") counts as MaxFormatPrecision, and a
// width above MaxFormatAlignment ("{0,99999999}") as MaxFormatAlignment, so that no format item can make the
// formatter work for seconds or allocate megabytes.

#include "engine/EnumTable.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

namespace Veldra {

// Largest precision of a standard numeric format ("F99", "X99"): a two-digit precision field, as the usual
// numeric format conventions have it; no number printed in a line of text needs more.
constexpr int MaxFormatPrecision = 99;
// Widest padding a format item may ask for, in characters, either side.
constexpr int MaxFormatAlignment = 1024;

// One argument of a composite format. String arguments are viewed, not copied: an argument list lives only for
// the call that formats it.
class FormatArg {
public:
    enum class Kind { Null, Bool, Int, UInt, Float, Double, String, Enum };

    FormatArg() : kind(Kind::Null) {}
    FormatArg(std::nullptr_t) : kind(Kind::Null) {}
    FormatArg(bool v) : kind(Kind::Bool) { i = v ? 1 : 0; }
    FormatArg(char v) : kind(Kind::String), text(&charStore, 1), charStore(v) {}
    FormatArg(signed char v) : kind(Kind::Int) { i = v; }
    FormatArg(short v) : kind(Kind::Int) { i = v; }
    FormatArg(int v) : kind(Kind::Int) { i = v; }
    FormatArg(long v) : kind(Kind::Int) { i = v; }
    FormatArg(long long v) : kind(Kind::Int) { i = v; }
    FormatArg(unsigned char v) : kind(Kind::UInt) { u = v; }
    FormatArg(unsigned short v) : kind(Kind::UInt) { u = v; }
    FormatArg(unsigned int v) : kind(Kind::UInt) { u = v; }
    FormatArg(unsigned long v) : kind(Kind::UInt) { u = v; }
    FormatArg(unsigned long long v) : kind(Kind::UInt) { u = v; }
    FormatArg(float v) : kind(Kind::Float) { d = v; }
    FormatArg(double v) : kind(Kind::Double) { d = v; }
    FormatArg(const char* v)
        : kind(v ? Kind::String : Kind::Null), text(v ? std::string_view(v) : std::string_view()) {}
    FormatArg(std::string_view v) : kind(Kind::String), text(v) {}
    FormatArg(const std::string& v) : kind(Kind::String), text(v) {}
    template <typename E, std::enable_if_t<std::is_enum_v<E> && HasEnumInfo<E>::value, int> = 0>
    FormatArg(E v) : kind(Kind::Enum), enumName(EnumName(v)) {
        i = static_cast<long long>(static_cast<std::underlying_type_t<E>>(v));
    }
    FormatArg(const FormatArg& other);
    FormatArg& operator=(const FormatArg&) = delete;

    Kind GetKind() const { return kind; }
    // Appends the argument formatted with `specifier` (the text after the colon, may be empty). The reason when the
    // specifier does not suit the argument (nothing appended then), else null.
    const char* AppendTo(std::string& out, std::string_view specifier) const;

private:
    Kind kind;
    union {
        long long i;
        unsigned long long u;
        double d = 0;
    };
    std::string_view text;
    std::string enumName;
    char charStore = 0;
};

// The formatted text; the format text itself when it is malformed or does not fit its arguments.
std::string Format(std::string_view format, std::initializer_list<FormatArg> args);
std::string Format(std::string_view format, const FormatArg* args, std::size_t count);
// The formatted text in `out`, true; or false with `out` empty and the reason in `error` (when given).
bool TryFormat(std::string_view format, const FormatArg* args, std::size_t count, std::string& out,
               std::string* error = nullptr);

template <typename... A> std::string FormatV(std::string_view format, const A&... args) {
    return Format(format, {FormatArg(args)...});
}

// Shortest text that reads back as the same float (or double), as the invariant culture writes it.
std::string FloatToString(float value);
std::string DoubleToString(double value);

} // namespace Veldra
