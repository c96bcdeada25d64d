// The executable: opens the host (window or offscreen), the audio device, and hands control to the
// application object.

#include "app/Main.h"
#include "engine/Engine.h"
#include "engine/Host.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

void Usage() {
    std::puts("usage: quelmir [--headless] [--frames N] [--width W --height H] [--start-game CITY]");
}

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
    HostOptions options;
    std::string startGameCity;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--frames" && i + 1 < argc) {
            options.maxFrames = std::atoi(argv[++i]);
        } else if (arg == "--width" && i + 1 < argc) {
            options.width = std::max(320, std::atoi(argv[++i]));
        } else if (arg == "--height" && i + 1 < argc) {
            options.height = std::max(240, std::atoi(argv[++i]));
        } else if (arg == "--start-game" && i + 1 < argc) {
            startGameCity = argv[++i];
        } else if (arg == "--help" || arg == "-h") {
            Usage();
            return 0;
        } else {
            Usage();
            return 2;
        }
    }

    Engine::Get().GetStorage().EnsureFolder();
    Engine::Get().ReloadPreferences(true);

    Host host(options);
    if (!host.Open()) {
        return 1;
    }
    OpenAudio();

    auto app = std::make_unique<Main>();
    app->SetStartGameCityId(startGameCity);
    int code = host.Run(*app);
    // The mixer runs on the audio thread and captures the game's audio objects: it is taken out (and has
    // stopped) before the application object and what it owns are destroyed; the device closes after them.
    Engine::Get().Audio().SetMixCallback({});
    app.reset();
    Engine::Get().SetAudio(std::make_shared<OfflineAudioOutput>(24000));
    return code;
}
