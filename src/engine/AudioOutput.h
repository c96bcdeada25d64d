#pragma once
// The audio device: opened before the game starts so that its clock already runs. The DSP time is the start of
// the buffer being mixed, read on the main thread interpolated by real time. The mixer callback runs on the
// audio thread (SDL) or on whoever pumps the offline backend.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

class IAudioOutput {
public:
    using MixCallback = std::function<void(float* interleaved, int frames, int channels)>;

    virtual ~IAudioOutput() = default;
    virtual int SampleRate() const = 0;
    virtual int Channels() const { return 2; }
    virtual int BufferFrames() const { return 1024; }
    // Seconds of audio mixed so far (main-thread view).
    virtual double DspTime() const = 0;
    virtual bool IsRunning() const = 0;
    // The mixer; may be empty (silence). Set from the main thread; the audio thread reads it under the lock.
    virtual void SetMixCallback(MixCallback callback) = 0;
};

// Mixed by hand one buffer at a time: tests and tools run games headless, deterministic and faster than real time.
class OfflineAudioOutput final : public IAudioOutput {
public:
    explicit OfflineAudioOutput(int sampleRate = 24000, int bufferFrames = 1024)
        : rate(sampleRate), frames(bufferFrames) {}

    int SampleRate() const override { return rate; }
    int BufferFrames() const override { return frames; }
    double DspTime() const override { return static_cast<double>(mixedFrames) / rate; }
    bool IsRunning() const override { return true; }
    void SetMixCallback(MixCallback callback) override { mix = std::move(callback); }

    // Mixes one buffer into `out` (frames x channels floats; may be null to discard) and advances the clock.
    void Pump(float* out = nullptr);
    // Pumps whole buffers until the clock reaches `seconds`.
    void PumpUntil(double seconds);

private:
    int rate;
    int frames;
    std::int64_t mixedFrames = 0;
    MixCallback mix;
    float scratch[1024 * 2] = {};
};

// An SDL audio device at the given rate, stereo, 1024-frame buffers. Open() fails (false) without a device; the
// caller then falls back to SDL's dummy driver or the offline backend.
class SdlAudioOutput final : public IAudioOutput {
public:
    explicit SdlAudioOutput(int sampleRate = 24000);
    ~SdlAudioOutput() override;

    bool Open(const char* driver = nullptr);
    int SampleRate() const override { return rate; }
    double DspTime() const override;
    bool IsRunning() const override { return device != 0; }
    void SetMixCallback(MixCallback callback) override;

private:
    static void Callback(void* self, std::uint8_t* stream, int len);

    int rate;
    std::uint32_t device = 0;
    std::mutex mixLock; // guards `mix`; taken by the audio thread for each buffer
    MixCallback mix;
    std::atomic<std::int64_t> mixedFrames{0};        // written by the audio thread
    std::atomic<std::uint64_t> lastCallbackTicks{0}; // SDL performance counter at the last buffer
};
