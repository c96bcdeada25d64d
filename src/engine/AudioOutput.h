#pragma once
// The audio device: opened before the game starts so that its clock already runs. The DSP time is the start of
// the buffer being mixed, read on the main thread interpolated by real time. The mixer callback runs on the
// audio thread (SDL) or on whoever pumps the offline backend.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

// Nanoseconds of a monotonic clock. Called from the audio thread and from readers of the DSP time, so it must be
// safe to call from any thread. Empty means the steady clock.
using AudioTickSource = std::function<std::int64_t()>;

// The DSP clock of a device. The audio thread publishes, after each buffer, the frames mixed so far together with
// the tick at which it did so and the length of that buffer; readers interpolate from that tick by the time that
// has passed since, never beyond the buffer's length, so that the value never passes what the next buffer will
// publish and never runs backwards.
class AudioClock {
public:
    explicit AudioClock(int sampleRate, AudioTickSource tickSource = {});

    // Audio thread only (one writer): a buffer of `frames` frames has been mixed.
    void Publish(int frames);
    // Any thread: seconds mixed, interpolated within the current buffer; 0 before the first buffer.
    double Seconds() const;
    // Any thread: frames mixed (the last published count).
    std::int64_t Frames() const;
    int SampleRate() const { return rate; }

private:
    struct Snapshot {
        std::int64_t frames;
        std::int64_t tick;
        std::int32_t bufferFrames;
    };
    Snapshot Read() const;
    std::int64_t Now() const;

    const int rate;              // fixed at construction; read by both threads
    const AudioTickSource ticks; // fixed at construction; called by both threads
    // Published together by the audio thread under a sequence lock: `sequence` is odd while the three values
    // below are being written and even otherwise; a reader retries until it sees the same even sequence before
    // and after reading them. The values themselves are atomics (relaxed) so that a racing read is not a data race.
    std::atomic<std::uint32_t> sequence{0};
    std::atomic<std::int64_t> publishedFrames{0};
    std::atomic<std::int64_t> publishedTick{0};
    std::atomic<std::int32_t> publishedBufferFrames{0}; // 0 until the first buffer
};

class IAudioOutput {
public:
    using MixCallback = std::function<void(float* interleaved, int frames, int channels)>;

    virtual ~IAudioOutput() = default;
    virtual int SampleRate() const = 0;
    virtual int Channels() const { return 2; }
    virtual int BufferFrames() const { return 1024; }
    // Seconds of audio mixed so far (main-thread view).
    virtual double DspTime() const = 0;
    // Inside the mixer (audio thread): the DSP time at the start of the buffer being mixed, exactly.
    virtual double MixingDspTime() const { return DspTime(); }
    virtual bool IsRunning() const = 0;
    // The mixer; may be empty (silence). Set from the main thread. When this returns, the previous mixer is no
    // longer running and will not run again, and it has been destroyed (outside the lock the audio thread takes),
    // so whatever it captured may go. Must not be called from inside the mixer itself.
    virtual void SetMixCallback(MixCallback callback) = 0;
};

// The mixer shared between the thread that sets it and the thread that runs it.
class MixCallbackSlot {
public:
    // Swaps `callback` in under the lock and destroys the previous one after releasing it, so that a closure's
    // destructor never runs while the audio thread waits for the lock (nor deadlocks by reaching for it).
    void Set(IAudioOutput::MixCallback callback);
    // Audio thread: runs the mixer into `out` under the lock; leaves `out` as it is when there is none.
    void Run(float* out, int frames, int channels);
    // As Run, with `out` silenced first when there is a mixer (a buffer nobody reads but the mixer needs no
    // silence without one).
    void RunSilenced(float* out, int frames, int channels);

private:
    std::mutex lock;                   // taken by Set (main thread) and by Run (audio thread, once per buffer)
    IAudioOutput::MixCallback current; // guarded by `lock`; only ever destroyed outside it
};

// Mixed by hand one buffer at a time: tests and tools run games headless, deterministic and faster than real time.
// The DSP time is exactly the frames pumped so far (no interpolation).
class OfflineAudioOutput final : public IAudioOutput {
public:
    explicit OfflineAudioOutput(int sampleRate = 24000, int bufferFrames = 1024)
        : rate(sampleRate), frames(bufferFrames) {}

    int SampleRate() const override { return rate; }
    int BufferFrames() const override { return frames; }
    double DspTime() const override { return static_cast<double>(mixedFrames.load(std::memory_order_acquire)) / rate; }
    bool IsRunning() const override { return true; }
    void SetMixCallback(MixCallback callback) override { mix.Set(std::move(callback)); }

    // Mixes one buffer into `out` (frames x channels floats; may be null to discard) and advances the clock.
    // Pump from one thread at a time.
    void Pump(float* out = nullptr);
    // Pumps whole buffers until the clock reaches `seconds`.
    void PumpUntil(double seconds);

private:
    const int rate;   // fixed at construction
    const int frames; // fixed at construction
    // Written by the pumping thread after each buffer (release); read by DspTime from any thread (acquire).
    std::atomic<std::int64_t> mixedFrames{0};
    MixCallbackSlot mix;
    float scratch[1024 * 2] = {}; // pumping thread only
};

// An SDL audio device at the given rate, stereo, 1024-frame buffers. Open() fails (false) without a device; the
// caller then falls back to SDL's dummy driver or the offline backend.
class SdlAudioOutput final : public IAudioOutput {
public:
    explicit SdlAudioOutput(int sampleRate = 24000, AudioTickSource tickSource = {});
    ~SdlAudioOutput() override;

    bool Open(const char* driver = nullptr);
    int SampleRate() const override { return clock.SampleRate(); }
    double DspTime() const override { return clock.Seconds(); }
    // The frames published so far: the start of the buffer being mixed, without interpolation.
    double MixingDspTime() const override { return static_cast<double>(clock.Frames()) / clock.SampleRate(); }
    bool IsRunning() const override { return device != 0; }
    void SetMixCallback(MixCallback callback) override { mix.Set(std::move(callback)); }

    // What the device callback does for each buffer: silence, the mixer, then the clock. Called on the audio
    // thread (or by a test standing in for it, on one thread at a time).
    void MixBuffer(float* interleaved, int frames);

private:
    static void Callback(void* self, std::uint8_t* stream, int len);

    std::uint32_t device = 0; // main thread: set by Open, closed by the destructor (which waits for the callback)
    MixCallbackSlot mix;
    AudioClock clock;
};
