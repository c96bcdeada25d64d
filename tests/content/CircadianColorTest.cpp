/*
 * Checks how a pair of day and night colours is built, read from JSON, stored as bytes, blended
 * and printed. DayColor and NightColor give the stored values, while the conversion to Color32 and
 * GetColor follow the night-mode switch held by Profile. That switch outlives a single test, so
 * the case that turns it on must also turn it off.
 */
#include "content/CircadianColor.h"

#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"
#include "save/Profile.h"

#include <gtest/gtest.h>

namespace {

// Puts the switch back to off when the scope ends, even if a failed assertion leaves the test
// early. It sets false and does not restore an earlier value.
struct NightModeOff {
    ~NightModeOff() { Profile::Instance().SetIsNightModeOn(false); }
};

} // namespace

TEST(CircadianColor, AutoInvertGivesTheOpaqueRgbInverse) {
    // Each channel becomes 255 minus itself, so 10 gives 245. Alpha is not inverted: 128 becomes
    // 255 on the night side and stays 128 on the day side.
    CircadianColor inverted(Color32(10, 20, 30, 128), true);
    EXPECT_EQ(inverted.NightColor(), Color32(245, 235, 225, 255));
    EXPECT_EQ(inverted.DayColor(), Color32(10, 20, 30, 128));
    CircadianColor same(Color32(10, 20, 30, 128), false);
    EXPECT_EQ(same.NightColor(), Color32(10, 20, 30, 128));
}

TEST(CircadianColor, ReadsTheJsonForms) {
    struct Case {
        const char* json;
        bool autoInvert;
        Color32 day;
        Color32 night;
    };
    const Color32 white(255, 255, 255, 255);
    // A colour that can't be read falls back to opaque white, and night without its own entry is
    // derived from day. With inversion on, a failed day therefore gives a black night.
    const Case cases[] = {
        {R"({"day": [10, 20, 30]})", true, {10, 20, 30, 255}, {245, 235, 225, 255}},
        {R"({"day": [10, 20, 30]})", false, {10, 20, 30, 255}, {10, 20, 30, 255}},
        {R"({"day": [1, 2], "night": [4, 5, 6, 7]})", false, white, {4, 5, 6, 7}},
        {R"({"day": "red", "night": [4, 5, 6]})", true, white, {4, 5, 6, 255}},
        {R"({"day": [99999999999, 0, 0]})", false, white, white},
        {R"([1, 2, 3])", true, white, {0, 0, 0, 255}},
        {R"(7)", false, white, white},
    };
    for (const Case& c : cases) {
        CircadianColor color = CircadianColor::FromJSON(JSON::LoadFromString(c.json), c.autoInvert);
        EXPECT_EQ(color.DayColor(), c.day) << c.json;
        EXPECT_EQ(color.NightColor(), c.night) << c.json;
    }
    CircadianColor missing = CircadianColor::FromJSON(JSON::Value(), true);
    EXPECT_EQ(missing.NightColor(), Color32(0, 0, 0, 255));
}

TEST(CircadianColor, RecordKeepsChannelsAndDropsAlpha) {
    CircadianColor color(Color32(1, 2, 3, 40), Color32(250, 251, 252, 0));
    BinaryWriter w;
    CircadianColor::ToStream(w, &color);
    // A null colour still takes up a full record of six zero bytes, so records stay aligned.
    CircadianColor::ToStream(w, nullptr);
    ASSERT_EQ(w.Size(), 12u);
    EXPECT_EQ(w.Bytes(), (std::vector<std::uint8_t>{1, 2, 3, 250, 251, 252, 0, 0, 0, 0, 0, 0}));
    BinaryReader r(w.Bytes());
    auto back = CircadianColor::FromStream(r);
    auto absent = CircadianColor::FromStream(r);
    ASSERT_TRUE(back && absent);
    EXPECT_EQ(*back, CircadianColor(Color32(1, 2, 3, 255), Color32(250, 251, 252, 255)));
    // The zero record reads back as two opaque blacks, not as an empty result.
    EXPECT_EQ(*absent, CircadianColor(Color32(0, 0, 0, 255), Color32(0, 0, 0, 255)));
    BinaryWriter again;
    CircadianColor::ToStream(again, back);
    EXPECT_EQ(std::vector<std::uint8_t>(w.Bytes().begin(), w.Bytes().begin() + 6), again.Bytes());

    for (std::size_t length = 0; length < CircadianColor::RecordBytes; ++length) {
        BinaryReader cut(w.Bytes().data(), length);
        EXPECT_FALSE(CircadianColor::FromStream(cut).has_value()) << length;
    }
}

TEST(CircadianColor, NightModeChoosesTheColourAtEachUse) {
    // Must exist before the switch is turned on.
    NightModeOff guard;
    CircadianColor color(Color32(1, 1, 1), Color32(2, 2, 2));
    EXPECT_EQ(static_cast<Color32>(color), Color32(1, 1, 1));
    Profile::Instance().SetIsNightModeOn(true);
    // The same object now yields its night colour, so the choice can't be cached at construction.
    EXPECT_EQ(static_cast<Color32>(color), Color32(2, 2, 2));
    EXPECT_EQ(color.GetColor(nullptr), Color32(2, 2, 2));
    EXPECT_EQ(color.DayColor(), Color32(1, 1, 1));
}

TEST(CircadianColor, LerpsTowardsAnotherPair) {
    CircadianColor black(Color32(0, 0, 0, 255), Color32(255, 255, 255, 255));
    const CircadianColor white(Color32(255, 255, 255, 255), Color32(0, 0, 0, 255));
    CircadianColor half = black.Clone();
    half.LerpInto(white, 0.5f);
    // Halfway is 127.5, and the fraction is dropped whether the channel rises or falls.
    EXPECT_EQ(half.DayColor(), Color32(127, 127, 127, 255));
    EXPECT_EQ(half.NightColor(), Color32(127, 127, 127, 255));
    EXPECT_EQ(black.DayColor(), Color32(0, 0, 0, 255)); // the clone changed, not the original
    CircadianColor result;
    EXPECT_EQ(&CircadianColor::LerpInto(result, black, white, 2.0f), &result);
    // The factor is clamped: 2 acts as 1 and -1 as 0.
    EXPECT_EQ(result.DayColor(), Color32(255, 255, 255, 255));
    CircadianColor::LerpInto(result, black, white, -1.0f);
    EXPECT_EQ(result, black);
}

TEST(CircadianColor, Text) {
    CircadianColor color(Color32(1, 2, 3), Color32(4, 5, 6));
    EXPECT_EQ(color.ToString(), "Day: [1, 2, 3] - Night: [4, 5, 6]");
}
