// The build's identity, the analytics component without a service, screen recording reported unsupported, and
// the native library's entry points bound by export name.

#include "base/Version.h"
#include "platform/GoogleAnalytics.h"
#include "platform/NativeExtensions.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

// Pins what a build without release identity, store services or a screen recorder answers, so
// callers can rely on harmless fixed values: false from every recording query, nothing thrown, and
// a timestamp of zero. The tests after it cover two pieces of process-wide state, the analytics
// instance pointer and the table of native exports, and so depend on nothing having set that
// instance earlier.
TEST(BuildIdentity, IsADevelopmentBuildWhoseStubsAnswerNothing) {
    EXPECT_STREQ(Version::Name, "dev");
    EXPECT_EQ(Version::Timestamp, 0u) << "0 turns the new-version check off";
    EXPECT_STREQ(Version::CommitHash, "");

    // stopRecording is asked with both argument values, so neither of them turns the answer to
    // true.
    for (bool answer : {ReplayKit::isReplayKitSupported(), ReplayKit::isAvailable(), ReplayKit::isRecording(),
                        ReplayKit::hasRecording(), ReplayKit::showRecordingPreview(), ReplayKit::startRecording(),
                        ReplayKit::stopRecording(true), ReplayKit::stopRecording(false)}) {
        EXPECT_FALSE(answer);
    }
    // It returns nothing, so all that is checked is that discarding works with no recording
    // present.
    ReplayKit::discardRecording();
}

TEST(BuildIdentity, TheFirstAnalyticsComponentThatWakesStaysTheInstance) {
    // A component still alive from elsewhere would make first.Awake() return false, so the test
    // stops here instead of failing further down for the wrong reason.
    ASSERT_EQ(GoogleAnalytics::Instance(), nullptr);
    {
        GoogleAnalytics first;
        EXPECT_TRUE(first.Awake());
        GoogleAnalytics later;
        EXPECT_FALSE(later.Awake()) << "a later scene's component destroys itself";
        EXPECT_EQ(GoogleAnalytics::Instance(), &first);
        EXPECT_FALSE(first.Event("game", "start", "london", 3));
        EXPECT_FALSE(first.Dispatch("a=b"));
        first.SetScreen("Menu");
    }
    // Both components are gone here; the instance pointer must be cleared with its owner or it
    // would dangle.
    EXPECT_EQ(GoogleAnalytics::Instance(), nullptr);
}

TEST(NativeExtensions, EntryPointsAreBoundByExportNameOnceAndAMissingOneFailsAtItsCall) {
    EXPECT_NE(NativeExtensions::FindExport(DllUtilities::LibraryName, "transformGeoSprite"), nullptr);
    EXPECT_NE(NativeExtensions::FindExport("quelmirx", "decompressRLEImage"), nullptr) << "decompressRLEFile's export";
    // The lookup goes by export name, so the C++ method's own name finds nothing.
    EXPECT_EQ(NativeExtensions::FindExport("quelmirx", "decompressRLEFile"), nullptr);
    EXPECT_EQ(NativeExtensions::FindExport(DllUtilities::AppleArcadeLibraryName, "transformGeoSprite"), nullptr);

    using Release = void();
    Release* slot = nullptr;
    Release* bound = NativeExtensions::Bind(slot, "releaseRLEDecompressor");
    EXPECT_NE(bound, nullptr);
    // A filled slot is returned before the name is looked at; a lookup of this text would find no
    // export and throw.
    EXPECT_EQ(NativeExtensions::Bind(slot, "ignored once bound"), bound);
    Release* missing = nullptr;
    // Binding is lazy: a missing export costs nothing until the first call that needs it, which
    // then throws.
    EXPECT_THROW(NativeExtensions::Bind(missing, "decompressAudioSample"), std::runtime_error);
    EXPECT_FALSE(NativeExtensions::getWindowMoving());
    EXPECT_EQ(NativeExtensions::GetAndroidAssetManager(), nullptr);
    NativeExtensions::releaseRLEDecompressor();
}
