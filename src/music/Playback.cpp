/*
 * Joins the music modules to the hub's events and to the pulse. PulsedAudioModule passes the steps
 * it subscribes to on to its Playback, which copies the pulse's timing and then runs OnPulse,
 * where a subclass can call GetEvents for what was scheduled since its last visit.
 * ImmediateAudioModule has no pulse: its listener callback goes straight to OnAudioEvent, which
 * starts the voice. In both, Activate must set the environment and start the listener before
 * AddEventListeners runs, and Deactivate undoes this.
 */
#include "music/Playback.h"

#include "audio/TWKInfo.h"
#include "base/Debug.h"
#include "content/CityDefinition.h"
#include "content/LocomotiveDefinition.h"
#include "music/AudioEnvironment.h"
#include "music/AudioSystem.h"
#include "music/AudioUtility.h"
#include "simulation/City.h"
#include "simulation/network/Line.h"
#include "simulation/network/Train.h"

#include <algorithm>
#include <cmath>

// ---- AudioEventListener ----

void AudioEventListener::Add(const AudioEventFilter& eventFilter, std::function<void(const AudioEvent&)> callback) {
    // Without a hub the registration is dropped silently, so Start has to come before Add.
    if (!hub) {
        return;
    }
    // The wrapper turns the hub's shared pointer into a plain reference and skips null events. The
    // id is kept because Stop needs it to remove the registration.
    ids.push_back(hub->AddAudioEventListener(
        [call = std::move(callback)](const std::shared_ptr<AudioEvent>& e) {
            if (e) {
                call(*e);
            }
        },
        eventFilter));
}

// The callback goes to the hub unwrapped, so it must cope with a null pointer itself, but it can
// keep the event alive after the call.
void AudioEventListener::AddShared(const AudioEventFilter& eventFilter,
                                   std::function<void(const std::shared_ptr<AudioEvent>&)> callback) {
    if (hub) {
        ids.push_back(hub->AddAudioEventListener(std::move(callback), eventFilter));
    }
}

void AudioEventListener::Stop() {
    // A hub that has gone (a test's own) took its registrations with it.
    if (hub && &AudioSystem::Active() == hub) {
        for (int id : ids) {
            hub->RemoveAudioEventListener(id);
        }
    }
    // The ids are dropped even when nothing was removed, so they can't be used against a later
    // hub. A second Stop then does nothing.
    ids.clear();
    hub = nullptr;
}

// ---- Playback ----

std::vector<float> Playback::FadeIn_Times;
double Playback::VoiceLimit_FadeTime = 0.0;
int Playback::VoiceLimit_Static = -1;
std::vector<int> Playback::Transpositions;

// Sixteen is room reserved up front, not a limit on collected events.
Playback::Playback(const AudioEventFilter& eventFilter, bool important) : filter(eventFilter), isImportant(important) {
    audioEvents.reserve(16);
}

Playback::Playback(const AudioEventFilter& eventFilter, bool important, std::vector<std::string> sampleNames,
                   float sampleGain)
    : Playback(eventFilter, important) {
    samples = std::move(sampleNames);
    gain = sampleGain;
}

// Looked up on every call, while EventListener stays with the hub it was started on.
AudioSystem& Playback::Hub() const {
    return AudioSystem::Active();
}

City* Playback::GetCity() const {
    return environment ? environment->GetCity() : nullptr;
}

void Playback::Activate(AudioEnvironment* env) {
    environment = env;
    EventListener.Start(Hub());
    AddEventListeners();
}

// absoluteStep goes to 0, but lastEventId stays, so a reactivated playback doesn't start again
// from the first event.
void Playback::Deactivate() {
    absoluteStep = 0;
    environment = nullptr;
    EventListener.Stop();
}

void Playback::OnTWKPulse(const Tonwerk::ITWKPulseInfo& pulse, double previousPulseTime) {
    const Tonwerk::ITWKPulseInfo* master = pulse.PulseSender() ? pulse.PulseSender()->MasterPulseInfo() : nullptr;
    time = pulse.PulseDspTime();
    lastPulseTime = previousPulseTime;
    pulseDuration = pulse.PulseDuration();
    pulseStep = pulse.StepIndex();
    pulseSteps = std::max(1, pulse.NbOfSteps());
    // Without a master, its length is taken as one full round of this pulse: 8 steps of 0.25 s
    // give 2 s.
    masterDuration = master ? master->PulseDuration() : pulseDuration * pulseSteps;
    int masterStep = master ? master->StepIndex() : 0;
    // With 16 steps, master step 2 and step 3 give 3 + 2 * 16 = 35. When the master wraps to a
    // lower position, the count goes from 35 to 36 instead of falling back, so it rises on each
    // call.
    absoluteStep = std::max(absoluteStep + 1, pulse.StepIndex() + masterStep * pulse.NbOfSteps());
    // The pulse has to lie at least one audio buffer ahead. A late one has already updated the
    // timing and absoluteStep, so the step count stays right although OnPulse is skipped.
    if (pulse.PulseDspTime() < Hub().DspTime() + Tonwerk::TWKInfo::AudioBufferDuration()) {
        return; // too late to be scheduled
    }
    OnPulse();
}

bool Playback::GetEvents(int limit) {
    const auto& found = Hub().GetEvents(lastPulseTime, lastEventId, filter, GetCity());
    std::size_t take = found.size();
    if (limit > 0 && static_cast<std::size_t>(limit) < take) {
        take = static_cast<std::size_t>(limit);
    }
    for (std::size_t i = 0; i < take; ++i) {
        audioEvents.push_back(found[i]);
    }
    // The id moves past the last event taken, not the last one found. Taking one of ids 7, 8 and 9
    // leaves 8 for the next query.
    if (take > 0) {
        lastEventId = found[take - 1]->Id() + 1;
    }
    // Events left from earlier pulses count too, so a caller that is done with them must clear
    // audioEvents.
    return !audioEvents.empty();
}

std::string Playback::GetCurrentNote(int lineIndex, int octaveTranspose) {
    if (!environment) {
        return {};
    }
    int line = lineIndex == -1 ? filter.LineIndex : lineIndex;
    std::string note = environment->GetSequenceAssignment(line) == 1 ? environment->GetSecondaryNote(line)
                                                                     : environment->GetLineNote(line);
    return Note::ShiftOctave(note, octaveTranspose);
}

int Playback::GetCityLinkCount() const {
    return environment ? environment->CityLinkCount() : 0;
}

// Squaring holds the gain down until a train is fairly full: a range of 0.2 to 1.0 at half
// occupancy gives 0.2 + 0.8 * 0.25 = 0.4. A single range value gives a constant gain, and an empty
// range gives 1.
float Playback::GetOccupancyGain(float occupancy) const {
    float low = Dynamic_Range.empty() ? 1.0f : Dynamic_Range[0];
    float high = Dynamic_Range.size() < 2 ? low : Dynamic_Range[1];
    float t = occupancy * occupancy;
    return low + (high - low) * t;
}

float Playback::GetTrainGain(const Train* train) const {
    if (!train) {
        return 0.0f;
    }
    int capacity = train->Definition().Capacity();
    float occupancy = capacity > 0 ? static_cast<float>(train->PeepCount()) / static_cast<float>(capacity) : 0.0f;
    // GetOccupancyGain doesn't limit its input, so the clamp keeps an overfull train, say 9 peeps
    // for 6 places, at the top of the range.
    return GetOccupancyGain(std::clamp(occupancy, 0.0f, 1.0f));
}

double Playback::GetFadeIn() {
    // A list shorter than four can't be indexed by time scale, so its last entry serves for all of
    // them, and an empty list means no fade.
    if (FadeIn_Times.size() < 4) {
        return FadeIn_Times.empty() ? 0.0 : FadeIn_Times.back();
    }
    const TimeScale& scale = AudioSystem::Active().ActivePulseTimeScale();
    // Scales are told apart by address, not value. An equal copy would match none of them and fall
    // through to the first entry.
    if (&scale == &TimeScale::Double) {
        return FadeIn_Times[3];
    }
    if (&scale == &TimeScale::DoubleSlow) {
        return FadeIn_Times[2];
    }
    if (&scale == &TimeScale::Single) {
        return FadeIn_Times[1];
    }
    return FadeIn_Times[0];
}

float Playback::GetPitch() const {
    if (pitchVar <= 0.0f) {
        return pitch;
    }
    // Each call draws a new value, between 0.9 and 1.1 for pitch 1.0 and pitchVar 0.1. Keep the
    // result if one voice needs it twice.
    return Audio::MusicRandom().Range(pitch - pitchVar, pitch + pitchVar);
}

void Playback::SetTransposition() {
    if (environment && !Transpositions.empty()) {
        environment->SetTransposition(Audio::PickOne(Transpositions, nullptr));
    }
}

// ---- PulsedAudioModule ----

PulsedAudioModule::PulsedAudioModule(std::unique_ptr<Playback> drivenPlayback, Tonwerk::PulseModule* followed)
    : Tonwerk::ATWKPulseClient(followed), playback(std::move(drivenPlayback)) {}

// Leaves the pulse while the playback still exists, since members are destroyed only after this
// body.
PulsedAudioModule::~PulsedAudioModule() {
    UnsubscribeToPulse();
}

bool PulsedAudioModule::CanSubscribeToPulse() const {
    AudioDatabase* database = AudioSystem::Active().Database();
    return Tonwerk::ATWKPulseClient::CanSubscribeToPulse() && database && database->IsBankLoaded() && isActive;
}

void PulsedAudioModule::Activate(AudioEnvironment* environment) {
    if (isActive) {
        Veldra::Debug::Assert(false, "PulsedAudioModule: {0} is already active.", playback->ToString());
        return;
    }
    // Must be set before subscribing, because CanSubscribeToPulse refuses while it is false.
    isActive = true;
    SubscribeToPulseIfNeeded();
    playback->Activate(environment);
    // Comes last so that a Reset override finds the environment and listeners in place.
    playback->Reset();
}

void PulsedAudioModule::Deactivate() {
    if (!isActive) {
        Veldra::Debug::Assert(false, "PulsedAudioModule: {0} is not active.", playback->ToString());
        return;
    }
    isActive = false;
    // Unsubscribing first keeps a pulse from reaching a playback whose environment is already
    // null.
    UnsubscribeToPulse();
    playback->Deactivate();
}

void PulsedAudioModule::OnPulse(const Tonwerk::ITWKPulseInfo& pulseInfo) {
    int step = pulseInfo.StepIndex();
    const auto& steps = SubscribedSteps();
    // Steps that are out of range or not subscribed leave lastPulseTime alone, so the next played
    // step looks back to the last one that was passed on.
    if (step < 0 || static_cast<std::size_t>(step) >= steps.size() || !steps[static_cast<std::size_t>(step)]) {
        return;
    }
    playback->OnTWKPulse(pulseInfo, lastPulseTime);
    // Stored after the call, so the playback gets the previous value. This is the audio clock now,
    // not the pulse's own time, which lies ahead of it.
    lastPulseTime = AudioSystem::Active().DspTime();
}

// ---- ImmediateAudioModule ----

ImmediateAudioModule::ImmediateAudioModule(const AudioEventFilter& eventFilter, std::string sample, bool important,
                                           float sampleGain, float samplePan, std::string name, float samplePitch)
    : filter(eventFilter), sampleName(std::move(sample)), moduleName(std::move(name)), pan(samplePan), gain(sampleGain),
      pitch(samplePitch), isImportant(important) {}

void ImmediateAudioModule::Activate(AudioEnvironment* env) {
    environment = env;
    EventListener.Start(AudioSystem::Active());
    AddEventListeners();
}

void ImmediateAudioModule::Deactivate() {
    environment = nullptr;
    EventListener.Stop();
}

void ImmediateAudioModule::AddEventListeners() {
    // The callback holds a bare pointer to the module. The listener's destructor calls Stop, which
    // ends the registration with the module.
    EventListener.Add(filter, [this](const AudioEvent& e) { OnAudioEvent(e); });
}

// ---- SimpleSound ----

void SimpleSound::FadeOutLoop(double seconds) {
    if (loopSample && !loopSample->CanRecycle()) {
        loopSample->FadeOutAndStop(seconds);
    }
    loopSample = nullptr;
}

void SimpleSound::Deactivate() {
    ImmediateAudioModule::Deactivate();
    FadeOutLoop(0.5);
}

void SimpleSound::AddEventListeners() {
    // The base call registers OnAudioEvent for the module's own filter; without it the sound would
    // never play.
    ImmediateAudioModule::AddEventListeners();
    AudioEventFilter tipUp(AudioEventType::TipTouchUp);
    EventListener.Add(tipUp, [this](const AudioEvent&) { FadeOutLoop(1.0); });
    AudioEventFilter transitionIn(AudioEventType::UserInterface);
    transitionIn.UIEventType = UIEventType::ScreenTransitionIn;
    EventListener.Add(transitionIn, [this](const AudioEvent&) {
        if (moduleName == "TIP MOUSE DOWN") {
            FadeOutLoop(1.0);
        }
    });
}

void SimpleSound::OnAudioEvent(const AudioEvent& e) {
    if (moduleName == "ASSET LINE OPENED") {
        City* city = environment ? environment->GetCity() : nullptr;
        int maxLines = city ? city->MaxLineCount() : 0;
        // Spreads the lines over one unit of pitch: with 5 lines, index 0 gives 0.66, index 2
        // gives 1.16 and index 4 gives 1.66. Fewer than two lines would divide by zero or less, so
        // they take the base pitch.
        pitch = e.LineIndex() == -1 || maxLines < 2
                    ? 0.66f
                    : 0.66f + static_cast<float>(e.LineIndex()) / static_cast<float>(maxLines - 1);
    } else if (moduleName == "STATION SPAWN") {
        sampleName = "StationSpawn_" + std::string(EnumName(e.StationType()));
    } else if (moduleName == "RADIAL STATION SELECT") {
        sampleName = "PeepAppears_" + std::string(EnumName(e.StationType()));
    } else if (moduleName == "STATION WARNING") {
        // The name test keeps a voice that now plays another sample from being faded out by this
        // old pointer.
        if (warningSample && warningSample->Name() == "ui_stationWarning" && !warningSample->CanRecycle()) {
            warningSample->FadeOutAndStop(1.0);
        }
        warningSample = AudioPlayer::PlayStatic(sampleName, isImportant, e.Pan(), -1.0, gain, 1.0f, 0.0);
        // Returns here because the shared call at the end would play the warning a second time.
        return;
    } else if (moduleName == "CLOCK CONTROLS") {
        switch (e.UIAudioProfile()) {
        case UIAudioProfile::FastForward:
            sampleName = "ui_clockFast";
            break;
        case UIAudioProfile::Play:
            sampleName = AudioSystem::Active().ActivePulseTimeScale().Scale() > 1.99f ? "ui_clockSlow" : "ui_clockFast";
            break;
        case UIAudioProfile::Pause:
            sampleName = "ui_clockSlow";
            break;
        // Other profiles keep the current sampleName, which may be the one chosen by an earlier
        // event.
        default:
            break;
        }
    }
    // A negative pan means the module has no fixed position and takes the event's.
    AudioPlayer::PlayStatic(sampleName, isImportant, pan < 0.0f ? e.Pan() : pan, -1.0, gain, pitch, 0.0);
}

// ---- SimpleLoop ----

void SimpleLoop::OnAudioEvent(const AudioEvent& e) {
    for (int c = 0; c < channels; ++c) {
        // Two channels play separate samples, with suffix _0 at pan 0 and _1 at pan 1. Any other
        // count uses the plain name and pan.
        std::string name = channels == 2 ? sampleName + "_" + std::to_string(c) : sampleName;
        float channelPan = channels == 2 ? static_cast<float>(c) : pan;
        // A pitch of 1.0 counts as not set and is replaced by a random one, drawn separately for
        // each channel.
        float channelPitch = std::fabs(pitch - 1.0f) < 1e-5f ? Audio::MusicRandom().Range(0.75f, 1.25f) : pitch;
        AudioSample* voice = AudioPlayer::LoopStatic(name, isImportant, channelPan, -1.0, fadeTime, gain, channelPitch);
        if (voice) {
            // A 4 s event starts the fade after 2 s; an event without a duration starts it after
            // fadeTime.
            double hold = e.Duration() > 0.0f ? e.Duration() * 0.5 : fadeTime;
            voice->ScheduleFadeOut(AudioSystem::Active().DspTime() + hold, fadeTime);
        }
    }
}
