#include "audio/TWKFFT.h"
#include "audio/TWKInfo.h"
#include "audio/TWKMaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

using namespace Tonwerk;

namespace {

class RateScope {
public:
    explicit RateScope(int rate, int buffer = 1024) : saved(TWKInfo::Current()) {
        TWKInfo::Facts facts = saved;
        facts.outputSampleRate = rate;
        facts.audioBufferSizePerChannel = buffer;
        TWKInfo::Restore(facts);
    }
    ~RateScope() { TWKInfo::Restore(saved); }

private:
    TWKInfo::Facts saved;
};

} // namespace

// A unit impulse transforms to all ones, and the inverse gives the impulse back; a cosine of three periods in N
// points puts N/2 in bins 3 and N - 3 and nothing elsewhere.
TEST(FloatFFT, ImpulseAndThreeCycleCosine) {
    constexpr std::uint32_t LogN = 10, N = 1u << LogN;
    FloatFFT fft;
    fft.init(LogN);
    std::vector<float> re(N, 0.0f), im(N, 0.0f);
    re[0] = 1.0f;
    fft.run(re, im);
    for (std::uint32_t k = 0; k < N; ++k) {
        ASSERT_NEAR(re[k], 1.0f, 1e-5f) << k;
        ASSERT_NEAR(im[k], 0.0f, 1e-5f) << k;
    }
    fft.run(re, im, true);
    EXPECT_NEAR(re[0], 1.0f, 1e-5f);
    for (std::uint32_t k = 1; k < N; ++k) {
        ASSERT_NEAR(re[k], 0.0f, 1e-5f) << k;
    }

    for (std::uint32_t k = 0; k < N; ++k) {
        re[k] = static_cast<float>(std::cos(2.0 * std::numbers::pi * 3.0 * k / N));
        im[k] = 0.0f;
    }
    fft.run(re, im);
    for (std::uint32_t k = 0; k < N; ++k) {
        const float expected = (k == 3 || k == N - 3) ? N / 2.0f : 0.0f;
        ASSERT_NEAR(re[k], expected, 2e-2f) << k;
        ASSERT_NEAR(im[k], 0.0f, 2e-2f) << k;
    }
    EXPECT_EQ(FloatFFT::BitReverse(0b0001, 4), 0b1000u);
    EXPECT_EQ(FloatFFT::BitReverse(0b0110, 4), 0b0110u);
}

// The module's size and band: a custom size is raised to a power of two; the default band at 24000 Hz with
// 1024 points is bins 1 to 937. Silent bins in decibels are about -897, not minus infinity.
TEST(FFTModule, SizeBandAndConversions) {
    RateScope rate(24000);
    FFTModule::Settings custom;
    custom.fftSize = FFTModule::FFTSize::Custom;
    custom.customFftSize = 1000;
    const FFTModule raised(custom);
    EXPECT_EQ(raised.AppliedFFTSize(), 1024);
    EXPECT_EQ(raised.settings.customFftSize, 1024);

    FFTModule::Settings decibels;
    decibels.output = FFTModule::FFTOutput::Decibels;
    decibels.useWindowFunction = false;
    FFTModule module(decibels);
    EXPECT_EQ(module.AppliedFFTSize(), 1024);
    EXPECT_EQ(module.FirstOutputBinIndex, 1);
    EXPECT_EQ(module.LastOutputBinIndex, 938);
    std::vector<float> silence(1024, 0.0f);
    module.RealFFT(silence);
    EXPECT_NEAR(silence[10], -897.0f, 1.0f);

    std::vector<float> wrong(100, 0.5f);
    module.RealFFT(wrong); // refused: left as it was
    EXPECT_EQ(wrong, std::vector<float>(100, 0.5f));

    // A windowed sine centred on bin 64 peaks there in magnitudes.
    FFTModule magnitudes;
    std::vector<float> sine(1024);
    for (int i = 0; i < 1024; ++i) {
        sine[static_cast<std::size_t>(i)] = static_cast<float>(std::sin(2.0 * std::numbers::pi * 64.0 * i / 1024.0));
    }
    magnitudes.RealFFT(sine);
    const auto peak = std::max_element(sine.begin() + 1, sine.begin() + 937) - sine.begin();
    EXPECT_EQ(peak, 64);
    EXPECT_NEAR(sine[64], 256.0f, 1.0f); // N/2 halved by the Hann window's mean
}

// A peak between bins is found by the parabola through its neighbours; peaks below the strongest are listed in
// falling frequency while they stay above the threshold.
TEST(FFTBinInfo, InterpolatesPeaksAndListsLowerOnes) {
    const std::vector<float> flat = {0.0f, 1.0f, 2.0f, 1.0f, 0.0f};
    const FFTBinInfo centred(flat, 2, 10.0f);
    EXPECT_EQ(centred.InterpolatedBinIndex, 2.0f);
    EXPECT_EQ(centred.InterpolatedFrequency, 20.0f);
    EXPECT_EQ(centred.InterpolatedMagnitude, 2.0f);

    const std::vector<float> skewed = {0.0f, 1.0f, 2.0f, 2.0f, 0.0f};
    const FFTBinInfo between(skewed, 2, 10.0f);
    EXPECT_NEAR(between.InterpolatedBinIndex, 2.5f, 1e-6f);
    EXPECT_NEAR(between.InterpolatedFrequency, 25.0f, 1e-5f);

    const FFTBinInfo edge(flat, 0, 10.0f); // no left neighbour: the bin itself
    EXPECT_EQ(edge.InterpolatedBinIndex, 0.0f);

    std::vector<float> spectrum(64, 0.0f);
    spectrum[40] = 10.0f;
    spectrum[20] = 6.0f;
    spectrum[8] = 1.0f;
    const auto peaks = FFTBinInfo::GetLowerMaxBins(spectrum, 0, 64, 1.0f, 0.5f);
    ASSERT_EQ(peaks.size(), 2u);
    EXPECT_EQ(peaks[0].BinIndex, 40);
    EXPECT_EQ(peaks[1].BinIndex, 20);
    EXPECT_TRUE(FFTBinInfo::GetLowerMaxBins(std::vector<float>(64, 0.0f), 0, 64, 1.0f, 0.5f).empty());
    EXPECT_EQ(FFTBinInfo(spectrum, 40, 24000, 1024).GetMidiCode(),
              TWKMidiHelper::FrequencyToClosestMidiCode(40.0f * 24000.0f / 1024.0f));
}
