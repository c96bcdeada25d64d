#pragma once
// A sheet of every interface pictogram, drawn by the game's renderer: the upgrade icons, padlocks and playback
// buttons, every icon of the catalogue, the buttons, the emblem and the clock dial at several hours, once in the
// colours of a day theme (left half) and once in those of a night theme (right half). The icon sheet tool and
// the image test draw it offscreen.

#include "engine/Color.h"

#include <string>

struct PngImage;

class IconSheet {
public:
    // The colours one half is drawn in: the page, the icons' ink, the second colour of two-colour icons.
    struct Palette {
        Color32 background;
        Color32 ink;
        Color32 paper;
    };

    static constexpr int DefaultWidth = 1200;
    static constexpr int DefaultHeight = 420;
    static constexpr int Columns = 10;
    static constexpr float Cell = 60.0f; // pixels a cell
    static constexpr float IconSize = 36.0f;

    // Draws the sheet on an offscreen OpenGL ES 3 context (a point is a pixel) and reads it back; false with the
    // reason when there is no context or the screen cannot be read.
    static bool RenderOffscreen(int width, int height, const Palette& day, const Palette& night, PngImage& image,
                                std::string& error);
};
