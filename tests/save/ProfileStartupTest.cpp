/*
 * Runs a whole start-up, pause and quit of Main against two enciphered profile files and checks
 * what reaches the profile and what goes back to disk. The fixture puts a null screen and a fresh
 * engine time under the test on top of the private data folder. The test writes both files before
 * Main exists, changes values in memory, then deciphers the files again after the pause and after
 * the quit.
 */
#include "ProfileTestSupport.h"
#include "TestSupport.h"
#include "app/Main.h"
#include "base/Constants.h"
#include "geometry/GeoFactory.h"

#include <gtest/gtest.h>

namespace {

class ProfileStartupTest : public ProfileFolderTest {
protected:
    GlobalStateGuard globals; // start-up loads locales and sets the frame rate

    void SetUp() override {
        ProfileFolderTest::SetUp();
        Engine::Get().SetScreen(std::make_shared<NullScreen>(1280, 720, 0.0f));
        Engine::Get().Time() = EngineTime();
    }
    void TearDown() override {
        // Main is destroyed first, while the screen, folder and profile it ran with are still in
        // place.
        main.reset();
        Engine::Get().SetScreen(std::make_shared<NullScreen>());
        // Start-up sets the circle resolution from the screen; the shape factory's arc follows it.
        if (Constants::CIRCLE_RESOLUTION != circleResolution) {
            Constants::CIRCLE_RESOLUTION = circleResolution;
            GeoFactory::Instance().HandleResolutionChanged();
        }
        ProfileFolderTest::TearDown();
    }

    // A missing file or a text that can't be deciphered gives an empty string, so the find in a
    // check fails instead of the test crashing.
    std::string StoredJson(const char* name) {
        std::string error;
        return Profile::Instance().Decipher(ReadRaw(name), error).value_or("");
    }

    // Read when the fixture is constructed, before start-up can change the constant.
    int circleResolution = Constants::CIRCLE_RESOLUTION;
    std::unique_ptr<Main> main;
};

TEST_F(ProfileStartupTest, StartUpLoadsBothFilesAndPauseAndQuitSaveThem) {
    const Profile& cipher = Profile::Instance();
    WriteRaw(Profile::LocalFileName, cipher.Encipher(R"({"screenResolution": [1600, 900], "fxSupport": "Supported"})"));
    WriteRaw(Profile::RoamingFileName,
             cipher.Encipher(R"({"utcTimestamp": "5248041026427387904", "volume": 2, "viewedMessages": [77]})"));
    LogCapture log;
    main = std::make_unique<Main>();
    main->Start();
    Profile& profile = Profile::Instance();
    EXPECT_EQ(profile.ScreenWidth, 1600);
    EXPECT_EQ(profile.GetFxSupport(), FxSupport::Supported);
    EXPECT_EQ(profile.Volume(), 2);
    EXPECT_TRUE(profile.HasMessageBeenViewed(77));

    profile.SetVolume(3);
    profile.ScreenWidth = 1280;
    main->OnApplicationPause(true);
    EXPECT_NE(StoredJson(Profile::RoamingFileName).find("\"volume\":3"), std::string::npos);
    // Just the width was changed, so the height of 900 must be the one loaded from the file.
    EXPECT_NE(StoredJson(Profile::LocalFileName).find("\"screenResolution\":[1280,900]"), std::string::npos);
    main->OnApplicationPause(false);

    // Zero is worth its own save: it must be written out as a value, not dropped as unset.
    profile.SetVolume(0);
    main->OnApplicationQuit();
    EXPECT_NE(StoredJson(Profile::RoamingFileName).find("\"volume\":0"), std::string::npos);
    EXPECT_NE(StoredJson(Profile::RoamingFileName).find("\"viewedMessages\":[77]"), std::string::npos);
}

} // namespace
