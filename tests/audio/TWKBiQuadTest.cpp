#include "MixerTestSupport.h"

#include "audio/TWKBiQuad.h"
#include "audio/TWKEffects.h"
#include "audio/TWKException.h"
#include "audio/TWKFiltersHandler.h"
#include "audio/TWKGainFilter.h"
#include "audio/TWKInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

using namespace Tonwerk;

namespace {

// Runs a test at an output rate of its choosing and puts the engine's facts back.
class RateScope {
public:
    explicit RateScope(int rate) : saved(TWKInfo::Current()) {
        TWKInfo::Facts facts = saved;
        facts.outputSampleRate = rate;
        TWKInfo::Restore(facts);
    }
    ~RateScope() { TWKInfo::Restore(saved); }

private:
    TWKInfo::Facts saved;
};

// |H(e^jw)| of a filter's coefficients at `hz`.
double Response(const ATWKBiQuad& filter, double hz, double rate) {
    const auto c = filter.GetCoefficients();
    const std::complex<double> z1 = std::polar(1.0, -2.0 * std::numbers::pi * hz / rate);
    const std::complex<double> z2 = z1 * z1;
    return std::abs((c.a0 + c.a1 * z1 + c.a2 * z2) / (1.0 + c.b1 * z1 + c.b2 * z2));
}

// The steady amplitude of a sine at `hz` after the filter (the last of 40 periods).
double SineGain(ATWKBiQuad& filter, double hz, double rate) {
    const int length = static_cast<int>(rate / hz * 40);
    std::vector<float> data(static_cast<std::size_t>(length));
    for (int i = 0; i < length; ++i) {
        data[static_cast<std::size_t>(i)] = static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * i / rate));
    }
    filter.ProcessChunk(data.data(), 0, length, false);
    float peak = 0.0f;
    for (int i = length - static_cast<int>(rate / hz); i < length; ++i) {
        peak = std::max(peak, std::fabs(data[static_cast<std::size_t>(i)]));
    }
    return peak;
}

} // namespace

// A new low pass at 44100 Hz has its coefficients from 440 Hz and Q 0.76 before any setter runs, exactly as the
// bilinear low pass is written.
TEST(TWKBiQuad, NewLowPassIsReadyWithTheTextbookCoefficients) {
    RateScope rate(44100);
    TWKLowPassFilter filter;
    const double k = static_cast<double>(std::tan(3.1415927f * (440.0f / 44100.0f)));
    EXPECT_DOUBLE_EQ(filter.K(), k);
    const double q = 0.76;
    const double n = 1.0 / (1.0 + k / q + k * k);
    const auto c = filter.GetCoefficients();
    EXPECT_DOUBLE_EQ(c.a0, k * k * n);
    EXPECT_DOUBLE_EQ(c.a1, 2.0 * k * k * n);
    EXPECT_DOUBLE_EQ(c.a2, k * k * n);
    EXPECT_DOUBLE_EQ(c.b1, 2.0 * (k * k - 1.0) * n);
    EXPECT_DOUBLE_EQ(c.b2, (1.0 - k / q + k * k) * n);
    EXPECT_TRUE(filter.InZeroState());
}

// Each kind's response where the textbook fixes it: at DC, at Nyquist and (but for the shelves) at the corner, for
// both signs of gain.
TEST(TWKBiQuad, EveryKindHasItsTextbookResponse) {
    RateScope rate(44100);
    constexpr double Fs = 44100.0, F0 = 1000.0, Q = 2.0;
    const double v5 = std::pow(10.0, 5.0 / 20.0);
    struct Case {
        const char* name;
        std::unique_ptr<ATWKBiQuad> filter;
        float gain;
        double atDc, atCorner, atNyquist;
    };
    std::vector<Case> cases;
    cases.push_back({"low pass", std::make_unique<TWKLowPassFilter>(), 5.0f, 1.0, Q, 0.0});
    cases.push_back({"band pass", std::make_unique<TWKHighPassFilter>(), 5.0f, 0.0, 1.0, 0.0});
    cases.push_back({"notch", std::make_unique<TWKNotchFilter>(), 5.0f, 1.0, 0.0, 1.0});
    cases.push_back({"peak +5", std::make_unique<TWKPeakFilter>(), 5.0f, 1.0, v5, 1.0});
    cases.push_back({"peak -5", std::make_unique<TWKPeakFilter>(), -5.0f, 1.0, 1.0 / v5, 1.0});
    cases.push_back({"peak 0", std::make_unique<TWKPeakFilter>(), 0.0f, 1.0, 1.0, 1.0});
    cases.push_back({"low shelf +5", std::make_unique<TWKLowShelfFilter>(), 5.0f, v5, -1.0, 1.0});
    cases.push_back({"low shelf -5", std::make_unique<TWKLowShelfFilter>(), -5.0f, 1.0 / v5, 1.0 / -1.0, 1.0});
    cases.push_back({"high shelf +5", std::make_unique<TWKHighShelfFilter>(), 5.0f, 1.0, -1.0, v5});
    cases.push_back({"high shelf -5", std::make_unique<TWKHighShelfFilter>(), -5.0f, 1.0, -1.0, 1.0 / v5});
    for (Case& c : cases) {
        c.filter->SetParams(static_cast<float>(F0), Q, c.gain);
        EXPECT_NEAR(Response(*c.filter, 0.0, Fs), c.atDc, 1e-6) << c.name;
        if (c.atCorner >= 0.0) { // the shelves' corner gain depends on their fixed slope: not checked
            EXPECT_NEAR(Response(*c.filter, F0, Fs), c.atCorner, 1e-3) << c.name;
        }
        EXPECT_NEAR(Response(*c.filter, Fs / 2.0, Fs), c.atNyquist, 1e-6) << c.name;
    }
    // And the filtering itself follows the coefficients: a sine at the peak's corner comes out V times louder.
    TWKPeakFilter peak;
    peak.SetParams(static_cast<float>(F0), Q, 5.0f);
    EXPECT_NEAR(SineGain(peak, F0, Fs), v5, 0.01);
}

// The plain gain of a pass kind is stored and read back without touching the response.
TEST(TWKBiQuad, PeakGainOfAPassKindChangesNothing) {
    TWKLowPassFilter filter;
    const auto before = filter.GetCoefficients();
    filter.SetPeakGain(12.0f);
    EXPECT_EQ(filter.PeakGain(), 12.0f);
    const auto after = filter.GetCoefficients();
    EXPECT_EQ(before.a0, after.a0);
    EXPECT_EQ(before.b2, after.b2);
}

// Mix 0 leaves the data bit for bit and freezes the state; back at 1 the filter goes on from where it stopped.
// A run of silent chunks after sound resets the state once, touching none of the silent values.
TEST(TWKBiQuad, MixZeroFreezesAndSilenceResetsOnce) {
    TWKLowPassFilter filter;
    std::vector<float> sound(64, 0.5f);
    EXPECT_TRUE(filter.ProcessChunk(sound.data(), 0, 64, false));
    EXPECT_FALSE(filter.InZeroState());
    const double z1 = filter.Z1(), z2 = filter.Z2();

    filter.SetMix(0.0f);
    std::vector<float> untouched(64, 0.25f);
    EXPECT_TRUE(filter.ProcessChunk(untouched.data(), 0, 64, false));
    EXPECT_EQ(untouched, std::vector<float>(64, 0.25f));
    EXPECT_EQ(filter.Z1(), z1);
    EXPECT_EQ(filter.Z2(), z2);

    filter.SetMix(1.0f);
    std::vector<float> silence(64, 0.125f); // flagged silent: its values must not be read or written
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(filter.ProcessChunk(silence.data(), 0, 64, true));
        EXPECT_TRUE(filter.InZeroState());
        EXPECT_EQ(filter.Z1(), 0.0);
    }
    EXPECT_EQ(silence, std::vector<float>(64, 0.125f));
    TWKLowPassFilter fresh;
    std::vector<float> a(16, 1.0f), b(16, 1.0f);
    filter.ProcessChunk(a.data(), 0, 16, false);
    fresh.ProcessChunk(b.data(), 0, 16, false);
    EXPECT_EQ(a, b); // after the reset it starts from the zero state like a new filter
}

// A one-channel filter in a stereo chain becomes a wrapper whose two channels filter the even and the odd
// values apart; a change of gain on the wrapper reaches both.
TEST(TWKBiQuad, StereoWrapperFiltersEachChannelApart) {
    TWKFiltersHandler handler(2);
    auto* wrapper = dynamic_cast<TWKMultiChannelBiquad*>(handler.AddFilter(std::make_unique<TWKPeakFilter>(), 0));
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(wrapper->NbOfChannels(), 2);
    EXPECT_EQ(wrapper->ControlInterfaceType().Name, "ITWKBiQuadFilterPeak");
    wrapper->SetParams(1000.0f, 2.0, 6.0f);

    std::vector<float> interleaved(256, 0.0f);
    interleaved[0] = 1.0f; // an impulse on the left only
    ASSERT_TRUE(handler.ApplyFilters(interleaved.data(), 0, 256, false));
    TWKPeakFilter mono;
    mono.SetParams(1000.0f, 2.0, 6.0f);
    std::vector<float> left(128, 0.0f);
    left[0] = 1.0f;
    mono.ProcessChunk(left.data(), 0, 128, false);
    for (int i = 0; i < 128; ++i) {
        EXPECT_FLOAT_EQ(interleaved[static_cast<std::size_t>(2 * i)], left[static_cast<std::size_t>(i)]) << i;
        EXPECT_EQ(interleaved[static_cast<std::size_t>(2 * i + 1)], 0.0f) << i;
    }

    wrapper->SetPeakGain(8.0f);
    EXPECT_EQ(wrapper->Channel(0).PeakGain(), 8.0f);
    EXPECT_EQ(wrapper->Channel(1).PeakGain(), 8.0f);
    EXPECT_EQ(wrapper->Channel(1).GetCoefficients().a0, wrapper->Channel(0).GetCoefficients().a0);

    float value = 0.0f;
    try {
        wrapper->ProcessChunk(&value, 0, 1, 2);
        ADD_FAILURE() << "a strided chunk must be refused";
    } catch (const TWKException& e) {
        EXPECT_STREQ(e.what(), "stride should not be specified when dealing with wrapped filters. Use ProcessChunk( "
                               "data, index, length ) instead.");
    }
    try {
        wrapper->GetMultiChannelWrapper(2);
        ADD_FAILURE() << "a wrapper of a wrapper must be refused";
    } catch (const TWKException& e) {
        EXPECT_STREQ(e.what(), "already a multichannel wrapper! ");
    }
}

// The registry names every kind of the family in order, makes a filter from its name, and refuses a second
// registration of a name or a type.
TEST(TWKFilterRegistry, NamesMakeTheirKindsAndRefuseDuplicates) {
    const std::vector<std::string> expected = {"Low Pass",   "High Pass",           "Notch",
                                               "Peak",       "Low Shelf",           "High Shelf",
                                               "Delay",      "Distortion",          "LFO",
                                               "Sonvel > Distortion", "Sonvel > Saturator", "Sonvel > Simple Delay",
                                               "Gain and Clip"};
    EXPECT_EQ(ATWKMonoFilter::GetAllFilterNames(), expected);
    const auto delayType = ATWKMonoFilter::FilterTyperForName("Delay");
    ASSERT_TRUE(delayType.has_value());
    EXPECT_NE(dynamic_cast<TWKDelay*>(delayType->Make().get()), nullptr);
    EXPECT_EQ(ATWKMonoFilter::FilterNameForType(typeid(TWKNotchFilter)), "Notch");
    EXPECT_FALSE(ATWKMonoFilter::FilterTyperForName("Reverb").has_value());
    EXPECT_THROW(ATWKMonoFilter::RegisterMonoFilter("Peak", ATWKMonoFilter::TypeOf<TWKLFO>()), std::invalid_argument);
    EXPECT_THROW(ATWKMonoFilter::RegisterMonoFilter("Another LFO", ATWKMonoFilter::TypeOf<TWKLFO>()),
                 std::invalid_argument);
    EXPECT_EQ(ATWKMonoFilter::GetAllFilterNames().size(), expected.size());
}
