/*
 * Builds text from a format string with numbered items such as {0,8:N2}, and turns numbers into
 * text under standard and custom specifiers. TryFormat runs FormatInto, which copies literals and
 * hands each item's specifier to the argument's AppendTo. There a number becomes a Decimal, a
 * string of digits with a power of ten, and one of the text writers rounds and prints it, so that
 * rounding, grouping and padding work on digits and not on binary floating point. Errors travel up
 * as pointers to fixed messages, null meaning success.
 */
#include "base/Format.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace Veldra {

namespace {

const char* const BadFormat = "Input string was not in a correct format.";
const char* const BadIndex =
    "Index (zero based) must be greater than or equal to zero and less than the size of the argument list.";
const char* const InvalidSpecifier = "Format specifier was invalid.";

// A number as decimal digits: value = 0.d1d2d3... x 10^exponent. No leading zeros; empty digits mean zero.
struct Decimal {
    // 12.5 is held as digits "125" with exponent 2, and 0.05 as "5" with exponent -1.
    bool negative = false;
    std::string digits;
    int exponent = 0;

    bool IsZero() const { return digits.empty(); }

    // Restores the form without outer zeros. A dropped leading zero lowers the exponent, since the
    // next digit moves up to the point: "0125" with exponent 3 becomes "125" with exponent 2.
    // Trailing zeros carry no value, so dropping them leaves the exponent alone. The sign survives
    // even for zero, which GeneralText relies on to print "-0".
    void Trim() {
        std::size_t lead = 0;
        while (lead < digits.size() && digits[lead] == '0') {
            ++lead;
        }
        if (lead == digits.size()) {
            digits.clear();
            exponent = 0;
            return;
        }
        digits.erase(0, lead);
        exponent -= static_cast<int>(lead);
        while (!digits.empty() && digits.back() == '0') {
            digits.pop_back();
        }
    }

    // Keeps `keep` leading digits, rounding half away from zero.
    void RoundToDigits(int keep) {
        if (keep >= static_cast<int>(digits.size())) {
            return;
        }
        // A negative count means the value is less than a tenth of the last kept place, so it
        // rounds to zero: 0.004 to one decimal gives -2 + 1 = -1. A count of zero still goes on
        // below, because the first digit may round up: 0.06 to one decimal becomes 0.1.
        if (keep < 0) {
            digits.clear();
            exponent = 0;
            return;
        }
        bool up = digits[keep] >= '5';
        digits.resize(keep);
        if (up) {
            int pos = keep - 1;
            while (pos >= 0 && digits[pos] == '9') {
                digits[pos] = '0';
                --pos;
            }
            // The carry ran through every kept digit, so a new leading 1 is needed. Rounding 9.96
            // to two digits turns "99" into "00", then "100" with exponent 2, which trims to "1"
            // and reads as 10.
            if (pos < 0) {
                digits.insert(digits.begin(), '1');
                ++exponent;
            } else {
                ++digits[pos];
            }
        }
        Trim();
    }
    // The exponent is the number of digits before the point, so 12.345 to two decimals keeps 2 + 2
    // = 4 digits and gives 12.35.
    void RoundToDecimals(int decimals) { RoundToDigits(exponent + decimals); }

    // The digit at decimal position p, where p = 0 is the first integer digit left of the point... expressed as
    // the power of ten: DigitAt(0) is the units digit, DigitAt(-1) the tenths.
    char DigitAt(int power) const {
        // For 12.5 (digits "125", exponent 2), power 0 gives index 1, the '2', and power -1 gives
        // the '5'. Places outside the stored digits read as '0', which is how the writers get
        // their padding without checking lengths.
        int index = exponent - 1 - power;
        if (index < 0 || index >= static_cast<int>(digits.size())) {
            return '0';
        }
        return digits[index];
    }
};

Decimal FromUnsigned(unsigned long long v, bool negative) {
    Decimal d;
    d.negative = negative;
    if (v == 0) {
        return d;
    }
    d.digits = std::to_string(v);
    // Taken before trimming, while the length still equals the count of integer digits: 1200
    // becomes "12" with exponent 4.
    d.exponent = static_cast<int>(d.digits.size());
    d.Trim();
    return d;
}

Decimal FromSigned(long long v) {
    if (v < 0) {
        // Subtracting in unsigned arithmetic gives the right magnitude for the smallest long long
        // too, where negating the signed value would overflow.
        return FromUnsigned(0ULL - static_cast<unsigned long long>(v), true);
    }
    return FromUnsigned(static_cast<unsigned long long>(v), false);
}

// The value must be finite, as the text of an infinity or NaN has no exponent to split off;
// callers deal with those first. T matters: to_chars without a precision writes the fewest digits
// that read back to the same T, so 0.1 as a float gives just "1", but widened to double it would
// give a long tail of digits.
template <typename T> Decimal FromFloating(T v) {
    Decimal d;
    d.negative = std::signbit(v);
    T a = std::fabs(v);
    if (a == 0) {
        return d;
    }
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific);
    std::string_view s(buf, static_cast<std::size_t>(res.ptr - buf));
    std::size_t e = s.find('e');
    std::string mant(s.substr(0, e));
    int exp10 = std::atoi(std::string(s.substr(e + 1)).c_str());
    for (char c : mant) {
        if (c != '.') {
            d.digits += c;
        }
    }
    // Scientific text has one digit before the point and Decimal has none, hence the extra one:
    // 12.5 is written 1.25e+01 and becomes "125" with exponent 2.
    d.exponent = exp10 + 1;
    d.Trim();
    return d;
}

bool IsFloating(FormatArg::Kind k) {
    return k == FormatArg::Kind::Float || k == FormatArg::Kind::Double;
}

// Reads the digits after the format letter, so "N2" gives 2. A lone letter gives the fallback, and
// any other character after it gives -2, which sends the whole specifier to CustomText.
int ParsePrecision(std::string_view specifier, int fallback) {
    if (specifier.size() <= 1) {
        return fallback;
    }
    int value = 0;
    for (std::size_t i = 1; i < specifier.size(); ++i) {
        char c = specifier[i];
        if (c < '0' || c > '9') {
            return -2; // not a standard format: treat as custom
        }
        // Saturates instead of overflowing; the caller clamps to MaxFormatPrecision.
        value = std::min(value * 10 + (c - '0'), MaxFormatPrecision + 1);
    }
    return std::min(value, MaxFormatPrecision);
}

void AppendGroupedInteger(std::string& out, const Decimal& d, bool grouped, int minDigits = 1) {
    int intDigits = std::max(d.exponent, 0);
    if (intDigits < minDigits) {
        intDigits = minDigits;
    }
    // Walks down the powers of ten and puts a comma after each digit whose power is a multiple of
    // three, bar the units: 1234567 gets them after powers 6 and 3. Minimum digits come out as
    // leading zeros, and the default of one puts the 0 in front of 0.5.
    for (int p = intDigits - 1; p >= 0; --p) {
        out += d.DigitAt(p);
        if (grouped && p > 0 && p % 3 == 0) {
            out += ',';
        }
    }
}

void AppendFraction(std::string& out, const Decimal& d, int decimals) {
    if (decimals <= 0) {
        return;
    }
    out += '.';
    for (int p = -1; p >= -decimals; --p) {
        out += d.DigitAt(p);
    }
}

// "F" and "N": fixed decimals, grouped for "N".
std::string FixedText(Decimal d, int decimals, bool grouped) {
    // Rounding has to come before the sign test, so that -0.001 with two decimals prints as 0.00
    // without a minus.
    d.RoundToDecimals(decimals);
    std::string out;
    if (d.negative && !d.IsZero()) {
        out += '-';
    }
    AppendGroupedInteger(out, d, grouped);
    AppendFraction(out, d, decimals);
    return out;
}

std::string ExponentText(Decimal d, int decimals, bool upper, int minExpDigits, bool plusSign) {
    d.RoundToDigits(decimals + 1);
    std::string out;
    if (d.negative && !d.IsZero()) {
        out += '-';
    }
    // Read after rounding, because a carry can raise it: 9.99 with one decimal becomes 1.0E+001.
    // The one taken off accounts for the digit that stands before the point.
    int exp = d.IsZero() ? 0 : d.exponent - 1;
    out += d.IsZero() ? '0' : d.digits[0];
    if (decimals > 0) {
        out += '.';
        for (int i = 1; i <= decimals; ++i) {
            out += i < static_cast<int>(d.digits.size()) ? d.digits[i] : '0';
        }
    }
    out += upper ? 'E' : 'e';
    if (exp < 0) {
        out += '-';
    } else if (plusSign) {
        out += '+';
    }
    std::string e = std::to_string(std::abs(exp));
    while (static_cast<int>(e.size()) < minExpDigits) {
        e.insert(e.begin(), '0');
    }
    out += e;
    return out;
}

// "G" (and the default for floats): the shortest form with `digits` significant digits, scientific when the
// exponent is at least `sciThreshold` or -5 and below.
std::string GeneralText(Decimal d, int digits, int sciThreshold, bool upper) {
    // Zero digits means no rounding, which keeps the shortest round-trip digits of a float.
    if (digits > 0) {
        d.RoundToDigits(digits);
    }
    if (d.IsZero()) {
        return d.negative ? "-0" : "0";
    }
    int exp = d.exponent - 1;
    std::string out;
    if (d.negative) {
        out += '-';
    }
    // With a threshold of 7, 1234567 (exponent 6) is written out and 12345678 becomes
    // 1.2345678E+07. At the small end 0.0001 is written out and 0.00001 becomes 1E-05.
    if (exp >= sciThreshold || exp < -4) {
        out += d.digits[0];
        if (d.digits.size() > 1) {
            out += '.';
            out.append(d.digits, 1);
        }
        out += upper ? "E" : "e";
        out += exp < 0 ? '-' : '+';
        std::string e = std::to_string(std::abs(exp));
        if (e.size() < 2) {
            e.insert(e.begin(), '0');
        }
        out += e;
        return out;
    }
    AppendGroupedInteger(out, d, false);
    // Digits left over after the point: 3 - 2 = 1 for 12.5, and 1 + 1 = 2 for 0.05. It is negative
    // for 1200, where AppendFraction writes nothing.
    int fracDigits = static_cast<int>(d.digits.size()) - d.exponent;
    AppendFraction(out, d, fracDigits);
    return out;
}

std::string HexText(unsigned long long v, int minDigits, bool upper) {
    const char* hex = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    // The test comes last so that zero still yields one digit.
    do {
        out.insert(out.begin(), hex[v & 15]);
        v >>= 4;
    } while (v != 0);
    if (static_cast<int>(out.size()) < minDigits) {
        out.insert(0, static_cast<std::size_t>(minDigits) - out.size(), '0'); // at once: a precision may be large
    }
    return out;
}

// Splits a custom format into its sections on unquoted ';' (any after the third are left out);
// answers how many there are, at most three.
int SplitSections(std::string_view format, std::string_view (&sections)[3]) {
    int sectionCount = 0;
    std::size_t start = 0;
    char quote = 0;
    for (std::size_t i = 0; i <= format.size(); ++i) {
        // The loop runs one step past the text so that its end closes a section just as a ';'
        // does. An empty format therefore gives one empty section.
        if (i == format.size() || (format[i] == ';' && quote == 0)) {
            if (sectionCount < 3) {
                sections[sectionCount++] = format.substr(start, i - start);
            }
            start = i + 1;
            continue;
        }
        char c = format[i];
        if (quote != 0) {
            if (c == quote) {
                quote = 0;
            }
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '\\') {
            // Steps over the escaped character, so an escaped ';' or quote has no effect here.
            ++i;
        }
    }
    return sectionCount;
}

// What a section's placeholders ask for: integer placeholders and the minimum of integer digits, the most and the
// fewest decimals, the thousands scaled away by commas before the point, the percent signs and the grouping.
struct PatternShape {
    int intPlaceholders = 0;
    int minInt = 0;
    int maxDec = 0;
    int minDec = 0;
    int scale = 0;
    int percent = 0;
    bool grouping = false;
};

// Measures the pattern before anything is written, since the first digit printed depends on how
// many placeholders follow. Quotes, escapes and the first point must be read the same way as in
// WritePattern, or the counts would not match the placeholders met there.
PatternShape AnalysePattern(std::string_view pattern) {
    PatternShape shape;
    bool seenPoint = false, seenZeroInt = false;
    char quote = 0;
    int pendingCommas = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        if (quote != 0) {
            if (c == quote) {
                quote = 0;
            }
            continue;
        }
        switch (c) {
        case '\'':
        case '"':
            quote = c;
            break;
        case '\\':
            ++i;
            break;
        case '0':
        case '#':
            // A comma means grouping once another integer placeholder follows it, as in "#,##0".
            // Commas still pending at the point, or at the end of a pattern without one, scale by
            // a thousand each instead, so "0,," shows millions.
            if (pendingCommas > 0 && !seenPoint) {
                shape.grouping = true;
            }
            pendingCommas = 0;
            if (seenPoint) {
                ++shape.maxDec;
                if (c == '0') {
                    // The last '0' sets the minimum, and any '#' before it counts as required:
                    // "0.0#0#" has at most four decimals and at least three.
                    shape.minDec = shape.maxDec;
                }
            } else {
                ++shape.intPlaceholders;
                if (c == '0') {
                    seenZeroInt = true;
                }
                // From the first '0' on, each integer placeholder is a required digit: "#,##0"
                // needs one, "0##" three.
                if (seenZeroInt) {
                    ++shape.minInt;
                }
            }
            break;
        case '.':
            if (!seenPoint) {
                shape.scale += pendingCommas;
                pendingCommas = 0;
                seenPoint = true;
            }
            break;
        case ',':
            if (!seenPoint && shape.intPlaceholders > 0) {
                ++pendingCommas;
            }
            break;
        case '%':
            ++shape.percent;
            break;
        default:
            break;
        }
    }
    if (!seenPoint) {
        shape.scale += pendingCommas;
    }
    return shape;
}

// Writes the rounded value through the section's pattern: literals as they stand, digits at the placeholders.
void WritePattern(const Decimal& d, std::string_view pattern, const PatternShape& shape, int intDigits, int fracShown,
                  std::string& out) {
    int intEmitted = 0; // integer placeholders met so far
    int decEmitted = 0;
    bool pointDone = false;
    char quote = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        if (quote != 0) {
            if (c == quote) {
                quote = 0;
            } else {
                out += c;
            }
            continue;
        }
        switch (c) {
        case '\'':
        case '"':
            quote = c;
            break;
        case '\\':
            if (i + 1 < pattern.size()) {
                out += pattern[++i];
            }
            break;
        case '0':
        case '#':
            if (!pointDone) {
                // Placeholder k of intPlaceholders takes the digit at power (intPlaceholders - 1 - k); the first
                // one also takes every digit above the placeholders.
                int power = shape.intPlaceholders - 1 - intEmitted;
                // The first placeholder takes the overflow: 12345 through "00" writes 1234 at the
                // first and 5 at the second. When the number is shorter than the pattern, places
                // at or above intDigits write nothing, so 5 through "###" is just 5, while "000"
                // raises intDigits to 3 and gives 005.
                int top = intEmitted == 0 ? intDigits - 1 : power;
                for (int p = top; p >= power; --p) {
                    if (p < intDigits) {
                        out += d.DigitAt(p);
                        if (shape.grouping && p > 0 && p % 3 == 0) {
                            out += ',';
                        }
                    }
                }
                ++intEmitted;
            } else {
                ++decEmitted;
                // Placeholders past fracShown are optional decimals that turned out to be zero,
                // and they leave no trace.
                if (decEmitted <= fracShown) {
                    out += d.DigitAt(-decEmitted);
                }
            }
            break;
        case '.':
            if (!pointDone) {
                pointDone = true;
                // A pattern such as ".00" has no placeholder to carry the integer digits, so they
                // are written at the point: 12.5 gives 12.50.
                if (intEmitted == 0 && intDigits > 0) {
                    for (int p = intDigits - 1; p >= 0; --p) {
                        out += d.DigitAt(p);
                    }
                }
                // The point goes too when no decimals are left, so 3 through "0.##" is 3.
                if (fracShown > 0) {
                    out += '.';
                }
            } else {
                out += c;
            }
            break;
        // Commas already took effect through the shape, as grouping or scaling.
        case ',':
            break;
        default:
            out += c;
            break;
        }
    }
}

// Custom numeric formats: "0", "#", ".", ",", "%", literals in quotes, backslash escapes, up to three sections.
std::string CustomText(Decimal d, std::string_view format) {
    std::string_view sections[3];
    const int sectionCount = SplitSections(format, sections);
    std::string_view pattern = sections[0];
    bool explicitSign = false;
    // A negative section of its own replaces the automatic minus: -5 through "0;(0)" gives (5).
    if (d.negative && !d.IsZero() && sectionCount >= 2 && !sections[1].empty()) {
        pattern = sections[1];
        explicitSign = true;
    }

    const PatternShape shape = AnalysePattern(pattern);
    // Moving the exponent multiplies by 100 for each percent sign and divides by 1000 for each
    // scaling comma, without touching the digits: 0.25 through "0%" gives 25%.
    d.exponent += 2 * shape.percent - 3 * shape.scale;
    // Zero has no digits, but a shifted exponent would still count as integer places and print 00%
    // for "0%".
    if (d.IsZero()) {
        d.exponent = 0;
    }
    d.RoundToDecimals(shape.maxDec);
    // Asked after rounding, so 0.2 through "0;-0;none" also gives none. The recursion stops after
    // one level, since a section holds no further unquoted ';'.
    if (d.IsZero() && sectionCount >= 3 && !sections[2].empty()) {
        return CustomText(Decimal{}, sections[2]);
    }

    int intDigits = std::max(std::max(d.exponent, 0), shape.minInt);
    int fracShown = shape.maxDec;
    // Drops zero decimals from the right down to the required ones: 1.5 through "0.0##" goes from
    // three to one.
    while (fracShown > shape.minDec && d.DigitAt(-fracShown) == '0') {
        --fracShown;
    }

    std::string out;
    if (d.negative && !d.IsZero() && !explicitSign) {
        out += '-';
    }
    WritePattern(d, pattern, shape, intDigits, fracShown, out);
    return out;
}

// Strips spaces alone: "{ 0 , 5 }" reads like "{0,5}", while a tab is refused later as a character
// that is no digit.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') {
        s.remove_prefix(1);
    }
    while (!s.empty() && s.back() == ' ') {
        s.remove_suffix(1);
    }
    return s;
}

} // namespace

FormatArg::FormatArg(const FormatArg& other)
    : kind(other.kind), text(other.text), enumName(other.enumName), charStore(other.charStore) {
    u = other.u;
    // The text may view the source's own charStore. The copy must view its own instead, or it
    // would dangle once the source is gone.
    if (kind == Kind::String && other.text.data() == &other.charStore) {
        text = std::string_view(&charStore, 1);
    }
}

std::string FloatToString(float value) {
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value > 0 ? "Infinity" : "-Infinity";
    }
    return GeneralText(FromFloating(value), 0, 7, true);
}

std::string DoubleToString(double value) {
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value > 0 ? "Infinity" : "-Infinity";
    }
    // Doubles stay in plain notation up to fifteen integer digits, where FloatToString stops at
    // seven; 1e15 prints as 1E+15.
    return GeneralText(FromFloating(value), 0, 15, true);
}

// Appends the argument to out and answers null, or answers the reason when the specifier does not
// suit the value. Null adds nothing, and null, bool and string arguments ignore the specifier.
const char* FormatArg::AppendTo(std::string& out, std::string_view specifier) const {
    switch (kind) {
    case Kind::Null:
        return nullptr;
    case Kind::Bool:
        out += i ? "True" : "False";
        return nullptr;
    case Kind::String:
        out += text;
        return nullptr;
    case Kind::Enum:
        if (specifier.empty() || specifier == "G" || specifier == "g" || specifier == "F" || specifier == "f") {
            out += enumName;
            return nullptr;
        }
        break; // numeric formats of the value below
    default:
        break;
    }

    const bool floating = IsFloating(kind);
    // Has to precede the conversion below, which needs a finite value. The specifier plays no part
    // for these.
    if (floating && !std::isfinite(d)) {
        if (std::isnan(d)) {
            out += "NaN";
        } else {
            out += d > 0 ? "Infinity" : "-Infinity";
        }
        return nullptr;
    }
    Decimal dec;
    if (floating) {
        // Narrowed back to float first, so that the digits are the shortest for a float: 0.1 and
        // not 0.10000000149011612.
        dec = kind == Kind::Float ? FromFloating(static_cast<float>(d)) : FromFloating(d);
    } else if (kind == Kind::UInt) {
        dec = FromUnsigned(u, false);
    } else {
        dec = FromSigned(i);
    }

    if (specifier.empty()) {
        if (floating) {
            out += kind == Kind::Float ? FloatToString(static_cast<float>(d)) : DoubleToString(d);
        } else {
            // No exponent reaches this threshold, so integers are never written in scientific
            // form.
            out += GeneralText(dec, 0, std::numeric_limits<int>::max(), true);
        }
        return nullptr;
    }

    char f = specifier[0];
    char upper = static_cast<char>((f >= 'a' && f <= 'z') ? f - 32 : f);
    // From here -2 means a custom format and -1 a standard letter without a number, for which each
    // case picks its own default. A letter followed by digits alone is taken as standard, so an
    // unknown one such as "Z3" is an error and not literal text.
    int precision = (upper >= 'A' && upper <= 'Z') ? ParsePrecision(specifier, -1) : -2;
    if (precision != -2 && upper >= 'A' && upper <= 'Z') {
        switch (upper) {
        case 'D':
            if (floating) {
                return InvalidSpecifier;
            } else {
                std::string digits;
                // The precision is a minimum of digits and the sign is not counted in it: -7 with
                // "D3" gives -007.
                AppendGroupedInteger(digits, dec, false, std::max(precision, 1));
                if (dec.negative && !dec.IsZero()) {
                    out += '-';
                }
                out += digits;
            }
            return nullptr;
        case 'X':
            if (floating) {
                return InvalidSpecifier;
            } else {
                unsigned long long bits = kind == Kind::UInt ? u : static_cast<unsigned long long>(i);
                // -1 gives FFFFFFFF this way. Values below the int range keep all 64 bits.
                if (kind != Kind::UInt && i < 0 && i >= std::numeric_limits<int>::min()) {
                    bits &= 0xffffffffULL; // 32-bit two's complement, as for an int
                }
                out += HexText(bits, std::max(precision, 1), f == 'X');
            }
            return nullptr;
        case 'F':
            out += FixedText(dec, precision < 0 ? 2 : precision, false);
            return nullptr;
        case 'N':
            out += FixedText(dec, precision < 0 ? 2 : precision, true);
            return nullptr;
        case 'E':
            out += ExponentText(dec, precision < 0 ? 6 : precision, f == 'E', 3, true);
            return nullptr;
        case 'P':
            // Two more on the exponent is times 100: 0.125 becomes 12.50 %. Zero is left alone, as
            // its exponent would print an extra 0.
            dec.exponent += dec.IsZero() ? 0 : 2;
            out += FixedText(dec, precision < 0 ? 2 : precision, true);
            out += " %";
            return nullptr;
        case 'G':
            if (precision <= 0) {
                if (floating) {
                    out += kind == Kind::Float ? FloatToString(static_cast<float>(d)) : DoubleToString(d);
                } else {
                    out += GeneralText(dec, 0, std::numeric_limits<int>::max(), f == 'G');
                }
            } else {
                // The precision serves as both digit count and threshold: 12345 with "G3" has
                // exponent 4 and gives 1.23E+04.
                out += GeneralText(dec, precision, precision, f == 'G');
            }
            return nullptr;
        case 'R':
            if (floating) {
                out += kind == Kind::Float ? FloatToString(static_cast<float>(d)) : DoubleToString(d);
            } else {
                out += GeneralText(dec, 0, std::numeric_limits<int>::max(), true);
            }
            return nullptr;
        case 'C':
            out += "\xC2\xA4";
            out += FixedText(dec, precision < 0 ? 2 : precision, true);
            return nullptr;
        default:
            return InvalidSpecifier;
        }
    }
    out += CustomText(dec, specifier);
    return nullptr;
}

namespace {

// Formats into `out`; the reason when the format is malformed or does not fit its arguments, else null.
const char* FormatInto(std::string& out, std::string_view format, const FormatArg* args, std::size_t count) {
    // The output is emptied before any argument is read, so no argument may view text held in out.
    out.clear();
    out.reserve(format.size() + 16 * count);
    std::size_t i = 0;
    const std::size_t n = format.size();
    while (i < n) {
        char c = format[i];
        if (c == '}') {
            if (i + 1 < n && format[i + 1] == '}') {
                out += '}';
                i += 2;
                continue;
            }
            return BadFormat;
        }
        if (c != '{') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < n && format[i + 1] == '{') {
            out += '{';
            i += 2;
            continue;
        }
        // A format item: {index[,alignment][:format]}
        std::size_t close = format.find('}', i + 1);
        if (close == std::string_view::npos) {
            return BadFormat;
        }
        // The item ends at the first '}', even one inside quotes, so a specifier cannot contain
        // that character.
        std::string_view item = format.substr(i + 1, close - i - 1);
        std::string_view specifier;
        // The colon is looked for before the comma so that commas in the specifier are not taken
        // for an alignment: "{0,8:#,##0}" splits into index 0, width 8 and "#,##0".
        std::size_t colon = item.find(':');
        if (colon != std::string_view::npos) {
            specifier = item.substr(colon + 1);
            item = item.substr(0, colon);
        }
        std::string_view alignText;
        std::size_t comma = item.find(',');
        if (comma != std::string_view::npos) {
            alignText = Trim(item.substr(comma + 1));
            item = item.substr(0, comma);
            if (alignText.empty()) {
                return BadFormat;
            }
        }
        item = Trim(item);
        if (item.empty()) {
            return BadFormat;
        }
        std::size_t index = 0;
        for (char ch : item) {
            if (ch < '0' || ch > '9') {
                return BadFormat;
            }
            index = index * 10 + static_cast<std::size_t>(ch - '0');
            // Checked at each digit, so a long run of digits is refused before the index can
            // overflow.
            if (index > 1000000) {
                return BadIndex;
            }
        }
        int alignment = 0;
        if (!alignText.empty()) {
            bool negative = alignText[0] == '-';
            std::string_view digits = negative ? alignText.substr(1) : alignText;
            if (digits.empty()) {
                return BadFormat;
            }
            for (char ch : digits) {
                if (ch < '0' || ch > '9') {
                    return BadFormat;
                }
                // Saturates, then clamps: a huge width pads to the cap instead of allocating it.
                alignment = std::min(alignment * 10 + (ch - '0'), MaxFormatAlignment);
            }
            if (negative) {
                alignment = -alignment;
            }
        }
        if (index >= count) {
            return BadIndex;
        }
        std::size_t start = out.size();
        if (const char* error = args[index].AppendTo(out, specifier)) {
            return error;
        }
        std::size_t width = out.size() - start;
        std::size_t want = static_cast<std::size_t>(std::abs(alignment));
        if (width < want) {
            // A positive alignment pads on the left and a negative one on the right: 42 gives
            // three spaces and 42 for {0,5}, and 42 and three spaces for {0,-5}. The width is
            // measured in bytes of out, and longer text is not cut.
            if (alignment > 0) {
                out.insert(start, want - width, ' ');
            } else {
                out.append(want - width, ' ');
            }
        }
        i = close + 1;
    }
    return nullptr;
}

} // namespace

bool TryFormat(std::string_view format, const FormatArg* args, std::size_t count, std::string& out,
               std::string* error) {
    const char* reason = nullptr;
    try {
        reason = FormatInto(out, format, args, count);
    } catch (const std::exception&) {
        reason = "Out of memory.";
    }
    if (reason != nullptr) {
        // A failed run may leave part of the text behind; clearing it means the caller gets the
        // whole result or an empty string.
        out.clear();
        if (error != nullptr) {
            *error = reason;
        }
        return false;
    }
    return true;
}

std::string Format(std::string_view format, const FormatArg* args, std::size_t count) {
    std::string out;
    if (TryFormat(format, args, count, out)) {
        return out;
    }
    try {
        // A format that fails comes back as it was written, placeholders included, so callers get
        // text and no error. Should even that copy fail, the result is empty.
        return std::string(format);
    } catch (...) {
        return {};
    }
}

std::string Format(std::string_view format, std::initializer_list<FormatArg> args) {
    return Format(format, args.begin(), args.size());
}

} // namespace Veldra
