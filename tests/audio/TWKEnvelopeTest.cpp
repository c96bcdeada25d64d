#include "MixerTestSupport.h"

#include "audio/TWKEnvelope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Tonwerk;

// The envelope's lower limits and what stamps a change.
TEST(TWKEnvelope, LimitsAndChangeStamps) {
    TWKEnvelope envelope(1000, 10, 10, 0, false, 0.3f);
    envelope.SetLength(10);
    EXPECT_EQ(envelope.Length(), 64);
    envelope.SetParams(10, 2, 2);
    EXPECT_EQ(envelope.Length(), 10);
    envelope.SetFadeInSamples(-5);
    EXPECT_EQ(envelope.FadeInSamples(), 0);

    const double before = envelope.LastChangeTime;
    envelope.SetNormalizeValue(0.8f); // normalising is off: the copies stay as they are
    EXPECT_EQ(envelope.LastChangeTime, before);
    envelope.SetNormalize(true);
    EXPECT_GT(envelope.LastChangeTime, before); // strictly later, even with the clock standing still
    const double lengthStamp = envelope.LastLengthChangeTime;
    envelope.SetOffset(4);
    EXPECT_EQ(envelope.LastLengthChangeTime, lengthStamp);
    envelope.SetLength(500);
    EXPECT_GT(envelope.LastLengthChangeTime, lengthStamp);
    EXPECT_TRUE(TWKEnvelope::NullEnvelope().IsNull());
}

// Shaping runs normalise, reverse, fade in, fade out, in that order.
TEST(TWKEnvelope, ProcessSampleShapesInOrder) {
    std::vector<float> values = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f};
    TWKData view{std::span<float>(values)};
    TWKEnvelope envelope(8, 2, 0, 0, true, 1.0f);
    envelope.SetReverse(true);
    envelope.ProcessSample(view);
    EXPECT_FLOAT_EQ(values[7], 0.125f); // 0.1 normalised to 1/8 and moved to the end
    EXPECT_EQ(values[0], 0.0f);         // the first of the reversed values faded in from 0
    EXPECT_LT(values[1], 0.875f);
}

// The module maps its length to the pulse: a ratio of 0.5 on a 0.8 s pulse at 44100 Hz gives 17640 samples; a
// mapped length shorter than the fades shrinks both.
TEST(EnvelopeModule, MapsLengthToThePulse) {
    const auto saved = TWKInfo::Current();
    TWKInfo::Facts facts = saved;
    facts.outputSampleRate = 44100;
    TWKInfo::Restore(facts);
    {
        EnvelopeModule module;
        module.SetLengthToPulseRatio(0.5f);
        module.MapLength(0.8);
        EXPECT_EQ(module.Length(), 17640);
        EXPECT_EQ(module.Envelope().Length(), 17640);

        EnvelopeModule shrinking;
        shrinking.SetLength(44100);
        shrinking.SetFadeIn(0);
        shrinking.SetFadeOut(12000);
        shrinking.SetLengthToPulseRatio(1000.0f / 44100.0f);
        shrinking.MapLength(1.0);
        EXPECT_EQ(shrinking.Length(), 1000);
        EXPECT_EQ(shrinking.FadeIn(), 8);
        EXPECT_EQ(shrinking.FadeOut(), 8);
        EXPECT_EQ(shrinking.Envelope().Length(), 1000);
        EXPECT_EQ(shrinking.Envelope().FadeOutSamples(), 8);
    }
    TWKInfo::Restore(saved);
}

class ADSRTest : public MixerTest {
protected:
    // Left-channel output over `buffers` buffers.
    std::vector<float> Pumped(int buffers) {
        std::vector<float> left;
        for (int b = 0; b < buffers; ++b) {
            const auto out = Pump();
            for (std::size_t i = 0; i < out.size(); i += 2) {
                left.push_back(out[i]);
            }
        }
        return left;
    }
};

// Without a sustain: the attack ramp, the decay stretch up to offset + attack + decay, and the release from
// there, then the voice ends.
TEST_F(ADSRTest, WithoutSustainPlaysAttackDecayRelease) {
    TestSamples& ones = Make(20000, [](int) { return 1.0f; });
    TWKRealTimeADSR voice(*ones.get());
    EXPECT_FALSE(voice.TrySetEnvelope(0, 100, 100, 500, 100, -1)); // the crossfade would read before the start
    EXPECT_TRUE(voice.TrySetEnvelope(0, 100, 100, 500, 100, 150));
    ASSERT_TRUE(voice.TrySetEnvelope(0, 1000, 500, 0, 800, -1));
    ASSERT_TRUE(voice.PlayThroughTrack(*player, 0, 1.0f));
    EXPECT_FALSE(voice.TrySetEnvelope(0, 10, 10, 0, 10, -1)); // not while playing
    const auto left = Pumped(4);
    const float flat = left[1200];
    ASSERT_GT(flat, 0.0f);
    EXPECT_NEAR(left[0], 0.0f, 1e-6f);
    EXPECT_NEAR(left[500] / flat, 0.5f, 0.01f);
    EXPECT_NEAR(left[1499] / flat, 1.0f, 1e-5f);
    EXPECT_NEAR(left[1900] / flat, 0.5f, 0.01f);
    for (std::size_t i = 2300; i < left.size(); ++i) {
        ASSERT_EQ(left[i], 0.0f) << i;
    }
    EXPECT_FALSE(voice.IsPlaying());
}

// With a sustain the loop repeats, crossfaded into itself without a dip, until released; then it ramps out.
TEST_F(ADSRTest, SustainLoopsSeamlesslyUntilReleased) {
    TestSamples& ones = Make(20000, [](int) { return 1.0f; });
    TWKRealTimeADSR voice(*ones.get());
    ASSERT_TRUE(voice.TrySetEnvelope(0, 200, 300, 400, 400, -1));
    ASSERT_TRUE(voice.PlayThroughTrack(*player, 0, 1.0f));
    const auto looping = Pumped(12); // twelve buffers: many turns of a 400-sample loop
    const float flat = looping[400];
    for (std::size_t i = 500; i < looping.size(); ++i) {
        ASSERT_NEAR(looping[i], flat, 1e-5f) << i; // crossfading a constant into itself keeps it constant
    }
    EXPECT_TRUE(voice.IsPlaying());
    voice.Release();
    const auto ending = Pumped(3);
    EXPECT_FALSE(voice.IsPlaying());
    EXPECT_EQ(ending.back(), 0.0f);
    EXPECT_TRUE(voice.TrySetEnvelope(0, 10, 10, 0, 10, -1)); // free to be set again
}

// An envelope that reaches past the data is not played.
TEST_F(ADSRTest, EnvelopePastTheDataIsRefused) {
    TestSamples& shortData = Make(1000, [](int) { return 1.0f; });
    TWKRealTimeADSR voice(*shortData.get());
    ASSERT_TRUE(voice.TrySetEnvelope(0, 500, 500, 0, 500, -1));
    EXPECT_FALSE(voice.PlayThroughTrack(*player, 0, 1.0f));
    EXPECT_FALSE(voice.IsPlaying());
}
