#pragma once
// An in-game screen in a real window: the host opens SDL (its offscreen driver when there is no display) and runs
// its frame loop over a small game on the London theme; the test's script pushes mouse and key events into SDL's
// queue from the application's frames, and the host turns them into the engine's input as it does for a player.

#include "../framework/FrameworkTestSupport.h"
#include "InGameScreenTestSupport.h"
#include "content/ThemeDatabase.h"
#include "engine/Host.h"
#include "engine/TweenManager.h"
#include "framework/FScreen.h"
#include "framework/Scene.h"
#include "framework/text/FontDatabase.h"
#include "music/AudioSystem.h"
#include "text/LocaleDatabase.h"
#include "ui/ButtonContext.h"
#include "ui/Screen.h"

#include <SDL.h>

#include <functional>
#include <memory>

class ScreenWindowApp : public IHostApplication {
public:
    static constexpr int Width = 1280;
    static constexpr int Height = 720;

    // Makes the screen once the game exists; the screen may stay where it places itself.
    std::function<std::unique_ptr<UI::Screen>(Game&)> makeScreen;
    // Runs at the start of every frame with the frame's number (1 for the first).
    std::function<void(ScreenWindowApp&, int)> script;

    void Start() override {
        hub = std::make_unique<AudioSystem>();
        hub->Start(false);
        corvane = std::make_unique<Corvane>();
        corvane->Init(GameCorvaneParams());
        scene = std::make_unique<Scene>();
        LocaleDatabase::Instance().Load();
        fonts = std::make_unique<FontDatabase>();
        fonts->LoadFonts();
        game = InGameTest::MakeGame(definition, random, *hub);
        if (makeScreen) {
            screen = makeScreen(*game);
        }
    }
    void FixedUpdate() override { corvane->FixedUpdate(); }
    void Update() override {
        ++frame;
        if (script) {
            script(*this, frame);
        }
        corvane->Update();
        if (screen) {
            screen->Update(game->Time());
        }
        TweenManager::Instance().Update(Engine::Get().Time().DeltaTime());
    }
    void LateUpdate() override { corvane->LateUpdate(); }
    void EndOfFrame() override { ButtonContext::ClearHandledKeys(); }
    void OnApplicationPause(bool) override {}
    void OnApplicationFocus(bool) override {}
    void OnApplicationQuit() override {}
    void OnMemoryWarning(const std::string&) override {}

    ~ScreenWindowApp() override {
        if (screen) {
            screen->Release();
        }
        if (scene) {
            scene->OverlayStage().RemoveAllChildren();
        }
        screen.reset();
        game.reset();
        TweenManager::Instance().StopAll();
        TweenManager::Instance().Update(0.0f);
        fonts.reset();
        scene.reset();
        corvane.reset();
        hub.reset();
    }

    // The window's pixel (SDL's, from the top-left corner) of a point of the overlay stage.
    static SDL_Point PixelOf(Vector2 stagePoint) {
        const FScreen& s = *Corvane::screen;
        const float x = s.originX() * s.pixelWidth + stagePoint.x * Corvane::displayScale;
        const float yUp = s.originY() * s.pixelHeight + stagePoint.y * Corvane::displayScale;
        return {static_cast<int>(x + 0.5f), static_cast<int>(s.pixelHeight - yUp + 0.5f)};
    }
    static void PushMouse(Uint32 type, SDL_Point at) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = at.x;
            e.motion.y = at.y;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = at.x;
            e.button.y = at.y;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        }
        SDL_PushEvent(&e);
    }
    static void PushKey(Uint32 type, SDL_Keycode key) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = key;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        SDL_PushEvent(&e);
    }
    // A click spread over frames from `first`: the pointer moves onto the point, presses, and lets go.
    static void ClickAt(int frame, int first, Vector2 stagePoint) {
        if (frame == first) {
            PushMouse(SDL_MOUSEMOTION, PixelOf(stagePoint));
        } else if (frame == first + 2) {
            PushMouse(SDL_MOUSEBUTTONDOWN, PixelOf(stagePoint));
        } else if (frame == first + 4) {
            PushMouse(SDL_MOUSEBUTTONUP, PixelOf(stagePoint));
        }
    }

    std::unique_ptr<AudioSystem> hub;
    std::unique_ptr<Corvane> corvane;
    std::unique_ptr<Scene> scene;
    std::unique_ptr<FontDatabase> fonts;
    std::unique_ptr<CityDefinition> definition;
    Randomator random{1u};
    std::unique_ptr<Game> game;
    std::unique_ptr<UI::Screen> screen;
    int frame = 0;
};

// Runs the app in a headless window for `frames` frames; false (with the reason) when SDL cannot start.
inline bool RunInWindow(ScreenWindowApp& app, int frames, std::string& why) {
    HostOptions options;
    options.headless = true;
    options.maxFrames = frames;
    options.width = ScreenWindowApp::Width;
    options.height = ScreenWindowApp::Height;
    options.vsync = false;
    Host host(options);
    if (!host.Open()) {
        why = std::string("SDL could not start: ") + SDL_GetError();
        return false;
    }
    const int code = host.Run(app);
    Engine::Get().Input() = EngineInput();
    FQuadRenderLayer::ClearMeshPool();
    FTriangleRenderLayer::ClearMeshPool();
    return code == 0;
}
