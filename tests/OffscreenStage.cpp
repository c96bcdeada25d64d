/*
 * Sets up the image tests' stage with its options and passes captures on to it.
 */
#include "OffscreenStage.h"

#include "content/UIConstants.h"

namespace {

FOffscreenStage::Options GameStage() {
    FOffscreenStage::Options options;
    options.levels = {{1024.0f, 1.0f, 1.0f, "sd"}, {2048.0f, 2.0f, 2.0f, "hd"}};
    options.background = UI::Constants::CITY_BACKGROUND.DayColor().ToColor();
    options.loadFonts = true;
    return options;
}

} // namespace

OffscreenStage::OffscreenStage(int width, int height) : stage(width, height, GameStage()) {}

bool OffscreenStage::Capture(PngImage& picture, std::string& why) {
    if (!stage.Capture(picture, why)) {
        // The skip-or-fail macro takes a width of 0 as a failed draw, so no partial picture may
        // remain.
        picture = PngImage();
        return false;
    }
    return true;
}
