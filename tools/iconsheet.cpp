// Draws the sheet of the interface's pictograms (IconSheet) with the game's renderer on an offscreen OpenGL ES 3
// context and saves it as a PNG:
//
//     quelmir-iconsheet <out.png> [resource root]
//
// The left half in the day colours of the "menu" theme, the right half in its night colours. The image test
// compares its own drawing with tests/data/icon_sheet.png, which this tool (or QUELMIR_UPDATE_IMAGES=1 on the
// test) writes. Exits non-zero with one line on stderr when there is no GL context or content is missing.

#include "geometry/IconSheet.h"
#include "content/Theme.h"
#include "content/ThemeDatabase.h"
#include "content/UIConstants.h"
#include "engine/Engine.h"
#include "engine/PngImage.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s <out.png> [resource root]\n", argv[0]);
        return 2;
    }
    if (argc == 3) {
        Engine::Get().GetResources().SetRoot(argv[2]);
    }
    Engine::Get().SetLog(std::make_shared<NullLog>());
    ThemeDatabase::Instance().Load();
    const Theme* theme = ThemeDatabase::Instance().Item("menu");
    if (!theme) {
        std::fprintf(stderr, "iconsheet: no theme 'menu'\n");
        return 1;
    }
    const CircadianColor& page = theme->BackgroundColor();
    const IconSheet::Palette day{page.DayColor(), UI::Constants::BLACK.DayColor(), UI::Constants::WHITE.DayColor()};
    const IconSheet::Palette night{page.NightColor(), UI::Constants::BLACK.NightColor(),
                                   UI::Constants::WHITE.NightColor()};
    PngImage image;
    std::string error;
    if (!IconSheet::RenderOffscreen(IconSheet::DefaultWidth, IconSheet::DefaultHeight, day, night, image, error)) {
        std::fprintf(stderr, "iconsheet: %s\n", error.c_str());
        return 1;
    }
    if (!image.Write(argv[1])) {
        std::fprintf(stderr, "iconsheet: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
