/*
 * Pins the interface palette and a few layout numbers to exact values, so that an accidental edit
 * of a constant shows up as a failure. A table lists the expected day and night colour of the
 * named entries, and a second test checks the greys whose night colour must be the computed
 * inverse of the day one. Two facts are asserted at compile time, which also proves that those
 * constants can be used in constant expressions.
 */
#include "content/UIConstants.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using UI::Constants;

// The palette is ready at compile time, before any other file's static initialiser can read it.
static_assert(Constants::ERROR_GREY.NightColor() == Color32(190, 207, 207, 255));
// If this order is broken the build stops; no test has to run.
static_assert(Constants::HIGH_TOUCH_PRIORITY > Constants::LOW_TOUCH_PRIORITY);

// Holds the palette entry by reference, so the check reads the constant itself, and keeps its name
// for the failure message.
struct PaletteCase {
    const char* name;
    const CircadianColor& color;
    Color32 day;
    Color32 night;
};

TEST(UIConstants, PaletteHoldsEveryDayAndNightColour) {
    // Alpha is part of the expected value. The PERSISTENT entries repeat their day colour at
    // night, while WHITE and BLACK swap with each other. Some pairs look inverted but are not:
    // CLOCK_HANDS goes from 195 to 70, where the inverse would be 60. Such night colours are
    // chosen by hand and must not be replaced by a computed one.
    const PaletteCase cases[] = {
        {"WHITE", Constants::WHITE, {243, 243, 243, 255}, {54, 50, 55, 255}},
        {"PERSISTENT_WHITE", Constants::PERSISTENT_WHITE, {243, 243, 243, 255}, {243, 243, 243, 255}},
        {"BLACK", Constants::BLACK, {54, 50, 55, 255}, {243, 243, 243, 255}},
        {"PERSISTENT_BLACK", Constants::PERSISTENT_BLACK, {54, 50, 55, 255}, {54, 50, 55, 255}},
        {"BLUE", Constants::BLUE, {82, 140, 189, 255}, {82, 140, 189, 255}},
        {"GREEN", Constants::GREEN, {118, 186, 109, 255}, {118, 186, 109, 255}},
        {"GREEN_ARROW", Constants::GREEN_ARROW, {37, 213, 84, 255}, {37, 213, 84, 255}},
        {"LIGHT_GREY", Constants::LIGHT_GREY, {230, 227, 224, 255}, {25, 28, 31, 255}},
        {"PERSISTENT_LIGHT_GREY", Constants::PERSISTENT_LIGHT_GREY, {230, 227, 224, 255}, {230, 227, 224, 255}},
        {"GREY", Constants::GREY, {163, 160, 157, 255}, {92, 95, 98, 255}},
        {"DIM_GREY", Constants::DIM_GREY, {132, 132, 130, 255}, {123, 123, 125, 255}},
        {"DARK_GREY", Constants::DARK_GREY, {97, 97, 89, 255}, {158, 158, 166, 255}},
        {"ERROR_GREY", Constants::ERROR_GREY, {65, 48, 48, 128}, {190, 207, 207, 255}},
        {"TIP_BACKGROUND_GREY", Constants::TIP_BACKGROUND_GREY, {65, 48, 48, 196}, {190, 207, 207, 196}},
        {"ERROR_RED", Constants::ERROR_RED, {178, 100, 101, 255}, {178, 100, 101, 255}},
        {"TWC_RED", Constants::TWC_RED, {217, 45, 57, 255}, {217, 45, 57, 255}},
        {"SANDBOX_MODE_GRID_COLOR", Constants::SANDBOX_MODE_GRID_COLOR, {230, 184, 184, 76}, {230, 184, 184, 38}},
        {"SANDBOX_MODE_RADIAL_COLOR", Constants::SANDBOX_MODE_RADIAL_COLOR, {255, 255, 255, 210}, {255, 255, 255, 210}},
        {"LIGHT_BEIGE", Constants::LIGHT_BEIGE, {230, 227, 223, 255}, {25, 28, 32, 255}},
        {"CITY_BACKGROUND", Constants::CITY_BACKGROUND, {222, 221, 217, 255}, {41, 37, 42, 255}},
        {"ALTERNATE_CITY_BACKGROUND", Constants::ALTERNATE_CITY_BACKGROUND, {29, 32, 39, 255}, {204, 197, 184, 255}},
        {"ALTERNATE_CITY_WHITE", Constants::ALTERNATE_CITY_WHITE, {200, 200, 200, 255}, {55, 55, 55, 255}},
        {"CLOCK_HANDS", Constants::CLOCK_HANDS, {195, 195, 195, 255}, {70, 50, 50, 255}},
        {"ACHIEVEMENT_GREEN", Constants::ACHIEVEMENT_GREEN, {118, 186, 109, 255}, {118, 186, 109, 255}},
        {"ACHIEVEMENT_COLORBLIND_GREEN",
         Constants::ACHIEVEMENT_COLORBLIND_GREEN,
         {25, 158, 105, 255},
         {25, 158, 105, 255}},
        {"ACHIEVEMENT_YELLOW", Constants::ACHIEVEMENT_YELLOW, {231, 180, 22, 255}, {231, 180, 22, 255}},
        {"ACHIEVEMENT_COLORBLIND_YELLOW",
         Constants::ACHIEVEMENT_COLORBLIND_YELLOW,
         {221, 209, 1, 255},
         {221, 209, 1, 255}},
        {"ACHIEVEMENT_BLUE", Constants::ACHIEVEMENT_BLUE, {88, 180, 233, 255}, {88, 180, 233, 255}},
        {"COLORBLIND_ERROR_RED", Constants::COLORBLIND_ERROR_RED, {163, 35, 36, 255}, {163, 35, 36, 255}},
        {"UGC_LOCAL_RED", Constants::UGC_LOCAL_RED, {212, 46, 57, 255}, {212, 46, 57, 255}},
    };
    for (const PaletteCase& c : cases) {
        EXPECT_EQ(c.color.DayColor(), c.day) << c.name;
        EXPECT_EQ(c.color.NightColor(), c.night) << c.name;
    }
}

// Each channel becomes 255 minus itself and alpha becomes 255. ERROR_GREY shows both: (65, 48, 48,
// 128) turns into (190, 207, 207, 255). TIP_BACKGROUND_GREY has the same colours but keeps its
// alpha of 196 at night, so it does not belong in this list.
TEST(UIConstants, InvertedGreysFollowTheInverseRuleExactly) {
    for (const CircadianColor* c :
         {&Constants::GREY, &Constants::DIM_GREY, &Constants::DARK_GREY, &Constants::LIGHT_GREY,
          &Constants::LIGHT_BEIGE, &Constants::ALTERNATE_CITY_WHITE, &Constants::ERROR_GREY}) {
        EXPECT_EQ(c->NightColor(), CircadianColor::Invert(c->DayColor())) << c->ToString();
    }
}

TEST(UIConstants, ProfileColoursStackedAlphasPaddingAndTouchPriorities) {
    const Color32 profiles[] = {{94, 122, 163, 255}, {77, 177, 122, 255},  {220, 144, 91, 255},
                                {97, 186, 194, 255}, {225, 195, 100, 255}, {218, 91, 108, 255}};
    // Must be an ASSERT: with fewer palette entries than expected, the loop below would read past
    // the end.
    ASSERT_EQ(Constants::PROFILE_COLORS.size(), std::size(profiles));
    for (std::size_t i = 0; i < std::size(profiles); ++i) {
        EXPECT_EQ(Constants::PROFILE_COLORS[i].DayColor(), profiles[i]) << i;
        // Profile colours do not change at night, so both sides are compared with the same value.
        EXPECT_EQ(Constants::PROFILE_COLORS[i].NightColor(), profiles[i]) << i;
    }
    // Opacity drops by 0.2 with each further asset in a stack, from fully opaque to 0.4.
    const float stacked[] = {1.0f, 0.8f, 0.6f, 0.4f};
    ASSERT_EQ(Constants::STACKED_ASSET_ALPHA.size(), std::size(stacked));
    for (std::size_t i = 0; i < std::size(stacked); ++i) {
        EXPECT_FLOAT_EQ(Constants::STACKED_ASSET_ALPHA[i], stacked[i]) << i;
    }
    EXPECT_FLOAT_EQ(Constants::HITBOX_PADDING, 10.0f);
    // The exact numbers matter less than their order, lowest, low, high, but code that adds its
    // own priority in between depends on the gap.
    EXPECT_EQ(Constants::LOWEST_TOUCH_PRIORITY, 0);
    EXPECT_EQ(Constants::LOW_TOUCH_PRIORITY, 1);
    EXPECT_EQ(Constants::HIGH_TOUCH_PRIORITY, 1000);
}

} // namespace
