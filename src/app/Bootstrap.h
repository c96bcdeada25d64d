#pragma once
// The boot scene: loads the device-local profile, lets the screen settle for a frame (sixty when the window
// starts in the other state from the one the profile stored), brings the screen to the size and state it will
// run in, stores them in the profile and asks for the splash scene.

#include <memory>

class ResolutionChange;

class Bootstrap {
public:
    static constexpr int SettleFrames = 60;

    Bootstrap();
    ~Bootstrap();
    Bootstrap(const Bootstrap&) = delete;
    Bootstrap& operator=(const Bootstrap&) = delete;

    void Start();
    // One frame; true from the frame on which the splash scene is asked for.
    bool Update();
    bool IsDone() const { return done; }
    int Delay() const { return delay; }

    // The screen as it stands: its current size and state, on the display it is on. (A phone goes full screen at
    // the display's resolution; a desktop window keeps its size and state, which the player chose.)
    static std::unique_ptr<ResolutionChange> SelectResolution();

private:
    std::unique_ptr<ResolutionChange> resolutionChange;
    int delay = 1;
    bool done = false;
};
