// The executable: opens the host (window or offscreen), the audio device, and hands control to the
// application object.

#include "app/Main.h"
#include "app/StartupScenes.h"
#include "engine/Engine.h"
#include "engine/Host.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {

// The audio device opens before the application object exists, so that its clock is already running. Without
// a sound card SDL's dummy driver keeps the clock going; failing that the offline backend stands in.
void OpenAudio() {
    auto sdl = std::make_shared<SdlAudioOutput>(24000);
    if (sdl->Open() || sdl->Open("dummy")) {
        Engine::Get().SetAudio(sdl);
        return;
    }
    Engine::Get().Log().Warning("Host: no audio device; audio clock stopped.");
    Engine::Get().SetAudio(std::make_shared<OfflineAudioOutput>(24000));
}

} // namespace

int main(int argc, char** argv) {
    const LaunchOptions launch = LaunchOptions::Parse(argc, argv);
    if (launch.showUsage) {
        std::puts(LaunchOptions::Usage());
        return 0;
    }
    if (!launch.error.empty()) {
        std::fprintf(stderr, "%s\n%s\n", launch.error.c_str(), LaunchOptions::Usage());
        return 2;
    }
    HostOptions options = launch.host;
    const std::string& startGameCity = launch.startGameCityId;

    Engine::Get().GetStorage().EnsureFolder();
    Engine::Get().ReloadPreferences(true);

    Host host(options);
    if (!host.Open()) {
        return 1;
    }
    OpenAudio();

    auto app = std::make_unique<Main>();
    app->SetStartGameCityId(startGameCity);
    app->SetStartGameMode(launch.startGameMode);
    app->SetPrintStationScreenPositions(launch.printStationScreenPositions);
    app->SetEffectSwitches(launch.noBlur, launch.noVignette, launch.noTint);
    // The boot and splash scenes come first; the splash starts the application object behind it.
    StartupScenes scenes(*app, [&host] { host.RequestQuit(); });
    int code = host.Run(scenes);
    if (scenes.FailedToStart()) {
        code = 1;
    }
    // The mixer runs on the audio thread and captures the game's audio objects: it is taken out (and has
    // stopped) before the application object and what it owns are destroyed; the device closes after them.
    Engine::Get().Audio().SetMixCallback({});
    app.reset();
    Engine::Get().SetAudio(std::make_shared<OfflineAudioOutput>(24000));
    return code;
}
