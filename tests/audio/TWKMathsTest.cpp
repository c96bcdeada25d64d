/*
 * Checks the small numeric and text helpers of the audio code against fixed inputs and known
 * results. Each test calls static functions directly, with no player or output behind them, so the
 * tests share no state and can run in any order. The chosen inputs sit mostly on edges: empty
 * ranges, all-negative data, ties and unit boundaries.
 */
#include "audio/TWKMaths.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Tonwerk;

TEST(TWKMaths, LengthsRatiosAndScans) {
    // 100 / 3 is cut to 33, not rounded up. The clamped form takes the smaller of that quotient
    // and the limit: 100 / 2 = 50 fits under 60, but a limit of 40 wins.
    EXPECT_EQ(TWKMaths::ResampledLength(100, 3), 33);
    EXPECT_EQ(TWKMaths::ClampedResampledLength(100, 60, 2), 50);
    EXPECT_EQ(TWKMaths::ClampedResampledLength(100, 40, 2), 40);
    EXPECT_FLOAT_EQ(TWKMaths::GetRatioForInterval(12), 2.0f);
    EXPECT_FLOAT_EQ(TWKMaths::GetRatioForInterval(-12), 0.5f);
    EXPECT_FLOAT_EQ(TWKMaths::GetSemiTonesForRatio(2.0f), 12.0f);

    const std::vector<float> peaks = {0.2f, -0.7f, 0.5f};
    EXPECT_FLOAT_EQ(TWKMaths::GetAbsMaxValue(peaks, 0, 3), 0.7f);
    // With negative data only, the result must still be the largest magnitude, 0.2, and an empty
    // range gives 0.
    const std::vector<float> negative = {-0.1f, -0.2f};
    EXPECT_FLOAT_EQ(TWKMaths::GetAbsMaxValue(negative, 0, 2), 0.2f);
    EXPECT_EQ(TWKMaths::GetAbsMaxValue(peaks, 0, 0), 0.0f);
    const std::vector<float> interleaved = {0.1f, -0.9f, 0.3f, 0.2f};
    // With two channels, channel 0 owns 0.1 and 0.3 and channel 1 owns -0.9 and 0.2, so a wrong
    // stride or offset changes the result.
    EXPECT_FLOAT_EQ(TWKMaths::GetAbsMaxValueFromInterleaved(interleaved, 0, 4, 0, 2), 0.3f);
    EXPECT_FLOAT_EQ(TWKMaths::GetAbsMaxValueFromInterleaved(interleaved, 0, 4, 1, 2), 0.9f);

    std::vector<float> clamped = {1.5f, 0.3f, -2.0f};
    int count = 0;
    TWKMaths::ClampData(clamped, -1.0f, 1.0f, count);
    EXPECT_EQ(clamped, (std::vector<float>{1.0f, 0.3f, -1.0f}));
    EXPECT_EQ(count, 2);

    EXPECT_EQ(TWKMaths::GetIndexOfMaxValue(std::vector<float>{-1.0f, -2.0f}), 0);
    // Of two equal maxima the first one wins.
    EXPECT_EQ(TWKMaths::GetIndexOfMaxValue(std::vector<float>{0.1f, 0.9f, 0.9f}), 1);
    EXPECT_EQ(TWKMaths::GetIndexOfMaxValue(std::vector<float>{0.5f, -1.0f, -2.0f}, 1, 3), 0);

    const struct {
        int n;
        bool prime;
    } primes[] = {{9, false}, {2, true}, {4, false}, {3, true}, {25, false}, {97, true}, {-9, true}, {-4, false}};
    for (const auto& p : primes) {
        EXPECT_EQ(TWKMaths::IsPrime(p.n), p.prime) << p.n;
    }
}

TEST(TWKMaths, Windows) {
    std::vector<float> hamming(4);
    TWKMaths::MakeHammingWindow(hamming);
    std::vector<float> hanning(4);
    TWKMaths::MakeHanningWindow(hanning);
    // The period is the full length, 4, so the peak falls on index 2 and the last value does not
    // return to the first. Dividing by 3 instead would give a Hamming window of 0.08, 0.77, 0.77,
    // 0.08.
    const float expectedHamming[] = {0.08f, 0.54f, 1.0f, 0.54f};
    const float expectedHanning[] = {0.0f, 0.5f, 1.0f, 0.5f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(hamming[static_cast<std::size_t>(i)], expectedHamming[i], 1e-6f) << i;
        EXPECT_NEAR(hanning[static_cast<std::size_t>(i)], expectedHanning[i], 1e-6f) << i;
    }
}

TEST(TWKMidiHelper, NoteNamesAndFrequencies) {
    // The octave is code / 12 - 1, so 60 is C-4 and 127 (10 * 12 + 7) is G-9. Codes below 12 have
    // no name and give an empty string.
    const struct {
        int code;
        bool flats;
        const char* name;
    } names[] = {{11, false, ""},    {12, false, "C-0"}, {60, false, "C-4"}, {61, false, "C#-4"},
                 {61, true, "Db-4"}, {70, true, "Bb-4"}, {71, false, "B-4"}, {127, false, "G-9"}};
    for (const auto& n : names) {
        EXPECT_EQ(TWKMidiHelper::MidiCodeToString(n.code, n.flats), n.name) << n.code;
    }
    EXPECT_FLOAT_EQ(TWKMidiHelper::MidiCodeToFrequency(69, 440), 440.0f);
    EXPECT_EQ(TWKMidiHelper::FrequencyToClosestMidiCode(261.63f), 60);
    EXPECT_NEAR(TWKMidiHelper::FrequencyToMidiCode(880.0f, 440.0f), 81.0f, 1e-5f);
}

TEST(TWKStringExtensions, HumanReadableBytes) {
    // Units step by 1024, and a whole quotient prints without decimals: 1536 / 1024 gives 1.5 KB,
    // 1024 gives 1 KB.
    const struct {
        int bytes;
        const char* text;
    } cases[] = {{512, "512 B"},   {1023, "1023 B"},  {1024, "1 KB"},
                 {1536, "1.5 KB"}, {3145728, "3 MB"}, {1572864, "1.5 MB"}};
    for (const auto& c : cases) {
        EXPECT_EQ(TWKStringExtensions::HumanReadableBytes(c.bytes), c.text) << c.bytes;
    }
}
