/*
 * Runs the application in an offscreen window and plays it through SDL's event queue. Input
 * helpers only queue events; the host takes them in when `Frames` runs, so a push without a frame
 * after it has no effect yet. `Frames` is the single place where time moves: it advances the
 * real-time clock and, if used, the audio device in step. The coordinate helpers turn stage, node
 * and city points into the window pixels the events need.
 */
#include "WindowTestHost.h"

#include "engine/AudioOutput.h"
#include "engine/Engine.h"
#include "engine/EngineScreen.h"
#include "framework/Corvane.h"
#include "framework/FFacetRenderLayer.h"
#include "framework/FNode.h"
#include "framework/FScreen.h"
#include "framework/FrameCapture.h"
#include "ingame/HudScreen.h"
#include "save/Profile.h"
#include "simulation/City.h"
#include "simulation/CityView.h"
#include "simulation/Game.h"

#include <cmath>

// The graphics device is remembered before the window opens, for `TearDown` to put back. Time,
// input and profile start fresh, so nothing carries over from an earlier test.
void AppWindowTest::StartApp(const AppWindowOptions& options) {
    savedGraphics = Engine::Get().GraphicsPtr();
    Engine::Get().Time() = EngineTime();
    Engine::Get().Input() = EngineInput();
    Profile::Instance().Reset();
    now = options.startTime;
    width = options.width;
    height = options.height;
    HostOptions hostOptions;
    hostOptions.headless = true;
    hostOptions.width = options.width;
    hostOptions.height = options.height;
    hostOptions.vsync = false;
    host = std::make_unique<Host>(hostOptions);
    // The skip only returns from this function. A caller that goes on must check `host`, which is
    // null then, as `StartSandboxGame` does.
    if (!host->Open() || !host->HasGLContext()) {
        host.reset();
        GTEST_SKIP() << "no offscreen OpenGL ES 3 window: " << SDL_GetError();
    }
    if (options.runAudioClock) {
        savedAudio = Engine::Get().AudioPtr();
        audio = std::make_shared<OfflineAudioOutput>(24000);
        Engine::Get().SetAudio(audio);
        audio->Pump(); // open, its clock above 0
        // Counting starts at the device's own clock, so the first frame's target lies ahead of it.
        played = audio->DspTime();
    }
    log = std::make_unique<LogCapture>();
    main = std::make_unique<Main>();
    if (!options.city.empty()) {
        main->SetStartGameCityId(options.city);
        main->SetStartGameMode(options.mode);
    }
    main->Start();
    if (!options.city.empty()) {
        Frames(3);
        game = main->CurrentGame();
        ASSERT_NE(game, nullptr) << "no game started on " << options.city;
    }
}

void AppWindowTest::StartSandboxGame() {
    AppWindowOptions options;
    options.mode = GameMode::SANDBOX;
    StartApp(options);
    if (!host) {
        return;
    }
    ASSERT_EQ(game->Mode(), GameMode::SANDBOX);
    ASSERT_NE(HudScreen::Of(*game), nullptr);
}

// Runs after a skipped set-up too, so each step copes with what was never created. The application
// goes before the log that records it, and the mesh pools are emptied while the window and its GL
// context still stand.
void AppWindowTest::TearDown() {
    afterEachFrame = nullptr;
    game = nullptr;
    main.reset();
    log.reset();
    FQuadRenderLayer::ClearMeshPool();
    FTriangleRenderLayer::ClearMeshPool();
    if (host) {
        host.reset();
    }
    if (savedGraphics) {
        Engine::Get().SetGraphics(savedGraphics);
    }
    if (audio) {
        audio.reset();
        Engine::Get().SetAudio(savedAudio);
    }
    Engine::Get().SetScreen(std::make_shared<NullScreen>());
}

// Clocks move before the frame that reads them: from 10.0, three frames of 1/60 end near 10.05. A
// failed frame ends the loop early, and its callback does not run.
void AppWindowTest::Frames(int n, float dt) {
    for (int i = 0; i < n; ++i) {
        now += dt;
        if (audio) {
            // The device plays the frame's time meanwhile, as a real one does.
            played += dt;
            audio->PumpUntil(played);
        }
        Engine::Get().Time().SetRealtime(now);
        ASSERT_TRUE(host->RunFrame(*main, dt));
        if (afterEachFrame) {
            afterEachFrame();
        }
    }
}

// Asks before each frame and once more at the end, so `done` may be called twice without a frame
// between and should have no side effects.
bool AppWindowTest::FramesUntil(const std::function<bool()>& done, int limit, float dt) {
    for (int i = 0; i < limit && !done(); ++i) {
        Frames(1, dt);
    }
    return done();
}

bool AppWindowTest::WaitForStations(int count) {
    return FramesUntil([&] { return game->GetCity().StationCount() >= count; }, 3000);
}

// Scales to pixels, shifts by the origin and flips y, as SDL counts downwards. In an 800x600
// window at scale 1 with the origin at 0.5, (100, 50) becomes (500, 250).
SDL_Point AppWindowTest::Pixel(Vector2 stagePoint) {
    const FScreen& s = *Corvane::screen;
    const float px = stagePoint.x * Corvane::displayScale + s.originX() * s.pixelWidth;
    const float py = stagePoint.y * Corvane::displayScale + s.originY() * s.pixelHeight;
    const int windowHeight = Engine::Get().Screen().Height();
    return {static_cast<int>(std::lround(px)), static_cast<int>(std::lround(static_cast<float>(windowHeight) - py))};
}

SDL_Point AppWindowTest::Of(FNode& node) {
    return Pixel(node.LocalToGlobal(Vector2()));
}

// `LocalToScreen` already gives pixels, so only y is flipped here.
SDL_Point AppWindowTest::Centre(FNode& node, Rect local) {
    const Vector2 p = node.LocalToScreen({local.x + local.width / 2.0f, local.y + local.height / 2.0f});
    return {static_cast<int>(std::lround(p.x)),
            static_cast<int>(std::lround(static_cast<float>(Engine::Get().Screen().Height()) - p.y))};
}

SDL_Point AppWindowTest::Window(Vector2 cityPoint) const {
    return Pixel(game->View().CityToScreen(cityPoint));
}

PngImage AppWindowTest::Capture() const {
    PngImage picture;
    std::string error;
    EXPECT_TRUE(Corvane::instance &&
                CaptureFrame(*Corvane::instance, Engine::Get().Graphics(), width, height, picture, error))
        << error;
    return picture;
}

void AppWindowTest::Push(SDL_Event e) {
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

void AppWindowTest::Motion(SDL_Point at) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = at.x;
    e.motion.y = at.y;
    Push(e);
}

void AppWindowTest::Button(bool down, SDL_Point at) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = at.x;
    e.button.y = at.y;
    Push(e);
}

void AppWindowTest::Wheel(int notches) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = notches;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    Push(e);
}

// Takes `hover` plus twice `hold` frames, 3 by default.
void AppWindowTest::Click(SDL_Point at, int hover, int hold) {
    Motion(at);
    Frames(hover);
    Button(true, at);
    Frames(hold);
    Button(false, at);
    Frames(hold);
}

void AppWindowTest::Key(SDL_Keycode key) {
    for (bool down : {true, false}) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = key;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
        Push(e);
        Frames(1);
    }
}

// Starts at step 1, so the last move lands exactly on `to`: x from 100 to 200 in 4 steps gives
// 125, 150, 175, 200.
void AppWindowTest::DragTo(SDL_Point from, SDL_Point to, int steps) {
    for (int i = 1; i <= steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        Motion({from.x + static_cast<int>(std::lround(static_cast<float>(to.x - from.x) * t)),
                from.y + static_cast<int>(std::lround(static_cast<float>(to.y - from.y) * t))});
        Frames(1);
    }
}

// The frame after the press lets it register at `from` before the pointer leaves.
void AppWindowTest::Drag(SDL_Point from, SDL_Point to, int steps, int hover) {
    Motion(from);
    Frames(hover);
    Button(true, from);
    Frames(1);
    DragTo(from, to, steps);
    Button(false, to);
    Frames(1);
}
