/*
 * Drives the profile singleton through its file, cloud and notification behaviour inside a test
 * folder. The usual path is to load both files, change settings, save, then reset the singleton
 * and load again to see what survived. Loading has to come first, because saves are refused until
 * the files were looked for. Many tests write an enciphered file by hand, or decipher the stored
 * one, to check the exact JSON. Log capture shows how failures are reported, and hooks with
 * counters stand in for the platform and the cloud.
 */
#include "ProfileTestSupport.h"
#include "TestSupport.h"
#include "base/JSONTree.h"
#include "content/AchievementDatabase.h"
#include "content/CityDatabase.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

class ProfileServiceTest : public ProfileFolderTest {
protected:
    // Profile::Instance() after both files were loaded, as at start-up.
    Profile& Loaded() {
        // The results of both loads are ignored on purpose: in an empty folder they return false,
        // yet saving is allowed from then on.
        Profile& profile = Profile::Instance();
        profile.LoadLocal();
        profile.LoadRoaming();
        return profile;
    }

    // A fresh run: a new profile that reads the files again.
    Profile& Restart() {
        // Reset drops the state in memory but leaves the files. The caller must still load, which
        // gives a test time to write a file or change the environment first.
        Profile::Instance().Reset();
        return Profile::Instance();
    }

    std::string Decipher(const std::string& stored) {
        std::string error;
        // A failure comes back as the error text in angle brackets, so a comparison with the
        // expected JSON fails and shows the reason.
        return Profile::Instance().Decipher(stored, error).value_or("<" + error + ">");
    }
};

int CountStartingWith(RecordingLog& log, std::string_view prefix) {
    const std::vector<std::string> lines = log.Texts();
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test and not a search through the whole line.
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [prefix](const std::string& line) { return line.rfind(prefix, 0) == 0; }));
}

TEST_F(ProfileServiceTest, FilesAreUpperCaseHexOfDesCbcUnderTheKey) {
    Profile& profile = Loaded();
    profile.SetVolume(2);
    ASSERT_TRUE(profile.Save());
    ASSERT_TRUE(profile.SaveLocal());
    for (const char* name : {Profile::RoamingFileName, Profile::LocalFileName}) {
        SCOPED_TRACE(name);
        const std::string stored = ReadRaw(name);
        ASSERT_FALSE(stored.empty());
        // DES works on blocks of 8 bytes, and a byte takes two hex digits, so a whole number of
        // blocks is a multiple of 16 characters.
        EXPECT_EQ(stored.size() % 16, 0u);
        EXPECT_EQ(stored.find_first_not_of("0123456789ABCDEF"), std::string::npos);
        // Deciphered independently of the service: DES-CBC, key "CORNPIKE" as key and IV, PKCS #7.
        const Cipher::Key key = *Cipher::KeyFromText("CORNPIKE");
        // The same eight bytes serve as key and as initialisation vector, so the file carries no
        // vector of its own. Going through Cipher directly keeps a mistake in the profile's
        // Encipher and Decipher from cancelling itself out.
        auto plain = Cipher::DecryptDesCbc(key, key, *Cipher::FromHex(stored));
        ASSERT_TRUE(plain.has_value());
        const std::string json(plain->begin(), plain->end());
        EXPECT_EQ(json.front(), '{');
        EXPECT_EQ(json.back(), '}');
    }
    EXPECT_NE(Decipher(ReadRaw(Profile::RoamingFileName)).find("\"volume\":2"), std::string::npos);
    // The local file's members in their written order.
    EXPECT_EQ(Decipher(ReadRaw(Profile::LocalFileName)),
              R"({"screenResolution":[-1,-1],"screenWindowed":-1,"displayIndex":-1,"fxSupport":"Unknown",)"
              R"("aaProfiles":[]})");
}

TEST_F(ProfileServiceTest, ARestartReadsBackWhatWasSaved) {
    Profile& profile = Loaded();
    // The screen size and display index are plain fields, so assigning them saves nothing; the
    // explicit SaveLocal further down makes sure the final values reach the file.
    profile.ScreenWidth = 1920;
    profile.ScreenHeight = 1080;
    profile.SetIsScreenWindowed(false);
    profile.DisplayIndex = 1;
    profile.SetFxSupport(FxSupport::Supported); // saves the local file
    // Dashes are stripped from the id, so "a-b-c" is expected back as "abc" after the restart.
    profile.CreateNewAaProfile(std::make_shared<AaProfileData>("a-b-c"));
    ASSERT_TRUE(profile.SaveLocal());
    profile.SetIsNightModeOn(true);
    // The first number, 40, is the one read back as MaxTrips for this city and mode.
    profile.RecordGame("london", GameMode::CLASSIC, 40, 12, 3, 90); // saves the profile
    profile.GetCityProfile("paris");                                // asked for: written from now on
    ASSERT_TRUE(profile.Save());

    Profile& again = Restart();
    EXPECT_TRUE(again.LoadLocal());
    EXPECT_TRUE(again.LoadRoaming());
    EXPECT_EQ(again.ScreenWidth, 1920);
    EXPECT_EQ(again.ScreenHeight, 1080);
    EXPECT_FALSE(again.IsScreenWindowed());
    EXPECT_EQ(again.DisplayIndex, 1);
    EXPECT_EQ(again.GetFxSupport(), FxSupport::Supported);
    ASSERT_EQ(again.AllAaProfiles().size(), 1u);
    EXPECT_EQ(again.AllAaProfiles()[0]->Id(), "abc");
    EXPECT_TRUE(again.AllAaProfiles()[0]->IsSaved());
    EXPECT_TRUE(again.IsNightModeOn());
    EXPECT_EQ(again.GetCityProfile("london").GetStatistics(GameMode::CLASSIC).MaxTrips(), 40);
    // Merely asking for "paris" created its entry, and that entry was written even though no game
    // was recorded there.
    EXPECT_EQ(again.ProFileData().Cities().count("paris"), 1u);
    EXPECT_TRUE(again.LoadLocal()); // once per run
}

TEST_F(ProfileServiceTest, UnknownMembersOfTheFileSurviveInTheirOrder) {
    // The file is written before the first load, since a later load in the same run would not show
    // its contents.
    Profile& profile = Profile::Instance();
    WriteRaw(Profile::RoamingFileName,
             profile.Encipher(R"({"first": {"deep": [1, {"a": null}]}, "volume": 2, "second": "x", "third": [true]})"));
    ASSERT_TRUE(profile.LoadRoaming());
    profile.SetVolume(3);
    ASSERT_TRUE(profile.Save());
    const std::string json = Decipher(ReadRaw(Profile::RoamingFileName));
    // The expected text is compared as a prefix that ends at utcTimestamp, so the time of saving
    // and whatever follows it do not matter. The known member "volume" changes from 2 to 3 in its
    // old place between the unknown ones, and nested values, a null included, come through
    // untouched.
    EXPECT_EQ(
        json.rfind(R"({"first":{"deep":[1,{"a":null}]},"volume":3,"second":"x","third":[true],"utcTimestamp":)", 0), 0u)
        << json;
}

TEST_F(ProfileServiceTest, LocalFileSpecialValues) {
    struct Case {
        const char* json;
        int width;
        FxSupport fx;
        const char* line;
    };
    // A bad value costs only itself and not the file, so all three loads succeed. A resolution
    // with three entries is ignored and the width stays -1, while in [800, "x"] the good first
    // entry is still used. A stored "Testing" reads as Unsupported, whereas an unknown word or a
    // number such as 3 reads as Unknown and leads to a new test.
    const Case cases[] = {
        {R"({"fxSupport": "Testing"})", -1, FxSupport::Unsupported,
         "Profile: Encountered FxSupport.Testing; assuming system is incompatible."},
        {R"({"fxSupport": "Sometimes", "screenResolution": [1, 2, 3]})", -1, FxSupport::Unknown,
         "Profile: Unknown FxSupport; testing the system again."},
        {R"({"screenResolution": [800, "x"], "fxSupport": 3})", 800, FxSupport::Unknown,
         "Profile: Unknown FxSupport; testing the system again."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // A new profile per case is needed because the local file is read once per run.
        Profile& profile = Restart();
        WriteRaw(Profile::LocalFileName, profile.Encipher(c.json));
        LogCapture log;
        EXPECT_TRUE(profile.LoadLocal());
        EXPECT_EQ(profile.ScreenWidth, c.width);
        EXPECT_EQ(profile.GetFxSupport(), c.fx);
        EXPECT_TRUE(log->Contains(c.line));
    }
}

TEST_F(ProfileServiceTest, LegacyHapticsSwitchTurnsThisDeviceOffAndKeepsTheStoredSettings) {
    Profile& profile = Profile::Instance();
    // The switch sits in the local file as a plain false, while the roaming file has a "haptic"
    // object with its own settings. The two share a name but are separate members.
    WriteRaw(Profile::LocalFileName, profile.Encipher(R"({"later": [1], "haptic": false, "displayIndex": 2})"));
    WriteRaw(Profile::RoamingFileName, profile.Encipher(R"({"utcTimestamp": "5248041026427387904", "volume": 3,
        "haptic": {"default": true}})"));
    // The local file is loaded first, so the old switch is already known when the roaming settings
    // arrive.
    EXPECT_TRUE(profile.LoadLocal());
    EXPECT_TRUE(profile.AreLegacyHapticsDisabled());
    EXPECT_TRUE(profile.LoadRoaming());
    // The switch wins over the stored default of true, but only on this device.
    EXPECT_FALSE(profile.UseHaptic());
    EXPECT_EQ(profile.Volume(), 3); // the stored record was not outdated by the switch
    // Unknown members of the local file stay in place; the old switch is not written back.
    ASSERT_TRUE(profile.SaveLocal());
    // "displayIndex" keeps its place after the unknown "later" because the file already had it
    // there. The members that the file lacked follow in their usual order, and "haptic" is gone.
    EXPECT_EQ(Decipher(ReadRaw(Profile::LocalFileName)),
              R"({"later":[1],"displayIndex":2,"screenResolution":[-1,-1],"screenWindowed":-1,"fxSupport":"Unknown",)"
              R"("aaProfiles":[]})");
}

// Every kind of damaged profile.json gives the start values and one log line, keeps the damaged bytes aside,
// and lets the next save write a good file.
TEST_F(ProfileServiceTest, DamagedFilesGiveDefaultsAndAreKeptAside) {
    const Profile& cipher = Profile::Instance();
    struct Case {
        const char* name;
        std::string stored;
        const char* linePrefix;
    };
    // These 13 characters are padded to 16 bytes, which makes two blocks or 32 hex digits. The
    // cases below cut this text at known places: dropping 2 digits leaves a broken block, and
    // dropping 16 leaves just the first block. That block deciphers to {"volume, whose last byte
    // is a letter and not valid padding.
    const std::string good = cipher.Encipher(R"({"volume": 3})");
    const Case cases[] = {
        {"plain JSON", R"({"volume": 3})", "Profile: Unable to parse profile data '13 characters, digest "},
        {"bad hex", "0G" + good.substr(2), "Profile: Unable to parse profile data '"},
        {"partial block", good.substr(0, good.size() - 2), "Profile: Unable to parse profile data '"},
        {"bad padding", good.substr(0, good.size() - 16), "Profile: Unable to parse profile data '"},
        {"not JSON", cipher.Encipher("{\"volume\": "), "Profile: Unable to parse profile data '"},
        {"an array", cipher.Encipher("[1, 2]"), "Profile: Unable to parse profile data '"},
        {"a number beyond 64 bits", cipher.Encipher(R"({"volume": 3, "x": 99999999999999999999})"),
         "Profile: Unable to parse profile data '"},
        {"empty", "", "Profile: Unable to parse profile data '0 characters"},
        {"another key",
         [] {
             // A different key is used for both key and vector, so the hex is well formed and
             // whole in blocks but cannot be turned back into the JSON under the profile's own
             // key.
             const Cipher::Key other = *Cipher::KeyFromText("ABCDEFGH");
             const std::string json = R"({"volume": 3, "padding to change the last block": 1})";
             return Cipher::ToHex(Cipher::EncryptDesCbc(
                 other, other, std::span(reinterpret_cast<const std::uint8_t*>(json.data()), json.size())));
         }(),
         "Profile: Unable to parse profile data '"},
        {"too large", std::string(Profile::MaxFileBytes + 1, '0'), "Profile: Failed to read.\nThe file holds "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Profile& profile = Restart();
        // Each pass ends with a good file and a damaged copy beside it. Removing the copy makes
        // sure that the comparison below sees the bytes set aside by this load, not those of the
        // case before.
        std::filesystem::remove(PathOf(std::string(Profile::RoamingFileName) + Profile::UnreadableSuffix));
        WriteRaw(Profile::RoamingFileName, c.stored);
        LogCapture log;
        EXPECT_FALSE(profile.LoadRoaming());
        // Volume 1 is the start value. Several cases hold a readable "volume" of 3, among them the
        // one with the oversized number, so this also proves that nothing is taken over from a
        // refused file.
        EXPECT_EQ(profile.Volume(), 1);
        // Besides the one line about the profile, the missing saved game says so.
        EXPECT_EQ(CountStartingWith(*log, "Profile: Unable to parse") + CountStartingWith(*log, "Profile: Failed to") -
                      CountStartingWith(*log, "Profile: Failed to open game archive"),
                  1);
        // In the sum above, the line about the missing saved game also begins with "Failed to" and
        // has to be taken off. Bad hex gives 1 + 1 - 1 = 1, and the oversized file gives 0 + 2 - 1
        // = 1. The check here then pins which of the two messages it was.
        EXPECT_EQ(CountStartingWith(*log, c.linePrefix), 1);
        // The text is never logged, not even enciphered.
        for (const std::string& line : log->Texts()) {
            EXPECT_EQ(line.find("volume"), std::string::npos) << line;
            // Shorter texts are skipped: the empty case would search for an empty string, which is
            // found in any line. The 13 characters of plain JSON are covered by the search for
            // "volume".
            if (c.stored.size() >= 16) {
                EXPECT_EQ(line.find(c.stored.substr(0, 16)), std::string::npos) << line;
            }
        }
        // The damaged file must leave its old name, byte for byte under the suffix, before the
        // save below writes to that name. Otherwise the save would destroy the only copy.
        EXPECT_FALSE(Exists(Profile::RoamingFileName));
        EXPECT_EQ(ReadRaw(std::string(Profile::RoamingFileName) + Profile::UnreadableSuffix), c.stored);
        // A failed load still counts as having looked at the file, so saving is allowed, and the
        // start values it writes must load after a restart.
        EXPECT_TRUE(profile.Save());
        Profile& again = Restart();
        EXPECT_TRUE(again.LoadRoaming());
    }
}

TEST_F(ProfileServiceTest, AnOddLastDigitIsIgnored) {
    Profile& profile = Profile::Instance();
    // The extra "A" makes the number of digits odd. Two digits form a byte, so the last one has no
    // partner and is dropped, which leaves the original text whole.
    WriteRaw(Profile::RoamingFileName, profile.Encipher(R"({"viewedMessages": [5]})") + "A");
    EXPECT_TRUE(profile.LoadRoaming());
    EXPECT_TRUE(profile.HasMessageBeenViewed(5));
}

TEST_F(ProfileServiceTest, MissingFilesAreNotErrors) {
    LogCapture log;
    Profile& profile = Profile::Instance();
    // False here means that nothing was loaded, not that the profile is unusable: both saves below
    // succeed, so a first start can create its files.
    EXPECT_FALSE(profile.LoadLocal());
    EXPECT_FALSE(profile.LoadRoaming());
    EXPECT_TRUE(log->Contains("Profile: Profile not found."));
    EXPECT_TRUE(profile.Save());
    EXPECT_TRUE(profile.SaveLocal());
}

TEST_F(ProfileServiceTest, NothingIsWrittenBeforeTheFilesWereRead) {
    // The same text goes into both files. Its volume of 3 differs from the start value, so an
    // early save of the defaults would show up as changed bytes.
    const std::string stored = Profile::Instance().Encipher(R"({"volume": 3})");
    WriteRaw(Profile::RoamingFileName, stored);
    WriteRaw(Profile::LocalFileName, stored);
    Profile& profile = Profile::Instance();
    EXPECT_FALSE(profile.Save());
    EXPECT_FALSE(profile.SaveLocal());
    profile.SetFxSupport(FxSupport::Supported); // asks for a local save, which is refused
    EXPECT_EQ(ReadRaw(Profile::RoamingFileName), stored);
    EXPECT_EQ(ReadRaw(Profile::LocalFileName), stored);
    // The counters count requests, refused ones included: one call to Save, and two for the local
    // file, one direct and one made by SetFxSupport.
    EXPECT_EQ(profile.SaveCount(), 1);
    EXPECT_EQ(profile.SaveLocalCount(), 2);
}

TEST_F(ProfileServiceTest, AFailedWriteKeepsThePreviousFileAndSaysSo) {
    Profile& profile = Loaded();
    profile.SetVolume(2);
    ASSERT_TRUE(profile.Save());
    ASSERT_TRUE(profile.SaveLocal());
    const std::string roaming = ReadRaw(Profile::RoamingFileName);
    const std::string local = ReadRaw(Profile::LocalFileName);
    // A folder where the temporary files go makes every write fail (permissions would not stop root).
    std::filesystem::create_directory(
        PathOf(std::string(Profile::RoamingFileName) + ".tmp-" + std::to_string(::getpid())));
    std::filesystem::create_directory(
        PathOf(std::string(Profile::LocalFileName) + ".tmp-" + std::to_string(::getpid())));
    // Both records now differ from the files, so a write that slipped through would change the
    // bytes compared at the end.
    profile.SetVolume(3);
    profile.ScreenWidth = 640;
    LogCapture log;
    EXPECT_FALSE(profile.Save());
    EXPECT_FALSE(profile.SaveLocal());
    EXPECT_TRUE(log->Contains("Profile: Unable to save stream '" + PathOf(Profile::RoamingFileName) + "'."));
    EXPECT_TRUE(log->Contains("Profile: Unable to save stream '" + PathOf(Profile::LocalFileName) + "'."));
    EXPECT_EQ(ReadRaw(Profile::RoamingFileName), roaming);
    EXPECT_EQ(ReadRaw(Profile::LocalFileName), local);
}

TEST_F(ProfileServiceTest, SavingLogsLengthAndDigestNeverTheText) {
    Profile& profile = Loaded();
    // The score 424242 is a marker that is easy to search for; it goes into the saved record and
    // must not turn up in the log.
    profile.AddDailyChallengeResult("daily_2017-07-13", 424242, 3);
    LogCapture log;
    ASSERT_TRUE(profile.Save());
    // Length and digest are taken from the plain JSON, not from the longer hex text in the file.
    // That is why the stored file is deciphered before the expected log line is built.
    const std::string json = Decipher(ReadRaw(Profile::RoamingFileName));
    EXPECT_TRUE(log->Contains("Profile: Saving profile, " + std::to_string(json.size()) + " characters, digest " +
                              Cipher::Digest(json) + "."));
    for (const std::string& line : log->Texts()) {
        EXPECT_EQ(line.find("424242"), std::string::npos) << line;
    }
}

TEST_F(ProfileServiceTest, TheKeyIsASetting) {
    ScopedEnvironment restore(Profile::CipherKeyVariable, "ABCDEFGH");
    // The key is taken up by a new profile, so each change of the variable in this test is
    // followed by a restart.
    Profile& profile = Restart();
    EXPECT_EQ(profile.CipherKey(), *Cipher::KeyFromText("ABCDEFGH"));
    // Nothing is stored yet and the result does not matter; the load is there because Save is
    // refused without it.
    profile.LoadRoaming();
    ASSERT_TRUE(profile.Save());
    ::setenv(Profile::CipherKeyVariable, "CORNPIKE", 1);
    EXPECT_FALSE(Restart().LoadRoaming()); // another key cannot read it
    {
        LogCapture log;
        ::setenv(Profile::CipherKeyVariable, "short", 1);
        // "short" has five characters, so it is rejected as a whole and not padded, and the
        // default key takes its place with a line in the log.
        EXPECT_EQ(Restart().CipherKey(), *Cipher::KeyFromText(Profile::DefaultCipherKey));
        EXPECT_TRUE(
            log->Contains("Profile: QUELMIR_PROFILE_KEY is not eight ASCII characters; using the default key."));
    }
    ::unsetenv(Profile::CipherKeyVariable);
    // With the variable removed the default applies as well, and this pins its value, on which
    // existing files depend.
    EXPECT_EQ(Restart().CipherKey(), *Cipher::KeyFromText("CORNPIKE"));
}

// Keeps the modes in the order they were announced, so a test can check both how often and with
// what it was called.
struct ModeListener : IGameModeListener {
    std::vector<GameMode> heard;
    void HandleGameModeChanged(GameMode mode) override { heard.push_back(mode); }
};

TEST_F(ProfileServiceTest, GameModeListenersAreHeldWeakly) {
    Profile& profile = Profile::Instance();
    ModeListener kept;
    auto gone = std::make_unique<ModeListener>();
    profile.AddGameModeListener(*gone);
    profile.AddGameModeListener(kept);
    // CLASSIC is the mode a new profile starts with, which is why this call is no change.
    profile.SetGameMode(GameMode::CLASSIC); // unchanged: nobody is told
    EXPECT_TRUE(kept.heard.empty());
    EXPECT_TRUE(gone->heard.empty());
    // The listener is destroyed without being removed from the profile first. The next change must
    // pass over it, reach the other one, and leave a count of one instead of two.
    gone.reset();
    profile.SetGameMode(GameMode::ZEN);
    EXPECT_EQ(kept.heard, std::vector<GameMode>{GameMode::ZEN});
    EXPECT_EQ(profile.GameModeListenerCount(), 1);
}

TEST_F(ProfileServiceTest, SettingsForwardAndNotify) {
    Profile& profile = Profile::Instance();
    int themes = 0;
    int volumes = 0;
    Profile::Hooks hooks;
    hooks.themeChanged = [&themes] { ++themes; };
    hooks.updateVolume = [&volumes] { ++volumes; };
    profile.SetHooks(hooks);
    profile.SetIsNightModeOn(true);
    profile.SetIsNightModeOn(true);
    profile.SetIsColorblindModeOn(true);
    profile.SetVolume(2);
    // Three calls give two notices: the second night mode call changes nothing and stays silent,
    // while the colourblind switch counts as a theme change too.
    EXPECT_EQ(themes, 2);
    EXPECT_EQ(volumes, 1);
    profile.SetLocaleId(std::string("en"));
    // The request for "en" has no effect here, as the locale stays at zh_CN.
    EXPECT_EQ(profile.LocaleId(), std::optional<std::string>("zh_CN"));
    EXPECT_TRUE(profile.IsAssetPanelLocked());
    profile.SetShowFriends(true);
    EXPECT_FALSE(profile.ShowFriends()); // no social leaderboards on this platform
    EXPECT_FALSE(profile.IsTipRequired("FAQTip"));
    EXPECT_TRUE(profile.IsTipRequired("NoLineTip"));
}

TEST_F(ProfileServiceTest, CloudCopiesGoThroughTheHookAndFailuresAreReported) {
    Profile& profile = Loaded();
    std::vector<std::uint8_t> sent;
    bool accept = true;
    Profile::Hooks hooks;
    hooks.writeProfileToCloud = [&](const std::vector<std::uint8_t>& bytes) {
        // The variables are captured by reference, so the test can read the last bytes sent and
        // later turn the cloud's answer to false without installing the hook again.
        sent = bytes;
        return accept;
    };
    profile.SetHooks(hooks);
    profile.SetVolume(3);
    EXPECT_TRUE(profile.Save());
    // The cloud gets the record as JSON that can be parsed directly, unlike the enciphered hex in
    // the file.
    std::unique_ptr<ProfileData> copy = ProfileData::FromJSON(std::span<const std::uint8_t>(sent));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Volume(), 3);
    accept = false;
    // SaveToCloud passes the refusal on to its caller, while Save reports on the file and returns
    // true even when the cloud copy fails.
    EXPECT_FALSE(profile.SaveToCloud());
    EXPECT_TRUE(profile.Save()); // the file is still written
}

TEST_F(ProfileServiceTest, MergingACloudCopyNotifiesAndSendsBackWhatItLacks) {
    Profile& profile = Loaded();
    int themes = 0, changes = 0, sends = 0;
    Profile::Hooks hooks;
    hooks.themeChanged = [&themes] { ++themes; };
    hooks.profileChanged = [&changes] { ++changes; };
    // Counts the call and returns true in one expression, since the count is above 0 once it was
    // raised.
    hooks.writeProfileToCloud = [&sends](const std::vector<std::uint8_t>&) { return ++sends > 0; };
    profile.SetHooks(hooks);
    ModeListener listener;
    profile.AddGameModeListener(listener);
    profile.MessageViewed(1); // ours only: the cloud copy lacks it
    // Set last, after the calls that may touch the record, so that ours is older for certain: 100
    // against 200 in the cloud copy. The newer side decides the mode and the night setting.
    profile.ProFileData().SetUtcTimestamp(ProfileTime::FromUnixSeconds(100));

    ProfileData cloud;
    cloud.SetGameMode(GameMode::SANDBOX);
    cloud.SetIsNightModeOn(true);
    cloud.SetUtcTimestamp(ProfileTime::FromUnixSeconds(200));
    // The merge works in both directions. The cloud's newer settings come to us, each listener or
    // hook being told once, and our viewed message 1 goes into the passed cloud record itself.
    // Because the cloud lacked something, one copy is sent back.
    EXPECT_TRUE(profile.MergeCloudProfile(cloud));
    EXPECT_EQ(listener.heard, std::vector<GameMode>{GameMode::SANDBOX});
    EXPECT_EQ(themes, 1);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(sends, 1);
    EXPECT_TRUE(cloud.HasMessageBeenViewed(1));
}

TEST_F(ProfileServiceTest, AntiAddictionProfiles) {
    Profile& profile = Loaded();
    std::shared_ptr<AaProfileData> dashed = profile.GetOrCreateAaProfile("12-34");
    EXPECT_EQ(dashed->Id(), "1234");
    // Only creation strips the dashes; the plain lookup compares the id as given. Callers that
    // hold a dashed id therefore find nothing with GetAaProfile.
    EXPECT_EQ(profile.GetAaProfile("12-34"), nullptr);
    EXPECT_EQ(profile.GetAaProfile("1234"), dashed);
    std::vector<std::string> calls;
    Profile::Hooks hooks;
    hooks.antiAddictionLogin = [&calls](const std::string& id) { calls.push_back("in " + id); };
    hooks.antiAddictionLogout = [&calls] { calls.push_back("out"); };
    profile.SetHooks(hooks);
    profile.SelectAaProfile(dashed);
    EXPECT_NE(dashed->LastPlayedUtcTimestamp(), ProfileTime::Earliest);
    // Taken after the selection, so a difference later on can come only from the deletion, which
    // must save by itself.
    const std::string before = ReadRaw(Profile::LocalFileName);
    profile.DeleteAaProfile(dashed);
    EXPECT_EQ(profile.ActiveAaProfile(), nullptr);
    EXPECT_TRUE(profile.AllAaProfiles().empty());
    EXPECT_NE(ReadRaw(Profile::LocalFileName), before);
    // Deleting the active entry clears the selection but does not call the logout hook, so the
    // login is the only call recorded.
    EXPECT_EQ(calls, (std::vector<std::string>{"in 1234"}));

    // An entry without icon and colour reads as None and 0 whatever was drawn.
    Profile& again = Restart();
    WriteRaw(Profile::LocalFileName, again.Encipher(R"({"aaProfiles": [{"id": "x-1"}, 3, {"id": 4},
        {"id": "y", "profileIcon": 77, "profileColorIndex": -2, "lastPlayed": "x", "realNameId": 5}]})"));
    LogCapture log;
    ASSERT_TRUE(again.LoadLocal());
    // Of the four entries, the bare 3 and the one whose id is a number are dropped. "x-1" and "y"
    // stay, the first without its dash.
    ASSERT_EQ(again.AllAaProfiles().size(), 2u);
    EXPECT_EQ(again.AllAaProfiles()[0]->Id(), "x1");
    // Both survivors end with the same values for different reasons: "x1" has no icon, colour or
    // name, while those of "y" are out of range or of the wrong type. A bad field falls back alone
    // and does not cost the entry.
    for (const auto& entry : again.AllAaProfiles()) {
        EXPECT_EQ(entry->ProfileIcon(), AssetType::None);
        EXPECT_EQ(entry->ProfileColorIndex(), 0);
        EXPECT_EQ(entry->RealNameId(), std::nullopt);
    }
    EXPECT_TRUE(log->Contains("Could not parse timestamp! A text of 1 characters is not a 64-bit integer."));
}

TEST_F(ProfileServiceTest, CompletingAnAchievementMarksTheCitiesItUnlocks) {
    // Starts from an empty city database, so that only the three cities made below can be marked.
    CityDatabase::ReleaseInstance();
    // Cleans up in a destructor so that a test that leaves early does not pass its cities on to
    // the next one. The achievements below are cleared in the same way.
    struct Release {
        ~Release() { CityDatabase::ReleaseInstance(); }
    } release;
    auto makeCity = [](const char* cityId, GameMode mode, std::vector<std::string> required) {
        auto city = std::make_unique<CityDefinition>();
        city->SetId(cityId);
        city->RequiredAchievements(mode) = std::move(required);
        CityDatabase::Instance().AddCity(std::move(city));
    };
    makeCity("berlin", GameMode::ZEN, {"A"});
    // One completed achievement from the list is enough to unlock a city. With B done beforehand
    // cairo is open already, so completing A must not mark it as new; if all were required, A
    // would have marked it.
    makeCity("cairo", GameMode::EXTREME, {"B", "A"});
    makeCity("delhi", GameMode::ZEN, {"B"}); // not this achievement's
    struct ClearAchievements {
        ~ClearAchievements() { AchievementDatabase::Instance().Clear(); }
    } clearAchievements;
    for (const char* id : {"A", "B"}) {
        AchievementDatabase::Instance().Add(AchievementDefinition(id, "berlin"));
    }
    // The third argument marks this definition as user-made, which keeps it from the platform
    // later on.
    AchievementDatabase::Instance().Add(AchievementDefinition("U", "berlin", true));
    Profile& profile = Profile::Instance();
    // Runs before the hook is installed, so the count of platform awards below starts with A
    // alone. Delhi needs only B, yet the check below finds it unmarked after this call.
    profile.CompleteAchievement("B", false, false); // cairo unlocked already, not marked
    int awarded = 0;
    Profile::Hooks hooks;
    // Returning true tells the profile that the platform accepted the award, and that answer is
    // what IsAwardedOnPlatform reflects afterwards.
    hooks.completeAchievementOnPlatform = [&awarded](const Achievement&, bool) { return ++awarded > 0; };
    profile.SetHooks(hooks);
    LogCapture log;
    profile.CompleteAchievement("A", true, false);
    EXPECT_TRUE(profile.IsAchievementCompleted("A", false));
    EXPECT_TRUE(profile.GetCityProfile("berlin").IsNewlyUnlocked(GameMode::ZEN));
    EXPECT_FALSE(profile.GetCityProfile("cairo").IsNewlyUnlocked(GameMode::EXTREME));
    EXPECT_FALSE(profile.GetCityProfile("delhi").IsNewlyUnlocked(GameMode::ZEN));
    EXPECT_TRUE(log->Contains("Profile: Completing achievement A locally."));
    EXPECT_TRUE(log->Contains("Profile: Completing achievement A remotely."));
    EXPECT_TRUE(profile.GetAchievement("A")->IsAwardedOnPlatform());
    profile.CompleteAchievement("A", true, false); // complete and awarded: nothing more
    EXPECT_EQ(awarded, 1);

    // A user-made achievement, and an id no definition has, are completed here but never offered to the platform.
    profile.CompleteAchievement("U", true, false);
    profile.CompleteAchievement("nowhere", true, false);
    EXPECT_TRUE(profile.IsAchievementCompleted("U", false));
    EXPECT_TRUE(profile.IsAchievementCompleted("nowhere", false));
    // Still one after four calls with the hook in place: the first for A was offered, its repeat
    // was already awarded, and "U" and "nowhere" stay on this device.
    EXPECT_EQ(awarded, 1);
    EXPECT_TRUE(log->Contains("Profile: No achievement nowhere is defined; it is completed on this device only."));
}

TEST_F(ProfileServiceTest, PathHelpers) {
    EXPECT_TRUE(Profile::HasWriteAccessToFolder(folder.string()));
    // The check for write access must leave nothing of this name behind in the folder.
    EXPECT_FALSE(Exists("accessCheck"));
    EXPECT_FALSE(Profile::HasWriteAccessToFolder((folder / "missing").string()));
    EXPECT_EQ(Profile::GetLegacyPath(PathOf("profile.json")), std::nullopt);
    // Only the last matching folder is replaced, so the earlier "data" in /a/data/b/data/c stays.
    // A path without a match gives no value instead of the unchanged path, so callers can tell the
    // two apart.
    EXPECT_EQ(Profile::ReplacePathComponent("/a/data/b/data/c", "data", "save"),
              std::optional<std::string>("/a/data/b/save/c"));
    EXPECT_EQ(Profile::ReplacePathComponent("/a/b", "data", "save"), std::nullopt);
}

} // namespace
