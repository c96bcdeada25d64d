#include "simulation/AudioSync.h"
#include "audio/PulseTestSupport.h"
#include "music/AudioSystem.h"

#include <gtest/gtest.h>

namespace {

constexpr float Frame = 1.0f / 60.0f;
const double Period = AudioSystem::FAKE_PULSE_PERIOD;

// The sync over a hub of its own on the fake clock, whose time moves only by the frames the test runs.
class AudioSyncTest : public PulseClockTest {
protected:
    void SetUp() override {
        PulseClockTest::SetUp();
        hub = std::make_unique<AudioSystem>();
        hub->Start(false);
        sync = std::make_unique<AudioSync>(*hub);
    }
    void TearDown() override {
        sync.reset();
        hub.reset();
        PulseClockTest::TearDown();
    }

    // Moves the hub's clock by one frame and syncs; returns the delta handed out.
    float Step(double nextPulseTime, float hour, float delta = Frame) {
        hub->Update(delta);
        sync->SyncTimeAtHour(delta, nextPulseTime, hour, time);
        EXPECT_FLOAT_EQ(time.UnsyncedDelta(), delta);
        return time.Delta();
    }
    // Frames until the hub's clock reaches `seconds`, all with no pulse waiting; returns the deltas handed out.
    std::vector<float> RunTo(double seconds, float hour) {
        std::vector<float> deltas;
        while (hub->DspTime() + Frame <= seconds) {
            deltas.push_back(Step(-1.0, hour));
        }
        return deltas;
    }

    // Pauses the synced clock, lets the pulse at `pulseTime` sound and be recorded, and unpauses when the music
    // stands at `musicFraction` of that pulse.
    void PauseAndResumeAt(double pulseTime, double musicFraction, float hour) {
        sync->State = AudioSyncState::Synced;
        time.SetIsPaused(true);
        RunTo(pulseTime, hour);
        Step(pulseTime, hour);
        EXPECT_DOUBLE_EQ(sync->LastPulseTime(), pulseTime); // recorded during the pause
        RunTo(pulseTime + musicFraction * Period, hour);
        sync->State = AudioSyncState::ResumeClock;
    }

    std::unique_ptr<AudioSystem> hub;
    std::unique_ptr<AudioSync> sync;
    TimeInterval time;
};

TEST_F(AudioSyncTest, ANewGameStartsOnItsSecondPulse) {
    EXPECT_EQ(sync->State, AudioSyncState::WaitForFirstPulse);
    EXPECT_EQ(sync->NextSyncState(), AudioSyncState::StartClock);
    for (float d : RunTo(1.0, 5.0f)) {
        EXPECT_EQ(d, 0.0f); // a waiting pulse that has not sounded yet passes nothing
    }
    EXPECT_EQ(Step(2.0, 5.0f), 0.0f);
    EXPECT_EQ(sync->State, AudioSyncState::WaitForFirstPulse);

    EXPECT_EQ(Step(1.0, 5.0f), 0.0f); // the first pulse has sounded
    EXPECT_EQ(sync->State, AudioSyncState::StartClock);
    for (float d : RunTo(1.8, 5.0f)) {
        EXPECT_EQ(d, 0.0f);
    }
    float d = Step(1.8, 5.0f); // the second: the clock starts exactly on it
    EXPECT_EQ(sync->State, AudioSyncState::Synced);
    EXPECT_TRUE(sync->IsSynced());
    EXPECT_FLOAT_EQ(d, static_cast<float>(hub->DspTime() - 1.8));
    EXPECT_GT(d, 0.0f);
    EXPECT_FLOAT_EQ(Step(-1.0, 5.0f), Frame); // synced: frame time passes
}

TEST_F(AudioSyncTest, ResumingWaitsForTheMusicToReachTheClock) {
    PauseAndResumeAt(2.0, 0.2, 7.6f); // the clock stands at 0.6 of its hour
    std::vector<float> deltas;
    while (sync->State == AudioSyncState::ResumeClock) {
        deltas.push_back(Step(-1.0, 7.6f));
    }
    ASSERT_GT(deltas.size(), 10u);
    for (std::size_t i = 0; i + 1 < deltas.size(); ++i) {
        EXPECT_EQ(deltas[i], 0.0f) << i;
    }
    double p = (hub->DspTime() - 2.0) / Period;
    EXPECT_GE(p, 0.6 - 1e-6);
    EXPECT_NEAR(deltas.back(), (p - 0.6) * Period, 1e-5); // the remainder, less than a frame
    EXPECT_LE(deltas.back(), Frame);
    EXPECT_EQ(sync->State, AudioSyncState::Scale);
    EXPECT_FALSE(time.IsPaused());
    EXPECT_FLOAT_EQ(Step(-1.0, 7.6f), Frame); // the music plays at the game's speed
    EXPECT_EQ(sync->State, AudioSyncState::Synced);
}

TEST_F(AudioSyncTest, ResumingFarBehindTheMusicWaitsForTheNextPulse) {
    PauseAndResumeAt(2.0, 0.7, 7.1f); // the clock at 0.1, the music at 0.7: 0.6 of a pulse apart
    for (float d : RunTo(2.0 + Period, 7.1f)) {
        EXPECT_EQ(d, 0.0f);
    }
    EXPECT_EQ(sync->State, AudioSyncState::ResumeClock);
    EXPECT_EQ(Step(2.0 + Period, 7.1f), 0.0f); // the next pulse forces the resume...
    EXPECT_TRUE(sync->IsSyncForced());
    std::vector<float> deltas;
    while (sync->State == AudioSyncState::ResumeClock) {
        deltas.push_back(Step(-1.0, 7.1f));
    }
    // ...at 0.1 of that pulse.
    double p = (hub->DspTime() - (2.0 + Period)) / Period;
    EXPECT_GE(p, 0.1 - 1e-6);
    EXPECT_LT(p, 0.1 + Frame / Period + 1e-6);
    EXPECT_NEAR(deltas.back(), (p - 0.1) * Period, 1e-5);
}

TEST_F(AudioSyncTest, WhileScalingTheClockFollowsTheMusicsSpeed) {
    sync->State = AudioSyncState::Scale;
    time.SetScale(TimeScale::Double); // the game is at double speed, the music still at normal speed
    EXPECT_FLOAT_EQ(Step(-1.0, 5.0f, 0.016f), 0.008f);
    EXPECT_EQ(sync->State, AudioSyncState::Scale);
    EXPECT_FLOAT_EQ(time.ScaledDelta(), 0.016f);

    hub->SetScheduledPulseTimeScale(TimeScale::Double); // the music has taken the speed over
    EXPECT_FLOAT_EQ(Step(-1.0, 5.0f, 0.016f), 0.016f);
    EXPECT_EQ(sync->State, AudioSyncState::Synced);
}

TEST_F(AudioSyncTest, ResetAndTheClockTemplateAndNoPulse) {
    struct FakeClock {
        float Hour() const { return 3.25f; }
    };
    sync->Reset(AudioSyncState::ResumeClock);
    EXPECT_EQ(sync->State, AudioSyncState::WaitForFirstPulse);
    EXPECT_EQ(sync->NextSyncState(), AudioSyncState::ResumeClock);
    for (int i = 0; i < 120; ++i) {
        hub->Update(Frame);
        sync->SyncTime(Frame, -1.0, FakeClock(), time); // no pulse: nothing is ever recorded
    }
    EXPECT_DOUBLE_EQ(sync->LastPulseTime(), -1.0);
    EXPECT_EQ(sync->State, AudioSyncState::WaitForFirstPulse);
    EXPECT_EQ(time.Delta(), 0.0f);

    // ResumeClock before any pulse hands out the frame unchanged.
    sync->State = AudioSyncState::ResumeClock;
    EXPECT_FLOAT_EQ(Step(-1.0, 3.25f), Frame);
}

} // namespace
