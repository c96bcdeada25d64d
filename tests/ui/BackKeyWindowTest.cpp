// The back key in a real window: the host opens SDL (its offscreen driver when there is no display) and runs its
// frame loop, and the application's frames push key events into SDL's queue. Escape and Android's back key both
// press a screen's back button; another key does not.

#include "../framework/FrameworkTestSupport.h"
#include "LeakCheckPause.h"
#include "TestSupport.h"
#include "engine/Host.h"
#include "engine/TweenManager.h"
#include "framework/Scene.h"
#include "music/AudioSystem.h"
#include "ui/ButtonContext.h"
#include "ui/Screen.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <memory>

namespace {

void PushKey(Uint32 type, SDL_Keycode key) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&e);
}

class BackScreen : public UI::Screen {
public:
    BackScreen() : UI::Screen(nullptr) {}
    void OnBack(UI::Button*, const FTouch*) override { ++backs; }
    int backs = 0;
};

// A screen with a back arrow over the overlay, entered and unlocked; the frames press Escape, the right arrow
// and Android's back key, each down on one frame and up two frames later.
class BackKeyApp : public IHostApplication {
public:
    void Start() override {
        hub = std::make_unique<AudioSystem>();
        hub->Start(false);
        corvane = std::make_unique<Corvane>();
        corvane->Init(GameCorvaneParams());
        scene = std::make_unique<Scene>();
        screen = std::make_unique<BackScreen>();
        screen->AddToUI();
        screen->SetBackDirection(CardinalDirection::WEST);
        screen->HandleTransitionIn(nullptr);
        screen->GetFrame().SetIsLocked(false);
        screen->GlobalFrame().SetIsLocked(false);
    }
    void FixedUpdate() override { corvane->FixedUpdate(); }
    void Update() override {
        ++frame;
        const SDL_Keycode keys[] = {SDLK_ESCAPE, SDLK_RIGHT, SDLK_AC_BACK};
        for (int i = 0; i < 3; ++i) {
            if (frame == 3 + 4 * i) {
                PushKey(SDL_KEYDOWN, keys[i]);
            } else if (frame == 5 + 4 * i) {
                PushKey(SDL_KEYUP, keys[i]);
            }
        }
        if (frame == 8) {
            backsAfterTwoKeys = screen->backs;
        }
        corvane->Update();
        TweenManager::Instance().Update(Engine::Get().Time().DeltaTime());
    }
    void LateUpdate() override { corvane->LateUpdate(); }
    void EndOfFrame() override { ButtonContext::ClearHandledKeys(); }
    void OnApplicationPause(bool) override {}
    void OnApplicationFocus(bool) override {}
    void OnApplicationQuit() override {}
    void OnMemoryWarning(const std::string&) override {}

    ~BackKeyApp() override {
        if (screen) {
            screen->Release();
        }
        screen.reset();
        TweenManager::Instance().StopAll();
        TweenManager::Instance().Update(0.0f);
        scene.reset();
        corvane.reset();
        hub.reset();
    }

    std::unique_ptr<AudioSystem> hub;
    std::unique_ptr<Corvane> corvane;
    std::unique_ptr<Scene> scene;
    std::unique_ptr<BackScreen> screen;
    int frame = 0;
    int backsAfterTwoKeys = -1;
};

} // namespace

TEST(BackKeyWindow, EscapeAndAndroidsBackKeyPressTheBackButton) {
    [[maybe_unused]] LeakCheckPause pause;
    GlobalStateGuard guard;
    HostOptions options;
    options.headless = true;
    options.maxFrames = 18;
    options.width = 640;
    options.height = 360;
    options.vsync = false;
    int backs = 0;
    int backsAfterTwoKeys = 0;
    {
        Host host(options);
        if (!host.Open()) {
            GTEST_SKIP() << "SDL could not start: " << SDL_GetError();
        }
        BackKeyApp app;
        ASSERT_EQ(host.Run(app), 0);
        backs = app.screen->backs;
        backsAfterTwoKeys = app.backsAfterTwoKeys;
        Engine::Get().Input() = EngineInput();
        FQuadRenderLayer::ClearMeshPool();
        FTriangleRenderLayer::ClearMeshPool();
    }
    Engine::Get().Time() = EngineTime();
    EXPECT_EQ(backsAfterTwoKeys, 1); // Escape pressed it; the right arrow is nobody's key here
    EXPECT_EQ(backs, 2);             // and Android's back key
}
