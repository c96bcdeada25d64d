/*
 * Checks the small helper classes for maths, random numbers, colours, rectangles, lists, parsing
 * and easing against values worked out by hand. The tests need no running framework and don't
 * depend on one another; those that use the shared random generator seed it first. Most of the
 * cases sit on borders: half turns, empty lists, touching edges, negative sizes and text that
 * can't be parsed. LogCapture is held where a helper is expected to write to the log.
 */
#include "framework/Color32Extensions.h"
#include "framework/HSLColor.h"
#include "framework/KQArrayExtensions.h"
#include "framework/KQCircle.h"
#include "framework/KQColor.h"
#include "framework/KQColorExtensions.h"
#include "framework/KQEase.h"
#include "framework/KQListExtensions.h"
#include "framework/KQMath.h"
#include "framework/KQRandom.h"
#include "framework/KQRectExtensions.h"
#include "framework/KQUtils.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

// The tolerance absorbs float rounding in the conversions, where exact equality would be too
// strict.
void ExpectColorNear(const Color& actual, const Color& expected) {
    EXPECT_NEAR(actual.r, expected.r, 1e-5f);
    EXPECT_NEAR(actual.g, expected.g, 1e-5f);
    EXPECT_NEAR(actual.b, expected.b, 1e-5f);
    EXPECT_NEAR(actual.a, expected.a, 1e-5f);
}

} // namespace

TEST(KQMath, DegreeDelta) {
    struct Case {
        float start, end, delta;
    };
    // The result is the shorter signed turn: 350 to 10 is -340, which becomes 20. An exact half
    // turn changes sign, so 0 to 180 gives -180 and 180 to 0 gives 180. Whole turns drop out: 720
    // to 30 gives 30.
    const Case cases[] = {{350, 10, 20}, {0, 190, -170}, {0, 90, 90},  {0, 180, -180},
                          {180, 0, 180}, {10, 350, -20}, {720, 30, 30}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(KQMath::GetDegreeDelta(c.start, c.end), c.delta) << c.start << " to " << c.end;
    }
    EXPECT_NEAR(KQMath::GetRadianDelta(0.1f, KQMath::DOUBLE_PI - 0.1f), -0.2f, 1e-5f);
}

TEST(KQMath, WrapAndPingPong) {
    EXPECT_EQ(KQMath::Wrap(-1, 8), 7);
    EXPECT_EQ(KQMath::Wrap(17, 8), 1);
    // 3000000 leaves 3 when divided by 7, so the negative value wraps to 7 - 3 = 4.
    EXPECT_EQ(KQMath::Wrap(-3000000, 7), 4); // far below -1000000 ranges still wraps
    EXPECT_EQ(KQMath::Wrap(5, 5000), 5);     // a range whose millionfold overflows int
    EXPECT_FLOAT_EQ(KQMath::Wrap(0.3f, 360.0f), 0.3f);
    EXPECT_FLOAT_EQ(KQMath::Wrap(-90.0f, 360.0f), 270.0f);
    // The second argument is the full there-and-back period, so the peak is at 1: 1.5 is on the
    // way down and gives 2 - 1.5 = 0.5. A negative input mirrors.
    EXPECT_FLOAT_EQ(KQMath::PingPong(0.25f, 2.0f), 0.25f);
    EXPECT_FLOAT_EQ(KQMath::PingPong(1.5f, 2.0f), 0.5f);
    EXPECT_FLOAT_EQ(KQMath::PingPong(-0.5f, 2.0f), 0.5f);
    LogCapture log;
    // A range of zero has nothing to wrap into and yields 0 rather than a division by zero.
    EXPECT_EQ(KQMath::Wrap(3, 0), 0);
    EXPECT_TRUE(KQMath::Approximately({1, 2}, {1, 2}));
    EXPECT_FALSE(KQMath::Approximately({1, 2}, {1, 2.001f}));
}

TEST(KQRandom, RangesAndSeeding) {
    KQRandom::Seed(42);
    EXPECT_EQ(KQRandom::Int(0), 0);
    // An empty range returns its lower bound. Otherwise the upper bound is excluded, as the loop
    // checks.
    EXPECT_EQ(KQRandom::Range(3, 3), 3);
    for (int i = 0; i < 2000; ++i) {
        int r = KQRandom::Range(0, 5);
        ASSERT_TRUE(r >= 0 && r < 5);
        float f = KQRandom::Float();
        ASSERT_TRUE(f >= 0.0f && f < 1.0f);
        ASSERT_GE(KQRandom::Int(), 0);
    }
    KQRandom::Seed(9);
    float a = KQRandom::Float();
    KQRandom::Seed(9);
    EXPECT_EQ(KQRandom::Float(), a);
    // A seeded one-off leaves the shared generator where it was.
    KQRandom::Seed(9);
    // Passing a seed gives the same number both times. The next line then still finds the shared
    // sequence at its first value.
    EXPECT_EQ(KQRandom::Float(5), KQRandom::Float(5));
    EXPECT_EQ(KQRandom::Float(), a);
}

TEST(KQRandom, ShuffleKeepsElementsAndSkipsShortLists) {
    KQRandom::Seed(3);
    std::vector<int> one{7};
    KQRandom::Shuffle(one);
    // If shuffling one element had used up a number, this would be the second value after seed 3
    // and differ from the fresh one below.
    double next = KQRandom::Double();
    KQRandom::Seed(3);
    EXPECT_EQ(KQRandom::Double(), next); // the one-element shuffle drew nothing
    std::vector<int> many{1, 2, 3, 4, 5, 6, 7, 8};
    KQRandom::Shuffle(many);
    // The shuffled order itself isn't fixed here; sorting a copy proves that no element was lost
    // or repeated.
    std::vector<int> sorted = many;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    // An empty list has no item to pick, so the pointer type's null value comes back.
    EXPECT_EQ(KQRandom::AnyItem(std::vector<const char*>{}), nullptr);
}

TEST(HSLColor, RoundTrips) {
    ExpectColorNear(HSLColor(0, 1, 0.5f).ToRGBA(), {1, 0, 0, 1});
    HSLColor red = HSLColor::FromRGBA({1, 0, 0, 1});
    EXPECT_FLOAT_EQ(red.h, 0);
    EXPECT_FLOAT_EQ(red.s, 1);
    EXPECT_FLOAT_EQ(red.l, 0.5f);
    EXPECT_FLOAT_EQ(red.a, 1);
    // Colour converts to HSLColor implicitly, and back again in the loop below. Grey has no hue,
    // so hue and saturation must both be 0.
    HSLColor grey = Color(0.3f, 0.3f, 0.3f, 0.5f);
    EXPECT_EQ(grey.h, 0);
    EXPECT_EQ(grey.s, 0);
    EXPECT_FLOAT_EQ(grey.a, 0.5f);
    const Color samples[] = {
        {0.2f, 0.6f, 0.9f, 1}, {0.9f, 0.8f, 0.1f, 0.25f}, {0.5f, 0.1f, 0.4f, 1}, {0, 1, 0, 1}, {0.1f, 0.1f, 0.2f, 1}};
    for (const Color& c : samples) {
        Color back = HSLColor(c);
        ExpectColorNear(back, c);
        // This second representation keeps hue between 0 and 1 where HSLColor uses degrees, and
        // has no alpha, so the sample's own alpha is passed separately.
        KQColorHSL hsl = KQColor::HSLFromColor(c);
        Color viaKQ = KQColor::ColorFromHSL(hsl.h, hsl.s, hsl.l, c.a);
        ExpectColorNear(viaKQ, c);
    }
    EXPECT_NEAR(HSLColor::FromRGBA({0, 0, 1, 1}).h, 240.0f, 1e-4f);
    // 2 and 1/3 turns wrap to 1/3, or 120 degrees, which is green.
    ExpectColorNear(KQColor::ColorFromHSL(1.0f / 3.0f + 2.0f, 1, 0.5f), {0, 1, 0, 1}); // hue wraps
    ExpectColorNear(KQColor::ColorFromHSL(0.5f, 0.0f, 0.0f), {0, 0, 0, 1});
    ExpectColorNear(KQColor::GetColorFromHex(0xFF8000u), {1, 128 / 255.0f, 0, 1});
}

TEST(ByteColours, AlphaAndGrey) {
    // White comes out as 251 rather than 255, and alpha is carried over untouched.
    EXPECT_EQ(Color32Extensions::GetGrayscale({255, 255, 255, 200}), Color32(251, 251, 251, 200));
    EXPECT_EQ(KQColorExtensions::CloneWithMultipliedAlpha(Color32(1, 2, 3, 255), 128).a, 128);
    // Integer division truncates: 1 * 254 / 255 is 0. A factor above 255, as in the next case, is
    // held at 255 instead of overflowing the byte.
    EXPECT_EQ(KQColorExtensions::CloneWithMultipliedAlpha(Color32(1, 2, 3, 1), 254).a, 0);
    EXPECT_EQ(KQColorExtensions::CloneWithMultipliedAlpha(Color32(1, 2, 3, 255), 400).a, 255);
    Color32 target;
    // Colour comes from the source and alpha is 200 * 51 / 255 = 40.
    KQColorExtensions::ApplyMultipliedAlpha(Color32(10, 20, 30, 200), target, 51);
    EXPECT_EQ(target, Color32(10, 20, 30, 40));
    EXPECT_FLOAT_EQ(KQColorExtensions::CloneWithMultipliedAlpha(Color(1, 1, 1, 0.5f), 0.5f).a, 0.25f);
}

TEST(KQRectExtensions, IntersectionsAndClosestPoints) {
    Rect a(0, 0, 2, 2);
    EXPECT_TRUE(KQRectExtensions::CheckIntersect(a, Rect(2, 0, 1, 1))); // shared edge
    EXPECT_FALSE(KQRectExtensions::CheckIntersect(a, Rect(2.01f, 0, 1, 1)));
    // The complex check accepts negative sizes: this rectangle starts at (2,2) and runs back to
    // (0,0), so it overlaps the other between 1 and 2.
    EXPECT_TRUE(KQRectExtensions::CheckIntersectComplex(Rect(2, 2, -2, -2), Rect(1, 1, 5, 5)));
    EXPECT_FALSE(KQRectExtensions::CheckIntersectComplex(Rect(2, 2, -1, -1), Rect(0, 0, 0.5f, 0.5f)));
    // Each axis is clamped separately, giving the nearest corner (2,0).
    EXPECT_EQ(KQRectExtensions::GetClosestInteriorPoint(a, {5, -1}), Vector2(2, 0));
    Rect centred(-2, -1, 4, 2);
    EXPECT_EQ(KQRectExtensions::GetClosestInteriorPointAlongDeltaVector(centred, {1, 0.5f}), Vector2(1, 0.5f));
    // Here the point slides back towards the origin along its own direction. The half height of 1
    // is met first, so (10,10) shrinks by 0.1 to (1,1); below, the half width of 2 turns (10,1)
    // into (2,0.2).
    Vector2 edge = KQRectExtensions::GetClosestInteriorPointAlongDeltaVector(centred, {10, 10});
    EXPECT_NEAR(edge.x, 1, 1e-5f);
    EXPECT_NEAR(edge.y, 1, 1e-5f);
    Vector2 side = KQRectExtensions::GetClosestInteriorPointAlongDeltaVector(centred, {10, 1});
    EXPECT_NEAR(side.x, 2, 1e-5f);
    EXPECT_NEAR(side.y, 0.2f, 1e-5f);
    EXPECT_EQ(KQRectExtensions::CloneWithExpansion(a, 1), Rect(-1, -1, 4, 4));
    // The size is multiplied first, to 4 by 6, and the position is moved by (1,1) without scaling
    // that offset.
    EXPECT_EQ(KQRectExtensions::CloneAndScaleThenOffset(a, 2, 3, 1, 1), Rect(1, 1, 4, 6));

    KQCircle circle({3, 1}, 1);
    // The circle's left side just reaches x = 2. Touching counts as an intersection, as it does
    // for two circles whose centres are exactly 2 apart.
    EXPECT_TRUE(circle.CheckIntersectWithRect(a));
    EXPECT_FALSE(KQCircle({3.5f, 3.5f}, 1).CheckIntersectWithRect(a));
    EXPECT_TRUE(circle.CheckIntersectWithCircle(KQCircle({5, 1}, 1)));
    EXPECT_FALSE(circle.CheckIntersectWithCircle(KQCircle({5.1f, 1}, 1)));
}

TEST(KQListExtensions, OperationsAndText) {
    std::vector<int> list{1, 2, 3};
    EXPECT_EQ(KQListExtensions::Pop(list), 3);
    // Unshift takes from the front: after Pop removes 3 and this removes 1, just 2 is left.
    EXPECT_EQ(KQListExtensions::Unshift(list), 1);
    EXPECT_EQ(KQListExtensions::GetLastObject(list), 2);
    EXPECT_EQ(KQListExtensions::ToText(std::vector<int>{}, ""), "[]");
    EXPECT_EQ(KQListExtensions::ToText(std::vector<int>{4, 5}, "ids"), "ids: [4,5]");
    {
        LogCapture log;
        KQListExtensions::Log(std::vector<int>{});
        EXPECT_TRUE(log->Contains("[]"));
        std::vector<int> empty;
        // Popping an empty list returns the type's default value instead of failing.
        EXPECT_EQ(KQListExtensions::Pop(empty), 0);
    }
    // Stable: equal keys keep their order.
    std::vector<std::pair<int, char>> pairs{{2, 'a'}, {1, 'b'}, {2, 'c'}, {0, 'd'}, {1, 'e'}};
    // The callback returns a negative, zero or positive difference. Sorting by number gives d,
    // then b before e, then a before c.
    KQListExtensions::InsertionSort(pairs, [](const auto& x, const auto& y) { return x.first - y.first; });
    std::string order;
    for (auto& p : pairs) {
        order += p.second;
    }
    EXPECT_EQ(order, "dbeac");
}

TEST(KQArrayExtensions, RemoveItemTakesTheFirstOccurrence) {
    int a = 1, b = 2, c = 3;
    int* items[] = {&a, &b, &a, &c};
    int count = 4;
    // The later items move one place left and the count, passed by reference, drops from 4 to 3.
    // The second &a stays.
    KQArrayExtensions::RemoveItem<int*>(items, &a, count);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(items[0], &b);
    EXPECT_EQ(items[1], &a);
    EXPECT_EQ(items[2], &c);
    EXPECT_EQ(items[3], &c); // the old last slot keeps its value
    int d = 4;
    // An item that isn't in the array leaves the count as it was.
    KQArrayExtensions::RemoveItem<int*>(items, &d, count);
    EXPECT_EQ(count, 3);
    int none = 0;
    KQArrayExtensions::RemoveItem<int*>(items, &a, none);
    EXPECT_EQ(none, 0);
}

TEST(KQUtils, ParsingAndAngles) {
    EXPECT_FLOAT_EQ(KQUtils::GetAngle({0, 1}), -90.0f); // clockwise degrees: up is -90
    EXPECT_FLOAT_EQ(KQUtils::GetAngle({0, -1}), 90.0f);
    // The space after the comma is accepted and the third part is ignored. Missing or non-numeric
    // parts give an empty optional instead of a partial vector.
    auto v = KQUtils::GetVector2FromString("1.5, -2,9");
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(*v, Vector2(1.5f, -2));
    EXPECT_FALSE(KQUtils::GetVector2FromString("3").has_value());
    EXPECT_FALSE(KQUtils::GetVector2FromString("a,b").has_value());
    auto c = KQUtils::GetColorFromHex("00ff00");
    ASSERT_TRUE(c.has_value());
    ExpectColorNear(*c, {0, 1, 0, 1});
    // A leading hash is rejected, so callers must pass the bare digits.
    EXPECT_FALSE(KQUtils::GetColorFromHex("#00ff00").has_value());
    EXPECT_FALSE(KQUtils::GetColorFromHex("").has_value());
    EXPECT_EQ(KQUtils::RectToText("r", Rect(1, 2, 3.5f, 4)), "r: (1,2,3.5,4)");
    LogCapture log;
    // Logged vectors show one decimal, whereas RectToText above writes 1 without any.
    KQUtils::LogVectors("v", {{1, 2}});
    EXPECT_TRUE(log->Contains("v: [(1.0, 2.0)]"));
}

TEST(KQEase, FormulasAtFixedPoints) {
    struct Case {
        float got, expected;
        const char* what;
    };
    // Each entry is evaluated while the table is built. The in-out curves are checked on both
    // halves: at 0.25, 2 * 0.0625 = 0.125, and at 0.75, 1 - 0.125 = 0.875. BackIn at 0.5 is 0.25 *
    // (1.35 - 1.7) = -0.0875, so that curve dips below its start. The exponential curves are
    // checked at ends they must hit within the tolerance.
    const Case cases[] = {
        {KQEase::QuadIn(0.5f), 0.25f, "QuadIn"},
        {KQEase::QuadOut(0.5f), 0.75f, "QuadOut"},
        {KQEase::QuadInOut(0.25f), 0.125f, "QuadInOut low"},
        {KQEase::QuadInOut(0.75f), 0.875f, "QuadInOut high"},
        {KQEase::ExpoIn(1.0f), 1.0f, "ExpoIn"},
        {KQEase::ExpoOut(0.0f), 0.0f, "ExpoOut"},
        {KQEase::ExpoInOut(0.5f), 0.5f, "ExpoInOut"},
        {KQEase::BackIn(0.5f), 0.25f * (2.7f * 0.5f - 1.7f), "BackIn"},
        {KQEase::BackOut(1.0f), 1.0f, "BackOut"},
        {KQEase::BackInOut(0.5f), 0.5f, "BackInOut"},
        {KQEase::BackInOut(1.0f), 1.0f, "BackInOut end"},
        {KQEase::SinInOut(0.5f), 0.5f, "SinInOut"},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(c.got, c.expected, 1e-5f) << c.what;
    }
}
