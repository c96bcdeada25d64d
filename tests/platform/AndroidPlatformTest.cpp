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
        {{"fr_CA", "en_AU"}, "en_GB"}, // French is not complete: the next preference matches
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
    platform.SetPreferredLocales({"de_DE", "en-GB"});
    platform.LocaleId();
    EXPECT_TRUE(log->Contains("AndroidPlatform: Platform locale #0 is de_DE."));
    EXPECT_TRUE(log->Contains("AndroidPlatform: Found a match, as en_GB."));
    EXPECT_FLOAT_EQ(platform.GetMaximumAspectRatio(), 1.7777778f);
    EXPECT_FALSE(platform.SupportsUgc());
    EXPECT_TRUE(platform.GetUgcPaths().empty());
}
