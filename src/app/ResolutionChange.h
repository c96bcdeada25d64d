#pragma once
// A scheduled change of screen resolution, carried out over several frames: (forced full screen), resolution
// set, result read back.

#include "engine/EngineScreen.h"

#include <vector>

class ResolutionChange {
public:
    ResolutionChange(int width, int height, bool fullscreen, int displayIndex);

    void Update();

    int Width() const { return width; }
    int Height() const { return height; }
    bool IsFullscreen() const { return fullscreen; }
    int Display() const { return displayIndex; }
    bool HasChanged() const { return validateFrame < 0; }
    // Logs the comparison each time it is read.
    bool DidResolutionChange() const;

    int FullscreenFrame() const { return fullscreenFrame; }
    int SwitchFrame() const { return switchFrame; }
    int ValidateFrame() const { return validateFrame; }

    // The index of the largest resolution (by width, then height; the first of equals); -1 for none.
    static int GetNativeResolutionIndex(const std::vector<EngineResolution>& resolutions);

private:
    int width;
    int height;
    bool fullscreen;
    int displayIndex = -1;
    int fullscreenFrame = -1;
    int switchFrame = -1;
    int validateFrame = -1;
    int oldWidth = -1;
    int oldHeight = -1;
    bool oldFullscreen = false;
};
