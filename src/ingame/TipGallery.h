#pragma once
// Draws the tips' pieces offscreen for their image tests: bubbles pointing several ways (one hollow, one with its
// text turned upright), the finger at the three poses of its gesture, and a notification with a text box.

#include <string>

struct PngImage;

namespace TipGallery {

enum class Picture { Bubbles, Finger, Notification };

constexpr int DefaultWidth = 1024;
constexpr int DefaultHeight = 576;

// False, with `error` set ("no OpenGL ..." or "the fonts are not baked" when the machine cannot draw them).
bool RenderOffscreen(Picture picture, int width, int height, PngImage& image, std::string& error);

} // namespace TipGallery
