// What the mixer lets go of before it goes: a voice destroyed while it is scheduled, queued or playing, and a
// track deleted under the samples playing through it. The mixer's next buffers must touch neither (under ASan a
// fault shows as a use after free), and everything the player held comes back to its pool.
#include "MixerTestSupport.h"

#include "TestSupport.h"
#include "audio/ATWKPanInfo.h"
#include "audio/TWKRealTimeSample.h"
#include "audio/TWKTrack.h"

#include <memory>

using namespace Tonwerk;

namespace {
const float BothSides[2] = {0.5f, 0.5f};
} // namespace

TEST_F(MixerTest, AVoiceDestroyedWhileTheMixerHoldsItIsLetGoFirst) {
    TestSamples& data = Make(20 * Frames, [](int i) { return static_cast<float>(i % 100) / 200.0f; });
    TWKFixedPanInfo pan(BothSides);
    struct Case {
        const char* state;
        std::function<void(TWKRealTimeSample&)> reach;
    };
    const Case cases[] = {
        {"playing", [&](TWKRealTimeSample& v) { v.PlayPanned(1.0f); Pump(); }},
        {"queued, not mixed yet", [&](TWKRealTimeSample& v) { v.PlayPanned(1.0f); }},
        {"scheduled ahead", [&](TWKRealTimeSample& v) { v.PlayScheduled(output->DspTime() + 3 * Buffer, 1.0f); }},
        {"playing, the player cleared", [&](TWKRealTimeSample& v) {
             v.PlayPanned(1.0f);
             Pump();
             player->ClearPlayingSamples();
         }},
        {"looping through a track", [&](TWKRealTimeSample& v) {
             v.SetLoop(true);
             v.PlayThroughTrack(0, 1.0f);
             Pump();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        LogCapture log;
        auto voice = std::make_unique<TWKRealTimeSample>(data.get(), &pan);
        c.reach(*voice);
        EXPECT_NE(voice->PlayingStatus(), ATWKWrappedSample::Status::ReadyToPlay);
        voice.reset();
        EXPECT_FALSE(log->Contains("destroyed while queued"));
        // The next buffers mix nothing of it.
        for (int i = 0; i < 4; ++i) {
            for (float v : Pump()) {
                ASSERT_EQ(v, 0.0f);
            }
        }
        EXPECT_EQ(player->PoolCount(), player->WrappersCreated());
        EXPECT_EQ(data->RetainCount(), 0);
    }
}

// A voice that a clear and one buffer already let go goes without the player waiting for anything.
TEST_F(MixerTest, AVoiceLetGoByAClearAndOneBufferIsNoLongerQueued) {
    TestSamples& data = Make(20 * Frames, [](int) { return 0.25f; });
    TWKFixedPanInfo pan(BothSides);
    auto voice = std::make_unique<TWKRealTimeSample>(data.get(), &pan);
    voice->PlayPanned(1.0f);
    Pump();
    player->ClearPlayingSamples();
    Pump();
    EXPECT_EQ(voice->PlayingStatus(), ATWKWrappedSample::Status::ReadyToPlay);
    EXPECT_EQ(voice->QueuedWrappers(), 0);
    voice.reset();
    Pump();
    EXPECT_EQ(player->PoolCount(), player->WrappersCreated());
}

// Deleting a track lets go at once of every sample that plays or waits to play through it (a voice is told and
// may play again); the samples of the other tracks play on.
TEST_F(MixerTest, ADeletedTrackLetsGoOfTheSamplesThatPlayThroughIt) {
    TestSamples& data = Make(20 * Frames, [](int) { return 0.5f; });
    TWKFixedPanInfo pan(BothSides);
    TWKTrack* second = player->AddTrack();
    ASSERT_EQ(second->TrackNb(), 1);
    TWKRealTimeSample voice(data.get(), &pan);
    voice.SetLoop(true);
    voice.PlayThroughTrack(1, 1.0f);
    player->PlayData(data.get(), 1, 1.0f);
    ASSERT_TRUE(player->PlayDataScheduled(data.get(), output->DspTime() + 3 * Buffer, 1, 1.0f).Accepted());
    player->PlayData(data.get(), 0, 1.0f); // the first track's
    Pump();
    player->DeleteTrack(second);
    EXPECT_EQ(player->NbOfTracks(), 1);
    EXPECT_EQ(voice.PlayingStatus(), ATWKWrappedSample::Status::ReadyToPlay);
    EXPECT_EQ(data->RetainCount(), 2); // the voice's own cursor and the first track's sample
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(Left(Pump(), 10), 0.25f); // the first track's sample alone, at its track's half gain
    }
    // The voice plays again, through the track that is left.
    voice.PlayThroughTrack(0, 1.0f);
    EXPECT_GT(Left(Pump(), 10), 0.25f);
    voice.ElegantStop();
    player->ClearTracks();
    Pump();
    EXPECT_EQ(voice.PlayingStatus(), ATWKWrappedSample::Status::ReadyToPlay);
    EXPECT_EQ(player->PoolCount(), player->WrappersCreated());
    player->AddTrack(); // the fixture's track, as it was
}
