#pragma once
// The game's three scenes in the host: the boot scene (Bootstrap), the splash scene (SplashScreen), which starts
// loading the main scene (the application object) and holds it back until its logos are done, and the main
// scene, to which every host callback then goes. The splash draws over the loaded scene:
// black, and on top of it the logo, the three first shapes of every city (circle, triangle, square) in white.

#include "engine/Host.h"

#include <functional>
#include <memory>
#include <vector>

class Bootstrap;
class FContainer;
class FInstancedGeoSprite;
class Main;
class SplashScreen;

class StartupScenes : public IHostApplication {
public:
    // `main` is not started yet; the scenes start it. `quit` asks the host to stop: a start of the application
    // object that throws (logged) ends the run.
    StartupScenes(Main& main, std::function<void()> quit);
    ~StartupScenes() override;

    void Start() override;
    void FixedUpdate() override;
    void Update() override;
    void LateUpdate() override;
    void EndOfFrame() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;
    void OnApplicationQuit() override;
    void OnMemoryWarning(const std::string& message) override;
    void OnWindowResized(int width, int height) override;
    void ClearColor(float rgba[4]) const override;

    enum class Scene { Boot, Splash, Main };
    Scene Current() const { return scene; }
    const SplashScreen* Splash() const { return splash.get(); }
    bool FailedToStart() const { return failedToStart; }

private:
    void StartSplash();
    void ActivateMain();

    Main& main;
    std::function<void()> quit;
    bool failedToStart = false;
    Scene scene = Scene::Boot;
    bool mainStarted = false;
    std::unique_ptr<Bootstrap> bootstrap;
    std::unique_ptr<SplashScreen> splash;
    std::unique_ptr<FInstancedGeoSprite> backdrop;
    float backdropFade = 0.0f; // seconds since the main scene took over
    std::unique_ptr<FContainer> logo;
    std::vector<std::unique_ptr<FInstancedGeoSprite>> logoShapes;
};
