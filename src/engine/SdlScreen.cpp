/*
 * Answers screen queries and applies changes by calling SDL on one window. Nothing is cached: each
 * getter asks SDL again, so a resize or a move to another display shows in the next call. Dpi,
 * Resolutions and SetResolution work on the window's current display and fall back to display 0
 * when SDL cannot name it.
 */
#include "engine/SdlScreen.h"

#include <SDL.h>

namespace {
SDL_Window* W(void* w) {
    return static_cast<SDL_Window*>(w);
}
} // namespace

int SdlScreen::Width() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(W(window), &w, &h);
    // Without a drawable size the window size stands in; on a high-DPI display that may be smaller
    // than the pixel count.
    if (w <= 0) {
        SDL_GetWindowSize(W(window), &w, &h);
    }
    return w;
}

int SdlScreen::Height() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(W(window), &w, &h);
    if (h <= 0) {
        SDL_GetWindowSize(W(window), &w, &h);
    }
    return h;
}

bool SdlScreen::IsFullscreen() const {
    return (SDL_GetWindowFlags(W(window)) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

void SdlScreen::SetFullscreen(bool value) {
    SDL_SetWindowFullscreen(W(window), value ? SDL_WINDOW_FULLSCREEN : 0);
}

void SdlScreen::SetResolution(int width, int height, bool fullscreen) {
    if (fullscreen) {
        SDL_DisplayMode mode{};
        int display = SDL_GetWindowDisplayIndex(W(window));
        SDL_DisplayMode want{};
        want.w = width;
        want.h = height;
        // SDL returns null when every mode is smaller than the request; the window then goes full
        // screen with the display mode it already had.
        if (SDL_GetClosestDisplayMode(display < 0 ? 0 : display, &want, &mode)) {
            SDL_SetWindowDisplayMode(W(window), &mode);
        }
        SDL_SetWindowFullscreen(W(window), SDL_WINDOW_FULLSCREEN);
    } else {
        SDL_SetWindowFullscreen(W(window), 0);
        SDL_SetWindowSize(W(window), width, height);
    }
}

float SdlScreen::Dpi() const {
    float ddpi = 0.0f, hdpi = 0.0f, vdpi = 0.0f;
    int display = SDL_GetWindowDisplayIndex(W(window));
    if (SDL_GetDisplayDPI(display < 0 ? 0 : display, &ddpi, &hdpi, &vdpi) != 0) {
        return 0.0f;
    }
    // Horizontal DPI comes first, the diagonal one only when no horizontal value is reported. A
    // result of 0 means unknown.
    return hdpi > 0.0f ? hdpi : ddpi;
}

std::vector<EngineResolution> SdlScreen::Resolutions() const {
    std::vector<EngineResolution> out;
    int display = SDL_GetWindowDisplayIndex(W(window));
    if (display < 0) {
        display = 0;
    }
    int count = SDL_GetNumDisplayModes(display);
    // A failed count is negative, so the loop does not run and the list stays empty. Modes that
    // differ only in refresh rate are listed separately.
    for (int i = 0; i < count && i < 1024; ++i) {
        SDL_DisplayMode mode{};
        if (SDL_GetDisplayMode(display, i, &mode) == 0) {
            out.push_back({mode.w, mode.h, mode.refresh_rate});
        }
    }
    return out;
}

int SdlScreen::DisplayCount() const {
    int n = SDL_GetNumVideoDisplays();
    return n < 0 ? 0 : n;
}

int SdlScreen::ActiveDisplayIndex() const {
    return SDL_GetWindowDisplayIndex(W(window));
}

EngineResolution SdlScreen::DisplayNativeResolution(int index) const {
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(index, &mode) != 0) {
        return {};
    }
    return {mode.w, mode.h, mode.refresh_rate};
}

void SdlScreen::SetActiveDisplay(int index) {
    // The macro packs the display index into the position value, so centring the window also moves
    // it to that display.
    SDL_SetWindowPosition(W(window), SDL_WINDOWPOS_CENTERED_DISPLAY(index), SDL_WINDOWPOS_CENTERED_DISPLAY(index));
}

void SdlScreen::ResizeWindow(int width, int height) {
    SDL_SetWindowSize(W(window), width, height);
}
