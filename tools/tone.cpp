// Plays a generated tone through the audio device: once at start-up and once half a second later, scheduled on
// the DSP clock, then waits for both to end. Without a sound card SDL's dummy driver keeps the clock running
// (nothing is heard, the clock and the mixer run as usual); failing both it says so and stops.
//
// usage: quelmir-tone [frequency Hz] [seconds]

#include "audio/ATWKPanInfo.h"
#include "audio/TWKInfo.h"
#include "audio/TWKManager.h"
#include "audio/TWKPlayer.h"
#include "engine/Engine.h"

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <thread>

int main(int argc, char** argv) {
    const double frequency = argc > 1 ? std::atof(argv[1]) : 440.0;
    const double seconds = argc > 2 ? std::atof(argv[2]) : 0.4;
    if (!(frequency > 0.0 && frequency < 12000.0) || !(seconds > 0.0 && seconds <= 10.0)) {
        std::fprintf(stderr, "usage: quelmir-tone [frequency Hz, below 12000] [seconds, up to 10]\n");
        return 2;
    }
    auto sdl = std::make_shared<SdlAudioOutput>(24000);
    const bool real = sdl->Open();
    if (!real && !sdl->Open("dummy")) {
        std::fprintf(stderr, "tone: no audio device, not even SDL's dummy driver: %s\n", SDL_GetError());
        return 1;
    }
    Engine::Get().SetAudio(sdl);
    std::printf("tone: %s driver\n", real ? SDL_GetCurrentAudioDriver() : "dummy");
    int code = 0;
    {
        Tonwerk::TWKManager manager("Tone");
        Tonwerk::TWKPlayer* player = Tonwerk::TWKManager::DefaultPlayer().get();
        const int rate = Tonwerk::TWKInfo::OutputSampleRate();
        const int count = static_cast<int>(seconds * rate);
        Tonwerk::TWKData* tone = Tonwerk::TWKManager::GetDataContainer(count);
        if (!tone) {
            std::fprintf(stderr, "tone: %g s do not fit the sample memory\n", seconds);
            return 1;
        }
        tone->Retain();
        for (int i = 0; i < count; ++i) {
            (*tone)[i] = 0.25f * static_cast<float>(std::sin(2.0 * std::numbers::pi * frequency * i / rate));
        }
        const float centre[2] = {1.0f, 1.0f};
        Tonwerk::TWKFixedPanInfo pan(centre);
        const int fade = std::min(count / 2, rate / 100);
        player->PlayData(tone, &pan, 1.0f).SetEnd(count, fade);
        const double later = sdl->DspTime() + 0.5;
        if (!player->PlayDataScheduled(tone, later, &pan, 1.0f).Accepted()) {
            std::fprintf(stderr, "tone: the second start was refused\n");
            code = 1;
        }
        std::printf("tone: %g Hz for %g s at %.3f s and %.3f s\n", frequency, seconds, sdl->DspTime(), later);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds + 2.0);
        while (tone->RetainCount() > 1 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (tone->RetainCount() > 1) {
            std::fprintf(stderr, "tone: the clock stopped at %.3f s before both tones ended\n", sdl->DspTime());
            code = 1;
        } else {
            std::printf("tone: both played; clock at %.3f s, %d samples clipped\n", sdl->DspTime(),
                        player->NbOfClippedSamples());
        }
        tone->Release();
    }
    Engine::Get().SetAudio(std::make_shared<OfflineAudioOutput>(24000));
    return code;
}
