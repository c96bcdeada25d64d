#include "app/StartupScenes.h"

#include "app/Bootstrap.h"
#include "app/Main.h"
#include "app/SplashScreen.h"
#include "base/Debug.h"
#include "content/CircadianColor.h"
#include "engine/Engine.h"
#include "framework/FStage.h"
#include "framework/PostFx.h"
#include "framework/Scene.h"
#include "framework/text/FontDatabase.h"
#include "ui/Label.h"

#include <algorithm>
#include <exception>
#include <string>

namespace {

constexpr float BlackoutFadeDuration = 0.25f; // seconds

bool AnyKeyOrTouchHeld() {
    const EngineInput& input = Engine::Get().Input();
    if (input.GetMouseButton() || !input.Touches().empty()) {
        return true;
    }
    for (int k = 0; k < static_cast<int>(KeyCode::Count); ++k) {
        const auto key = static_cast<KeyCode>(k);
        if (key != KeyCode::None && input.GetKey(key)) {
            return true;
        }
    }
    return false;
}

} // namespace

StartupScenes::StartupScenes(Main& application, std::function<void()> quitHost)
    : main(application), quit(std::move(quitHost)) {}

StartupScenes::~StartupScenes() = default;

void StartupScenes::Start() {
    bootstrap = std::make_unique<Bootstrap>();
    bootstrap->Start();
}

void StartupScenes::StartSplash() {
    scene = Scene::Splash;
    bootstrap.reset();
    // The main scene loads behind the splash, held back until the logos are done.
    main.SetIsHeld(true);
    try {
        main.Start();
    } catch (const std::exception& e) {
        Engine::Get().Log().Warning(std::string("Host: the application failed to start: ") + e.what());
        failedToStart = true;
        if (quit) {
            quit();
        }
        return;
    }
    mainStarted = true;
    if (PostFx* effects = main.GetPostFx()) {
        effects->SetBlackout(true);
    }
    std::vector<SplashScreen::LogoAlpha> logos;
    if (::Scene* current = ::Scene::Current(); current && FontDatabase::Helvetica110Bold) {
        logo =
            std::make_unique<Label>(nullptr, Label::Lookup(StringKey(StringId::QUELMIR)),
                                    FontDatabase::Helvetica110Bold, CircadianColor(Color32(255, 255, 255, 255), false),
                                    TextJustification::DontBreak, -1.0f, current->OverlayDebugPartitionId(), 2);
        current->OverlayStage().AddChild(logo.get());
        Label* shown = logo.get();
        logos.push_back(
            [shown](float alpha) { shown->SetAlpha(static_cast<int>(std::clamp(alpha, 0.0f, 1.0f) * 255.0f)); });
    }
    splash = std::make_unique<SplashScreen>(std::move(logos), nullptr);
    // No clip on this device: the splash goes straight to its logo.
    splash->Start(false, [this] { ActivateMain(); });
}

void StartupScenes::ActivateMain() {
    scene = Scene::Main;
    Veldra::Debug::Log("SplashScreen: Activating the main scene.");
    if (logo) {
        logo->RemoveFromContainer();
    }
    main.SetIsHeld(false);
    if (PostFx* effects = main.GetPostFx()) {
        effects->FadeOutBlackout(BlackoutFadeDuration);
    }
}

void StartupScenes::FixedUpdate() {
    if (mainStarted) {
        main.FixedUpdate();
    }
}

void StartupScenes::Update() {
    if (scene == Scene::Boot) {
        if (bootstrap->Update()) {
            StartSplash();
        }
        return;
    }
    if (!mainStarted) {
        return;
    }
    if (scene == Scene::Splash && splash) {
        splash->Update(Engine::Get().Time().DeltaTime(), AnyKeyOrTouchHeld());
    }
    main.Update();
}

void StartupScenes::LateUpdate() {
    if (mainStarted) {
        main.LateUpdate();
    }
}

void StartupScenes::EndOfFrame() {
    if (mainStarted) {
        main.EndOfFrame();
    }
    if (scene == Scene::Main && logo) {
        logo.reset();
        splash.reset();
    }
}

void StartupScenes::OnApplicationPause(bool paused) {
    if (mainStarted) {
        main.OnApplicationPause(paused);
    }
}

void StartupScenes::OnApplicationFocus(bool focused) {
    if (mainStarted) {
        main.OnApplicationFocus(focused);
    }
}

void StartupScenes::OnApplicationQuit() {
    if (mainStarted) {
        main.OnApplicationQuit();
    }
}

void StartupScenes::OnMemoryWarning(const std::string& message) {
    if (mainStarted) {
        main.OnMemoryWarning(message);
    }
}

void StartupScenes::ClearColor(float rgba[4]) const {
    if (!mainStarted) {
        rgba[0] = rgba[1] = rgba[2] = 0.0f;
        rgba[3] = 1.0f;
        return;
    }
    main.ClearColor(rgba);
}
