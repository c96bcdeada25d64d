// Draws the picture of the game's shapes (ShapeGallery) with the game's renderer on an offscreen OpenGL ES 3
// context and saves it as a PNG:
//
//     quelmir-gallery <out.png> [resource root]
//
// Two themes ("tube", and "octopus" for dark stations) and the "london" city's water and grid. The image test
// compares its own drawing with tests/data/shape_gallery.png, which this tool (or QUELMIR_UPDATE_IMAGES=1 on the
// test) writes. Exits non-zero with one line on stderr when there is no GL context or content is missing.

#include "cityview/ShapeGallery.h"
#include "content/CityDatabase.h"
#include "content/ThemeDatabase.h"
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
    CityDatabase::Instance().Load(true);
    PngImage image;
    std::string error;
    if (!ShapeGallery::RenderOffscreen(ShapeGallery::DefaultWidth, ShapeGallery::DefaultHeight, "tube", "octopus",
                                       "london", image, error)) {
        std::fprintf(stderr, "gallery: %s\n", error.c_str());
        return 1;
    }
    if (!image.Write(argv[1])) {
        std::fprintf(stderr, "gallery: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
