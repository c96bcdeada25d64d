#pragma once
// A hidden window with a current OpenGL ES 3 context, for drawing without a screen (the gallery tool, the
// image tests). SDL's offscreen video driver is asked for unless SDL_VIDEODRIVER names another. Main thread
// only; the context is current from construction until destruction.

struct SDL_Window;

class OffscreenGlContext {
public:
    OffscreenGlContext(int width, int height);
    ~OffscreenGlContext();
    OffscreenGlContext(const OffscreenGlContext&) = delete;
    OffscreenGlContext& operator=(const OffscreenGlContext&) = delete;

    // False when no context could be made (no video driver, no GL ES 3).
    bool Ok() const { return context != nullptr; }

private:
    bool started = false;
    SDL_Window* window = nullptr;
    void* context = nullptr; // SDL_GLContext
};
