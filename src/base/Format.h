#pragma once
// The one composite formatter of the game: "{0}", "{1:N2}", "{0:D04}", "{2:0.}", "{0,-8}" with the invariant
// culture. Floats print in their shortest round-trip form, booleans as True/False, enumerations by name.
// A format that does not match its arguments throws FormatError; Veldra::Debug turns that into its fallback line.

#include "engine/EnumTable.h"

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

namespace Veldra {

class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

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
    // Appends the argument formatted with `specifier` (the text after the colon, may be empty).
    void AppendTo(std::string& out, std::string_view specifier) const;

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

std::string Format(std::string_view format, std::initializer_list<FormatArg> args);
std::string Format(std::string_view format, const FormatArg* args, std::size_t count);

template <typename... A> std::string FormatV(std::string_view format, const A&... args) {
    return Format(format, {FormatArg(args)...});
}

// Shortest text that reads back as the same float (or double), as the invariant culture writes it.
std::string FloatToString(float value);
std::string DoubleToString(double value);

} // namespace Veldra
