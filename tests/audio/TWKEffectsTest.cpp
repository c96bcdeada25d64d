#include "MixerTestSupport.h"

#include "audio/TWKBiQuad.h"
#include "audio/TWKBindedProperty.h"
#include "audio/TWKEffects.h"
#include "audio/TWKException.h"
#include "audio/TWKFilterParam.h"
#include "audio/TWKFiltersHandler.h"
#include "audio/TWKInfo.h"
#include "audio/TWKTrack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace Tonwerk;

namespace {

// A test's own output rate and delay-line length, both put back afterwards.
class DelayScope {
public:
    explicit DelayScope(int rate) : saved(TWKInfo::Current()) {
        TWKInfo::Facts facts = saved;
        facts.outputSampleRate = rate;
        TWKInfo::Restore(facts);
        TWKDelay::ForgetMaxDelaySamples();
    }
    ~DelayScope() {
        TWKDelay::ForgetMaxDelaySamples();
        TWKInfo::Restore(saved);
    }

private:
    TWKInfo::Facts saved;
};

} // namespace

// Half a second at 44100 Hz on a mono output: an impulse comes back after 22050 values at gain 1 (the delay's
// output is the delayed signal alone), then 22050 later at the feedback's 0.5.
TEST(TWKDelay, EchoesAnImpulseAtTheDelayWithFeedback) {
    DelayScope scope(44100);
    TWKDelay delay;
    EXPECT_EQ(TWKDelay::MaxDelaySamples(), 44100);
    delay.SetDelay(0.5f);
    std::vector<float> data(50000, 0.0f);
    data[0] = 1.0f;
    EXPECT_TRUE(delay.ProcessChunk(data.data(), 0, static_cast<int>(data.size()), false));
    EXPECT_EQ(data[0], 0.0f);
    EXPECT_NEAR(data[22050], 1.0f, 1e-6f);
    EXPECT_NEAR(data[44100], 0.5f, 1e-6f);
    EXPECT_NEAR(data[22049] + data[22051] + data[44099] + data[44101], 0.0f, 1e-6f);
}

// A fractional delay reads four neighbours through the cubic: half way between two values the impulse spreads
// as -1/16, 9/16, 9/16, -1/16, and the taps before the line's start wrap to its end.
TEST(TWKDelay, FractionalDelayInterpolatesAcrossTheLineEnd) {
    DelayScope scope(1000);
    TWKDelay delay;
    delay.SetDelay(0.0105f); // 10.5 values
    EXPECT_DOUBLE_EQ(delay.DelaySamples(), 0.0105f * 1000.0);
    delay.SetFeedback(0.0f);
    std::vector<float> data(20, 0.0f);
    data[0] = 1.0f;
    delay.ProcessChunk(data.data(), 0, 20, false);
    EXPECT_NEAR(data[9], -0.0625f, 1e-4f);
    EXPECT_NEAR(data[10], 0.5625f, 1e-4f);
    EXPECT_NEAR(data[11], 0.5625f, 1e-4f);
    EXPECT_NEAR(data[12], -0.0625f, 1e-4f);
    EXPECT_EQ(data[13], 0.0f);
    delay.SetDelay(0.0f);
    EXPECT_FLOAT_EQ(delay.Delay(), 0.001f);
}

// The shaping curves at the values that show each branch.
TEST(TWKEffects, DistortionAndSaturatorCurves) {
    const struct {
        const char* what;
        float in, out;
    } fold[] = {{"inside", 0.05f, 0.05f}, {"above", 0.15f, 0.05f}, {"below", -0.15f, -0.05f}, {"far", 0.45f, 0.05f}};
    for (const auto& c : fold) {
        EXPECT_NEAR(TWKDistortion::Fold(c.in, 0.1f, 1.0f), c.out, 1e-6f) << c.what;
    }
    EXPECT_NEAR(TWKDistortion::Fold(0.15f, 0.1f, 0.5f), 0.5f * 0.15f + 0.5f * 0.05f, 1e-6f);

    TWKSonvelDistortion distortion;
    EXPECT_NEAR(distortion.Apply(0.05f), 0.2951f, 1e-5f);
    EXPECT_NEAR(distortion.Apply(-0.05f), -0.2951f, 1e-5f);
    EXPECT_NEAR(distortion.Apply(0.01f), 0.01f, 1e-7f); // below the threshold the value passes
    distortion.SetOutGain(9.0f);
    EXPECT_EQ(distortion.OutGain(), 5.0f);

    TWKSonvelSaturator saturator;
    EXPECT_NEAR(saturator.Apply(0.2f), 0.2f, 1e-7f);
    EXPECT_NEAR(saturator.Apply(2.0f), 0.6235f, 1e-6f);
    EXPECT_NEAR(saturator.Apply(-2.0f), -0.6235f, 1e-6f);
    const float c = (0.5f - 0.247f) / 0.5f;
    EXPECT_NEAR(saturator.Apply(0.5f), 0.247f + 0.253f / (c * c + 1.0f), 1e-6f);
    saturator.SetAmount(1.0f);
    EXPECT_NEAR(saturator.Apply(0.5f), 0.247f, 1e-6f); // an infinite knee flattens at the threshold

    std::vector<float> silent(8, 0.7f);
    EXPECT_FALSE(saturator.ProcessChunk(silent.data(), 0, 8, true));
    EXPECT_EQ(silent, std::vector<float>(8, 0.7f));
}

// The echo repeats at its delay, falling by the decay each time, keeps sounding through silence until the
// echo has fallen by 60 dB, and then reports silence without touching the data.
TEST(TWKSonvelSimpleDelay, EchoesAndRingsOutForItsTail) {
    DelayScope scope(1000);
    TWKSonvelSimpleDelay echo;
    EXPECT_EQ(echo.DelaySamples(), 120);
    EXPECT_NEAR(echo.TotalDelayDuration(), 0.598f, 0.001f);
    std::vector<float> data(400, 0.0f);
    data[0] = 1.0f;
    EXPECT_TRUE(echo.ProcessChunkAt(data.data(), 0, 400, false, 1.0));
    EXPECT_FLOAT_EQ(data[0], 0.5f);   // dry half
    EXPECT_FLOAT_EQ(data[120], 0.5f); // first repeat, wet half
    EXPECT_FLOAT_EQ(data[240], 0.125f);
    EXPECT_FLOAT_EQ(data[360], 0.03125f);

    std::vector<float> silence(10, 0.0f);
    EXPECT_TRUE(echo.ProcessChunkAt(silence.data(), 0, 10, true, 2.0));  // the tail starts
    EXPECT_TRUE(echo.ProcessChunkAt(silence.data(), 0, 10, true, 2.5));  // still ringing
    EXPECT_FALSE(echo.ProcessChunkAt(silence.data(), 0, 10, true, 2.7)); // rung out

    echo.SetDelayMS(5.0f);
    EXPECT_EQ(echo.DelayMS(), 10.0f);
    EXPECT_EQ(echo.DelaySamples(), 10);
    echo.SetDecay(1.0f);
    EXPECT_EQ(echo.TotalDelayDuration(), std::numeric_limits<float>::infinity());
    TWKSonvelSimpleDelay fresh;
    EXPECT_FALSE(fresh.ProcessChunkAt(silence.data(), 0, 10, true, 5.0)); // a new echo filters no silence
    EXPECT_THROW(fresh.GetMultiChannelWrapper(2), TWKException);
}

// A new length silences the old echo: what was in the line does not come back at the new delay.
TEST(TWKSonvelSimpleDelay, ANewLengthStartsFromSilence) {
    DelayScope scope(1000);
    TWKSonvelSimpleDelay echo;
    std::vector<float> data(60, 0.0f);
    data[0] = 1.0f;
    echo.ProcessChunkAt(data.data(), 0, 60, false, 0.0);
    echo.SetDelayMS(50.0f);
    std::vector<float> after(200, 0.0f);
    echo.ProcessChunkAt(after.data(), 0, 200, false, 0.1);
    for (float value : after) {
        EXPECT_EQ(value, 0.0f);
    }
}

// The tremolo leaves the signal alone at strength 0 and swings the gain between 0 and 1 at strength 1.
TEST(TWKLFO, StrengthSetsTheSwing) {
    DelayScope scope(1000);
    TWKLFO still;
    still.SetInitParams(4.0f, 0.0f);
    std::vector<float> data(500, 0.8f);
    still.ProcessChunk(data.data(), 0, 500, false);
    EXPECT_EQ(data, std::vector<float>(500, 0.8f));

    TWKLFO full;
    full.SetInitParams(4.0f, 1.0f);
    std::vector<float> ones(500, 1.0f);
    full.ProcessChunk(ones.data(), 0, 500, false);
    EXPECT_NEAR(*std::min_element(ones.begin(), ones.end()), 0.0f, 1e-3f);
    EXPECT_NEAR(*std::max_element(ones.begin(), ones.end()), 1.0f, 1e-3f);
    EXPECT_NEAR(ones[0], 0.5f, 1e-6f);
}

// A control reached by name moves its filter through the filter's own setter; a sweep on a track's low pass sets
// the middle of its range in the first buffer, once per buffer.
TEST_F(MixerTest, FilterParamsReachControlsByName) {
    TWKTrack* track = player->GetTrack(0);
    ASSERT_NE(track, nullptr);
    auto* lowPass = track->FiltersHandler().AddFilter<TWKLowPassFilter>(3);
    ASSERT_NE(lowPass, nullptr);

    TWKFilterParam freq(0, 3, "Freq", player);
    freq.SetParamValue(1500.0f);
    EXPECT_EQ(lowPass->Freq(), 1500.0f);
    TWKLowPassFilter reference;
    reference.SetFreq(1500.0f);
    EXPECT_EQ(lowPass->GetCoefficients().a0, reference.GetCoefficients().a0);

    TWKFilterParam q(*lowPass, "Q");
    EXPECT_THROW(q.ParamValue(), TWKException); // Q is a double

    const struct {
        int track, slot;
        const char* message;
    } refused[] = {{5, 3, "Track 5 does not exist."}, {0, 4, "No filter found in slot 4 of track 0"}};
    for (const auto& r : refused) {
        try {
            TWKFilterParam p(r.track, r.slot, "Freq", player);
            ADD_FAILURE() << r.message;
        } catch (const TWKException& e) {
            EXPECT_STREQ(e.what(), r.message);
        }
    }
    EXPECT_THROW(TWKFilterParam(0, 3, "Resonance", player), TWKException);
    EXPECT_THROW(TWKFilterParam(7, "Freq", player), TWKException);

    LFOFilterParam sweep;
    sweep.paramName = "Freq";
    sweep.filterSlot = 3;
    sweep.min = 200.0f;
    sweep.max = 2000.0f;
    sweep.Enable();
    Pump();
    EXPECT_NEAR(lowPass->Freq(), 1100.0f, 1e-3f);
    Pump();
    EXPECT_GT(lowPass->Freq(), 1100.0f); // the sine has moved on by one buffer
    sweep.Disable();
    const float held = lowPass->Freq();
    Pump();
    EXPECT_EQ(lowPass->Freq(), held);

    LFOFilterParam missing;
    missing.SetTrackNb(5);
    missing.paramName = "Freq";
    EXPECT_THROW(missing.Enable(), TWKException);
    EXPECT_FALSE(missing.IsEnabled());
}

// An inspector's bindings edit the sweep through its properties: the frequency's setter recomputes the step,
// and the track number shows only for a track filter. A path through an unknown member is refused.
TEST(LFOFilterParam, InspectorBindingsGoThroughTheProperties) {
    LFOFilterParam sweep;
    const BindedValueProperty& frequency = LFOFilterParam::FrequencyBinding();
    frequency.SetValue(&sweep, std::any(4.0f));
    EXPECT_EQ(sweep.Frequency(), 4.0f);
    EXPECT_EQ(std::any_cast<float>(frequency.GetValue(&sweep)), 4.0f);
    const BindedValueProperty& track = LFOFilterParam::TrackNbBinding();
    EXPECT_TRUE(track.CheckToggle(&sweep));
    sweep.isTrackFilter = false;
    EXPECT_FALSE(track.CheckToggle(&sweep));
    track.SetValue(&sweep, std::any(3));
    EXPECT_EQ(sweep.TrackNb(), 3);
    EXPECT_EQ(track.FieldFlags(), std::vector<bool>{false});
    EXPECT_THROW(BindedIntProperty("Nothing.Here", typeid(LFOFilterParam)), std::invalid_argument);
}
