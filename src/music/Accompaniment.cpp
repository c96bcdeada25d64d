/*
 * Turns game and interface events into one-shot samples on the musical pulse: a bass with chord
 * tones, event notes played as flams, a fading tick and a repeating beat. OnPulse drives each
 * playback, working from the queued `audioEvents` or from flags that the event listeners set
 * between pulses. Notes, gains and line counts come from the audio environment and the city, and
 * samples are scheduled at `time` or a fixed spacing after it. State such as the last bass note,
 * the flam count and the play counts carries over between calls, so the order of calls matters.
 */
#include "base/Debug.h"
#include "content/CityDefinition.h"
#include "music/AudioEnvironment.h"
#include "music/AudioSystem.h"
#include "music/AudioUtility.h"
#include "music/MusicPlaybacks.h"
#include "simulation/City.h"
#include "simulation/Station.h"
#include "simulation/common/ICityGame.h"
#include "simulation/network/Line.h"
#include "simulation/network/LineEditing.h"

#include <algorithm>
#include <cmath>

// ---- Accompaniment ----

void Accompaniment::OnPulse() {
    // With no city link, waiting events are dropped, so they cannot sound late on a later pulse.
    if (GetCityLinkCount() == 0 || !GetEvents(0)) {
        audioEvents.clear();
        return;
    }
    // Only the front event chooses the response; others queued for the same pulse are cleared
    // below unplayed.
    AudioEventType type = audioEvents.front()->Type();
    if (type == AudioEventType::StationSpawn || type == AudioEventType::StationMutate) {
        PlayBass(nullptr);
    } else if (type == AudioEventType::GameOver) {
        PlayScreen(GameScreen::GameOver);
    } else if (type == AudioEventType::NewAsset) {
        PlayScreen(GameScreen::NewAsset);
        AudioPlayer::PlayStatic("perc_kick", isImportant, 0.5f, time, 1.0f, 1.0f, 0.0);
    } else if (type == AudioEventType::StartGame) {
        PlayBass(nullptr);
        double spacing = MasterPulseDuration() / std::max(1, ChordTone_Pulse);
        // Six tones move across the stereo field in pan steps of 0.2, each one spacing later: a
        // pulse of 1.2 s with ChordTone_Pulse 4 gives 0.3 s, so the last starts 1.5 s after
        // `time`.
        for (int i = 0; i < 6; ++i) {
            AudioPlayer::PlayStatic(CHORD_PREFIX + GetCurrentNote(i, 0), isImportant, static_cast<float>(i) / 5.0f,
                                    time + i * spacing, Chord_Gain, GetPitch(), 0.0);
        }
    }
    audioEvents.clear();
}

// Takes the note from `given`, then the environment, then the day of the week. An early return, in
// station edit mode or without a note, leaves `bassNote` and `bassSample` as they were.
void Accompaniment::PlayBass(const std::string* given) {
    const City* city = GetCity();
    const ILineEditor* editor = city ? city->LineEditor() : nullptr;
    if (editor && editor->IsStationEditModeActive()) {
        return;
    }
    std::string note;
    if (given) {
        note = *given;
    } else {
        note = environment ? environment->GetBassNote() : std::string();
        if (note.empty()) {
            note = GetBassNoteByDay();
        }
    }
    if (note.empty()) {
        return;
    }
    // The earlier bass is stopped only while its sample still has a bass name and is not yet
    // recyclable; a sample now carrying another name is left alone.
    if (bassSample && bassSample->Name().find("bass") != std::string::npos && !bassSample->CanRecycle()) {
        bassSample->ElegantStop();
    }
    bassSample = nullptr;
    bassSample = AudioPlayer::PlayStatic("bass_" + note, isImportant, 0.5f, time, Bass_Gain, 1.0f, GetFadeIn() / 1.5);
    bassNote = note;
    // The index advances only after a bass was started, so a skipped bass uses up no step; a
    // pedalled bass stays on its index.
    if (environment && !environment->PedalingBass()) {
        environment->SetBassIndex(environment->BassIndex() + 1);
    }
}

// The day walks through the city's lines: day 5 with 3 lines gives position 2, whose line supplies
// the note. The octave goes because the bass samples have none in their names; an empty result
// means no bass.
std::string Accompaniment::GetBassNoteByDay() {
    City* city = GetCity();
    if (!city || city->LineCount() == 0) {
        return {};
    }
    int position = city->Clock().DayOfTheWeek() % city->LineCount();
    return Note::RemoveOctave(GetCurrentNote(city->GetLine(position)->Index(), 0));
}

// A sequence from the environment takes precedence and ignores `chords`; that flag only decides
// whether the fallback adds the lines' notes to the bass.
void Accompaniment::PlayScreen(GameScreen screen) {
    const City* city = GetCity();
    AudioLoadout* loadout = environment ? environment->Loadout() : nullptr;
    bool chords = (screen == GameScreen::GameOver && PlayChords_GameOver) ||
                  (screen == GameScreen::NewAsset && PlayChords_WeekOver) || (loadout && loadout->Id() == "menu");
    int lineCount = city ? city->LineCount() : 0;
    std::vector<std::string> sequence =
        environment ? environment->GetScreenSequence(screen) : std::vector<std::string>{};
    if (!sequence.empty()) {
        // The bass plays the first note's name (the bank's bass notes have no octave); the chord tones are line
        // notes, so a bare first entry gives the bass alone.
        const std::string bass = Note::BassOf(sequence.front());
        PlayBass(&bass);
        // The line count caps the tones but not the panning: 5 entries with 3 lines play at most
        // entries 0 to 2, at pans 0, 0.25 and 0.5. An entry that is no line note leaves its time
        // slot silent.
        for (int i = 0; i < static_cast<int>(sequence.size()) && i < lineCount; ++i) {
            if (Note::IsLineNote(sequence[static_cast<std::size_t>(i)])) {
                PlayChordTone(i, sequence[static_cast<std::size_t>(i)], static_cast<int>(sequence.size()));
            }
        }
        return;
    }
    // Has to come before the loop below, which compares each line's note with the `bassNote` set
    // here.
    PlayBass(nullptr);
    if (!chords || !city) {
        return;
    }
    // Shrinks with each skipped note: with 4 lines and a repeat on the third, the tones get pans
    // 0, 1/3 and 1.
    int chordSize = lineCount;
    std::vector<std::string> played;
    for (int i = 0; i < lineCount; ++i) {
        std::string note = GetCurrentNote(city->GetLine(i)->Index(), 0);
        bool repeat = std::find(played.begin(), played.end(), note) != played.end();
        // Leaves out a note already played and the bass note in octave 2: over a bass C, C2 is
        // skipped and C3 stays.
        if ((!bassNote.empty() && note.find(bassNote + "2") != std::string::npos) || repeat) {
            Veldra::Debug::Log("Audio: Bass or Repeat Found in Chord!");
            --chordSize;
            continue;
        }
        // Uses the number of notes played rather than `i`, so a skipped line leaves no gap in the
        // timing.
        PlayChordTone(static_cast<int>(played.size()), note, chordSize);
        played.push_back(note);
    }
}

// Pan grows with the tone's place, so tone 2 of 5 sits at 0.5; the first tone, or a chord of one,
// gets 0, which also avoids dividing by zero.
void Accompaniment::PlayChordTone(int i, const std::string& note, int chordSize) {
    float chordPan = i == 0 || chordSize < 2 ? 0.0f : static_cast<float>(i) / static_cast<float>(chordSize - 1);
    double spacing = MasterPulseDuration() / std::max(1, ChordTone_Pulse);
    AudioPlayer::PlayStatic(CHORD_PREFIX + note, isImportant, std::clamp(chordPan, 0.0f, 1.0f), time + i * spacing,
                            Chord_Gain, GetPitch(), GetFadeIn());
}

// ---- Arpeggio ----

Arpeggio::Arpeggio(const AudioEventFilter& eventFilter, std::string samplePrefix, float arpeggioGain, int onStep,
                   float variation, std::string arpeggioScenario, int flamLimit, int rhythm)
    : Playback(eventFilter, false), prefix(std::move(samplePrefix)), step(onStep),
      scenario(std::move(arpeggioScenario)), Flam_Limit(flamLimit), Rhythm(rhythm) {
    gain = arpeggioGain;
    pitchVar = variation;
    voices.reserve(8);
}

// Forgets the voices without stopping them, so samples still sounding ring out.
void Arpeggio::Reset() {
    isFlamming = false;
    flamCount = 0;
    voices.clear();
}

// Drops finished voices so that LimitVoices counts only live ones and does not fade a sample that
// may be recycled.
void Arpeggio::Update() {
    voices.erase(std::remove_if(voices.begin(), voices.end(), [](AudioSample* v) { return v->CanRecycle(); }),
                 voices.end());
}

// Plays at most one event per pulse. The first waits for the beat; the rest follow on successive
// pulses whatever the beat, until the queue is empty. Three events on a beat thus sound on that
// pulse and the next two.
void Arpeggio::OnPulse() {
    if (!GetEvents(Flam_Limit + 1)) {
        return;
    }
    // For embarking peeps a Rhythm of 4 hits steps 0, 4 and 8, while 0 means step 0 only and
    // avoids a modulo by zero. Other scenarios compare the step within the pulse, where -1 stands
    // for step 0.
    bool onBeat = scenario == "PeepEmbarks" ? (Rhythm == 0 ? absoluteStep == 0 : absoluteStep % Rhythm == 0)
                                            : PulseStepIndex() == (step == -1 ? 0 : step);
    std::shared_ptr<AudioEvent> oldest = audioEvents.front();
    // Must be set before PlayEvent, which builds the sample name from it.
    suffix = scenario == "PeepEmbarks" ? GetCurrentNote(oldest->LineIndex(), 0) : EnumName(oldest->PeepType());
    if (isFlamming) {
        // Raised before playing, so GetGain already softens the first flam note.
        ++flamCount;
        PlayEvent(*oldest);
        audioEvents.erase(audioEvents.begin());
        if (audioEvents.empty()) {
            isFlamming = false;
            flamCount = 0;
        }
    } else if (onBeat) {
        PlayEvent(*oldest);
        audioEvents.erase(audioEvents.begin());
        isFlamming = !audioEvents.empty();
    }
}

// Multiplies the separate factors: a gain of 0.8 at a station with 4 waiting peeps becomes 0.2,
// and the second flam note after it 0.05, when line and event gains are 1.
float Arpeggio::GetGain(const AudioEvent& ev) const {
    float g = gain;
    if (scenario == "PeepEmbarks") {
        int waiting = 1;
        if (const City* city = GetCity()) {
            for (const auto& slot : city->StationSlots()) {
                // The event's station pointer is only compared, not followed, and the id must
                // match too, so another station at the same address does not count.
                if (slot && slot.get() == ev.GetStationObject() && slot->Id() == ev.StationId()) {
                    waiting = std::max(1, slot->PeepCount());
                }
            }
        }
        g /= static_cast<float>(waiting);
    }
    float lineFactor = 1.0f;
    if (scenario == "PeepAppears") {
        lineFactor = GetLineGainByStation(ev.GetStationObject());
    } else if (ev.LineIndex() >= 0 && environment && ev.LineIndex() < environment->LineSlotCount()) {
        lineFactor = environment->GetLineGain(ev.LineIndex());
    }
    // Flam notes 1, 2 and 3 are divided by 2, 4 and 6.
    float flam = flamCount == 0 ? 1.0f : 2.0f * static_cast<float>(flamCount);
    return lineFactor * g / flam * ev.Gain();
}

// Gives full gain when no line is selected or the station lies on a selected one, and 0.25 when
// the selection is elsewhere. A null station counts as elsewhere.
float Arpeggio::GetLineGainByStation(const Station* station) const {
    const City* city = GetCity();
    if (!city) {
        return 1.0f;
    }
    bool anySelected = false;
    for (int i = 0; i < city->LineCount(); ++i) {
        const Line* line = city->GetLine(i);
        if (!line->IsSelected()) {
            continue;
        }
        anySelected = true;
        if (station) {
            for (const auto& slot : city->StationSlots()) {
                if (slot.get() == station && slot->IsOnLine(*line)) {
                    return 1.0f;
                }
            }
        }
    }
    return anySelected ? 0.25f : 1.0f;
}

void Arpeggio::PlayEvent(const AudioEvent& ev) {
    AudioSample* voice =
        AudioPlayer::PlayStatic(prefix + "_" + suffix, isImportant, ev.Pan(), time, GetGain(ev), GetPitch(), 0.0);
    LimitVoices(voice);
}

// Each call adds one voice, so removing one keeps the limit. A setting below 1 means 2: the third
// voice then pushes out the first.
void Arpeggio::LimitVoices(AudioSample* voice) {
    if (scenario != "PeepEmbarks" || !voice) {
        return;
    }
    voices.push_back(voice);
    int limit = VoiceLimit_Static < 1 ? 2 : VoiceLimit_Static;
    if (static_cast<int>(voices.size()) > limit) {
        AudioSample* oldest = voices.front();
        if (VoiceLimit_FadeTime > 0.0) {
            oldest->FadeOutAndStop(VoiceLimit_FadeTime);
        } else {
            oldest->ElegantStop();
        }
        voices.erase(voices.begin());
    }
}

// ---- Metronome ----

void Metronome::Reset() {
    paused = true;
    playCount = 0;
}

// Only the Clock scenario can pause; the others tick on each pulse and need no listeners.
void Metronome::AddEventListeners() {
    if (scenario != "Clock") {
        return;
    }
    EventListener.Add(
        AudioEventFilter(UIEventType::Click, UIAudioProfile::Play | UIAudioProfile::FastForward, GameScreen::None),
        [this](const AudioEvent&) {
            playCount = 0;
            paused = false;
        });
    EventListener.Add(AudioEventFilter(UIEventType::ScreenTransitionIn, UIAudioProfile::None, GameScreen::None),
                      [this](const AudioEvent&) {
                          paused = true;
                          exitingMenu = false;
                      });
    // Makes OnTimeScaleChanged swallow the next change, so leaving a screen does not start the
    // ticking.
    EventListener.Add(AudioEventFilter(UIEventType::ScreenTransitionOut, UIAudioProfile::None, GameScreen::None),
                      [this](const AudioEvent&) { exitingMenu = true; });
    EventListener.Add(AudioEventFilter(AudioEventType::TimeScaleChanged),
                      [this](const AudioEvent& ev) { OnTimeScaleChanged(ev); });
}

void Metronome::OnTimeScaleChanged(const AudioEvent& ev) {
    if (exitingMenu) {
        exitingMenu = false;
        paused = true;
        return;
    }
    const TimeScale& scale = ev.TimeScale();
    // Scales are told apart by address; a copy with equal values would not match.
    if (&scale == &TimeScale::SingleSlow || &scale == &TimeScale::DoubleSlow) {
        paused = true;
        return;
    }
    const City* city = GetCity();
    paused = city && city->Game() ? city->Game()->IsPaused() : ev.IsPaused();
    if (!paused) {
        playCount = 0;
    }
}

void Metronome::OnPulse() {
    if (scenario != "Clock") {
        Play();
    } else if (!paused) {
        Play();
    } else {
        // Rewinds the fade, so the next run starts at full gain. Play pauses itself at the limit
        // and then stays silent until a listener clears `paused`.
        playCount = 0;
    }
}

void Metronome::Play() {
    float tick = gain;
    if (scenario == "Clock") {
        if (playCount >= playCountLimit) {
            paused = true;
            return;
        }
        // At count 0 `t` is 0 and the tick has full gain. The gain would reach 0 at
        // `playCountLimit`, where the check above has already stopped.
        float t = std::pow(static_cast<float>(playCount) / playCountLimit, Audio::SQRT_10_INV);
        tick = gain + (0.0f - gain) * t;
        ++playCount;
    }
    lastGain = tick;
    if (!samples.empty()) {
        AudioPlayer::PlayStatic(samples.front(), isImportant, 0.5f, time, tick, 1.0f, 0.0);
    }
}

// ---- Beat ----

int Beat::RhythmIndex = 0;

bool Beat::IsMenu() const {
    const City* city = GetCity();
    return city && city->Definition().Id() == "menu";
}

// RhythmIndex is static, so a reset of one Beat sets the rhythm for them all: a random one in the
// menu, the first in a city.
void Beat::Reset() {
    startTime = Hub().DspTime();
    count = 0;
    isPaused = false;
    RhythmIndex = IsMenu() ? Audio::MusicRandom().Range(0, 100) : 0;
    audioEvents.clear();
}

void Beat::AddEventListeners() {
    EventListener.Add(AudioEventFilter(AudioEventType::TimeScaleChanged),
                      [this](const AudioEvent& ev) { isPaused = ev.IsPaused(); });
    // Starting a game silences the menu's beat and releases a city's.
    EventListener.Add(AudioEventFilter(UIEventType::Click, UIAudioProfile::StartGame, GameScreen::None),
                      [this](const AudioEvent&) { isPaused = IsMenu(); });
    EventListener.Add(AudioEventFilter(AudioEventType::StartGame), [this](const AudioEvent&) { isPaused = IsMenu(); });
}

// The queued event acts as a gate: playing does not remove it, so one event keeps the beat running
// until Reset clears the queue.
void Beat::OnPulse() {
    if (audioEvents.empty()) {
        GetEvents(1);
    }
    int week = environment ? environment->WeekIndex() : 0;
    if (week >= StartingWeekIndex && !audioEvents.empty() && !isPaused && time > startTime + Delay) {
        PlaySequence();
    }
}

void Beat::PlaySequence() {
    const std::vector<int>& list = &Hub().ActivePulseTimeScale() == &TimeScale::Single ? Rhythms : Rhythms_Double;
    if (list.empty()) {
        return;
    }
    // The double modulo keeps the index in range even when negative: 37 with 5 rhythms picks entry
    // 2, and -1 picks entry 4.
    int r =
        list[static_cast<std::size_t>(((RhythmIndex % static_cast<int>(list.size())) + static_cast<int>(list.size())) %
                                      static_cast<int>(list.size()))];
    // `r` is the distance between hits in steps; zero or less means silence and must be caught
    // before the modulo.
    if (r <= 0 || absoluteStep % r != 0) {
        return;
    }
    // Pan cycles through 0.33, 0.495 and 0.66.
    float beatPan = 0.33f + 0.33f * (static_cast<float>(count % 3) * 0.5f);
    // The fade counts hits, not pulses: with FadeInLength 8 the first hit has level 0 and the
    // ninth is the first at full level.
    float level =
        FadeInLength > 0 ? std::min(1.0f, std::pow(static_cast<float>(count) / FadeInLength, Audio::SQRT_10)) : 1.0f;
    AudioPlayer::PlayStatic(Sample, isImportant, beatPan, time, gain * level, 1.0f, 0.0);
    ++count;
}
