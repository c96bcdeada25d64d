/*
 * Plays the melody of one line, a station at a time, in a rhythm that follows the line's live link
 * count. On each unpaused pulse the newest queried event becomes `e`, which sets the rhythm and
 * decides whether the line sounds; when the pulse falls on that rhythm, the next station of `s` is
 * played. `s` is a separate snapshot, delivered by the LineChanged listener, and without it
 * nothing sounds. Rhythm, starting step and play count carry over from pulse to pulse until the
 * link count changes or the loop is reset.
 */
#include "base/Debug.h"
#include "music/AudioEnvironment.h"
#include "music/AudioSystem.h"
#include "music/AudioUtility.h"
#include "music/ILineLoopMonitor.h"
#include "music/MusicPlaybacks.h"
#include "simulation/City.h"
#include "simulation/Station.h"
#include "simulation/network/Line.h"
#include "simulation/network/LineEditing.h"

#include <algorithm>
#include <cmath>

namespace {
// Consulted only when a loop adds its listeners, so a monitor installed later does not hear of
// loops already listening.
ILineLoopMonitor* monitor = nullptr;

bool NearlyEqual(float a, float b) {
    return std::fabs(a - b) < 1e-5f;
}

bool IsSandboxEditing(const City* city) {
    const ILineEditor* editor = city ? city->LineEditor() : nullptr;
    return editor && editor->IsStationEditModeActive();
}
} // namespace

void LineLoopMonitor::Install(ILineLoopMonitor* value) {
    monitor = value;
}

void LineLoopMonitor::Uninstall(const ILineLoopMonitor* value) {
    if (monitor == value) {
        monitor = nullptr;
    }
}

ILineLoopMonitor* LineLoopMonitor::Installed() {
    return monitor;
}

// The list is extended to run up and back down, so links added one by one walk through it and wrap
// around without a jump: {2, 3, 4} becomes {2, 3, 4, 3}.
LineLoop::LineLoop(const AudioEventFilter& eventFilter, bool important, const std::vector<int>& rhythmList,
                   float variation)
    : Playback(eventFilter, important), rhythms(Audio::ToPalindrome(rhythmList)) {
    pitchVar = variation;
}

// Dropping both snapshots silences the loop until new events arrive. The random offset gives the
// line a new place in its rhythm list, and a last link count of 0 makes the next event with live
// links work out the rhythm again.
void LineLoop::Reset() {
    paused = false;
    e.reset();
    s.reset();
    rhythm_offset = Audio::GetRandomIndex(rhythms.size());
    rhythm = 0;
    steps.assign(1, 0);
    startingStepUpdated = false;
    playCount = 0;
    shapeIndex = 0;
    startingStep = 0;
    liveLinkCount_last = 0;
    audioEvents.clear();
    SetTransposition();
}

void LineLoop::AddEventListeners() {
    EventListener.Add(AudioEventFilter(AudioEventType::GameRestart), [this](const AudioEvent&) { Reset(); });
    EventListener.Add(AudioEventFilter(UIEventType::ScreenTransitionIn, UIAudioProfile::None, GameScreen::None),
                      [this](const AudioEvent& ev) {
                          GameScreen screen = ev.GameScreen();
                          // An assignment, not a one-way switch: going to a screen not named here
                          // resumes the loop.
                          paused = screen == GameScreen::Pause || screen == GameScreen::GameOver ||
                                   screen == GameScreen::Movie || screen == GameScreen::Statistics;
                      });
    EventListener.Add(AudioEventFilter(UIEventType::ScreenTransitionOut, UIAudioProfile::None, GameScreen::None),
                      [this](const AudioEvent& ev) {
                          GameScreen screen = ev.GameScreen();
                          if (screen == GameScreen::Pause || screen == GameScreen::GameOver) {
                              // Leaving Pause or GameOver resumes only when the event reports no
                              // next screen. Leaving Statistics changes nothing, and leaving other
                              // screens resumes.
                              paused = ev.NextScreen();
                          } else if (screen != GameScreen::Statistics) {
                              paused = false;
                          }
                      });
    AudioEventFilter lineFilter(AudioEventType::LineChanged);
    // The filter keeps the line index of this moment, while the callback compares with the index
    // at the time of the event.
    lineFilter.LineIndex = GetLineIndex();
    EventListener.AddShared(lineFilter, [this](const std::shared_ptr<AudioEvent>& ev) {
        if (ev && ev->LineIndex() == GetLineIndex()) {
            // Sharing ownership keeps the snapshot alive after the audio system has pruned the
            // event from its list.
            s = ev;
        }
    });
    if (monitor) {
        monitor->SetLineLoop(GetLineIndex(), *this);
    }
}

void LineLoop::OnPulse() {
    GetEvents(0);
    if (paused) {
        return;
    }
    if (!audioEvents.empty()) {
        // Only the highest id counts: several changes between two pulses lead to one update, from
        // the latest state.
        auto newest = std::max_element(audioEvents.begin(), audioEvents.end(),
                                       [](const auto& a, const auto& b) { return a->Id() < b->Id(); });
        e = *newest;
        audioEvents.clear();
        UpdateNote();
    }
    // `e` persists between pulses, so the melody goes on without new events. A line whose latest
    // event is its creation stays silent until a further change.
    if (e && e->IsLineActive() && e->LineChangeType() != LineChangeType::Created && OnDesiredStep()) {
        PlaySequence();
    }
}

void LineLoop::UpdateNote() {
    if (!e || !e->IsLineActive()) {
        if (environment) {
            environment->RecycleLineNote(e ? e->LineIndex() : GetLineIndex());
        }
        return;
    }
    int live = e->LiveLinkCount();
    // With the same link count the rhythm and its starting step stay, so such an edit does not
    // shift the beat.
    if (live == liveLinkCount_last) {
        return;
    }
    UpdateRhythm(live, PulseStepCount());
    // The line asks for a new note only if the environment names it the stablest, it had more than
    // one link before, and no station editing is going on. This reads the old link count, so it
    // must come before the count is stored below.
    if (environment && !IsSandboxEditing(GetCity()) &&
        environment->GetStablestLineIndex(e->LineIndex()) == e->LineIndex() && liveLinkCount_last > 1) {
        environment->UpdateLineNote(e->LineIndex());
        ++Beat::RhythmIndex;
    }
    // The count of a creation event is not stored, so the next change recalculates the rhythm even
    // if the count is the same.
    if (e->LineChangeType() != LineChangeType::Created) {
        liveLinkCount_last = live;
    }
}

void LineLoop::UpdateRhythm(int liveLinks, int stepCount) {
    int previous = rhythm;
    if (liveLinks >= 1 && !rhythms.empty()) {
        int n = static_cast<int>(rhythms.size());
        // Each further link moves one place on: with four entries, an offset of 2 and 3 links, the
        // place is (2 + 3 - 1) % 4 = 0. Without links or entries the previous rhythm stays.
        rhythm = rhythms[static_cast<std::size_t>((rhythm_offset + liveLinks - 1) % n)];
    }
    if (rhythm == 0) {
        Veldra::Debug::LogWarning("LineLoop: rhythm == 0! rhythm = {0} > 0 ? rhythms[({1} + {0} - 1) % {2}] : {3}",
                                  liveLinks, rhythm_offset, rhythms.size(), previous);
    }
    float n = static_cast<float>(stepCount);
    const std::pair<float, const std::vector<int>*> table[] = {
        {2.0f, &Steps_Double},
        {1.6666666f, &Steps_5BarTriplet},
        {1.5f, &Steps_DottedWhole},
        {1.3333334f, &Steps_4BarTriplet},
        {1.0f, &Steps_Whole},
        {0.75f, &Steps_DottedHalf},
        {0.5f, &Steps_Half},
        {0.6666667f, &Steps_2BarTriplet},
        {0.33333334f, &Steps_1BarTriplet},
        {0.25f, &Steps_Quarter},
        {0.8f, &Steps_4BarQuintuplet},
        {0.6f, &Steps_3BarQuintuplet},
        {0.4f, &Steps_2BarQuintuplet},
        {0.5714286f, &Steps_4BarSeptuplet},
        {0.42857143f, &Steps_3BarSeptuplet},
        {0.2857143f, &Steps_2BarSeptuplet},
    };
    steps.assign(1, 0);
    // The first match wins, so the table's order matters: with 12 steps, rhythm 9 fits both 0.75
    // (9) and 0.8 (9.6, cut to 9) and takes the dotted half. Rounding to float matters too: 12 *
    // 1.6666666f lies just below 20 and would be cut to 19 in higher precision. Without a match
    // the only step is 0.
    for (const auto& [factor, list] : table) {
        volatile float product = n * factor; // single precision, as the step tables were made
        if (static_cast<int>(product) == rhythm) {
            steps = *list;
            break;
        }
    }
    startingStepUpdated = false;
}

// Works in two stages. After a rhythm change it waits for a step of the bar that fits an entry of
// `steps`; from then on it counts absolute steps, so a rhythm longer than or uneven with the bar
// carries on across bar lines. Rhythm 8 from starting step 4 sounds at absolute steps 4, 12 and
// 20.
bool LineLoop::OnDesiredStep() {
    if (startingStepUpdated) {
        return rhythm != 0 && (absoluteStep - startingStep) % rhythm == 0;
    }
    int stepIndex = PulseStepIndex();
    for (int k : steps) {
        // Rhythm 0 is tested first, as it would otherwise be a division by zero.
        if (rhythm == 0 || (stepIndex - k) % rhythm == 0) {
            // Sets the count to where the note lies in the bar, which GetSwing reads: step 6 in
            // rhythm 3 gives 2.
            playCount = stepIndex == 0 || rhythm == 0 ? 0 : stepIndex / rhythm;
            float efficiency = environment ? environment->GetLineEfficiency(GetLineIndex(), true) : 0.0f;
            // A line at full efficiency counts from step 0, others from the entry that matched;
            // without an environment the efficiency is 0.
            startingStep = NearlyEqual(efficiency, 1.0f) ? 0 : k;
            startingStepUpdated = true;
            return true;
        }
    }
    return false;
}

const Station* LineLoop::StationAt(int index) const {
    if (!s || index < 0 || index >= s->StationCount()) {
        return nullptr;
    }
    const StationAudioData& data = s->GetStation(index);
    // The event names the station; it is followed only while the city still has it.
    const City* city = GetCity();
    if (!city || !data.station) {
        return nullptr;
    }
    for (const auto& slot : city->StationSlots()) {
        // The event's pointer is compared but never followed, since the station may be gone; the
        // id also tells apart a new station at the same address.
        if (slot.get() == data.station && slot->Id() == data.stationId) {
            return slot.get();
        }
    }
    return nullptr;
}

// The station's crowding, shared among its lines. Up to 6/7 full it grows in proportion, above
// that with the square: 3 of 6 waiting gives 0.5 * 0.857 = 0.43 for one line and half that for
// two. Exactly full gives 1 / lines, which meets the overfull case. A capacity of 0 returns before
// the division.
float LineLoop::StationLoad(int waiting, int capacity, int lineCount) {
    if (waiting <= 0) {
        return 0.0f;
    }
    float l = static_cast<float>(std::max(1, lineCount));
    if (waiting > capacity) {
        return 1.0f / l;
    }
    float r = static_cast<float>(waiting) / static_cast<float>(capacity);
    return r * std::max(r, 0.85714287f) / l;
}

float LineLoop::GetGain(const Station* station) const {
    if (!station) {
        return 0.0f;
    }
    StationType shape = station->Type();
    float weight = shape == StationType::CROSS || shape == StationType::DIAMOND || shape == StationType::EGG ||
                           shape == StationType::PENTAGON
                       ? 0.75f
                       : 1.0f;
    float load = StationLoad(station->PeepCount(), station->PeepCapacity(), station->LineCount());
    float lineGain = environment ? environment->GetLineGain(GetLineIndex()) : 1.0f;
    return weight * GetOccupancyGain(load) * lineGain;
}

// Delays the last note of each group, by the share `Swing` of the gap between notes. Rhythms of a
// third, two thirds or four thirds of the bar group in threes, others in twos: rhythm 4 of 12
// delays play counts 2, 5 and 8, rhythm 3 delays 1, 3 and 5.
double LineLoop::GetSwing(double duration, int stepCount) const {
    float ratio = static_cast<float>(rhythm) / static_cast<float>(std::max(1, stepCount));
    int group =
        NearlyEqual(ratio, 1.0f / 3.0f) || NearlyEqual(ratio, 2.0f / 3.0f) || NearlyEqual(ratio, 4.0f / 3.0f) ? 3 : 2;
    if (playCount % group != group - 1 || Swing_Range.size() < 2 ||
        !Audio::IsWithin(rhythm, Swing_Range[0], Swing_Range[1])) {
        return 0.0;
    }
    return duration * Swing * rhythm;
}

void LineLoop::PlaySequence() {
    int count = s ? s->StationCount() : -1;
    if (count <= 0) {
        return;
    }
    // Moves on before reading, so after a reset a line of several stations begins with its second.
    // The remainder also brings the index back in range when the line has become shorter.
    shapeIndex = (shapeIndex + 1) % count;
    const Station* station = StationAt(shapeIndex);
    bool limited = false;
    if (EmptyStations_Mute) {
        // Limiting the voices before the empty check lets even an empty station duck the notes
        // before it. `limited` prevents a second call further down.
        if (EmptyStations_DuckPrev && environment) {
            environment->LimitVoices(VoiceLimit_FadeTime, VoiceLimit_Static);
            limited = true;
        }
        if (!station || station->PeepCount() <= 0) {
            // The silent note still counts, so the swing keeps its place in the group.
            ++playCount;
            return;
        }
    }
    if (!station) {
        return;
    }
    // `e` is set here because OnPulse tests it before calling.
    std::string note = GetCurrentNote(e->LineIndex(), 0);
    if (Audio::Odds(Octave_Chance)) {
        // The bank's loops reach octave 5: a note already there keeps its octave rather than falling silent.
        note = Note::RaiseOctaveWithin(note);
    }
    std::string name = "LineLoop_" + EnumName(station->Type()) + "_" + note;
    if (!limited && environment) {
        environment->LimitVoices(VoiceLimit_FadeTime, VoiceLimit_Static);
    }
    float capacity = static_cast<float>(std::max(1, station->PeepCapacity()));
    float lines = static_cast<float>(station->LineCount());
    float waiting = std::clamp(static_cast<float>(station->PeepCount()), 0.0f, capacity);
    // A fuller station fades in faster, and more lines soften the effect: with 6 of 6 waiting the
    // fade is halved for one line and cut to two thirds for two. An empty station gets the full
    // fade.
    double fadeIn = GetFadeIn() * (1.0 - waiting / (capacity * (lines + 1.0f)));
    double start = time + GetSwing(PulseDuration(), PulseStepCount());
    const City* city = GetCity();
    float stationPan = city ? city->GetPan(station->Position()) : 0.5f;
    AudioSample* voice =
        AudioPlayer::PlayStatic(name, isImportant, stationPan, start, GetGain(station), GetPitch(), fadeIn);
    lastSample = name;
    lastSampleTime = start;
    if (environment) {
        environment->AddVoice(voice);
    }
    // Counted only after GetSwing has used the number of this note.
    ++playCount;
}
