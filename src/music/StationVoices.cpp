/*
 * Turns station, line and train events into voices, mostly at the time of the current pulse.
 * OnPulse pulls new events through GetEvents, checks them against the running city and then plays.
 * One-shot playbacks clear audioEvents afterwards, while StationCountdown keeps its overcrowded
 * stations in the list from pulse to pulse. Voices that may be stopped later are held as plain
 * pointers that can outlast the sound, so entries are culled, released or tested before use.
 * TrainEngine also holds train pointers, which it checks against the city before reading them.
 */
#include "base/Debug.h"
#include "content/AssetType.h"
#include "content/CityDefinition.h"
#include "content/LocomotiveDefinition.h"
#include "music/AudioEnvironment.h"
#include "music/AudioSystem.h"
#include "music/AudioUtility.h"
#include "music/MusicPlaybacks.h"
#include "simulation/City.h"
#include "simulation/Station.h"
#include "simulation/common/ICityGame.h"
#include "simulation/network/Line.h"
#include "simulation/network/Railcar.h"
#include "simulation/network/Train.h"

#include <algorithm>
#include <cmath>

// ---- StationAdded ----

std::vector<AudioSample*>& StationAdded::StaticVoices() {
    // One list per thread, shared by all StationAdded playbacks, so the limit on voices holds
    // across them. The list doesn't own the voices.
    thread_local std::vector<AudioSample*> voices;
    return voices;
}

// Only drops the pointers and stops nothing. It reads each voice's hub, so it has to run while
// those voices still exist.
void StationAdded::ForgetVoicesOf(const AudioSystem& hub) {
    auto& voices = StaticVoices();
    voices.erase(std::remove_if(voices.begin(), voices.end(), [&hub](AudioSample* v) { return &v->Hub() == &hub; }),
                 voices.end());
}

void StationAdded::CullVoices() {
    auto& voices = StaticVoices();
    voices.erase(std::remove_if(voices.begin(), voices.end(), [](AudioSample* v) { return v->CanRecycle(); }),
                 voices.end());
}

void StationAdded::Reset() {
    // Empties the shared list for the other playbacks too. The voices aren't faded and play on.
    StaticVoices().clear();
}

void StationAdded::OnPulse() {
    // Takes at most one event per pulse, so several stations added together sound on successive
    // pulses rather than as one chord.
    if (!GetEvents(1)) {
        return;
    }
    const AudioEvent& ev = *audioEvents.front();
    int lineIndex = ev.LineIndex();
    if (Scenario == "AssetPanelSelectLine" && ev.UIAudioProfile() != UIAudioProfile::Line) {
        // From here -1 means silence: the event is still used up and cleared below, but no voice
        // starts.
        lineIndex = -1;
    }
    if (lineIndex != -1) {
        auto& voices = StaticVoices();
        // Culling comes first so that finished voices don't count towards the limit and the front
        // one is still in use when it is faded.
        CullVoices();
        // At most two voices are held. With two sounding, the older one at the front fades over
        // 0.25 s and makes room for the new one at the back.
        if (voices.size() > 1) {
            voices.front()->FadeOutAndStop(0.25);
            voices.erase(voices.begin());
        }
        AudioSample* voice = AudioPlayer::PlayStatic("StationAdded_" + GetCurrentNote(lineIndex, 0), isImportant,
                                                     ev.Pan(), time, Gain, 1.0f, 0.0);
        // A null must not get into the list, because the culling reads through every pointer.
        if (voice) {
            voices.push_back(voice);
        }
    }
    audioEvents.clear();
}

// ---- StationCountdown ----

StationCountdown::StationCountdown(const AudioEventFilter& eventFilter, bool important,
                                   std::vector<std::string> sampleNames, int fadeLength,
                                   std::vector<float> gainSequence)
    : Playback(eventFilter, important, std::move(sampleNames), 1.0f), GainSeq(std::move(gainSequence)),
      Fade_Length(fadeLength) {
    // PlaySequence takes indices modulo the size of GainSeq, so it must hold at least one entry;
    // 1.0 leaves the level unchanged.
    if (GainSeq.empty()) {
        GainSeq.assign(1, 1.0f);
    }
}

// fadeIn needs no reset: with start and ready both false, the sequence can't run again until
// OnPulse has set it from new events.
void StationCountdown::Reset() {
    start = false;
    isPaused = false;
    ready = false;
    startStep = 0;
    Fade_Count = 0;
    gainIndex = 0;
    audioEvents.clear();
}

void StationCountdown::AddEventListeners() {
    // Game over uses the pause flag, so a later time scale change that isn't a pause, or a Reset,
    // lets the countdown run again.
    EventListener.Add(AudioEventFilter(AudioEventType::GameOver), [this](const AudioEvent&) { isPaused = true; });
    EventListener.Add(AudioEventFilter(AudioEventType::TimeScaleChanged),
                      [this](const AudioEvent& ev) { isPaused = ev.IsPaused(); });
}

void StationCountdown::OnPulse() {
    // Called before the pause check so that events arriving during a pause are kept and judged
    // afterwards. The result is ignored because older events may still be in the list.
    GetEvents(0);
    const City* city = GetCity();
    if (isPaused || (city && city->Game() && !city->Game()->DoStationsOvercrowd())) {
        return;
    }
    if (!audioEvents.empty()) {
        // A station the city still has tells whether it is over capacity now; otherwise the event's word holds.
        auto isCalm = [city](const std::shared_ptr<AudioEvent>& ev) {
            if (city) {
                for (const auto& slot : city->StationSlots()) {
                    // The pointer finds the slot and the id confirms it, in case a newer station
                    // now sits at the same address.
                    if (slot && slot.get() == ev->GetStationObject() && slot->Id() == ev->StationId()) {
                        return slot->NumPeepsOverCapacity() == 0;
                    }
                }
            }
            return !ev->IsStationOvercrowded();
        };
        // Stations still overcrowded stay in audioEvents and are judged again on the next pulse,
        // so the countdown goes on without new events.
        audioEvents.erase(std::remove_if(audioEvents.begin(), audioEvents.end(), isCalm), audioEvents.end());
        if (!audioEvents.empty()) {
            pan = audioEvents.back()->Pan();
        }
        // Once the last station calms down this turns false, and the sequence counts back down
        // instead of stopping short.
        fadeIn = !audioEvents.empty();
        ready = true;
        // The sequence may begin only on startStep, so an event arriving in the middle of a round
        // waits for the next one.
        if (PulseStepIndex() == startStep) {
            start = true;
        }
        if (start) {
            PlaySequence();
        }
        return;
    }
    // No station is left, but the fade may still be running. It goes on until PlaySequence reaches
    // zero and clears both flags.
    if (ready) {
        if (PulseStepIndex() == startStep) {
            start = true;
        }
        if (start) {
            PlaySequence();
        }
    } else if (start) {
        PlaySequence();
    }
}

void StationCountdown::PlaySequence() {
    // Without a given order, the samples play in the order they were listed. The list is filled
    // once and then kept.
    if (SampleOrder.empty()) {
        for (std::size_t i = 0; i < samples.size(); ++i) {
            SampleOrder.push_back(static_cast<int>(i));
        }
    }
    // Restarting at step 0 ties samples and gains to the pulse's round, even if some steps were
    // skipped.
    if (PulseStepIndex() == 0) {
        sampleIndex = 0;
        gainIndex = 0;
    }
    // Moves one count per step and stays between 0 and Fade_Length, so a fade that turns around
    // continues from its present level.
    Fade_Count = fadeIn ? std::min(Fade_Count + 1, Fade_Length) : std::max(Fade_Count - 1, 0);
    float level = Fade_Length > 0 ? static_cast<float>(Fade_Count) / static_cast<float>(Fade_Length) : 0.0f;
    // With a Fade_Length of 8 and a count of 4, level is 0.5 before the power is applied. The
    // power bends the curve but leaves silence at 0 and full level at 1.
    gain = GainSeq[static_cast<std::size_t>(gainIndex) % GainSeq.size()] * std::pow(level, Audio::SQRT_10);
    if (!SampleOrder.empty()) {
        int which = SampleOrder[static_cast<std::size_t>(sampleIndex) % SampleOrder.size()];
        // An index outside samples plays nothing but still uses up its step.
        if (which >= 0 && static_cast<std::size_t>(which) < samples.size()) {
            AudioPlayer::PlayStatic(samples[static_cast<std::size_t>(which)], isImportant, pan, time, gain, 1.0f, 0.0);
        }
    }
    // At zero the sequence is over, and a new one has to wait for startStep again.
    if (Fade_Count == 0) {
        ready = false;
        start = false;
    } else if (Fade_Count == Fade_Length) {
        // At full level the direction flips, but OnPulse raises fadeIn again while an overcrowded
        // station remains, so the level holds until the list empties.
        fadeIn = false;
    }
    sampleIndex = SampleOrder.empty() ? 0 : (sampleIndex + 1) % static_cast<int>(SampleOrder.size());
    gainIndex = (gainIndex + 1) % static_cast<int>(GainSeq.size());
}

// ---- PeepImpatient ----

PeepImpatient::PeepImpatient(const AudioEventFilter& eventFilter, int eventLimit, float burstGain, float burstPitch,
                             float burstVar)
    : Playback(eventFilter, false), Event_Limit(eventLimit) {
    gain = burstGain;
    pitch = burstPitch;
    pitchVar = burstVar;
    // Eight is the most one burst can keep: up to seven jumps and one psst.
    audioSamples.reserve(8);
}

// Voices may outlive the playback, so they must not keep pointing to it.
PeepImpatient::~PeepImpatient() {
    ReleaseVoices();
}

void PeepImpatient::ReleaseVoices() {
    for (AudioSample* voice : audioSamples) {
        // A voice that has since been given to another playback keeps that one. Releasing stops no
        // sound.
        if (voice->Playback() == this) {
            voice->SetPlayback(nullptr);
        }
    }
    audioSamples.clear();
}

void PeepImpatient::Deactivate() {
    ReleaseVoices();
    Playback::Deactivate();
}

void PeepImpatient::OnSampleRecycled(AudioSample& voice) {
    // Forgets the recycled voice, so a game over can't fade whatever it plays next.
    audioSamples.erase(std::remove(audioSamples.begin(), audioSamples.end(), &voice), audioSamples.end());
}

void PeepImpatient::AddEventListeners() {
    EventListener.Add(AudioEventFilter(AudioEventType::GameOver), [this](const AudioEvent&) {
        isGameOver = true;
        for (AudioSample* voice : audioSamples) {
            // The fade has to come before ReleaseVoices, which empties the list.
            voice->FadeOutAndStop(0.1);
        }
        ReleaseVoices();
    });
    EventListener.Add(AudioEventFilter(AudioEventType::GameContinue),
                      [this](const AudioEvent&) { isGameOver = false; });
}

void PeepImpatient::OnPulse() {
    if (isGameOver || !GetEvents(0)) {
        return;
    }
    // Events collected on step 1 are thrown away unplayed, so they don't add to the burst of a
    // later step.
    if (PulseStepIndex() == 1) {
        audioEvents.clear();
        return;
    }
    float scale = Hub().ActivePulseTimeScale().Scale();
    // Rounds the scale up to choose the sample set: 1.5 gives names ending in 2x, and anything up
    // to 1 gives 1x.
    int k = std::max(1, static_cast<int>(std::ceil(scale)));
    std::vector<int> order = Audio::ShuffleToArray(7, 0);
    // Lets go of the previous burst, which plays to its end, so the list holds the newest burst
    // only.
    ReleaseVoices();
    // The cap of 7 keeps the index within the shuffled order. Twelve events with an Event_Limit of
    // 4 give four jumps, and the other eight are dropped; a negative limit counts as 0.
    int n = std::min({static_cast<int>(audioEvents.size()), std::max(0, Event_Limit), 7});
    std::string speed = std::to_string(k) + "x";
    auto keep = [this](AudioSample* voice) {
        if (voice) {
            voice->SetPlayback(this);
            audioSamples.push_back(voice);
        }
    };
    for (int i = 0; i < n; ++i) {
        // Spreads the jumps so they don't all land on the beat. The spread shrinks as time speeds
        // up: at scale 2 it runs from 0.005 to 0.1 s. The lower bound avoids a division by zero.
        double delay = Audio::MusicRandom().Range(0.01f, 0.2f) / std::max(0.01f, scale);
        keep(AudioPlayer::PlayStatic("peep_jump_" + std::to_string(order[static_cast<std::size_t>(i)]) + "_" + speed,
                                     isImportant, audioEvents[static_cast<std::size_t>(i)]->Pan(), time + delay, gain,
                                     1.0f, 0.0));
    }
    // One psst goes with the whole burst, at half gain and exactly on the pulse, placed at the
    // first event's pan.
    if (n > 0) {
        keep(AudioPlayer::PlayStatic("peep_psst_" + speed, isImportant, audioEvents.front()->Pan(), time, gain * 0.5f,
                                     1.0f, 0.0));
    }
    audioEvents.clear();
}

// ---- TrainArrives ----

namespace {
// The train of the event's car while the city still runs it, else null.
const Train* FindLiveTrain(const City* city, const AudioEvent& ev) {
    const Railcar* car = ev.GetRailcarObject();
    if (!city || !car) {
        return nullptr;
    }
    for (int l = 0; l < city->LineCount(); ++l) {
        const Line* line = city->GetLine(l);
        for (int t = 0; t < line->TrainCount(); ++t) {
            const Train* train = line->GetTrain(t);
            for (int c = 0; c < train->RailcarCount(); ++c) {
                // The event's car is only compared by address until it turns up in the city, and
                // only then is its id read. Swapping the two tests could read a car that is gone.
                // The id rules out a newer car at the same address.
                if (train->GetRailcar(c) == car && car->Id() == ev.RailcarId()) {
                    return train;
                }
            }
        }
    }
    return nullptr;
}
// Compares addresses only and never reads the train, so a pointer to a train already removed can
// be passed in. Callers that need the same train must check its id afterwards.
bool IsTrainInCity(const City* city, const Train* train) {
    if (!city || !train) {
        return false;
    }
    for (int l = 0; l < city->LineCount(); ++l) {
        const Line* line = city->GetLine(l);
        for (int t = 0; t < line->TrainCount(); ++t) {
            if (line->GetTrain(t) == train) {
                return true;
            }
        }
    }
    return false;
}
} // namespace

float TrainArrives::PitchForLength(float basePitch, int railcars) {
    // Longer trains move towards pitch 0.5, reached at eight cars. From 1.0, two cars give t =
    // 0.25 and a pitch of 0.875.
    float t = std::min(1.0f, static_cast<float>(railcars) * 0.125f);
    return basePitch + (0.5f - basePitch) * t;
}

void TrainArrives::OnPulse() {
    if (!GetEvents(Event_Limit)) {
        return;
    }
    const City* city = GetCity();
    for (const auto& ev : audioEvents) {
        const Train* train = FindLiveTrain(city, *ev);
        // The train may have left the city between the event and this pulse, and the gain and
        // pitch below need a live one.
        if (!train) {
            continue;
        }
        if (!ev->ArePeepsTransferring()) {
            break;
        }
        static const std::vector<std::string> chimes = {"TrainArrives_0", "TrainArrives_1"};
        const Line* line = train->GetLine();
        float lineGain = line ? line->Gain() : 1.0f;
        // The three gains multiply, so a zero in one of them mutes the chime. GetPitch is drawn
        // per train before the length lowers it.
        AudioPlayer::PlayStatic(Audio::PickFrom(chimes), isImportant, ev->Pan(), time,
                                GetTrainGain(train) * ev->Gain() * lineGain,
                                PitchForLength(GetPitch(), train->RailcarCount()), 0.0);
    }
    audioEvents.clear();
}

// ---- LineCreated ----

void LineCreated::ClearLoop() {
    // Only a voice still playing this loop's own sample is stopped; the pointer may by now belong
    // to another sound.
    if (loop && loop->Name() == loopName && !loop->CanRecycle()) {
        loop->ElegantStop();
    }
    loop = nullptr;
}

void LineCreated::OnPulse() {
    if (!GetEvents(1)) {
        return;
    }
    // Copies the shared pointer, because clearing the list would otherwise release the event while
    // it is still in use.
    std::shared_ptr<AudioEvent> ev = audioEvents.front();
    audioEvents.clear();
    if (ev->LineIndex() == -1) {
        return;
    }
    // An event for a line ends the running loop whatever the change was, but only a created line
    // starts a new one.
    ClearLoop();
    if (ev->LineChangeType() == LineChangeType::Created) {
        // The name is stored because ClearLoop compares it with the voice's before stopping it.
        loopName = "LineCreated_" + GetCurrentNote(ev->LineIndex(), 0);
        loop = AudioPlayer::LoopStatic(loopName, isImportant, ev->Pan(), time, fadeTime, gain * ev->Gain(), pitch);
    }
}

// ---- TrainEngine ----

const std::vector<std::string> TrainEngine::ARRHYTHMIC_ENGINES = {"Shinkansen", "Scooter", "Orange"};
// Shared by all engine playbacks. While it is empty, only a Shinkansen gets an instrument, and
// other trains get an empty sample name.
std::vector<std::string> TrainEngine::Engines;

TrainEngine::TrainEngine(const AudioEventFilter& eventFilter, bool assignEngineByLine)
    : Playback(eventFilter, false), AssignEngineByLine(assignEngineByLine) {
    loops.reserve(16);
}

TrainEngine::~TrainEngine() {
    loops.clear();
}

const Train* TrainEngine::LiveTrain(const AudioEvent& ev) const {
    return FindLiveTrain(GetCity(), ev);
}

// With drop false the entries stay without a voice, which is how FadeInAll and the screen listener
// know what to start again.
void TrainEngine::FadeOutAll(double seconds, bool drop) {
    for (Loop& loop : loops) {
        if (loop.sample && loop.sample->Name() == loop.sampleName && !loop.sample->CanRecycle()) {
            loop.sample->FadeOutAndStop(seconds);
        }
        loop.sample = nullptr;
    }
    if (drop) {
        loops.clear();
    }
}

void TrainEngine::PruneGoneTrains() {
    const City* city = GetCity();
    for (auto it = loops.begin(); it != loops.end();) {
        // The city is searched first, so Id is read only from a train that exists. A different id
        // means another train at the old address. Without a city, each loop is removed.
        if (IsTrainInCity(city, it->train) && it->train->Id() == it->trainId) {
            ++it;
            continue;
        }
        if (it->sample && it->sample->Name() == it->sampleName && !it->sample->CanRecycle()) {
            // The voice pans by data inside the locomotive, which is gone, so the link is cut
            // before the fade can read it.
            it->sample->SetDynamicPan(nullptr);
            it->sample->FadeOutAndStop(0.05);
        }
        it = loops.erase(it);
    }
}

void TrainEngine::FadeInAll() {
    // StartLoop reads through the train pointers, so the stale ones have to go first.
    PruneGoneTrains();
    for (Loop& loop : loops) {
        if (!loop.sample) {
            StartLoop(loop, -1.0, GetFadeTime());
        }
    }
}

void TrainEngine::Deactivate() {
    Playback::Deactivate();
    FadeOutAll(fadeTime, true);
}

void TrainEngine::Reset() {
    FadeOutAll(fadeTime, true);
    // Lets the next train choose the instrument and noise again.
    init = false;
    isPaused = false;
}

void TrainEngine::AddEventListeners() {
    EventListener.Add(AudioEventFilter(AudioEventType::TrainStopping), [this](const AudioEvent& ev) {
        for (auto it = loops.begin(); it != loops.end();) {
            // A car no longer in the city gives null, which can't match because the loop's train
            // is tested first.
            if (it->trainId >= 0 && it->train && ev.GetRailcarObject() && FindLiveTrain(GetCity(), ev) == it->train) {
                if (it->sample && it->sample->Name() == it->sampleName && !it->sample->CanRecycle()) {
                    it->sample->FadeOutAndStop(fadeTime);
                }
                // With the entry gone, OnPulse no longer sees the train as known and can start a
                // fresh loop at a later event.
                it = loops.erase(it);
            } else {
                ++it;
            }
        }
    });
    EventListener.Add(AudioEventFilter(AudioEventType::GameOver),
                      [this](const AudioEvent&) { FadeOutAll(fadeTime, true); });
    EventListener.Add(
        AudioEventFilter(UIEventType::ScreenTransitionIn, UIAudioProfile::None, GameScreen::None),
        [this](const AudioEvent& ev) { FadeOutAll(ev.Duration() > 0.0f ? ev.Duration() : fadeTime, false); });
    EventListener.Add(AudioEventFilter(UIEventType::ScreenTransitionOut, UIAudioProfile::None, GameScreen::None),
                      [this](const AudioEvent& ev) {
                          if (ev.GameScreen() == GameScreen::Statistics) {
                              return;
                          }
                          if (ev.GameScreen() == GameScreen::NewAsset) {
                              PruneGoneTrains();
                              for (Loop& loop : loops) {
                                  if (!loop.sample) {
                                      // The name is worked out again because the load or the note
                                      // may have changed since the loop started. FadeInAll reuses
                                      // the stored name instead.
                                      loop.sampleName = GetSampleName(loop.train);
                                      StartLoop(loop, -1.0, GetFadeTime());
                                  }
                              }
                          } else if (!ev.NextScreen() && !isPaused) {
                              FadeInAll();
                          }
                      });
    EventListener.Add(AudioEventFilter(AudioEventType::TimeScaleChanged), [this](const AudioEvent& ev) {
        isPaused = ev.IsPaused();
        if (isPaused) {
            FadeOutAll(fadeTime, false);
        } else {
            FadeInAll();
        }
    });
}

void TrainEngine::InitCheck(const Train& train) {
    // Seeding with the train's id ties a random instrument choice to that train.
    KQRandomSource seeded(static_cast<std::uint64_t>(train.Id()));
    // The first train decides for the whole playback, and later ones share its instrument and
    // noise until Reset.
    if (init) {
        return;
    }
    if (train.Definition().Type() == AssetType::Shinkansen) {
        instrument = "Shinkansen";
    } else if (AssignEngineByLine && !Engines.empty()) {
        int line = std::max(0, GetLineIndex());
        instrument = Engines[static_cast<std::size_t>(line) % Engines.size()];
    } else if (!Engines.empty()) {
        instrument = Audio::PickOne(Engines, &seeded);
    }
    noiseID = Audio::MusicRandom().Range(0, 7);
    bool arrhythmic =
        std::find(ARRHYTHMIC_ENGINES.begin(), ARRHYTHMIC_ENGINES.end(), instrument) != ARRHYTHMIC_ENGINES.end();
    // Only the arrhythmic engines get a random pitch for their noise; the rest stay at 1.0.
    noisePitch = arrhythmic ? Audio::MusicRandom().Range(Audio::SEMITONE_NEG, Audio::SEMITONE_POS) : 1.0f;
    init = true;
}

// A loaded train on a line with a note gives a name such as Engine_Scooter_C3. An empty train, or
// one without a note, falls back to the noise, such as Engine_Scooter_Noise_4.
std::string TrainEngine::GetSampleName(const Train* train) {
    if (!train || instrument.empty()) {
        return {};
    }
    if (train->PeepCount() > 0) {
        // The note of the module's line; a module that follows no line plays the note of the train's own.
        int line = GetLineIndex();
        if (line < 0 && train->GetLine()) {
            line = train->GetLine()->Index();
        }
        std::string note = line >= 0 ? GetCurrentNote(line, 0) : std::string();
        if (!note.empty()) {
            return "Engine_" + instrument + "_" + note;
        }
    }
    return "Engine_" + instrument + "_Noise_" + std::to_string(noiseID);
}

// The two halvings add up, so a fadeTime of 2 s can shrink to 0.5 s.
double TrainEngine::GetFadeTime() const {
    double fade = fadeTime;
    if (&Hub().ActivePulseTimeScale() == &TimeScale::Double) {
        fade *= 0.5;
    }
    const City* city = GetCity();
    if (instrument == "Shinkansen" || (city && city->Definition().Id() == "melbourne")) {
        fade *= 0.5;
    }
    return fade;
}

void TrainEngine::StartLoop(Loop& loop, double dspTime, double fade) {
    const Train* train = loop.train;
    const Railcar* locomotive = train ? train->GetRailcar(0) : nullptr;
    // A train without cars has no pan data to follow. Its entry keeps a null sample, so a later
    // fade-in tries again.
    if (!locomotive) {
        Veldra::Debug::LogWarning("TrainEngine.LoopSample created with dud train ({0}).", loop.trainId);
        return;
    }
    // The voice follows the locomotive's pan data in place, so this pointer is good only as long
    // as the train. PruneGoneTrains cuts it for trains that have left.
    auto* panInfo = const_cast<Tonwerk::TWKDynamicPanInfo*>(&locomotive->PanInfo());
    loop.sample = AudioPlayer::LoopDynamic(loop.sampleName, isImportant, panInfo, dspTime, fade, loop.gain, loop.pitch);
}

void TrainEngine::OnPulse() {
    // Runs even on pulses without events, so a removed train's engine doesn't play on until the
    // next one.
    PruneGoneTrains();
    if (!GetEvents(0)) {
        return;
    }
    for (const auto& ev : audioEvents) {
        const Train* train = LiveTrain(*ev);
        if (!train) {
            continue;
        }
        // One loop per train: further events for it neither restart the voice nor update its gain,
        // pitch or name.
        bool known = std::any_of(loops.begin(), loops.end(), [train](const Loop& l) { return l.train == train; });
        if (known) {
            continue;
        }
        InitCheck(*train);
        // No entry is made during a pause, so the train stays unknown and a later event can still
        // start it.
        if (isPaused) {
            continue;
        }
        Loop loop;
        loop.train = train;
        loop.trainId = train->Id();
        loop.sampleName = GetSampleName(train);
        loop.gain = GetTrainGain(train);
        loop.pitch = train->PeepCount() > 0 ? pitch : noisePitch;
        // Stored before StartLoop runs on the stored entry, because the voice has to be written to
        // the copy in the list.
        loops.push_back(loop);
        // A random offset of up to 0.125 s keeps engines started on the same pulse from running in
        // lockstep.
        StartLoop(loops.back(), time + Audio::MusicRandom().Range(0.0f, 0.125f), GetFadeTime());
    }
    audioEvents.clear();
}
