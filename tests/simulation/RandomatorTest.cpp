/*
 * Pins the generator to exact numbers, so a change in its arithmetic, or in how many draws a call
 * uses, shows up at once. Ranges and shuffles are checked against the raw sequence from a known
 * seed, often by comparing the seeds of two generators afterwards. The station type lookups are
 * checked here as well.
 */
#include "simulation/Randomator.h"

#include "TestSupport.h"
#include "content/StationType.h"

#include <gtest/gtest.h>
#include <string>

TEST(Randomator, SequenceFromSeedOne) {
    Randomator random(1u);
    EXPECT_EQ(random.Generate(), 1103527590);
    EXPECT_EQ(random.Generate(), 377401575);
    EXPECT_EQ(random.Generate(), 662824084);
}

TEST(Randomator, SeedMasksTo31Bits) {
    Randomator random(1u);
    // Seed drops the top bit, while the constructor below keeps the value as given.
    random.Seed(0xFFFFFFFFu);
    EXPECT_EQ(random.CurrentSeed(), 2147483647u);
    Randomator unmasked(0xFFFFFFFFu);
    EXPECT_EQ(unmasked.CurrentSeed(), 0xFFFFFFFFu);
}

TEST(Randomator, RangesDrawOnceEach) {
    Randomator a(7u);
    Randomator b(7u);
    EXPECT_EQ(a.Range(10), b.Range(0, 10));
    // Equal seeds afterwards show that both forms of Range used up the same number of draws.
    EXPECT_EQ(a.CurrentSeed(), b.CurrentSeed());
    Randomator c(1u);
    // The upper bound is exclusive: the span is 3, and 1103527590 % 3 is 0, so the result is 5.
    // The next call takes the second draw and gives 75.
    EXPECT_EQ(c.Range(5, 8), 5 + 1103527590 % 3);
    EXPECT_EQ(c.Range(100), 377401575 % 100);
    Randomator d(1u);
    float f = d.Range(2.0f, 4.0f);
    EXPECT_FLOAT_EQ(f, 2.0f + 2.0f * (static_cast<float>(1103527590) * 4.65661287e-10f));
    for (int i = 0; i < 2000; ++i) {
        float unit = d.Range(0.0f, 1.0f);
        ASSERT_GE(unit, 0.0f);
        // The bound is inclusive because the largest draws round up to 2^31 when cast to float,
        // and the scaled result is then exactly 1.
        ASSERT_LE(unit, 1.0f);
    }
}

TEST(Randomator, BadBoundsAssertAndGoOn) {
    LogCapture log;
    Randomator random(1u);
    EXPECT_EQ(random.Range(0), 1103527590); // the drawn value itself
    EXPECT_TRUE(log->Contains("Assertion failed!"));
    // An empty span adds the raw draw to the minimum, far outside the bounds. That it is the
    // second draw shows the bad call before it used one too.
    EXPECT_EQ(random.Range(3, 3), 3 + 377401575);
}

TEST(RandomatorUtils, ShuffleFillsFromTheEnd) {
    Randomator random(1u);
    std::vector<std::string> items = {"A", "B", "C"};
    RandomatorUtils::Shuffle(items, random);
    // Agrees with swapping from the last slot down: 1103527590 % 3 = 0 swaps A with C, then
    // 377401575 % 2 = 1 leaves B in place.
    EXPECT_EQ(items, (std::vector<std::string>{"C", "B", "A"}));
    // k items take k - 1 draws.
    Randomator check(1u);
    check.Generate();
    check.Generate();
    EXPECT_EQ(random.CurrentSeed(), check.CurrentSeed());
    std::vector<StationType> types(StationTypes::allStationTypes.begin(), StationTypes::allStationTypes.end());
    Randomator seeded(42u);
    RandomatorUtils::Shuffle(types, seeded);
    std::vector<StationType> again(StationTypes::allStationTypes.begin(), StationTypes::allStationTypes.end());
    Randomator reseeded(42u);
    RandomatorUtils::Shuffle(again, reseeded);
    EXPECT_EQ(types, again);
    std::vector<int> one = {5};
    RandomatorUtils::Shuffle(one, seeded);
    EXPECT_EQ(one[0], 5);
}

TEST(StationTypes, KerningIsSymmetricAndZeroForUnlistedPairs) {
    struct Case {
        StationType left;
        StationType right;
        float kerning;
    };
    const Case cases[] = {
        {StationType::CROSS, StationType::TRIANGLE, -0.1f},     {StationType::TRIANGLE, StationType::CROSS, -0.1f},
        {StationType::STAR, StationType::STAR, 0.0f},           {StationType::CIRCLE, StationType::SQUARE, 0.0f},
        {StationType::PENTAGON, StationType::TRIANGLE, -0.15f}, {StationType::CROSS, StationType::WEDGE, -0.02f},
        {StationType::DIAMOND, StationType::TRIANGLE, -0.12f},  {StationType::DIAMOND, StationType::STAR, -0.05f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(StationTypes::GetKerning(c.left, c.right), c.kerning);
    }
    // STANDARD has no index of its own, unlike a single shape such as WEDGE.
    EXPECT_EQ(StationTypes::GetIndexForStationType(StationType::STANDARD), StationTypeIndex::NONE);
    EXPECT_EQ(StationTypes::GetIndexForStationType(StationType::WEDGE), StationTypeIndex::WEDGE);
    EXPECT_EQ(StationTypes::Parse("Triangle"), StationType::TRIANGLE);
    // An unknown name gives NONE rather than an error.
    EXPECT_EQ(StationTypes::Parse("hexagon"), StationType::NONE);
    EXPECT_EQ(StationTypes::Parse("special"), StationType::SPECIAL);
}

TEST(Randomator, WideRangesWrapIn32Bits) {
    LogCapture log;
    Randomator random(1u);
    // The span of the full int range wraps to -1: every value is then the minimum itself (v mod -1 is 0).
    EXPECT_EQ(random.Range(INT32_MIN, INT32_MAX), INT32_MIN);
    Randomator negative(1u);
    // A negative minimum works while the span is positive: -4 - (-10) = 6, the draw % 6 is 0, and
    // the result is -10.
    EXPECT_EQ(negative.Range(-10, -4), -10 + 1103527590 % 6);
}
