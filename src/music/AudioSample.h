#pragma once
// A pooled voice of the music: one engine voice with a pan of its own, handed out by the hub for any sample and
// recycled once it has ended (and no sooner than a second after it was handed out), so that notes allocate
// nothing. AudioPlayer holds the operations that look a sample up, take a voice, set it and start it.
//
// Threads: everything on the main thread. The mixer reads the pan (the two channel gains and the dynamic-pan
// pointer, each one atomic value written by the main thread) on the audio thread; a change takes effect from
// the next mixed chunk.

#include "audio/ATWKPanInfo.h"
#include "audio/TWKDynamicPanInfo.h"
#include "audio/TWKRealTimeSample.h"

#include <atomic>
#include <memory>
#include <string>
#include <utility>

class AudioSample;
class AudioSystem;

// Told when a voice it owns goes back to the pool.
class IAudioSamplePlayback {
public:
    virtual ~IAudioSamplePlayback() = default;
    virtual void OnSampleRecycled(AudioSample& sample) = 0;
};

class AudioSample {
public:
    class PanInfo final : public Tonwerk::ATWKPanInfo {
    public:
        void PanMixSample(Tonwerk::TWKBufferedSample& buffered, int length, std::span<float> audioBuffer,
                          float gain) override;
        void PanMixProcessingBuffer(Tonwerk::TWKBufferedSample& buffered, int length, std::span<float> audioBuffer,
                                    float gain) override;
        // Channel i takes element i, for each i present in both.
        void SetGains(std::span<const float> gains) override;
        float ChannelGain(int channel) const { return channels[channel].load(std::memory_order_relaxed); }
        Tonwerk::TWKDynamicPanInfo* DynamicPan() const { return dynamicPan.load(std::memory_order_acquire); }
        void SetDynamicPan(Tonwerk::TWKDynamicPanInfo* value) { dynamicPan.store(value, std::memory_order_release); }
        void SetChannelGain(int channel, float value) { channels[channel].store(value, std::memory_order_relaxed); }

    private:
        void Mix(const Tonwerk::TWKData& source, int sourceIndex, int frameOffset, int length,
                 std::span<float> audioBuffer, float gain) const;

        std::atomic<float> channels[2] = {0.5f, 0.5f};
        std::atomic<Tonwerk::TWKDynamicPanInfo*> dynamicPan{nullptr}; // not owned
    };

    // A voice of `hub`'s pool, whose clock it is stamped by.
    explicit AudioSample(AudioSystem& hub);
    const AudioSystem& Hub() const { return hub; }
    ~AudioSample();
    AudioSample(const AudioSample&) = delete;
    AudioSample& operator=(const AudioSample&) = delete;

    int Id() const { return id; }
    const std::string& Name() const { return name; }
    void SetName(std::string value) { name = std::move(value); }
    IAudioSamplePlayback* Playback() const { return playback; }
    void SetPlayback(IAudioSamplePlayback* value) { playback = value; }
    double InitialiseTime() const { return initialiseTime; }

    // Hands the voice out for `data`: drops the owning playback, resets the engine voice, turns looping and
    // fade-in off and stamps the hub's DSP time. Always true.
    bool Initialise(Tonwerk::ITWKDataOwner* data);
    // Not while scheduled or playing; otherwise once free, or more than 1 s after it was handed out.
    bool CanRecycle() const;
    void Recycle();

    // Channel 1's gain; setting v drops a dynamic pan and sets the channels to 1 - v and v.
    float FixedPan() const { return panInfo.ChannelGain(1); }
    void SetFixedPan(float value);
    Tonwerk::TWKDynamicPanInfo* DynamicPan() const { return panInfo.DynamicPan(); }
    void SetDynamicPan(Tonwerk::TWKDynamicPanInfo* value) { panInfo.SetDynamicPan(value); }
    const PanInfo& Pan() const { return panInfo; }

    bool IsLooping() const { return sample->Loop(); }
    void SetIsLooping(bool value) { sample->SetLoop(value); }
    bool FadesIn() const { return sample->FadesIn(); }
    void SetFadesIn(bool value) { sample->SetFadesIn(value); }
    double FadeInDuration() const { return sample->FadeInDuration(); }
    void SetFadeInDuration(double value) { sample->SetFadeInDuration(value); }
    float Pitch() const { return static_cast<float>(sample->Pitch()); }
    void SetPitch(float value) { sample->SetPitch(value); }

    void PlayPanned(float gain) { sample->PlayPanned(gain); }
    void PlayScheduled(double dspTime, float gain) { sample->PlayScheduled(dspTime, gain); }
    void ScheduleFadeOut(double fadeStartDspTime, double fadeDuration) {
        sample->ScheduleFadeOut(fadeStartDspTime, fadeDuration);
    }
    void FadeOutAndStop(double fadeDuration) { sample->FadeOutAndStop(fadeDuration); }
    void ElegantStop() { sample->ElegantStop(); }
    Tonwerk::TWKRealTimeSample& Voice() { return *sample; }
    const Tonwerk::TWKRealTimeSample& Voice() const { return *sample; }

    std::string ToString() const;

private:
    static std::atomic<int> nextId; // process-wide, from 1, whichever thread's hub makes the voice

    AudioSystem& hub;
    IAudioSamplePlayback* playback = nullptr;
    PanInfo panInfo;
    std::unique_ptr<Tonwerk::TWKRealTimeSample> sample;
    double initialiseTime = -1.0;
    int id;
    std::string name;
};

// The play operations of the music, on the active hub (AudioSystem::Active). Each returns the voice, or null when
// nothing plays (audio off, only essential sounds and this one is not, an unknown sample, a gain of 0). A dspTime below
// 0 means now; a fadeTime above 0 fades the sound in over that many seconds. Gains and pans outside 0..1 are logged and
// clamped.
namespace AudioPlayer {
AudioSample* PlayStatic(const std::string& sampleName, bool isImportant, float pan, double dspTime, float gain,
                        float pitch, double fadeTime);
AudioSample* PlayDynamic(const std::string& sampleName, bool isImportant, Tonwerk::TWKDynamicPanInfo* pan,
                         double dspTime, float gain, float pitch, double fadeTime);
AudioSample* LoopStatic(const std::string& sampleName, bool isImportant, float pan, double dspTime, double fadeTime,
                        float gain, float pitch);
AudioSample* LoopDynamic(const std::string& sampleName, bool isImportant, Tonwerk::TWKDynamicPanInfo* pan,
                         double dspTime, double fadeTime, float gain, float pitch);
AudioSample* GetSample(const std::string& sampleName, bool isImportant);
AudioSample* PlaySample(AudioSample* sample, double dspTime, float gain, float pitch);
AudioSample* LoopSample(AudioSample* sample, double dspTime, double fadeTime, float gain, float pitch);
float IsAlpha(float value);

// A note that started (or was scheduled): what the tools and tests that follow the music are told.
struct PlayedNote {
    const std::string& sampleName;
    double dspTime; // below 0: at once
    float gain;
    float pan; // the fixed pan; below 0 for a dynamic pan
    float pitch;
    double fadeTime;
    bool isLoop;
};
// Told of every note that plays, on the main thread; null: none. Returns the observer it replaced.
using NoteObserver = void (*)(void* context, const PlayedNote& note);
std::pair<NoteObserver, void*> SetNoteObserver(NoteObserver observer, void* context);
} // namespace AudioPlayer
