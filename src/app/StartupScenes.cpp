/*
 * Takes the application from boot through the splash to the main scene and passes the host's
 * events on to Main. Update polls the bootstrap until it is done, then StartSplash starts Main in
 * a held state and builds a black backdrop with a logo over it. When the splash ends it calls
 * ActivateMain, which releases Main, and the backdrop fades away over the following frames. The
 * mainStarted flag guards the forwarding, so Main gets no events before it has started or after a
 * failed start.
 */
#include "app/StartupScenes.h"

#include "app/Bootstrap.h"
#include "app/Main.h"
#include "app/MultiResolutionVideoPlayer.h"
#include "app/SplashScreen.h"
#include "base/Debug.h"
#include "content/CircadianColor.h"
#include "content/StationType.h"
#include "engine/Engine.h"
#include "framework/FContainer.h"
#include "framework/FInstancedGeoSprite.h"
#include "framework/FStage.h"
#include "framework/Scene.h"
#include "geometry/GeoFactory.h"

#include <algorithm>
#include <exception>
#include <string>

namespace {

constexpr float BlackoutFadeDuration = 0.25f; // seconds
constexpr float LogoShapeScale = 5.0f;        // the passengers' shapes, five times over
constexpr float LogoSpacing = 110.0f;         // points between the shapes' centres
constexpr float BackdropRadius = 20000.0f;    // points: past every screen's corners

// The key codes are walked from 0 up to Count, leaving out None. The result is true for as long as
// something is held, not just on the frame it was pressed.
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

// Must come before the first Update, which uses the bootstrap without a test for null.
void StartupScenes::Start() {
    bootstrap = std::make_unique<Bootstrap>();
    bootstrap->Start();
}

void StartupScenes::StartSplash() {
    scene = Scene::Splash;
    bootstrap.reset();
    // The main scene loads behind the splash, held back until the logos are done.
    main.SetIsHeld(true);
    // On failure mainStarted stays false, so no later call reaches Main, Update does nothing more
    // and the screen is cleared to black. The host is asked to quit if it gave a callback for
    // that.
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
    std::vector<SplashScreen::LogoAlpha> logos;
    // The leading :: picks the framework's scene, since plain Scene in this class names its own
    // stages. With no current scene there is no backdrop and no logo, and the splash activates
    // Main on its first Update.
    if (::Scene* current = ::Scene::Current()) {
        // Black over the whole scene, in the overlay's last partition with the logo on it.
        backdrop = std::make_unique<FInstancedGeoSprite>(GeoFactory::Instance().UnitCircle(),
                                                         current->OverlayDebugPartitionId(), 0);
        backdrop->SetColor(Color32(0, 0, 0, 255));
        backdrop->SetScale(BackdropRadius);
        // The stage gets a plain pointer while this class keeps ownership, so the sprite has to be
        // taken off the stage before it is destroyed.
        current->OverlayStage().AddChild(backdrop.get());
        logo = std::make_unique<FContainer>();
        const StationType shapes[] = {StationType::CIRCLE, StationType::TRIANGLE, StationType::SQUARE};
        for (int i = 0; i < 3; ++i) {
            std::shared_ptr<FGeo> geo = GeoFactory::Instance().GetPeepGeo(shapes[i]);
            if (!geo) {
                continue;
            }
            // Above the blackout: the overlay's last partition.
            auto sprite = std::make_unique<FInstancedGeoSprite>(geo, current->OverlayDebugPartitionId(), 0);
            sprite->SetColor(Color32(255, 255, 255, 255));
            sprite->SetScale(LogoShapeScale);
            // The place comes from the index, giving x = -110, 0 and 110, so a shape skipped for
            // want of geometry leaves a gap and the others do not move.
            sprite->SetPosition(static_cast<float>(i - 1) * LogoSpacing, 0.0f);
            logo->AddChild(sprite.get());
            logoShapes.push_back(std::move(sprite));
        }
        current->OverlayStage().AddChild(logo.get());
        // All the shapes form a single logo and fade together. Alpha is rounded to the nearest
        // step: 0.5 gives 127.5 + 0.5 = 128. The callback uses logoShapes through this object, so
        // both must outlast the splash's last call to it.
        logos.push_back([this](float alpha) {
            const int a = static_cast<int>(std::clamp(alpha, 0.0f, 1.0f) * 255.0f + 0.5f);
            for (auto& shape : logoShapes) {
                shape->SetAlpha(a);
            }
        });
    }
    splash = std::make_unique<SplashScreen>(std::move(logos), nullptr);
    // The splash's clip is the one that best fits the window. This build ships no clip (no group of clips), so
    // the splash goes straight to its logo; were one found, the engine has no video player to play it, and the
    // splash would go on at once as for a clip that has ended.
    const IEngineScreen& window = Engine::Get().Screen();
    MultiResolutionVideoPlayer::TargetCamera camera;
    camera.pixelWidth = window.Width();
    camera.pixelHeight = window.Height();
    // A window of no height gives aspect 0 instead of a division by zero.
    camera.aspect =
        camera.pixelHeight > 0 ? static_cast<float>(camera.pixelWidth) / static_cast<float>(camera.pixelHeight) : 0.0f;
    const MultiResolutionVideoPlayer video(camera, {});
    splash->Start(video.HasClip(), [this] { ActivateMain(); });
    if (video.HasClip()) {
        splash->OnSplashVideoComplete();
    }
}

// Called from inside the splash's own Update, which still sets the logo's alpha after this
// returns. The logo is therefore only taken off the stage here; EndOfFrame destroys it and the
// splash.
void StartupScenes::ActivateMain() {
    scene = Scene::Main;
    Veldra::Debug::Log("SplashScreen: Activating the main scene.");
    if (logo) {
        logo->RemoveFromContainer();
    }
    main.SetIsHeld(false);
    backdropFade = 0.0f;
}

void StartupScenes::FixedUpdate() {
    if (mainStarted) {
        main.FixedUpdate();
    }
}

void StartupScenes::Update() {
    if (scene == Scene::Boot) {
        // The frame that finishes the boot only sets up the splash; its first Update comes on the
        // next frame.
        if (bootstrap->Update()) {
            StartSplash();
        }
        return;
    }
    if (!mainStarted) {
        return;
    }
    const float dt = Engine::Get().Time().DeltaTime();
    if (scene == Scene::Splash && splash) {
        // If this call activates Main, the branch below is not taken in the same frame, so the
        // backdrop stays fully black until the next one.
        splash->Update(dt, AnyKeyOrTouchHeld());
    } else if (backdrop) {
        // The black lifts off the menu.
        backdropFade += dt;
        // After 0.125 of the 0.25 seconds left is 0.5, and the alpha is 127.
        const float left = 1.0f - backdropFade / BlackoutFadeDuration;
        if (left <= 0.0f) {
            backdrop->RemoveFromContainer();
            backdrop.reset();
        } else {
            backdrop->SetAlpha(static_cast<int>(left * 255.0f));
        }
    }
    // Main is updated during the splash too, while held. Coming after the splash, this call
    // already finds it released on the frame of activation.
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
    // A logo that still exists marks the cleanup as not yet done, so this runs once. By now the
    // splash's Update has returned and nothing is running inside the objects destroyed here.
    if (scene == Scene::Main && logo) {
        logoShapes.clear();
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

// A resize during the boot is not kept for later; one during the splash does reach Main.
void StartupScenes::OnWindowResized(int width, int height) {
    if (mainStarted) {
        main.OnWindowResized(width, height);
    }
}

void StartupScenes::ClearColor(float rgba[4]) const {
    // Opaque black is used until Main takes over, matching the backdrop, so Main's own colour does
    // not show during the boot or the splash.
    if (!mainStarted || scene != Scene::Main) {
        rgba[0] = rgba[1] = rgba[2] = 0.0f;
        rgba[3] = 1.0f;
        return;
    }
    main.ClearColor(rgba);
}
