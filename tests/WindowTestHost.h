#pragma once
// The whole application in the real host (SDL's offscreen driver and its GL window), driven as a player drives it:
// mouse, wheel and key events pushed into SDL's queue between frames, which the host turns into the engine's input.
// A fixture derives from `AppWindowTest`, calls `StartApp` from its `SetUp` (after seeding what it needs) and, when
// it has a `TearDown` of its own, ends it with `AppWindowTest::TearDown()`.

#include "LeakCheckPause.h"
#include "TestSupport.h"
#include "app/Main.h"
#include "engine/Host.h"
#include "engine/PngImage.h"
#include "engine/Rect.h"
#include "engine/Vector2.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

class FNode;
class Game;
class IAudioOutput;
class IGraphicsDevice;
class OfflineAudioOutput;

struct AppWindowOptions {
    int width = 800;
    int height = 600;
    // The city a game starts on at once; empty: the application starts at its menu.
    std::string city = "london";
    // The mode of that game.
    GameMode mode = GameMode::CLASSIC;
    // The real-time clock's reading before the first frame.
    double startTime = 10.0;
    // A sound device whose clock runs with the frames, opened before the application as the executable opens
    // its own (an offline output the frames pump). Without it the audio clock stands still and the game's clock,
    // locked to the music's pulses, only starts once the audio hub takes the device for halted and fakes a clock
    // from the frame time.
    bool runAudioClock = false;
};

class AppWindowTest : public ::testing::Test {
protected:
    // Opens the window and starts the application; skips the test when there is no OpenGL ES 3 window. With a
    // city, runs three frames and sets `game` to the game they started.
    void StartApp(const AppWindowOptions& options = {});
    // StartApp on a london sandbox game with its HUD; skips as StartApp does.
    void StartSandboxGame();
    void TearDown() override;

    // Frames of the host, each `dt` seconds long; the real-time clock moves with them.
    void Frames(int n, float dt = 1.0f / 60.0f);
    void Seconds(float seconds) { Frames(static_cast<int>(seconds * 60.0f + 0.5f)); }
    // Frames until `done` holds or `limit` frames have run; whether it holds.
    bool FramesUntil(const std::function<bool()>& done, int limit, float dt = 1.0f / 60.0f);

    // Frames until the game has opened `count` stations (at most 3000); whether it has.
    bool WaitForStations(int count = 3);

    // A point of the stages (their units, origin at the screen's centre) as SDL's window pixels, y down.
    static SDL_Point Pixel(Vector2 stagePoint);
    // A node's origin, and the middle of a rectangle of its own, as window pixels.
    static SDL_Point Of(FNode& node);
    static SDL_Point Centre(FNode& node, Rect local);
    // A city point, through the game's view.
    SDL_Point Window(Vector2 cityPoint) const;

    // The frame drawn last, read back from the window at its size.
    PngImage Capture() const;

    static void Push(SDL_Event e);
    static void Motion(SDL_Point at);
    static void Button(bool down, SDL_Point at);
    static void Wheel(int notches);
    // The pointer moves onto `at` (`hover` frames), presses (`hold` frames) and lets go (`hold` frames). With no
    // hover frames the press comes in the frame of the move.
    void Click(SDL_Point at, int hover = 1, int hold = 1);
    // A key pressed for a frame and let go for a frame.
    void Key(SDL_Keycode key);
    // The pointer moved from `from` to `to` in `steps` frames.
    void DragTo(SDL_Point from, SDL_Point to, int steps);
    // Pressed at `from` after `hover` frames there, moved in `steps` frames to `to`, released there.
    void Drag(SDL_Point from, SDL_Point to, int steps = 12, int hover = 0);

    // The GL driver's and SDL's own allocations of the window are not the test's.
    [[maybe_unused]] LeakCheckPause pause;
    GlobalStateGuard globals;
    std::shared_ptr<IGraphicsDevice> savedGraphics;
    std::shared_ptr<IAudioOutput> savedAudio;
    // With `runAudioClock`: the device, and the seconds it has played.
    std::shared_ptr<OfflineAudioOutput> audio;
    double played = 0.0;
    std::unique_ptr<Host> host;
    std::unique_ptr<LogCapture> log;
    std::unique_ptr<Main> main;
    Game* game = nullptr;
    double now = 10.0;
    int width = 0;
    int height = 0;
    // Run after every frame of Frames (and so of FramesUntil, Seconds and the drags): a test's per-frame check.
    std::function<void()> afterEachFrame;
};
