#pragma once
// The host: opens SDL (a window with an OpenGL ES 3 context, or SDL's offscreen driver when there is no display),
// runs the frame loop at the target frame rate and calls the application's callbacks: start-up, fixed steps,
// per frame, late per frame, pause, focus and quit.

#include <string>

class IHostApplication {
public:
    virtual ~IHostApplication() = default;
    // The engine created the application object (the main scene started).
    virtual void Start() = 0;
    virtual void FixedUpdate() = 0;
    virtual void Update() = 0;
    virtual void LateUpdate() = 0;
    // End of the frame, after drawing: deferred switches and destroys.
    virtual void EndOfFrame() {}
    virtual void OnApplicationPause(bool paused) = 0;
    virtual void OnApplicationFocus(bool focused) = 0;
    virtual void OnApplicationQuit() = 0;
    virtual void OnMemoryWarning(const std::string& message) = 0;
    // The window's drawable area took a new size in pixels (the desktop resized it, or it went in or out of
    // full screen).
    virtual void OnWindowResized(int /*width*/, int /*height*/) {}
    // Background colour of the frame being drawn (RGBA 0..1).
    virtual void ClearColor(float rgba[4]) const { rgba[0] = rgba[1] = rgba[2] = rgba[3] = 1.0f; }
};

// Runs one frame's callbacks with the given delta: the fixed steps that fall due, then update, late update and
// the end of frame. The host loop and the tests share it so that both see the same order.
class FrameStepper {
public:
    // Largest frame delta handed to the game (seconds): a stall does not become one giant step.
    static constexpr float MaximumDeltaTime = 0.3333333f;

    void Step(IHostApplication& app, float realDelta);
    void Reset() { fixedAccumulator = 0.0; }

private:
    double fixedAccumulator = 0.0;
};

struct HostOptions {
    bool headless = false; // SDL's offscreen video driver, no visible window
    int maxFrames = -1;    // quit after this many frames (-1: run until the window closes)
    int width = 1280;
    int height = 720;
    bool vsync = true;
};

class Host {
public:
    explicit Host(HostOptions options);
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // Opens video (and the window and GL context where possible) and the audio device. False when SDL itself
    // could not start; a missing GL context or sound card is logged and the game runs without it.
    bool Open();
    // Runs until the window is closed, a quit is requested or maxFrames have run. Returns the exit code: 0, or 1
    // when the application's start-up threw (logged; no frame runs then).
    int Run(IHostApplication& app);
    // One frame of the loop with the given delta (seconds): the events SDL has queued, the frame's callbacks and
    // the picture. False once a quit was asked for (nothing more ran). Run uses it; a test drives the host
    // frame by frame with it after starting the application itself.
    bool RunFrame(IHostApplication& app, float delta);
    void RequestQuit() { quitRequested = true; }
    bool HasGLContext() const { return glContext != nullptr; }
    // Whether presenting waits for the display; without it the loop sleeps to the target frame rate.
    bool IsVsyncActive() const { return vsyncActive; }

private:
    void PumpEvents(IHostApplication& app);
    // SDL's finger ids are arbitrary numbers; the game's are small (0 the first finger down, 1 the second...),
    // as the pinch expects. -1 when no id is free (or, without `add`, when the finger is not known).
    int SmallFingerId(long long sdlFinger, bool add);
    void ForgetFinger(long long sdlFinger);
    static constexpr int MaxFingers = 16;
    long long fingers[MaxFingers] = {};
    bool fingerUsed[MaxFingers] = {};
    void Present(const IHostApplication& app);

    HostOptions options;
    void* window = nullptr;    // SDL_Window
    void* glContext = nullptr; // SDL_GLContext
    bool quitRequested = false;
    bool paused = false;
    bool vsyncActive = false; // set by Open when the swap interval took on a real display
    bool sdlStarted = false;
    FrameStepper stepper;
};
