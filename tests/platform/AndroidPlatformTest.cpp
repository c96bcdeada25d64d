#include "platform/AndroidPlatform.h"

#include "TestSupport.h"
#include "text/LocaleDatabase.h"

#include <gtest/gtest.h>

TEST(AndroidPlatform, StartLocaleIsTheFirstDeviceLocaleThatMatches) {
    GlobalStateGuard globals;
    ASSERT_TRUE(LocaleDatabase::Instance().Load());
    struct Case {
        std::vector<std::string> device;
        const char* expected;
    };
    const Case cases[] = {
        {{"fr_CA", "en_AU"}, "fr"},    // the language matches where the region does not
        {{"xx_XX", "en_AU"}, "en_GB"}, // an unknown language: the next preference matches
        {{"zh_Hans_CN"}, "zh_CN"},
        {{"en_US"}, "en_US"},
        {{"xx"}, "zh_CN"}, // nothing matches: the edition's default
        {{}, "zh_CN"},
    };
    for (const auto& c : cases) {
        AndroidPlatform platform;
        platform.SetPreferredLocales(c.device);
        EXPECT_EQ(platform.LocaleId(), c.expected);
    }
    LogCapture log;
    AndroidPlatform platform;
    platform.SetPreferredLocales({"xx_XX", "en-GB"});
    platform.LocaleId();
    EXPECT_TRUE(log->Contains("AndroidPlatform: Platform locale #0 is xx_XX."));
    EXPECT_TRUE(log->Contains("AndroidPlatform: Found a match, as en_GB."));
    EXPECT_FLOAT_EQ(platform.GetMaximumAspectRatio(), 1.7777778f);
    EXPECT_FALSE(platform.SupportsUgc());
    EXPECT_TRUE(platform.GetUgcPaths().empty());
}
