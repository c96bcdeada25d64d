// Draws the interface toolkit's widget page (WidgetGallery) with the game's renderer on an offscreen OpenGL ES 3
// context and saves it as a PNG:
//
//     quelmir-widgetgallery <out.png> [resource root]
//
// The left half in the day colours, the right half in the night colours. The image test compares its own drawing
// with tests/data/widget_gallery.png, which this tool (or QUELMIR_UPDATE_IMAGES=1 on the test) writes. Exits
// non-zero with one line on stderr when there is no GL context or content is missing.

#include "ui/WidgetGallery.h"
#include "engine/Engine.h"
#include "engine/PngImage.h"
#include "text/LocaleDatabase.h"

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
    LocaleDatabase::Instance().Load();
    PngImage image;
    std::string error;
    if (!WidgetGallery::RenderOffscreen(WidgetGallery::DefaultWidth, WidgetGallery::DefaultHeight, image, error)) {
        std::fprintf(stderr, "widgetgallery: %s\n", error.c_str());
        return 1;
    }
    if (!image.Write(argv[1])) {
        std::fprintf(stderr, "widgetgallery: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
