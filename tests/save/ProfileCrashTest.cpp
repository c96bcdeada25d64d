// A process saving the profile in a loop is killed at random moments; after every kill both files still read,
// holding either the previous or a later save, never a damaged one.
#include "ProfileTestSupport.h"

#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class ProfileCrashTest : public ProfileFolderTest {};

// The child's work: ever larger profiles, each saved whole, until it is killed.
[[noreturn]] void SaveForever(int firstRound) {
    Profile& profile = Profile::Instance();
    for (int round = firstRound;; ++round) {
        profile.RecordGame("city" + std::to_string(round % 64), GameMode::CLASSIC, 1, 1, 1, 1);
        profile.ScreenWidth = round;
        profile.Save();
        profile.SaveLocal();
    }
}

TEST_F(ProfileCrashTest, FilesSurviveAKillAtAnyMoment) {
    constexpr int Kills = 50;
    std::mt19937 random(20261226u);
    std::uniform_int_distribution<int> delayMicroseconds(0, 40000);

    Profile& profile = Profile::Instance();
    profile.LoadLocal();
    profile.LoadRoaming();
    profile.RecordGame("city0", GameMode::CLASSIC, 1, 1, 1, 1);
    profile.ScreenWidth = 0;
    ASSERT_TRUE(profile.Save());
    ASSERT_TRUE(profile.SaveLocal());

    int lastWidth = 0;
    int lastTrips = 1;
    int interrupted = 0;
    for (int kill = 0; kill < Kills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        std::fflush(nullptr);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            SaveForever(lastWidth + 1);
        }
        ::usleep(static_cast<useconds_t>(delayMicroseconds(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));

        // The child's temporary file is left behind when the kill came in the middle of a write.
        const std::string temp = ".tmp-" + std::to_string(child);
        for (const char* name : {Profile::RoamingFileName, Profile::LocalFileName}) {
            if (Exists(name + temp)) {
                ++interrupted;
                std::filesystem::remove(PathOf(name + temp));
            }
        }

        Profile& again = Profile::Instance();
        again.Reset();
        ASSERT_TRUE(again.LoadLocal());
        ASSERT_TRUE(again.LoadRoaming());
        EXPECT_FALSE(Exists(std::string(Profile::RoamingFileName) + Profile::UnreadableSuffix));
        EXPECT_FALSE(Exists(std::string(Profile::LocalFileName) + Profile::UnreadableSuffix));
        int trips = 0;
        for (const auto& [cityId, city] : again.ProFileData().Cities()) {
            if (city.HasStatistics(GameMode::CLASSIC)) {
                trips += city.AllStatistics().at(GameMode::CLASSIC).TotalTrips();
            }
        }
        // Old or new: never behind the last state seen.
        EXPECT_GE(again.ScreenWidth, lastWidth);
        EXPECT_GE(trips, lastTrips);
        lastWidth = again.ScreenWidth;
        lastTrips = trips;
    }
    RecordProperty("InterruptedWrites", interrupted);
    RecordProperty("SavesSeen", lastWidth);
}

} // namespace
