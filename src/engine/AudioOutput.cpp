#include "engine/AudioOutput.h"

#include <SDL.h>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

// --- AudioClock -----------------------------------------------------------------------------------------------

AudioClock::AudioClock(int sampleRate, AudioTickSource tickSource)
    : rate(sampleRate > 0 ? sampleRate : 24000), ticks(std::move(tickSource)) {}

std::int64_t AudioClock::Now() const {
    if (ticks) {
        return ticks();
    }
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void AudioClock::Publish(int frames) {
    const std::int64_t now = Now();
    const std::uint32_t s = sequence.load(std::memory_order_relaxed);
    sequence.store(s + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    publishedFrames.store(publishedFrames.load(std::memory_order_relaxed) + std::max(frames, 0),
                          std::memory_order_relaxed);
    publishedTick.store(now, std::memory_order_relaxed);
    publishedBufferFrames.store(std::max(frames, 0), std::memory_order_relaxed);
    sequence.store(s + 2, std::memory_order_release);
}

AudioClock::Snapshot AudioClock::Read() const {
    for (;;) {
        const std::uint32_t before = sequence.load(std::memory_order_acquire);
        if ((before & 1u) != 0) {
            std::this_thread::yield(); // the audio thread is in the middle of publishing
            continue;
        }
        Snapshot snapshot{publishedFrames.load(std::memory_order_relaxed),
                          publishedTick.load(std::memory_order_relaxed),
                          publishedBufferFrames.load(std::memory_order_relaxed)};
        std::atomic_thread_fence(std::memory_order_acquire);
        if (sequence.load(std::memory_order_relaxed) == before) {
            return snapshot;
        }
    }
}

std::int64_t AudioClock::Frames() const {
    return Read().frames;
}

double AudioClock::Seconds() const {
    const Snapshot snapshot = Read();
    // Real time since the buffer was published, read after the snapshot so it is never earlier than its tick
    // (a source that steps back counts as no time passed), in frames and capped at the buffer's length: the next
    // buffer publishes exactly frames + that length. Summing in frames (exact integers in a double) before the
    // one division keeps the capped value equal to the next published one, so rounding cannot step back.
    double frames = static_cast<double>(snapshot.frames);
    if (snapshot.bufferFrames != 0) {
        const std::int64_t elapsed = std::max<std::int64_t>(Now() - snapshot.tick, 0);
        const double elapsedFrames = static_cast<double>(elapsed) * 1e-9 * rate;
        frames += std::min(elapsedFrames, static_cast<double>(snapshot.bufferFrames));
    }
    return frames / rate;
}

// --- MixCallbackSlot ------------------------------------------------------------------------------------------

void MixCallbackSlot::Set(IAudioOutput::MixCallback callback) {
    {
        std::lock_guard<std::mutex> guard(lock);
        std::swap(current, callback);
    }
    // `callback` now holds the previous mixer and is destroyed here, with the lock released.
}

void MixCallbackSlot::Run(float* out, int frames, int channels) {
    std::lock_guard<std::mutex> guard(lock);
    if (current) {
        current(out, frames, channels);
    }
}

// --- OfflineAudioOutput ---------------------------------------------------------------------------------------

void MixCallbackSlot::RunSilenced(float* out, int frames, int channels) {
    std::lock_guard<std::mutex> guard(lock);
    if (current) {
        std::memset(out, 0, sizeof(float) * static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels));
        current(out, frames, channels);
    }
}

void OfflineAudioOutput::Pump(float* out) {
    int count = std::clamp(frames, 1, 1024);
    if (out) {
        std::memset(out, 0, sizeof(float) * static_cast<std::size_t>(count) * 2);
        mix.Run(out, count, 2);
    } else {
        // The scratch buffer is read by the mixer alone: without one it is not silenced (8 KiB a frame).
        mix.RunSilenced(scratch, count, 2);
    }
    mixedFrames.store(mixedFrames.load(std::memory_order_relaxed) + count, std::memory_order_release);
}

void OfflineAudioOutput::PumpUntil(double seconds) {
    while (DspTime() < seconds) {
        Pump();
    }
}

// --- SdlAudioOutput -------------------------------------------------------------------------------------------

SdlAudioOutput::SdlAudioOutput(int sampleRate, AudioTickSource tickSource) : clock(sampleRate, std::move(tickSource)) {}

SdlAudioOutput::~SdlAudioOutput() {
    if (device != 0) {
        // Waits for a callback in progress; none runs afterwards, so the mixer and clock may go.
        SDL_CloseAudioDevice(device);
    }
}

bool SdlAudioOutput::Open(const char* driver) {
    if (device != 0) {
        return true;
    }
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            return false;
        }
    }
    if (driver && SDL_AudioInit(driver) != 0) {
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = clock.SampleRate();
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &SdlAudioOutput::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the hardware wants, so the callback always sees this format.
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        return false;
    }
    SDL_PauseAudioDevice(device, 0);
    return true;
}

void SdlAudioOutput::MixBuffer(float* interleaved, int frames) {
    std::memset(interleaved, 0, sizeof(float) * static_cast<std::size_t>(std::max(frames, 0)) * 2);
    mix.Run(interleaved, frames, 2);
    clock.Publish(frames);
}

void SdlAudioOutput::Callback(void* userdata, std::uint8_t* stream, int len) {
    auto* self = static_cast<SdlAudioOutput*>(userdata);
    std::memset(stream, 0, static_cast<std::size_t>(std::max(len, 0)));
    self->MixBuffer(reinterpret_cast<float*>(stream), len / static_cast<int>(sizeof(float) * 2));
}
