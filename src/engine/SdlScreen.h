#pragma once
// The screen of an SDL window: drawable size in pixels, full-screen state, DPI and the display's modes.

#include "engine/EngineScreen.h"

class SdlScreen final : public IEngineScreen {
public:
    explicit SdlScreen(void* sdlWindow) : window(sdlWindow) {}

    int Width() const override;
    int Height() const override;
    bool IsFullscreen() const override;
    void SetFullscreen(bool value) override;
    void SetResolution(int width, int height, bool fullscreen) override;
    float Dpi() const override;
    std::vector<EngineResolution> Resolutions() const override;
    int DisplayCount() const override;
    int ActiveDisplayIndex() const override;
    EngineResolution DisplayNativeResolution(int index) const override;
    void SetActiveDisplay(int index) override;
    void ResizeWindow(int width, int height) override;

private:
    void* window; // SDL_Window, owned by the host
};
