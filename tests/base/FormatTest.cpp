#include "base/Format.h"
#include "app/DeviceTraits.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using Veldra::FormatArg;
using Veldra::FormatError;
using Veldra::FormatV;

namespace {

struct Case {
    const char* format;
    FormatArg arg;
    const char* expected;
};

} // namespace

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

TEST(Format, MalformedFormatsThrow) {
    const char* bad[] = {"{", "}", "{0", "{a}", "{}", "{1}", "{ }", "{0,}", "{0,x}", "a } b", "{99999999999}"};
    for (const char* f : bad) {
        EXPECT_THROW(FormatV(f, 1), FormatError) << f;
    }
    EXPECT_THROW(FormatV("{0:D2}", 1.5f), FormatError);
    EXPECT_THROW(FormatV("{0:Q}", 1), FormatError);
    EXPECT_THROW(FormatV("{0:N999999999}", 1), FormatError);
}

TEST(Format, FloatTextReadsBack) {
    const float values[] = {0.8333333f, 1.0f / 3.0f, 3.4028235e38f, 1.4e-45f, 123.456f, 0.3f};
    for (float v : values) {
        std::string text = Veldra::FloatToString(v);
        EXPECT_EQ(std::strtof(text.c_str(), nullptr), v) << text;
    }
}
