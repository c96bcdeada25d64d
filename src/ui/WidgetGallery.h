#pragma once
// A page of the interface toolkit's widgets drawn by the game's renderer: every icon kind, wrapped labels, label
// and radio buttons in a left-to-right and a right-to-left locale and in Chinese, and the tick, cross, outlined,
// slider and icon checkboxes, once in the day colours (left half) and once in the night colours (right half).
// The widget gallery tool and its image test draw it offscreen. It needs the locale database loaded and the
// baked fonts; it leaves the current locale and the display modes as it found them.

#include <string>

struct PngImage;

class WidgetGallery {
public:
    static constexpr int DefaultWidth = 1280;
    static constexpr int DefaultHeight = 860;

    // Draws the page on an offscreen OpenGL ES 3 context (a point is a pixel) and reads it back; false with the
    // reason when there is no context, no locale or no font, or the screen cannot be read.
    static bool RenderOffscreen(int width, int height, PngImage& image, std::string& error);
};
