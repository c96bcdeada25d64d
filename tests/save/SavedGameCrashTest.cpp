// A process saving the profile and the saved game in a loop is killed at random moments; after every kill both
// files still read, each holding the previous or a later save, never a damaged one.
#include "ProfileTestSupport.h"
#include "TestSupport.h"
#include "content/CityDatabase.h"
#include "content/ThemeDatabase.h"
#include "music/AudioSystem.h"
#include "simulation/City.h"
#include "simulation/Game.h"
#include "simulation/Randomator.h"

#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class SavedGameCrashTest : public ProfileFolderTest {
protected:
    void SetUp() override {
        ProfileFolderTest::SetUp();
        ThemeDatabase::Instance().Load();
        if (!CityDatabase::Instance().Item("london")) {
            CityDatabase::Instance().Load(true);
        }
        london = CityDatabase::Instance().Item("london");
        ASSERT_NE(london, nullptr);
        game = std::make_unique<Game>(GameMode::CLASSIC, std::make_unique<City>(*london, &seeded, 0, false), &seeded,
                                      false, hub);
    }
    void TearDown() override {
        game.reset();
        ProfileFolderTest::TearDown();
    }

    // The child's work: round r saves the game with score r, then the profile and the settings with width r,
    // each whole, until it is killed.
    [[noreturn]] void SaveForever(int firstRound) {
        Profile& profile = Profile::Instance();
        for (int round = firstRound;; ++round) {
            while (game->Score() < round) {
                game->IncreaseScore();
            }
            profile.ScreenWidth = round;
            profile.SetLocalSavedGame(game->CreateArchive(GameArchiveMotive::AppDeactivated));
            profile.RecordGame("city" + std::to_string(round % 64), GameMode::CLASSIC, 1, 1, 1, 1);
            profile.SaveLocal();
        }
    }

    const CityDefinition* london = nullptr;
    Randomator seeded{3};
    AudioSystem hub;
    std::unique_ptr<Game> game;
};

TEST_F(SavedGameCrashTest, TheSavedGameAndTheProfileSurviveAKillAtAnyMoment) {
    constexpr int Kills = 40;
    std::mt19937 random(20261227u);
    std::uniform_int_distribution<int> delayMicroseconds(0, 60000);

    Profile& profile = Profile::Instance();
    profile.LoadLocal();
    profile.LoadRoaming();
    ASSERT_TRUE(profile.SetLocalSavedGame(game->CreateArchive(GameArchiveMotive::AppDeactivated)));
    ASSERT_TRUE(profile.Save());
    ASSERT_TRUE(profile.SaveLocal());

    int lastScore = 0;
    int lastWidth = -1;
    int interrupted = 0;
    for (int kill = 0; kill < Kills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        std::fflush(nullptr);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            SaveForever(std::max(lastScore, lastWidth) + 1);
        }
        ::usleep(static_cast<useconds_t>(delayMicroseconds(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));

        // A write cut short leaves only its temporary file behind.
        const std::string temp = ".tmp-" + std::to_string(child);
        for (const char* name : {Profile::ArchiveFileName, Profile::RoamingFileName, Profile::LocalFileName}) {
            if (Exists(name + temp)) {
                ++interrupted;
                std::filesystem::remove(PathOf(name + temp));
            }
        }

        Profile& again = Profile::Instance();
        again.Reset();
        ASSERT_TRUE(again.LoadLocal());
        ASSERT_TRUE(again.LoadRoaming());
        for (const char* name : {Profile::ArchiveFileName, Profile::RoamingFileName, Profile::LocalFileName}) {
            EXPECT_FALSE(Exists(std::string(name) + Profile::UnreadableSuffix)) << name;
        }
        ASSERT_NE(again.LocalSavedGame(), nullptr);
        // Old or new: never behind the last state seen. Each round saves its game before its settings, so the
        // settings never run ahead of the game.
        const int score = again.LocalSavedGame()->Score();
        EXPECT_GE(score, lastScore);
        EXPECT_GE(again.ScreenWidth, lastWidth);
        EXPECT_LE(again.ScreenWidth, score);
        lastScore = score;
        lastWidth = again.ScreenWidth;
    }
    RecordProperty("InterruptedWrites", interrupted);
    RecordProperty("SavedGamesSeen", lastScore);
}

} // namespace
