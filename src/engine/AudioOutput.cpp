#include "engine/AudioOutput.h"

#include <SDL.h>
#include <algorithm>
#include <cstring>

void OfflineAudioOutput::Pump(float* out) {
    float* target = out ? out : scratch;
    int count = std::min(frames, 1024);
    std::memset(target, 0, sizeof(float) * static_cast<std::size_t>(count) * 2);
    if (mix) {
        mix(target, count, 2);
    }
    mixedFrames += count;
}

void OfflineAudioOutput::PumpUntil(double seconds) {
    while (DspTime() < seconds) {
        Pump();
    }
}

SdlAudioOutput::SdlAudioOutput(int sampleRate) : rate(sampleRate) {}

SdlAudioOutput::~SdlAudioOutput() {
    if (device != 0) {
        SDL_CloseAudioDevice(device);
    }
}

bool SdlAudioOutput::Open(const char* driver) {
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            return false;
        }
    }
    if (driver && SDL_AudioInit(driver) != 0) {
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = rate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &SdlAudioOutput::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        return false;
    }
    SDL_PauseAudioDevice(device, 0);
    return true;
}

double SdlAudioOutput::DspTime() const {
    double base = static_cast<double>(mixedFrames.load(std::memory_order_acquire)) / rate;
    std::uint64_t last = lastCallbackTicks.load(std::memory_order_acquire);
    if (last == 0) {
        return base;
    }
    // Interpolate inside the current buffer, never past its end.
    double since = static_cast<double>(SDL_GetPerformanceCounter() - last) / SDL_GetPerformanceFrequency();
    return base + std::min(since, 1024.0 / rate);
}

void SdlAudioOutput::SetMixCallback(MixCallback callback) {
    std::lock_guard<std::mutex> lock(mixLock);
    mix = std::move(callback);
}

void SdlAudioOutput::Callback(void* userdata, std::uint8_t* stream, int len) {
    auto* self = static_cast<SdlAudioOutput*>(userdata);
    auto* out = reinterpret_cast<float*>(stream);
    int frames = len / static_cast<int>(sizeof(float) * 2);
    std::memset(stream, 0, static_cast<std::size_t>(len));
    {
        std::lock_guard<std::mutex> lock(self->mixLock);
        if (self->mix) {
            self->mix(out, frames, 2);
        }
    }
    self->mixedFrames.fetch_add(frames, std::memory_order_acq_rel);
    self->lastCallbackTicks.store(SDL_GetPerformanceCounter(), std::memory_order_release);
}
