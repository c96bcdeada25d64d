#pragma once
// The frame every music module runs in. An immediate module plays a sample the moment a matching audio event is
// scheduled on the hub. A pulsed module follows one sub-pulse and hands each step to its Playback, which collects
// the events scheduled since its previous pulse and schedules notes at the pulse's DSP time (ahead of the audio
// clock by the scheduler's latency). Main thread only.

#include "audio/ATWKPulseClient.h"
#include "music/AudioEvent.h"
#include "music/AudioEventFilter.h"
#include "music/AudioModuleType.h"
#include "music/AudioSample.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class AudioEnvironment;
class AudioSystem;
class City;
class Train;

// The registrations a module holds with the hub, all removed together.
class AudioEventListener {
public:
    AudioEventListener() = default;
    ~AudioEventListener() { Stop(); }
    AudioEventListener(const AudioEventListener&) = delete;
    AudioEventListener& operator=(const AudioEventListener&) = delete;

    void Start(AudioSystem& owner) {
        Stop();
        hub = &owner;
    }
    void Add(const AudioEventFilter& filter, std::function<void(const AudioEvent&)> callback);
    void AddShared(const AudioEventFilter& filter, std::function<void(const std::shared_ptr<AudioEvent>&)> callback);
    void Stop();

private:
    AudioSystem* hub = nullptr;
    std::vector<int> ids;
};

class Playback : public IAudioSamplePlayback {
public:
    Playback(const AudioEventFilter& filter, bool isImportant);
    Playback(const AudioEventFilter& filter, bool isImportant, std::vector<std::string> samples, float gain);
    ~Playback() override = default;
    Playback(const Playback&) = delete;
    Playback& operator=(const Playback&) = delete;

    virtual std::string ToString() const { return "[Playback]"; }
    void Activate(AudioEnvironment* environment);
    virtual void Deactivate();
    virtual void Pause() {}
    virtual void Reset() {}
    virtual void Update() {}
    void OnSampleRecycled(AudioSample&) override {}
    virtual void OnPulse() {}
    virtual void AddEventListeners() {}

    void OnTWKPulse(const Tonwerk::ITWKPulseInfo& pulse, double lastPulseTime);
    // Appends the new events of the filter and the environment's city (at most `limit` when above 0); true when
    // any collected event waits.
    bool GetEvents(int limit);

    AudioEnvironment* Environment() const { return environment; }
    int GetLineIndex() const { return filter.LineIndex; }
    // The line's note (-1: the filter's line), its octave moved by `octaveTranspose`; empty without one.
    std::string GetCurrentNote(int lineIndex, int octaveTranspose);
    int GetCityLinkCount() const;
    float GetOccupancyGain(float occupancy) const;
    float GetTrainGain(const Train* train) const;
    static double GetFadeIn();
    float GetPitch() const;
    void SetTransposition();
    bool IsImportant() const { return isImportant; }
    int AbsoluteStep() const { return absoluteStep; }
    const std::vector<std::shared_ptr<AudioEvent>>& CollectedEvents() const { return audioEvents; }

    // Shared by every playback; the definition made last sets them.
    static std::vector<float> FadeIn_Times;
    static double VoiceLimit_FadeTime;
    static int VoiceLimit_Static;
    static std::vector<int> Transpositions;

    std::vector<float> Dynamic_Range = {1.0f, 1.0f};
    double fadeTime = 0.0;
    float gain = 1.0f;
    float pan = 0.5f;
    float pitch = 1.0f;
    float pitchVar = 0.0f;
    std::vector<std::string> samples;

protected:
    AudioSystem& Hub() const;
    // The city of the environment, or null.
    City* GetCity() const;
    double PulseDuration() const { return pulseDuration; }
    double MasterPulseDuration() const { return masterDuration; }
    int PulseStepIndex() const { return pulseStep; }
    int PulseStepCount() const { return pulseSteps; }

    AudioEnvironment* environment = nullptr;
    double lastPulseTime = 0.0;
    AudioEventListener EventListener;
    int absoluteStep = -1;
    double time = 0.0; // DSP time of the current pulse
    std::vector<std::shared_ptr<AudioEvent>> audioEvents;
    int lastEventId = 0;
    AudioEventFilter filter;
    bool isImportant;

private:
    double pulseDuration = 0.0;
    double masterDuration = 0.0;
    int pulseStep = 0;
    int pulseSteps = 1;
};

// Drives a playback from one sub-pulse of the database.
class PulsedAudioModule final : public IAudioModule, public Tonwerk::ATWKPulseClient {
public:
    PulsedAudioModule(std::unique_ptr<Playback> playback, Tonwerk::PulseModule* pulse);
    ~PulsedAudioModule() override;

    void Activate(AudioEnvironment* environment) override;
    void Deactivate() override;
    void Pause() override { playback->Pause(); }
    void Reset() override { playback->Reset(); }
    void UpdateModule() override { playback->Update(); }
    void OnPulse(const Tonwerk::ITWKPulseInfo& pulseInfo) override;

    bool IsActive() const { return isActive; }
    Playback& GetPlayback() { return *playback; }

protected:
    bool CanSubscribeToPulse() const override;

private:
    std::unique_ptr<Playback> playback;
    bool isActive = false;
    double lastPulseTime = 0.0;
};

// Plays a sample when an event matching its filter is scheduled.
class ImmediateAudioModule : public IAudioModule {
public:
    ImmediateAudioModule(const AudioEventFilter& filter, std::string sampleName, bool isImportant, float gain,
                         float pan, std::string moduleName, float pitch);
    ~ImmediateAudioModule() override = default;

    void Activate(AudioEnvironment* environment) override;
    void Deactivate() override;
    void Pause() override {}
    void Reset() override {}
    void UpdateModule() override {}

    const std::string& SampleName() const { return sampleName; }
    float Pitch() const { return pitch; }

protected:
    virtual void AddEventListeners();
    virtual void OnAudioEvent(const AudioEvent&) {}

    AudioEnvironment* environment = nullptr;
    AudioEventFilter filter;
    std::string sampleName;
    std::string moduleName;
    float pan;
    float gain;
    float pitch;
    bool isImportant;
    AudioEventListener EventListener;
};

class SimpleSound final : public ImmediateAudioModule {
public:
    using ImmediateAudioModule::ImmediateAudioModule;
    void Deactivate() override;

protected:
    void AddEventListeners() override;
    void OnAudioEvent(const AudioEvent& audioEvent) override;

private:
    void FadeOutLoop(double seconds);

    AudioSample* loopSample = nullptr;
    AudioSample* warningSample = nullptr;
};

class SimpleLoop final : public ImmediateAudioModule {
public:
    SimpleLoop(const AudioEventFilter& eventFilter, std::string sample, bool important, float loopGain, float loopPan,
               std::string name, float loopPitch, double loopFade, int channelCount)
        : ImmediateAudioModule(eventFilter, std::move(sample), important, loopGain, loopPan, std::move(name),
                               loopPitch),
          fadeTime(loopFade), channels(channelCount) {}

protected:
    void OnAudioEvent(const AudioEvent& audioEvent) override;

private:
    double fadeTime;
    int channels;
};
