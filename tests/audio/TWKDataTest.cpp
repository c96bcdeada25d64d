/*
 * Checks the sample view that the mixer works on, from its retain count to its in-place fades and
 * gains, block copies, interleaved channel access, zero crossings and bounds. Table-driven cases
 * run an operation on a fresh copy of the input and compare the whole result, so a write outside
 * the intended range shows up as well as a wrong value. Backgrounds such as 10, 0.5 and 9 make
 * untouched samples recognisable. The expected numbers also document the argument order, which
 * differs between similar methods.
 */
#include "MixerTestSupport.h"

#include "audio/ATWKPanInfo.h"
#include "audio/TWKDynamicPanInfo.h"
#include "audio/TWKGainFilter.h"

#include <functional>
#include <string>
#include <vector>

using namespace Tonwerk;

namespace {

// Takes the values by copy and lets the operation change that copy through a view, which does not
// own its memory. The caller's table entries and shared inputs therefore stay as they were for the
// next case.
std::vector<float> Apply(std::vector<float> values, const std::function<void(TWKData&)>& operation) {
    TWKData view{std::span<float>(values)};
    operation(view);
    return values;
}

void ExpectSamples(const std::vector<float>& actual, const std::vector<float>& expected, const std::string& what) {
    // The size check has to be fatal, since the loop indexes both vectors by the expected length.
    // It leaves only this helper, and the calling test goes on with its next case.
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual[i], expected[i], 1e-6f) << what << " at " << i;
    }
}

// Counts calls of the Discard hook, so the test can see exactly which release triggers it.
struct CountingView final : TWKData {
    explicit CountingView(std::span<float> values) : TWKData(values) {}
    int discards = 0;

protected:
    void Discard() override { ++discards; }
};

} // namespace

TEST(TWKData, RetainCountDiscardsAtTheReleaseThatReachesZero) {
    std::vector<float> values(20, 0.0f);
    values[5] = 0.5f;
    CountingView view{std::span<float>(values)};
    EXPECT_EQ(view.RetainCount(), 0);
    view.Retain();
    view.Retain();
    view.Release();
    EXPECT_EQ(view.discards, 0);
    view.Release();
    EXPECT_EQ(view.discards, 1);
    view.Release(); // unbalanced: the owner's fault, and discarded again
    EXPECT_EQ(view.RetainCount(), -1);
    EXPECT_EQ(view.discards, 2);

    // The last argument is an offset into the array and shortens the view: 20 - 5 leaves 15
    // samples, and index 0 is values[5].
    TWKData offset(values.data(), 20, 5);
    EXPECT_EQ(offset.Count(), 15);
    EXPECT_EQ(offset[0], 0.5f);
    EXPECT_EQ(offset.GetPointer(), nullptr);
}

TEST(TWKData, FadesGainsAndNormalizingWorkInPlace) {
    const std::vector<float> ones(4, 1.0f);
    // A ramp of n samples moves by 1 / n per sample and never reaches its end value: FadeOut(4)
    // stops at 0.25, not 0. Lengths are cut to the view before the step is worked out, so
    // FadeOut(1, 10) becomes three samples with gains 1, 2/3 and 1/3. Zero or negative lengths
    // change nothing. The second argument of Gain is an exclusive end index, not a length.
    // Normalize scales by the largest positive sample, so 0.5 gives a gain of 2, and data without
    // a positive sample is left alone.
    const struct {
        const char* name;
        std::function<void(TWKData&)> operation;
        std::vector<float> from;
        std::vector<float> expected;
    } cases[] = {
        {"FadeIn(4)", [](TWKData& d) { d.FadeIn(4); }, ones, {0.0f, 0.25f, 0.5f, 0.75f}},
        {"FadeIn(10)", [](TWKData& d) { d.FadeIn(10); }, ones, {0.0f, 0.25f, 0.5f, 0.75f}},
        {"FadeIn(0)", [](TWKData& d) { d.FadeIn(0); }, ones, ones},
        {"FadeIn(-3)", [](TWKData& d) { d.FadeIn(-3); }, ones, ones},
        {"FadeOut(4)", [](TWKData& d) { d.FadeOut(4); }, ones, {1.0f, 0.75f, 0.5f, 0.25f}},
        {"FadeOut(2)", [](TWKData& d) { d.FadeOut(2); }, ones, {1.0f, 1.0f, 1.0f, 0.5f}},
        {"FadeInSquared(4)", [](TWKData& d) { d.FadeInSquared(4); }, ones, {0.0f, 0.0625f, 0.25f, 0.5625f}},
        {"FadeOutSquared(4)", [](TWKData& d) { d.FadeOutSquared(4); }, ones, {1.0f, 0.5625f, 0.25f, 0.0625f}},
        {"FadeOut(1, 10)", [](TWKData& d) { d.FadeOut(1, 10); }, ones, {1.0f, 1.0f, 2.0f / 3.0f, 1.0f / 3.0f}},
        {"FadeOut(1, 2)", [](TWKData& d) { d.FadeOut(1, 2); }, ones, {1.0f, 1.0f, 0.5f, 1.0f}},
        {"FadeOut(4, 2)", [](TWKData& d) { d.FadeOut(4, 2); }, ones, ones},
        {"Fade(1, 0, 2, 2)", [](TWKData& d) { d.Fade(1.0f, 0.0f, 2, 2); }, ones, {1.0f, 1.0f, 1.0f, 0.5f}},
        {"Fade(0, 2, 9, 0)", [](TWKData& d) { d.Fade(0.0f, 2.0f, 9, 0); }, ones, {0.0f, 0.5f, 1.0f, 1.5f}},
        {"SmoothedGain(0, 4, 0, 1)",
         [](TWKData& d) { d.SmoothedGain(0, 4, 0.0f, 1.0f); },
         ones,
         {0.0f, 0.25f, 0.5f, 0.75f}},
        {"Gain(1, 3, 2)", [](TWKData& d) { d.Gain(1, 3, 2.0f); }, ones, {1.0f, 2.0f, 2.0f, 1.0f}},
        {"Normalize(1)", [](TWKData& d) { d.Normalize(1.0f); }, {0.5f, -0.8f}, {1.0f, -1.6f}},
        {"Normalize(1) of negatives", [](TWKData& d) { d.Normalize(1.0f); }, {-0.5f, 0.0f}, {-0.5f, 0.0f}},
        {"Reverse()", [](TWKData& d) { d.Reverse(); }, {1.0f, 2.0f, 3.0f}, {3.0f, 2.0f, 1.0f}},
    };
    for (const auto& c : cases) {
        ExpectSamples(Apply(c.from, c.operation), c.expected, c.name);
    }
}

TEST(TWKData, BlockOperationsCopyMixAndRampBetweenViewsAndArrays) {
    std::vector<float> source = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f};
    TWKData from(source.data(), 5, 1); // 2, 3, 4, 5
    const std::vector<float> base = {10.0f, 10.0f, 10.0f, 10.0f};
    // The argument order varies: MixTo and MixFrom take the destination index before the source
    // index, while the smoothed-gain calls take the source index first. Source indices on the view
    // count from its own start, so index 1 of `from` is 3. CopySmoothedGainTo shows both: it reads
    // 3, 4, 5 with gains 0, 1, 2 and writes 0, 4, 10.
    const struct {
        const char* name;
        std::function<void(TWKData&)> operation;
        std::vector<float> expected;
    } cases[] = {
        {"MixTo(array)", [&](TWKData& d) { from.MixTo(d.Samples(), 1, 0, 2); }, {10.0f, 12.0f, 13.0f, 10.0f}},
        {"MixFrom", [&](TWKData& d) { d.MixFrom(source.data(), 0, 3, 2); }, {14.0f, 15.0f, 10.0f, 10.0f}},
        {"CopySmoothedGainFrom",
         [&](TWKData& d) { d.CopySmoothedGainFrom(source.data(), 0, 1, 2, 1.0f, 0.0f); },
         {10.0f, 1.0f, 1.0f, 10.0f}},
        {"CopySmoothedGainTo",
         [&](TWKData& d) { from.CopySmoothedGainTo(1, d, 0, 3, 0.0f, 3.0f); },
         {0.0f, 4.0f, 10.0f, 10.0f}},
        {"MixSmoothedGainFrom",
         [&](TWKData& d) { d.MixSmoothedGainFrom(source.data(), 4, 3, 1, 2.0f, 0.0f); },
         {10.0f, 10.0f, 10.0f, 20.0f}},
        {"MixSmoothedGainTo",
         [&](TWKData& d) { from.MixSmoothedGainTo(0, d, 2, 2, 1.0f, 3.0f); },
         {10.0f, 10.0f, 12.0f, 16.0f}},
        {"ResampleCopyTo", [&](TWKData& d) { from.ResampleCopyTo(0, d, 3, 1.25); }, {2.0f, 3.25f, 4.5f, 10.0f}},
    };
    for (const auto& c : cases) {
        ExpectSamples(Apply(base, c.operation), c.expected, c.name);
    }

    TWKData whole{std::span<float>(source)};
    std::vector<float> out(3, 0.0f);
    TWKData target{std::span<float>(out)};
    // The return value is the next read position, 1.5 + 3 * 0.5, from which a following block can
    // go on without a gap. Reads at 1.5, 2 and 2.5 interpolate between neighbours.
    EXPECT_DOUBLE_EQ(whole.ResampleCopyTo(1.5, target, 3, 0.5), 3.0);
    ExpectSamples(out, {2.5f, 3.0f, 3.5f}, "ResampleCopyTo from a parent index");
}

TEST(TWKData, InterleavedOperationsWriteOneChannelAndStayInsideTheArrays) {
    std::vector<float> mono = {1.0f, 2.0f, 3.0f};
    TWKData view{std::span<float>(mono)};
    auto stereo = [](const std::function<void(std::span<float>)>& operation) {
        std::vector<float> out(6, 0.5f);
        operation(out);
        return out;
    };
    TWKChannelGain right{1, 2.0f};
    // Gains run 1, 0.5, 0 over three samples. Both smoothed cases below start at 1, so a call must
    // leave the ramp as it found it.
    TWKDynamicChannelGain ramp;
    ramp.ChannelNumber = 0;
    ramp.PrevGain = 1.0f;
    ramp.InterpolationDelta = -0.5f;
    ExpectSamples(stereo([&](std::span<float> o) { view.CopyToInterlaced(o, 0, 0, 3, 1); }),
                  {0.5f, 1.0f, 0.5f, 2.0f, 0.5f, 3.0f}, "CopyToInterlaced");
    // Destination index 2 is the second stereo frame and source index 1 is the value 2. Five
    // samples are asked for, but two remain on either side, giving 4 and 6.
    ExpectSamples(stereo([&](std::span<float> o) { view.GainCopyToInterlaced(o, 2, 1, 5, right); }),
                  {0.5f, 0.5f, 0.5f, 4.0f, 0.5f, 6.0f}, "GainCopyToInterlaced");
    ExpectSamples(stereo([&](std::span<float> o) { view.GainMixToInterlaced(o, 0, 0, 3, right, 0.5f); }),
                  {0.5f, 1.5f, 0.5f, 2.5f, 0.5f, 3.5f}, "GainMixToInterlaced");
    ExpectSamples(stereo([&](std::span<float> o) { view.GainMixToInterlaced(o, 6, 0, 3, right); }),
                  std::vector<float>(6, 0.5f), "GainMixToInterlaced past the end");
    // A start before the array drops the whole call; the part that would land inside is not mixed
    // either.
    ExpectSamples(stereo([&](std::span<float> o) { view.GainMixToInterlaced(o, -2, 0, 3, right); }),
                  std::vector<float>(6, 0.5f), "GainMixToInterlaced before the start");
    // The trailing factor multiplies the ramp: 0.5 + 1 * 1 * 2 and 0.5 + 2 * 0.5 * 2 both give
    // 2.5, and the third gain is 0.
    ExpectSamples(stereo([&](std::span<float> o) { view.SmoothedGainMixToInterlaced(o, 0, 0, 3, ramp, 2.0f); }),
                  {2.5f, 0.5f, 2.5f, 0.5f, 0.5f, 0.5f}, "SmoothedGainMixToInterlaced");
    ExpectSamples(stereo([&](std::span<float> o) { view.SmoothedGainCopyToInterlaced(o, 0, 1, 9, ramp); }),
                  {2.0f, 0.5f, 1.5f, 0.5f, 0.5f, 0.5f}, "SmoothedGainCopyToInterlaced");

    const std::vector<float> interleaved = {1.0f, -1.0f, 2.0f, -2.0f, 3.0f, -3.0f};
    auto deinterleave = [](const std::function<void(TWKData&)>& operation) {
        return Apply(std::vector<float>(4, 9.0f), operation);
    };
    ExpectSamples(deinterleave([&](TWKData& d) { d.CopyFromInterlaced(interleaved, 3, 1, 2); }),
                  {-1.0f, -2.0f, -3.0f, 9.0f}, "CopyFromInterlaced");
    // The extra argument against the call above is the view's offset, placed after the length.
    // Five samples are cut to the two that fit from index 2.
    ExpectSamples(deinterleave([&](TWKData& d) { d.CopyFromInterlaced(interleaved, 5, 2, 0, 2); }),
                  {9.0f, 9.0f, 1.0f, 2.0f}, "CopyFromInterlaced at an offset, cut at the view's end");
    // In the longest form a source offset comes before the length and counts interleaved values,
    // not frames: 2 is the start of the second frame.
    ExpectSamples(deinterleave([&](TWKData& d) { d.CopyFromInterlaced(interleaved, 2, 9, 0, 0, 2); }),
                  {2.0f, 3.0f, 9.0f, 9.0f}, "CopyFromInterlaced from a source offset, cut at its end");
    ExpectSamples(deinterleave([&](TWKData& d) { d.MixFromInterlaced(interleaved, 2, 2, 1, 1, 2); }),
                  {9.0f, 7.0f, 6.0f, 9.0f}, "MixFromInterlaced");
    ExpectSamples(deinterleave([&](TWKData& d) { d.ClearInterlaced(1, 2, 3); }), {9.0f, 0.0f, 9.0f, 0.0f},
                  "ClearInterlaced");
}

TEST(TWKData, ZeroCrossingsAndSampleBounds) {
    // Leading zeros carry no sign, so the search waits for the first nonzero sample. After a
    // positive sample, a zero already counts as a crossing and reports false. Without any crossing
    // the result is the sample count, as for {0.4, 0.4}.
    const struct {
        std::vector<float> values;
        int from;
        int expected;
        bool positive;
    } crossings[] = {
        {{0.0f, 0.0f, -0.2f, 0.3f}, 0, 2, false}, {{0.0f, 0.5f}, 0, 1, true},  {{-0.5f, -0.1f, 0.2f}, 0, 2, true},
        {{0.4f, 0.1f, 0.0f, 0.3f}, 1, 2, false},  {{0.4f, 0.4f}, 0, 2, false},
    };
    for (const auto& c : crossings) {
        std::vector<float> values = c.values;
        TWKData view{std::span<float>(values)};
        // Starts at the opposite of the expected answer, so a call that leaves the flag unset
        // fails.
        bool positive = !c.positive;
        EXPECT_EQ(view.NextZeroCrossing(c.from, positive), c.expected) << c.values.size() << " from " << c.from;
        EXPECT_EQ(positive, c.positive) << c.values.size() << " from " << c.from;
    }

    // Both limits belong to the range, and an empty view passes.
    const struct {
        std::vector<float> values;
        bool inside;
    } bounds[] = {{{1.0f, -1.0f, 0.0f}, true}, {{0.5f, 1.0001f}, false}, {{-1.01f}, false}, {{}, true}};
    for (const auto& c : bounds) {
        std::vector<float> values = c.values;
        EXPECT_EQ(TWKData{std::span<float>(values)}.CheckSampleBounds(), c.inside) << c.values.size();
    }
    // Sixteen-bit values are divided by 32767, so these two extremes read as exactly 1 and -1.
    TestSamples16 full(3, [](int i) { return static_cast<std::int16_t>(i == 1 ? 32767 : -32767); });
    EXPECT_TRUE(full.get()->CheckSampleBounds());
    TestSamples16 lowest(3, [](int i) { return static_cast<std::int16_t>(i == 2 ? -32768 : 0); });
    EXPECT_FALSE(lowest.get()->CheckSampleBounds()); // -32768 reads as just below -1
}
