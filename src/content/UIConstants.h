#pragma once
// The interface palette and the touch priorities that every widget and screen share. Each colour is one shared
// day/night pair; widgets keep references and read the current colour when they recolour, so nothing may change
// a colour inside these objects. Every entry is initialised at compile time, so it is ready before any static
// initialiser of another file reads it.

#include "content/CircadianColor.h"

#include <array>

namespace UI {

namespace Palette {
// Made with autoInvert: the night colour is the RGB inverse of the day colour with alpha 255.
constexpr CircadianColor Inverse(Color32 day) {
    return CircadianColor(day, true);
}
// Made from one colour: night equals day.
constexpr CircadianColor DayOnly(Color32 day) {
    return CircadianColor(day, false);
}
} // namespace Palette

struct Constants {
    Constants() = delete;

    static constexpr CircadianColor WHITE{Color32(243, 243, 243, 255), Color32(54, 50, 55, 255)};
    static constexpr CircadianColor PERSISTENT_WHITE = Palette::DayOnly(Color32(243, 243, 243, 255));
    static constexpr CircadianColor BLACK{Color32(54, 50, 55, 255), Color32(243, 243, 243, 255)};
    static constexpr CircadianColor PERSISTENT_BLACK = Palette::DayOnly(Color32(54, 50, 55, 255));
    static constexpr CircadianColor BLUE = Palette::DayOnly(Color32(82, 140, 189, 255));
    static constexpr CircadianColor GREEN = Palette::DayOnly(Color32(118, 186, 109, 255));
    static constexpr CircadianColor GREEN_ARROW = Palette::DayOnly(Color32(37, 213, 84, 255));
    static constexpr CircadianColor LIGHT_GREY = Palette::Inverse(Color32(230, 227, 224, 255));
    static constexpr CircadianColor PERSISTENT_LIGHT_GREY = Palette::DayOnly(Color32(230, 227, 224, 255));
    // The default interface grey of a theme.
    static constexpr CircadianColor GREY = Palette::Inverse(Color32(163, 160, 157, 255));
    static constexpr CircadianColor DIM_GREY = Palette::Inverse(Color32(132, 132, 130, 255));
    static constexpr CircadianColor DARK_GREY = Palette::Inverse(Color32(97, 97, 89, 255));
    // A line in error: half transparent by day, opaque at night (the inverse forces alpha 255).
    static constexpr CircadianColor ERROR_GREY = Palette::Inverse(Color32(65, 48, 48, 128));
    static constexpr CircadianColor TIP_BACKGROUND_GREY{Color32(65, 48, 48, 196), Color32(190, 207, 207, 196)};
    static constexpr CircadianColor ERROR_RED{Color32(178, 100, 101, 255), Color32(178, 100, 101, 255)};
    static constexpr CircadianColor TWC_RED = Palette::DayOnly(Color32(217, 45, 57, 255));
    // The default sandbox grid colour of a theme.
    static constexpr CircadianColor SANDBOX_MODE_GRID_COLOR{Color32(230, 184, 184, 76), Color32(230, 184, 184, 38)};
    static constexpr CircadianColor SANDBOX_MODE_RADIAL_COLOR = Palette::DayOnly(Color32(255, 255, 255, 210));
    static constexpr CircadianColor LIGHT_BEIGE = Palette::Inverse(Color32(230, 227, 223, 255));
    static constexpr CircadianColor CITY_BACKGROUND{Color32(222, 221, 217, 255), Color32(41, 37, 42, 255)};
    static constexpr CircadianColor ALTERNATE_CITY_BACKGROUND{Color32(29, 32, 39, 255), Color32(204, 197, 184, 255)};
    static constexpr CircadianColor ALTERNATE_CITY_WHITE = Palette::Inverse(Color32(200, 200, 200, 255));
    static constexpr CircadianColor CLOCK_HANDS{Color32(195, 195, 195, 255), Color32(70, 50, 50, 255)};
    static constexpr CircadianColor ACHIEVEMENT_GREEN{Color32(118, 186, 109, 255), Color32(118, 186, 109, 255)};
    static constexpr CircadianColor ACHIEVEMENT_COLORBLIND_GREEN{Color32(25, 158, 105, 255),
                                                                 Color32(25, 158, 105, 255)};
    static constexpr CircadianColor ACHIEVEMENT_YELLOW{Color32(231, 180, 22, 255), Color32(231, 180, 22, 255)};
    static constexpr CircadianColor ACHIEVEMENT_COLORBLIND_YELLOW{Color32(221, 209, 1, 255), Color32(221, 209, 1, 255)};
    static constexpr CircadianColor ACHIEVEMENT_BLUE = Palette::DayOnly(Color32(88, 180, 233, 255));
    static constexpr CircadianColor COLORBLIND_ERROR_RED{Color32(163, 35, 36, 255), Color32(163, 35, 36, 255)};
    static constexpr CircadianColor UGC_LOCAL_RED{Color32(212, 46, 57, 255), Color32(212, 46, 57, 255)};

    // A play-time profile stores an index into this table.
    static constexpr std::array<CircadianColor, 6> PROFILE_COLORS{
        Palette::DayOnly(Color32(94, 122, 163, 255)),  Palette::DayOnly(Color32(77, 177, 122, 255)),
        Palette::DayOnly(Color32(220, 144, 91, 255)),  Palette::DayOnly(Color32(97, 186, 194, 255)),
        Palette::DayOnly(Color32(225, 195, 100, 255)), Palette::DayOnly(Color32(218, 91, 108, 255))};

    // By an item's depth in a stack of identical toolbar assets (0 = front): the item's colour c is drawn as
    // c x w + background x (1 - w).
    static constexpr std::array<float, 4> STACKED_ASSET_ALPHA{1.0f, 0.8f, 0.6f, 0.4f};

    static constexpr float HITBOX_PADDING = 10.0f;

    // The touch manager offers a new touch to its targets in descending priority; a button without an override
    // ranks by its node depth, between these fixed values.
    static constexpr int LOWEST_TOUCH_PRIORITY = 0;  // the HUD's touch layer, so that every button comes first
    static constexpr int LOW_TOUCH_PRIORITY = 1;     // the HUD's sandbox toggle
    static constexpr int HIGH_TOUCH_PRIORITY = 1000; // back buttons, radial-menu options, selection-screen buttons
};

} // namespace UI
