// A button in a real window: the host opens SDL (its offscreen driver when there is no display), runs its frame
// loop, and the test pushes mouse events into SDL's queue from the application's frames. The host turns them into
// the engine's input, the touch manager hands the press to the button, and the click arrives with the interface
// sounds on the hub's event record.

#include "../framework/FrameworkTestSupport.h"
#include "LeakCheckPause.h"
#include "TestSupport.h"
#include "engine/Host.h"
#include "engine/TweenManager.h"
#include "framework/Scene.h"
#include "music/AudioEvent.h"
#include "music/AudioEventFilter.h"
#include "music/AudioSystem.h"
#include "ui/ButtonContext.h"
#include "ui/HitboxButton.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

constexpr int WindowWidth = 640;
constexpr int WindowHeight = 360;

void PushMouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
        e.motion.which = 0;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        e.button.which = 0;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    }
    SDL_PushEvent(&e);
}

// A framework, a scene and one 80 x 40 point button at the centre of the window; its frames push a move onto the
// button, a press and a release, a few frames apart.
class ClickingApp : public IHostApplication {
public:
    void Start() override {
        hub = std::make_unique<AudioSystem>();
        hub->Start(false);
        corvane = std::make_unique<Corvane>();
        corvane->Init(GameCorvaneParams());
        scene = std::make_unique<Scene>();
        button = std::make_unique<HitboxButton>(Rect(-40.0f, -20.0f, 80.0f, 40.0f), 0.0f, &context);
        button->SignalRelease.Connect([this](UI::Button*, const FTouch* touch) {
            ++clicks;
            clickedByTouch = touch != nullptr;
        });
        scene->OverlayStage().AddChild(button.get());
        early = corvane->SignalEarlyUpdate.Connect([this] { context.Update(); });
    }
    void FixedUpdate() override { corvane->FixedUpdate(); }
    void Update() override {
        ++frame;
        if (frame == 3) {
            PushMouse(SDL_MOUSEMOTION, WindowWidth / 2 + 10, WindowHeight / 2 - 5);
        } else if (frame == 6) {
            PushMouse(SDL_MOUSEBUTTONDOWN, WindowWidth / 2 + 10, WindowHeight / 2 - 5);
        } else if (frame == 9) {
            pressedBeforeRelease = button->IsPressed();
            PushMouse(SDL_MOUSEBUTTONUP, WindowWidth / 2 + 10, WindowHeight / 2 - 5);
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

    ~ClickingApp() override {
        early.Disconnect();
        if (scene) {
            scene->OverlayStage().RemoveAllChildren();
        }
        button.reset();
        TweenManager::Instance().StopAll();
        TweenManager::Instance().Update(0.0f);
        scene.reset();
        corvane.reset();
        hub.reset();
    }

    std::unique_ptr<AudioSystem> hub;
    std::unique_ptr<Corvane> corvane;
    std::unique_ptr<Scene> scene;
    ButtonContext context;
    std::unique_ptr<HitboxButton> button;
    Connection early;
    int frame = 0;
    int clicks = 0;
    bool clickedByTouch = false;
    bool pressedBeforeRelease = false;
};

} // namespace

TEST(ButtonWindow, AMouseClickPushedIntoSdlClicksTheButtonWithItsSounds) {
    [[maybe_unused]] LeakCheckPause pause;
    GlobalStateGuard guard;
    HostOptions options;
    options.headless = true;
    options.maxFrames = 14;
    options.width = WindowWidth;
    options.height = WindowHeight;
    options.vsync = false;
    std::vector<UIEventType> sounds;
    int clicks = 0;
    bool byTouch = false;
    bool pressed = false;
    {
        Host host(options);
        if (!host.Open()) {
            GTEST_SKIP() << "SDL could not start: " << SDL_GetError();
        }
        ClickingApp app;
        ASSERT_EQ(host.Run(app), 0);
        clicks = app.clicks;
        byTouch = app.clickedByTouch;
        pressed = app.pressedBeforeRelease;
        for (const auto& e : app.hub->GetEvents(0.0, 0, AudioEventFilter(AudioEventType::UserInterface), nullptr)) {
            sounds.push_back(e->UIEventType());
        }
        Engine::Get().Input() = EngineInput();
        FQuadRenderLayer::ClearMeshPool();
        FTriangleRenderLayer::ClearMeshPool();
    }
    Engine::Get().Time() = EngineTime();
    EXPECT_TRUE(pressed);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(byTouch);
    EXPECT_EQ(sounds, (std::vector<UIEventType>{UIEventType::MouseOver, UIEventType::MouseDown, UIEventType::Click}));
}
