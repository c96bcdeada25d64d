#include "online/DailyChallenge.h"
#include "online/RemoteApi.h"

#include <gtest/gtest.h>

TEST(DailyChallenge, WaitsForTheHandshakeThenReportsTheApiUnreachable) {
    DailyChallenge& challenge = DailyChallenge::Instance();
    challenge.Reset();
    RemoteApi api(true);
    challenge.SetRemoteApi(&api);
    int changes = 0;
    ScopedConnection c = challenge.SignalChange.Connect([&](DailyChallenge&) { ++changes; });
    challenge.LoadChallenge();
    EXPECT_EQ(challenge.State(), DailyChallengeState::PollingWebsite);
    EXPECT_TRUE(challenge.IsWaitingForHandshake());
    for (int i = 0; i < 10 * 60; ++i) { // ten seconds of frames: both pings time out
        api.Update(1.0f / 60.0f);
        challenge.Update(1.0f / 60.0f);
    }
    EXPECT_EQ(api.GetState(), RemoteApi::State::Unavailable);
    EXPECT_EQ(challenge.State(), DailyChallengeState::Unavailable);
    EXPECT_EQ(changes, 1);
    challenge.Reset();
}

TEST(DailyChallenge, IdsAreTheUtcDate) {
    EXPECT_EQ(DailyChallenge::ChallengeIdFor(0), "daily_1970-01-01");
    EXPECT_EQ(DailyChallenge::ChallengeIdFor(4102444799LL), "daily_2099-12-31");
}
