#pragma once
// Copies a region of what has been drawn into a new texture and registers it as a single-image atlas.

#include "engine/Rect.h"

#include <string>

class TextureFactory {
public:
    static TextureFactory& Instance();

    // Reads the source rectangle of the screen (pixels, origin bottom-left) and registers a textureWidth x
    // textureHeight texture holding it from (0, 0) (transparent where the source does not reach) as the atlas
    // `name`. False, with nothing registered, when the device cannot read back or the sizes are unusable.
    bool CreateTextureFromScreen(const std::string& name, const Rect& source, int textureWidth, int textureHeight);

    // The power of two at or above the value (1 for 0 or less).
    static int NextPowerOfTwo(int value);
};
