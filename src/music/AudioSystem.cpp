#include "music/AudioSystem.h"

#include "music/MusicPlaybacks.h"

#include "audio/TWKInfo.h"
#include "audio/TWKPlayer.h"
#include "base/Debug.h"
#include "engine/Engine.h"
#include "save/Profile.h"

#include <algorithm>

using namespace Tonwerk;

thread_local AudioSystem* AudioSystem::active = nullptr;
thread_local int AudioSystem::nextListenerId = 1;

namespace {
// A game made with no music given plays on the application's hub.
[[maybe_unused]] const bool isGameMusicDefaultSet = [] {
    GameMusic::SetDefaultSource([]() -> IGameMusic& { return AudioSystem::Instance(); });
    return true;
}();
} // namespace

AudioSystem& AudioSystem::Instance() {
    static AudioSystem system;
    return system;
}

AudioSystem& AudioSystem::Active() {
    return active ? *active : Instance();
}

// Every event the store can hold, and the one scheduled into a full store, comes back to the pool.
static_assert(AudioEvent::MaxPooledEvents >= AudioSystem::MaxStoredEvents + 1);

AudioSystem::AudioSystem() {
    queriedEvents.reserve(MaxStoredEvents);
    events.reserve(MaxStoredEvents);
    AudioEvent::ReserveSpares(MaxStoredEvents + 1);
    audioEventListeners.reserve(32);
    addedListeners.reserve(8);
    playingSamples.reserve(200);
    freeSamples.reserve(200);
    allSamples.reserve(200);
}

AudioSystem::~AudioSystem() {
    LeaveMasterPulse();
    StationAdded::ForgetVoicesOf(*this);
    // Voices still queued or playing are let go by the player (at once, past a buffer the mixer may be in)
    // before they are destroyed; each voice also lets go of its own as it goes.
    bool busy = std::any_of(playingSamples.begin(), playingSamples.end(), [](const AudioSample* s) {
        return s->Voice().PlayingStatus() != ATWKWrappedSample::Status::ReadyToPlay;
    });
    if (busy && TWKPlayer::Default()) {
        TWKPlayer::Default()->ReleaseAllSamples();
    }
    if (active == this) {
        active = nullptr;
    }
}

void AudioSystem::Shutdown() {
    LeaveMasterPulse();
    staticPulse = nullptr;
    // The mixer lets go of every voice first (waiting for a buffer in progress), so none is mixed once gone.
    if (audioDatabase && TWKPlayer::Default()) {
        TWKPlayer::Default()->ReleaseAllSamples();
    }
    StationAdded::ForgetVoicesOf(*this);
    playingSamples.clear();
    freeSamples.clear();
    allSamples.clear();
    audioDatabase.reset();
    isRunning = false;
    if (active == this) {
        active = nullptr;
    }
}

void AudioSystem::LeaveMasterPulse() {
    if (masterPulse) {
        masterPulse->RemoveWillPulseHandler(willPulseHandlerId);
        masterPulse->UnsubscribeToPulse(this);
    }
    willPulseHandlerId = 0;
    masterPulse = nullptr;
}

bool AudioSystem::Start(bool isAudioRunning) {
    // A repeated start (a second application object in one process) begins again from a fresh database, and on
    // a fake clock of its own from 0: a pulse the last run's music had set it to wait for would otherwise hold
    // the new run's pulses back until the clock caught up with it.
    Shutdown();
    fakeDspTime = 0.0;
    nextFakePulse = FAKE_PULSE_PERIOD;
    fakePulseCount = 0;
    lastDspTime = 0.0;
    pausedDspFrameCount = 0;

    isRunning = true;
    active = this;
    int rate = Engine::Get().Audio().SampleRate();
    Veldra::Debug::Log("AudioSystem: Starting. Sample rate: {0} kHz.", rate);
    if (rate != OutputSampleRate) {
        Veldra::Debug::LogWarning("AudioSystem: Output runs at {0} Hz instead of {1} Hz.", rate, OutputSampleRate);
    }
    audioDatabase = std::make_unique<AudioDatabase>();
    if (isAudioRunning) {
        if (!audioDatabase->LoadBanks()) {
            // Mobile builds show no notification for this; the game runs silent on the fake clock.
            Veldra::Debug::Log("AudioSystem: Failed to load sample banks, disabling audio.");
        } else {
            audioDatabase->LoadLoadouts();
            masterPulse = audioDatabase->MasterPulse();
            staticPulse = audioDatabase->StaticPulse();
            if (!masterPulse) {
                Veldra::Debug::Log("AudioSystem: Failed to subscribe to master pulse.");
                return true;
            }
            defaultPulsePeriod = masterPulse->Period();
            willPulseHandlerId =
                masterPulse->AddWillPulseHandler([this](const ITWKPulseInfo& info) { OnWillPulse(info); });
            masterPulse->SubscribeToPulse(this);
            pulseLatency = static_cast<float>(1.5 * TWKInfo::PulseLatency());
            lastDspTime = Engine::Get().Audio().DspTime();
            return true;
        }
    }
    pulseLatency = 0.15f;
    return true;
}

double AudioSystem::DspTime() const {
    return masterPulse ? Engine::Get().Audio().DspTime() : fakeDspTime;
}

double AudioSystem::PulsePeriod() const {
    return masterPulse ? masterPulse->Period() : FAKE_PULSE_PERIOD / static_cast<double>(pulseTimeScale->Scale());
}

const TimeScale& AudioSystem::ActivePulseTimeScale() const {
    if (!masterPulse) {
        return *pulseTimeScale;
    }
    return TimeScale::FromScale(static_cast<float>(defaultPulsePeriod / masterPulse->Period()));
}

void AudioSystem::SetScheduledPulseTimeScale(const TimeScale& value) {
    if (&value == pulseTimeScale) {
        return;
    }
    pulseTimeScale = &value;
    if (masterPulse) {
        masterPulse->SetNewPeriod(defaultPulsePeriod / static_cast<double>(value.Scale()));
        if (staticPulse) {
            const TimeScale& staticScale = &value == &TimeScale::Double ? TimeScale::Single : value;
            staticPulse->SetNewPeriod(defaultPulsePeriod / static_cast<double>(staticScale.Scale()));
        }
    }
}

void AudioSystem::Update(float elapsedTime) {
    if (audioDatabase) {
        audioDatabase->UpdatePulses();
    }
    // The DSP watchdog: a clock that stands still for 90 frames means the audio thread has halted.
    if (masterPulse) {
        double now = DspTime();
        if (now != lastDspTime) {
            pausedDspFrameCount = 0;
        } else if (++pausedDspFrameCount >= SkippedDspFrameThreshold) {
            Veldra::Debug::Log("AudioSystem: Audio thread halted, faking DSP clock from now on.");
            LeaveMasterPulse();
            fakeDspTime = lastDspTime;
        }
        lastDspTime = DspTime();
    }
    if (!masterPulse) {
        fakeDspTime += static_cast<double>(elapsedTime);
        RaiseFakePulses();
    }
    PruneEvents();
    if (droppedThisFrame > 0) {
        Veldra::Debug::LogWarning("AudioSystem: Dropped {0} audio events beyond the limit of {1}.",
                                  static_cast<long long>(droppedThisFrame), static_cast<long long>(MaxStoredEvents));
        droppedThisFrame = 0;
    }
    // Voices that may go back to the pool do, in place.
    std::size_t kept = 0;
    for (AudioSample* sample : playingSamples) {
        if (sample->CanRecycle()) {
            sample->Recycle();
            freeSamples.push_back(sample);
        } else {
            playingSamples[kept++] = sample;
        }
    }
    playingSamples.resize(kept);
    // The station voices that may go back to the pool leave their list too.
    StationAdded::CullVoices();
}

AudioSample* AudioSystem::GetSample(ITWKDataOwner* sampleData) {
    AudioSample* sample = nullptr;
    if (!freeSamples.empty()) {
        sample = freeSamples.back();
        freeSamples.pop_back();
    } else {
        allSamples.push_back(std::make_unique<AudioSample>(*this));
        sample = allSamples.back().get();
    }
    sample->Initialise(sampleData);
    playingSamples.push_back(sample);
    return sample;
}

float AudioSystem::VolumeGain(int volume) {
    switch (volume) {
    case 0:
        return 0.25f;
    case 1:
        return 0.5f;
    case 2:
        return 1.0f;
    case 3:
        return 0.0f;
    default:
        return 1.0f;
    }
}

void AudioSystem::UpdateVolume() {
    if (TWKPlayer::Default()) {
        TWKPlayer::Default()->SetGain(VolumeGain(Profile::Instance().Volume()));
    }
}

void AudioSystem::Stop() {
    if (TWKPlayer::Default()) {
        TWKPlayer::Default()->Stop();
    }
}

void AudioSystem::RaiseFakePulses() {
    while (fakeDspTime >= nextFakePulse - FAKE_PULSE_LATENCY) {
        if (SignalPulse.HasListeners()) {
            SignalPulse.Raise(nextFakePulse, fakePulseCount % 12, fakePulseCount);
        }
        nextFakePulse += FAKE_PULSE_PERIOD / static_cast<double>(pulseTimeScale->Scale());
        ++fakePulseCount;
    }
}

void AudioSystem::PruneEvents() {
    double oldest = DspTime() - 1.0;
    std::size_t gone = firstEvent;
    while (gone < events.size() && events[gone]->DspTime() < oldest) {
        ++gone;
    }
    if (gone == firstEvent) {
        return;
    }
    for (std::size_t i = firstEvent; i < gone; ++i) {
        AudioEvent::Recycle(std::move(events[i]));
    }
    firstEvent = gone;
    if (firstEvent == events.size()) {
        events.clear();
        firstEvent = 0;
    } else if (firstEvent >= events.size() - firstEvent) {
        CloseUpEvents();
    }
}

void AudioSystem::CloseUpEvents() {
    events.erase(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(firstEvent));
    firstEvent = 0;
}

void AudioSystem::ScheduleSimulationEvent(const SimulationAudioEvent& event) {
    ScheduleEvent(AudioEvent::FromSimulation(event));
}

void AudioSystem::ScheduleTimeScaleChange(const TimeScale& value, bool isPaused) {
    ScheduleEvent(AudioEvent::CreateTimeScaleEvent(*this, value, isPaused));
}

void AudioSystem::ScheduleEvent(std::shared_ptr<AudioEvent> audioEvent) {
    if (!audioEvent) {
        return;
    }
    if (events.size() - firstEvent >= MaxStoredEvents) {
        AudioEvent::Recycle(std::move(events[firstEvent]));
        ++firstEvent;
        ++droppedThisFrame;
        ++droppedEventTotal;
    }
    if (firstEvent > 0 && events.size() == events.capacity()) {
        CloseUpEvents(); // room from the events gone rather than from the heap
    }
    events.push_back(audioEvent);
    // Listeners added by a callback wait for the next event; one removed by a callback is skipped at once.
    ++notifying;
    for (const AudioEventListener& listener : audioEventListeners) {
        if (listener.id != 0 && listener.filter.IsEventFiltered(*audioEvent)) {
            listener.signal(audioEvent);
        }
    }
    if (--notifying == 0) {
        audioEventListeners.erase(std::remove_if(audioEventListeners.begin(), audioEventListeners.end(),
                                                 [](const AudioEventListener& l) { return l.id == 0; }),
                                  audioEventListeners.end());
        for (AudioEventListener& added : addedListeners) {
            audioEventListeners.push_back(std::move(added));
        }
        addedListeners.clear();
    }
}

const std::vector<std::shared_ptr<AudioEvent>>&
AudioSystem::GetEvents(double, int minId, const AudioEventFilter& filter, const City* city) {
    queriedEvents.clear();
    std::size_t i = firstEvent;
    while (i < events.size() && events[i]->Id() < minId) {
        ++i;
    }
    for (; i < events.size(); ++i) {
        const City* of = events[i]->City();
        if (filter.IsEventFiltered(*events[i]) && (!city || !of || of == city)) {
            queriedEvents.push_back(events[i]);
        }
    }
    return queriedEvents;
}

int AudioSystem::AddAudioEventListener(SignalAudioEventScheduled signal, const AudioEventFilter& filter) {
    int id = nextListenerId++;
    // While listeners are being called their list must not move: newcomers wait beside it.
    (notifying > 0 ? addedListeners : audioEventListeners).push_back({id, std::move(signal), filter});
    return id;
}

void AudioSystem::RemoveAudioEventListener(int listenerId) {
    for (auto* list : {&audioEventListeners, &addedListeners}) {
        auto it = std::find_if(list->begin(), list->end(),
                               [listenerId](const AudioEventListener& l) { return l.id == listenerId; });
        if (it == list->end()) {
            continue;
        }
        if (notifying > 0 && list == &audioEventListeners) {
            it->id = 0; // skipped from now on, removed once the calls are over
        } else {
            list->erase(it);
        }
        return;
    }
}

void AudioSystem::OnWillPulse(const ITWKPulseInfo& pulseInfo) {
    ScheduleEvent(AudioEvent::CreateEvent(pulseInfo.PulseDspTime(), AudioEventType::Pulse, 0.5f, 1.0f, -1.0f));
}

void AudioSystem::OnPulse(const ITWKPulseInfo& pulseInfo) {
    if (pulseInfo.StepIndex() == 0) {
        ++pulseLoopCount;
    }
    int steps = audioDatabase && audioDatabase->MasterPulse() ? audioDatabase->MasterPulse()->PulseInfo()->NbOfSteps()
                                                              : AudioDatabase::MasterPulseSteps;
    int running = pulseInfo.StepIndex() + pulseLoopCount * steps;
    if (SignalPulse.HasListeners()) {
        SignalPulse.Raise(pulseInfo.PulseDspTime(), pulseInfo.StepIndex(), running);
    }
    nextFakePulse = pulseInfo.PulseDspTime() + FAKE_PULSE_PERIOD / static_cast<double>(pulseTimeScale->Scale());
    // A later switch to the fake clock continues this numbering: its first pulse carries the next number.
    fakePulseCount = running + 1;
}
