#pragma once
// The heads-up display over a london game, drawn on an offscreen stage at 1280x720: the clock at noon (10 pm with
// `night`, the night mode on), the speed buttons folded out and a score of 1234, in the condensed phone layout or
// the desktop one. The image tests of the display and of the locales compare it with their stored pictures.

#include "engine/PngImage.h"

#include <string>

// An empty picture with the reason in `error` when it could not be drawn ("no OpenGL ES 3 context: ..." where the
// machine has none).
PngImage DrawLondonHud(bool condensed, bool night, std::string& error);
