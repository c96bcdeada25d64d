// Pooled voices and the play operations: pans and gains as the mixer applies them, what plays nothing, and
// when a voice goes back to the pool. A hub of the test's own, pulsed over a small bank with one tone.

#include "music/AudioSample.h"
#include "TestSupport.h"
#include "audio/PulseTestSupport.h"
#include "audio/TWKPlayer.h"
#include "music/AudioSystem.h"
#include "music/MusicPlaybacks.h"
#include "save/Profile.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr int ToneLength = 4800; // 0.2 s

class AudioSampleTest : public PulseClockTest {
protected:
    void SetUp() override {
        PulseClockTest::SetUp();
        savedRoot = Engine::Get().GetResources().Root();
        folder = MakeSampleBankFolder("quelmir-voices-");
        {
            std::ofstream out(folder / "Sounds" / "24000" / "voices.raw.bytes", std::ios::binary);
            for (int i = 0; i < ToneLength; ++i) {
                auto v = static_cast<std::int16_t>(16384.0 * std::sin(2.0 * 3.14159265358979 * 500.0 * i / 24000.0));
                out.put(static_cast<char>(v & 0xFF));
                out.put(static_cast<char>((v >> 8) & 0xFF));
            }
        }
        Engine::Get().GetResources().SetRoot(folder.string());
        hub = std::make_unique<AudioSystem>();
        hub->Start(true);
        // The voices play on the default player, whichever manager (this hub's, or one an earlier test left
        // running) made it: the output mixes that one.
        ASSERT_NE(Tonwerk::TWKPlayer::Default(), nullptr);
        output->SetMixCallback(
            [p = Tonwerk::TWKPlayer::Default()](float* data, int frames, int channels) { p->Mix(data, frames, channels); });
        AudioDataBank& bank = hub->Database()->CreateDataBank("voices", 24000, false);
        bank.AddSampleData("tone", 0, ToneLength);
        ASSERT_TRUE(hub->Database()->LoadAudioBank("voices", 24000));
        savedOn = Profile::Instance().IsAudioOn();
        savedMinimal = Profile::Instance().IsAudioMinimal();
    }
    void TearDown() override {
        Profile::Instance().SetIsAudioOn(savedOn);
        Profile::Instance().SetIsAudioMinimal(savedMinimal);
        output->SetMixCallback({});
        hub.reset();
        Engine::Get().GetResources().SetRoot(savedRoot);
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
        PulseClockTest::TearDown();
    }

    // One frame: a buffer mixed, then the hub's step. Returns the buffer (interleaved stereo).
    std::vector<float> Frame() {
        std::vector<float> out(2048);
        output->Pump(out.data());
        hub->Update(static_cast<float>(Buffer));
        return out;
    }

    LogCapture log;
    std::unique_ptr<AudioSystem> hub;
    std::filesystem::path folder;
    std::string savedRoot;
    bool savedOn = true;
    bool savedMinimal = false;
};

TEST_F(AudioSampleTest, AFixedPanSplitsTheVoiceBetweenTheChannels) {
    struct Case {
        float pan;
        float left;
        float right;
        bool warned;
    };
    const Case cases[] = {{0.25f, 0.75f, 0.25f, false}, {0.5f, 0.5f, 0.5f, false}, {1.3f, 0.0f, 1.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pan);
        log->Clear();
        AudioSample* voice = AudioPlayer::PlayStatic("tone", true, c.pan, -1.0, 1.0f, 1.0f, 0.0);
        ASSERT_NE(voice, nullptr);
        EXPECT_FLOAT_EQ(voice->Pan().ChannelGain(0), c.left);
        EXPECT_FLOAT_EQ(voice->Pan().ChannelGain(1), c.right);
        EXPECT_FLOAT_EQ(voice->FixedPan(), c.right);
        EXPECT_EQ(log->Contains("WARNING. Gain or Pan is 1.3."), c.warned);
        // What the mixer makes of it: each channel the tone times its gain.
        std::vector<float> out = Frame();
        float peakLeft = 0.0f;
        float peakRight = 0.0f;
        for (int i = 0; i < 1024; ++i) {
            peakLeft = std::max(peakLeft, std::fabs(out[2 * i]));
            peakRight = std::max(peakRight, std::fabs(out[2 * i + 1]));
        }
        EXPECT_NEAR(peakLeft, 0.5f * c.left, 0.01f);
        EXPECT_NEAR(peakRight, 0.5f * c.right, 0.01f);
        for (int i = 0; i < 10; ++i) {
            Frame(); // let it end
        }
    }
}

TEST_F(AudioSampleTest, AFixedPanTakesOverFromADynamicOne) {
    AudioSample* voice = AudioPlayer::GetSample("tone", true);
    ASSERT_NE(voice, nullptr);
    Tonwerk::TWKDynamicPanInfo dynamic(false);
    voice->SetDynamicPan(&dynamic);
    EXPECT_EQ(voice->DynamicPan(), &dynamic);
    voice->SetFixedPan(0.25f);
    EXPECT_EQ(voice->DynamicPan(), nullptr);
}

TEST_F(AudioSampleTest, NothingPlaysWithoutGainSoundOrSample) {
    // A gain of 0: nothing, and the voice handed out goes back a second later.
    EXPECT_EQ(AudioPlayer::PlayStatic("tone", true, 0.5f, -1.0, 0.0f, 1.0f, 0.0), nullptr);
    EXPECT_EQ(hub->PlayingSampleCount(), 1u);
    while (Now() < 0.9) {
        Frame();
    }
    EXPECT_EQ(hub->PlayingSampleCount(), 1u);
    while (Now() < 1.1) {
        Frame();
    }
    EXPECT_EQ(hub->PlayingSampleCount(), 0u);
    EXPECT_EQ(hub->FreeSampleCount(), 1u);

    // Essential sounds only: an unimportant one does not play and says nothing; an important one plays.
    log->Clear();
    Profile::Instance().SetIsAudioMinimal(true);
    EXPECT_EQ(AudioPlayer::PlayStatic("tone", false, 0.5f, -1.0, 1.0f, 1.0f, 0.0), nullptr);
    EXPECT_TRUE(log->Texts().empty());
    EXPECT_NE(AudioPlayer::PlayStatic("tone", true, 0.5f, -1.0, 1.0f, 1.0f, 0.0), nullptr);
    EXPECT_EQ(hub->FreeSampleCount(), 0u); // the pooled voice was reused
    Profile::Instance().SetIsAudioOn(false);
    EXPECT_EQ(AudioPlayer::PlayStatic("tone", true, 0.5f, -1.0, 1.0f, 1.0f, 0.0), nullptr);
    Profile::Instance().SetIsAudioOn(true);

    EXPECT_EQ(AudioPlayer::PlayStatic("no_such_sample", true, 0.5f, -1.0, 1.0f, 1.0f, 0.0), nullptr);
    EXPECT_TRUE(log->Contains("AudioDatabase: Failed to find data for sample 'no_such_sample'."));
    EXPECT_TRUE(log->Contains("The sample 'no_such_sample' is null."));
}

TEST_F(AudioSampleTest, AnEndedVoiceReturnsNoSoonerThanASecondAfterItWasHandedOut) {
    AudioSample* voice = AudioPlayer::PlayStatic("tone", true, 0.5f, -1.0, 1.0f, 1.0f, 0.0);
    ASSERT_NE(voice, nullptr);
    double handedOut = voice->InitialiseTime();
    double returnedAt = -1.0;
    double endedAt = -1.0;
    while (Now() < 2.0 && returnedAt < 0.0) {
        Frame();
        if (endedAt < 0.0 && voice->Voice().PlayingStatus() == Tonwerk::ATWKWrappedSample::Status::ReadyToPlay) {
            endedAt = Now();
        }
        if (hub->PlayingSampleCount() == 0) {
            returnedAt = Now();
        }
    }
    EXPECT_NEAR(endedAt - handedOut, 0.2, 2 * Buffer);
    EXPECT_GT(returnedAt - handedOut, 1.0);
    EXPECT_LE(returnedAt - handedOut, 1.0 + Buffer + 1e-9);
    EXPECT_EQ(voice->InitialiseTime(), -1.0);
    // A scheduled start waits for its time.
    AudioSample* later = AudioPlayer::PlayStatic("tone", true, 0.5f, Now() + 0.5, 1.0f, 1.0f, 0.0);
    ASSERT_EQ(later, voice); // the same voice, from the pool
    EXPECT_EQ(later->Voice().PlayingStatus(), Tonwerk::ATWKWrappedSample::Status::Scheduled);
    for (int i = 0; i < 60; ++i) {
        Frame();
    }
}

// A station voice leaves the shared list once it may go back to the pool, at the hub's update; a hub that goes
// takes its voices out of the list.
TEST_F(AudioSampleTest, StationVoicesLeaveTheListWhenRecycledAndWithTheirHub) {
    AudioSample* voice = AudioPlayer::PlayStatic("tone", true, 0.5f, -1.0, 1.0f, 1.0f, 0.0);
    ASSERT_NE(voice, nullptr);
    StationAdded::StaticVoices().push_back(voice);
    Frame();
    EXPECT_EQ(StationAdded::StaticVoices().size(), 1u) << "still playing";
    while (Now() < 2.0 && !StationAdded::StaticVoices().empty()) {
        Frame();
    }
    EXPECT_TRUE(StationAdded::StaticVoices().empty());

    AudioSample* held = AudioPlayer::PlayStatic("tone", true, 0.5f, -1.0, 1.0f, 1.0f, 0.0);
    ASSERT_NE(held, nullptr);
    StationAdded::StaticVoices().push_back(held);
    for (int i = 0; i < 30; ++i) {
        Frame(); // let it end, so that the hub may go
    }
    hub.reset();
    EXPECT_TRUE(StationAdded::StaticVoices().empty());
}

// Quitting while sounds play: the hub's shutdown and its destruction let go of every voice in the mixer (the
// playing, the looping and the scheduled ones) before the voices go, so the mixer's next buffers touch none of
// them and say nothing of a voice destroyed while queued.
TEST_F(AudioSampleTest, ShutdownLetsGoOfTheVoicesInTheMixerBeforeTheyGo) {
    for (bool shutdown : {true, false}) {
        SCOPED_TRACE(shutdown ? "Shutdown" : "the hub destroyed");
        LogCapture quit;
        ASSERT_NE(AudioPlayer::PlayStatic("tone", true, 0.5f, -1.0, 1.0f, 1.0f, 0.0), nullptr);
        ASSERT_NE(AudioPlayer::LoopStatic("tone", true, 0.25f, -1.0, 0.0, 1.0f, 1.0f), nullptr);
        Frame();
        ASSERT_NE(AudioPlayer::PlayStatic("tone", true, 0.5f, Now() + 0.5, 1.0f, 1.0f, 0.0), nullptr);
        ASSERT_GE(hub->PlayingSampleCount(), 3u);
        if (shutdown) {
            hub->Shutdown();
        } else {
            hub.reset();
        }
        for (int i = 0; i < 30; ++i) {
            output->Pump(); // whatever mixes on after the hub touches none of its voices
        }
        EXPECT_FALSE(quit->Contains("destroyed while queued"));
        // A hub as the fixture makes it, for the second way.
        hub = std::make_unique<AudioSystem>();
        hub->Start(true);
        hub->Database()->CreateDataBank("voices", 24000, false).AddSampleData("tone", 0, ToneLength);
        ASSERT_TRUE(hub->Database()->LoadAudioBank("voices", 24000));
        output->SetMixCallback([p = Tonwerk::TWKPlayer::Default()](float* data, int frames, int channels) {
            p->Mix(data, frames, channels);
        });
    }
}

} // namespace

