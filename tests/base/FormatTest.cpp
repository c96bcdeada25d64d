/*
 * Pins down the text the formatter produces, down to the last character, from composite formats
 * with .NET-style specifiers. One table runs single arguments through Format, and further tests
 * cover argument order, malformed formats, oversized numbers and the round trip of floats.
 * TryFormat reports failure through its result, an emptied output and an error text, whereas
 * Format answers the same bad input with the format itself. The tests share no state, so they can
 * run in any order.
 */
#include "base/Format.h"
#include "app/DeviceTraits.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using Veldra::FormatArg;
using Veldra::FormatV;

namespace {

// The argument's C++ type is part of the case: 0.1f and 0.1 are separate rows because float and
// double need different digit counts.
struct Case {
    const char* format;
    FormatArg arg;
    const char* expected;
};

} // namespace

// Ties round away from zero, so 0.125 gives 0.13 and 2.5 gives 3. Rounding follows the shortest
// decimal text rather than the binary value: 2.675 is stored slightly below itself yet gives 2.68.
// A negative that rounds to zero loses its sign under N1, while an unformatted -0.0f keeps it.
TEST(Format, SingleArgumentTable) {
    const Case cases[] = {
        {"{0}", 42, "42"},
        {"{0}", -7, "-7"},
        {"{0}", 0.8333333f, "0.8333333"},
        {"{0}", 0.1f, "0.1"},
        {"{0}", 1.0f / 3.0f, "0.33333334"},
        {"{0}", 20.0f, "20"},
        {"{0}", 1e7f, "1E+07"},
        {"{0}", 0.00001f, "1E-05"},
        {"{0}", 0.0001f, "0.0001"},
        {"{0}", 0.1, "0.1"},
        {"{0}", 123456789012345.0, "123456789012345"},
        {"{0}", 1e15, "1E+15"},
        {"{0}", -0.0f, "-0"},
        {"{0}", std::numeric_limits<float>::quiet_NaN(), "NaN"},
        {"{0}", -std::numeric_limits<double>::infinity(), "-Infinity"},
        {"{0}", true, "True"},
        {"{0}", false, "False"},
        {"{0}", "text", "text"},
        {"{0}", DeviceTraits::Tablet, "Tablet"},
        {"{0}", DeviceTraits::Desktop | DeviceTraits::Tablet, "Desktop, Tablet"},
        {"{0:D}", DeviceTraits::Tablet, "4"},
        {"{0:N2}", 1234.5678, "1,234.57"},
        {"{0:N2}", 0.125, "0.13"},
        {"{0:N2}", -1234.5f, "-1,234.50"},
        {"{0:N0}", 1234567, "1,234,567"},
        {"{0:N1}", -0.04, "0.0"},
        {"{0:F2}", 2.675, "2.68"},
        {"{0:F0}", 2.5, "3"},
        {"{0:F3}", 7, "7.000"},
        {"{0:D04}", 5, "0005"},
        {"{0:D4}", -42, "-0042"},
        {"{0:D}", 123, "123"},
        {"{0:X}", 255, "FF"},
        {"{0:x4}", 255, "00ff"},
        {"{0:X}", -1, "FFFFFFFF"},
        {"{0:P1}", 0.1234, "12.3 %"},
        {"{0:E2}", 12345.0, "1.23E+004"},
        {"{0:G3}", 3.14159, "3.14"},
        {"{0:0.}", 2.6f, "3"},
        {"{0:0.}", 0.4, "0"},
        {"{0:0.00}", 1.5, "1.50"},
        {"{0:0.##}", 1.5, "1.5"},
        {"{0:0.##}", 2.0, "2"},
        {"{0:00}", 7, "07"},
        {"{0:#,##0}", 1234567, "1,234,567"},
        {"{0:#.#}", 0.55, ".6"},
        {"{0:0%}", 0.25, "25%"},
        {"{0:0.0;(0.0)}", -1.25, "(1.3)"},
        {"{0:0;-0;zero}", 0, "zero"},
        {"{0:'#'0}", 3, "#3"},
        {"{0,5}", 42, "   42"},
        {"{0,-5}|", 42, "42   |"},
        {"{0:N2}", std::numeric_limits<long long>::min(), "-9,223,372,036,854,775,808.00"},
        {"{0}", std::numeric_limits<unsigned long long>::max(), "18446744073709551615"},
        {"{{{0}}}", 1, "{1}"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Veldra::Format(c.format, {FormatArg(c.arg)}), c.expected) << "format " << c.format;
    }
}

TEST(Format, SeveralArgumentsInAnyOrder) {
    EXPECT_EQ(FormatV("Main: Controller started in {0}s.", 0.25f), "Main: Controller started in 0.25s.");
    EXPECT_EQ(FormatV("{1} before {0}, {1} again", "a", 2), "2 before a, 2 again");
    EXPECT_EQ(FormatV("{0}x{1} {2} on display {3}.", 1920, 1080, "windowed", -1), "1920x1080 windowed on display -1.");
}

// Both entry points get the same bad input, since one must report the error and the other must
// swallow it.
TEST(Format, MalformedFormatsNeverThrowAndGiveTheFormatBack) {
    const char* bad[] = {"{",    "}",     "{0",    "{a}",           "{}",     "{1}",   "{ }",
                         "{0,}", "{0,x}", "a } b", "{99999999999}", "{0:D2}", "{0:Q}", "{0:X}"};
    for (const char* f : bad) {
        // Starts non-empty so that the check below proves a failed call clears it.
        std::string out = "stale";
        std::string error;
        // D and X take integers only, so these two formats are bad just because of the float; with
        // the integer 1 they would succeed.
        const FormatArg arg =
            std::string_view(f) == "{0:D2}" || std::string_view(f) == "{0:X}" ? FormatArg(1.5f) : FormatArg(1);
        EXPECT_FALSE(Veldra::TryFormat(f, &arg, 1, out, &error)) << f;
        EXPECT_TRUE(out.empty()) << f;
        EXPECT_FALSE(error.empty()) << f;
        std::string text;
        EXPECT_NO_THROW(text = Veldra::Format(f, &arg, 1)) << f;
        EXPECT_EQ(text, f);
    }
}

TEST(Format, HugePrecisionsAndWidthsAreClamped) {
    using Veldra::MaxFormatAlignment;
    using Veldra::MaxFormatPrecision;
    // Each of these asked for megabytes (or gigabytes) of digits or padding; the caps bound them.
    EXPECT_EQ(FormatV("{0:X200000}", 255), std::string(MaxFormatPrecision - 2, '0') + "FF");
    // The precision itself is too large for 64 bits, so reading it must saturate instead of
    // wrapping round to some small number.
    EXPECT_EQ(FormatV("{0:D99999999999999999999}", 7), std::string(MaxFormatPrecision - 1, '0') + "7");
    EXPECT_EQ(FormatV("{0:F99999999}", 0.5), "0." + std::string("5") + std::string(MaxFormatPrecision - 1, '0'));
    EXPECT_EQ(FormatV("{0:N999999999}", 1), "1." + std::string(MaxFormatPrecision, '0'));
    // The extra 5 characters are the exponent, "E+000".
    EXPECT_EQ(FormatV("{0:E4000000}", 1.0f).size(), std::string("1.").size() + MaxFormatPrecision + 5);
    EXPECT_EQ(FormatV("{0,99999999}", 42), std::string(MaxFormatAlignment - 2, ' ') + "42");
    EXPECT_EQ(FormatV("{0,-99999999999999}|", 42), "42" + std::string(MaxFormatAlignment - 2, ' ') + "|");
    // At the caps themselves nothing is clipped.
    EXPECT_EQ(FormatV("{0:F99}", 0.25).size(), 2u + 99u);
    EXPECT_EQ(FormatV("{0,1024}", 1).size(), 1024u);
}

// The values include the largest finite float and the smallest subnormal. Equality is exact, so
// the text must carry enough digits to pick out the same float again.
TEST(Format, FloatTextReadsBack) {
    const float values[] = {0.8333333f, 1.0f / 3.0f, 3.4028235e38f, 1.4e-45f, 123.456f, 0.3f};
    for (float v : values) {
        std::string text = Veldra::FloatToString(v);
        EXPECT_EQ(std::strtof(text.c_str(), nullptr), v) << text;
    }
}
