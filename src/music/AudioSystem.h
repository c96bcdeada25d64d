#pragma once
// The single entry point of the game's sound. It owns the audio database (the pulses and the sample bank),
// keeps the recent audio events and the listeners that want them, and turns the master pulse into the game's
// pulse signal: one pulse is one game hour, and the game locks its clock to these pulses.
//
// When the audio output is missing or stops (the DSP clock never starts, the sample bank cannot be read, or
// the DSP clock stands still for 90 frames), the hub switches for good to a fake DSP clock advanced by frame
// time and raises fake pulses at the musical period, so that the game clock keeps running.
//
// Main thread only. The only value another thread advances is the engine's DSP time, which is only read here
// (through IAudioOutput::DspTime, published by the output).

#include "audio/MasterPulseModule.h"
#include "engine/Signal.h"
#include "music/AudioDatabase.h"
#include "music/AudioEvent.h"
#include "music/AudioEventFilter.h"
#include "music/AudioSample.h"
#include "simulation/IGameMusic.h"
#include "simulation/common/TimeScale.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class City;

class AudioSystem : public Tonwerk::ITWKPulseClient, public IGameMusic {
public:
    using SignalAudioEventScheduled = std::function<void(const std::shared_ptr<AudioEvent>&)>;

    static constexpr int OutputSampleRate = 24000;
    static constexpr double FAKE_PULSE_LATENCY = 0.1;
    // The single-precision musical period, used in double arithmetic.
    static constexpr double FAKE_PULSE_PERIOD = static_cast<double>(0.8333333f);
    static constexpr int SkippedDspFrameThreshold = 90;
    // Events kept at most. Events leave the list once they are more than 1 s old, but one scheduled far ahead
    // holds back every later one; past this bound the oldest are dropped, and the drop is logged.
    static constexpr std::size_t MaxStoredEvents = 4096;

    static AudioSystem& Instance();
    // The hub the music plays through: the one started last and still alive (a test's own), else Instance.
    static AudioSystem& Active();

    // A hub of its own (tests); the game uses Instance.
    AudioSystem();
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // Start-up, once the DSP clock has had its chance to run (`isAudioRunning`: its time is above 0): the
    // database, the sample bank and, when it loaded, the loadouts. Always true: without output or sample bank
    // the hub runs its fake clock. A second call starts afresh.
    bool Start(bool isAudioRunning);
    // Once per frame with the frame's unscaled delta (seconds), before any game or menu logic.
    void Update(float elapsedTime);

    // Seconds on the engine's DSP clock while the master pulse drives the hub, else on the fake clock.
    double DspTime() const override;
    // Seconds of the running pulse.
    double PulsePeriod() const override;
    // The speed the master pulse runs at now; lags ScheduledPulseTimeScale until its next pulse.
    const TimeScale& ActivePulseTimeScale() const override;
    const TimeScale& ScheduledPulseTimeScale() const override { return *pulseTimeScale; }
    // A different speed changes the pulse periods from each pulse's next pulse; the static pulse keeps the
    // normal period under Double.
    void SetScheduledPulseTimeScale(const TimeScale& value) override;
    // Seconds ahead of the DSP clock at which sounds are scheduled.
    float PulseLatency() const override { return pulseLatency; }
    AudioDatabase* Database() const { return audioDatabase.get(); }
    bool IsRunning() const { return isRunning; }
    // The sample bank is loaded and the master pulse drives the hub (false: silent, on the fake clock).
    bool IsPulsed() const { return masterPulse != nullptr; }

    // (pulse DSP time, step 0..11, running pulse number).
    Signal<double, int, int> SignalPulse;
    Signal<double, int, int>& Pulses() override { return SignalPulse; }

    // Stores the event and calls every matching listener at once; a null event is ignored.
    void ScheduleEvent(std::shared_ptr<AudioEvent> audioEvent);
    // The same for an event the simulation raises, and for a change of the pulse's speed now.
    void ScheduleSimulationEvent(const SimulationAudioEvent& event) override;
    void ScheduleTimeScaleChange(const TimeScale& value, bool isPaused) override;
    // The stored events with an id of at least `minId` that pass `filter` and belong to `city` (or to no city).
    // The returned list is reused: valid until the next call. `fromDspTime` is not consulted.
    const std::vector<std::shared_ptr<AudioEvent>>& GetEvents(double fromDspTime, int minId,
                                                              const AudioEventFilter& filter, const City* city);
    int AddAudioEventListener(SignalAudioEventScheduled signal, const AudioEventFilter& filter);
    // A pooled voice initialised for `sampleData`: the last free one, or a new one.
    AudioSample* GetSample(Tonwerk::ITWKDataOwner* sampleData);
    std::size_t PlayingSampleCount() const { return playingSamples.size(); }
    std::size_t FreeSampleCount() const { return freeSamples.size(); }
    // The default player's gain from the profile's volume step (0: 0.25, 1: 0.5, 2: 1, 3: silent, else 1).
    void UpdateVolume();
    static float VolumeGain(int volume);
    void Stop();
    // Undoes Start: leaves the pulse, lets go of every voice and releases the database with its audio manager,
    // so that a later application object (or another hub) can start its own. Safe when not started.
    void Shutdown();
    void RemoveAudioEventListener(int listenerId);
    std::size_t StoredEventCount() const { return events.size() - firstEvent; }
    // Events dropped because the list was full, for the life of the hub.
    std::uint64_t DroppedEventCount() const { return droppedEventTotal; }

    // ITWKPulseClient: the master pulse.
    void OnPulse(const Tonwerk::ITWKPulseInfo& pulseInfo) override;
    void PulseStepsDidChange(const std::vector<bool>&) override {}
    void OnWillPulse(const Tonwerk::ITWKPulseInfo& pulseInfo);

private:
    struct AudioEventListener {
        int id;
        SignalAudioEventScheduled signal;
        AudioEventFilter filter;
    };

    void LeaveMasterPulse();
    void RaiseFakePulses();
    void PruneEvents();
    // Moves the stored events to the front of their list.
    void CloseUpEvents();

    static thread_local int nextListenerId; // the thread's, from 1

    std::unique_ptr<AudioDatabase> audioDatabase;
    bool isRunning = false;
    Tonwerk::MasterPulseModule* masterPulse = nullptr; // owned by the database; null in the faked mode
    Tonwerk::MasterPulseModule* staticPulse = nullptr;
    std::uint64_t willPulseHandlerId = 0;
    double defaultPulsePeriod = AudioDatabase::MasterPulsePeriod;
    int pulseLoopCount = 0;
    const TimeScale* pulseTimeScale = &TimeScale::Single;
    std::vector<std::shared_ptr<AudioEvent>> queriedEvents;
    // The stored events in scheduling order, from place `firstEvent` on: those before it have left (their places
    // are empty) and are closed up once they are as many as the stored ones, or when the list runs out of room, so
    // that a frame's pruning does not shift every stored event.
    std::vector<std::shared_ptr<AudioEvent>> events;
    std::size_t firstEvent = 0;
    float pulseLatency = 0.0f;
    double lastDspTime = 0.0;
    int pausedDspFrameCount = 0;
    double nextFakePulse = FAKE_PULSE_PERIOD;
    double fakeDspTime = 0.0;
    int fakePulseCount = 0;
    std::vector<AudioEventListener> audioEventListeners; // in registration order
    std::vector<AudioEventListener> addedListeners;      // registered while listeners are being called
    int notifying = 0;                                   // depth of ScheduleEvent calls calling listeners
    std::size_t droppedThisFrame = 0;
    std::uint64_t droppedEventTotal = 0;
    std::vector<std::unique_ptr<AudioSample>> allSamples; // every voice made, for the life of the hub
    std::vector<AudioSample*> playingSamples;             // handed out, in order
    std::vector<AudioSample*> freeSamples;
    static thread_local AudioSystem* active; // the hub started last on this thread
};
