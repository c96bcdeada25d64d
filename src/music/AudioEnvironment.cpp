/*
 * Keeps the musical state of one city or menu: the note index of each line, the week's harmony,
 * the voices sounding and a gain per line. A note is found by going from the week to a harmony,
 * from the line to one of its sequences, and from the note index to a name, which is transposed
 * last. The per-frame update drops finished voices, steps the loadout and fades line gains when
 * the selected or edited line changes. Deactivating releases the loadout and city, after which
 * look-ups that need them give empty or neutral results. The factory at the end builds
 * environments from the database's loadouts.
 */
#include "music/AudioEnvironment.h"

#include "base/Debug.h"
#include "content/CityDefinition.h"
#include "music/AudioDatabase.h"
#include "music/AudioSample.h"
#include "music/AudioSystem.h"
#include "music/AudioUtility.h"
#include "music/MusicModules.h"
#include "simulation/City.h"
#include "simulation/common/TimeInterval.h"
#include "simulation/network/Line.h"
#include "simulation/network/LineEditing.h"

#include <algorithm>
#include <cmath>

// The environment constructed last. An older one clears this only if it still points to itself, so
// destroying it after its successor was made leaves the successor in place.
AudioEnvironment* AudioEnvironment::current = nullptr;

AudioEnvironment::AudioEnvironment(std::shared_ptr<AudioLoadout> cityLoadout, City* owner, const void* owningMenu)
    : loadout(std::move(cityLoadout)), city(owner), menu(owningMenu) {
    // Set before the loadout is activated, so code run by the activation already finds this
    // environment here.
    current = this;
    // Slots follow the line count of the city's definition, with a negative count taken as 0.
    // Without a city there are no gain slots.
    std::size_t slots = city ? static_cast<std::size_t>(std::max(0, city->Definition().LineCount())) : 0;
    oldLineGains.assign(slots, 0.0f);
    lineGains.assign(slots, 1.0f);
    voices.reserve(64);
    if (loadout) {
        loadout->Activate(this);
    }
}

AudioEnvironment::~AudioEnvironment() {
    Deactivate();
    if (current == this) {
        current = nullptr;
    }
}

void AudioEnvironment::Update(const TimeInterval& time) {
    // The list points at voices without owning them, so those ready for recycling are dropped
    // before the list is used again.
    voices.erase(std::remove_if(voices.begin(), voices.end(), [](AudioSample* v) { return v->CanRecycle(); }),
                 voices.end());
    if (loadout) {
        loadout->Update();
    }
    // An environment without a city still steps its loadout, but has no line gains to fade.
    if (!city) {
        return;
    }
    int editing = -1;
    int selected = -1;
    // A menu's environment ignores line editing, though a selected line still counts.
    ILineEditor* editor = menu ? nullptr : city->LineEditor();
    for (int i = 0; i < city->LineCount(); ++i) {
        const Line* line = city->GetLine(i);
        if (editing < 0 && editor && editor->IsEditingLine(*line)) {
            editing = line->Index();
        }
        if (selected < 0 && line->IsSelected()) {
            selected = line->Index();
        }
    }
    if (editing != editingLineIndex || selected != selectedLineIndex) {
        editingLineIndex = editing;
        selectedLineIndex = selected;
        // The fade starts from the gains as they are now, so a change in the middle of a fade goes
        // on from there without a jump.
        oldLineGains = lineGains;
        gainChangeTime = Audio::LINE_SELECTED_GAIN_DURATION;
    } else if (gainChangeTime <= 0.0f) {
        // No change and no fade running: the gains already stand at their targets.
        return;
    }
    gainChangeTime = std::max(0.0f, gainChangeTime - time.UnsyncedDelta());
    // The weight of the old gain falls from 1 to 0 over the fade. Halfway, an old gain of 1.0 and
    // a target of 0.4 give 0.5 * 0.4 + 0.5 * 1.0 = 0.7.
    float w = gainChangeTime / Audio::LINE_SELECTED_GAIN_DURATION;
    for (std::size_t i = 0; i < lineGains.size(); ++i) {
        int slot = static_cast<int>(i);
        float target = 1.0f;
        if (selectedLineIndex >= 0 && slot != selectedLineIndex) {
            target = Audio::LINE_SELECTED_GAIN_OTHER_LINES;
        } else if (editingLineIndex >= 0 && slot != editingLineIndex) {
            target = Audio::LINE_EDITING_GAIN_OTHER_LINES;
        }
        lineGains[i] = (1.0f - w) * target + w * oldLineGains[i];
    }
    if (gainChangeTime <= 0.0f) {
        // The pass with weight 0 has just put every gain on its target; -1 marks that no fade is
        // running.
        gainChangeTime = -1.0f;
    }
}

// Starts the music over with the same loadout, city and transposition. Voices are only forgotten
// here, not stopped.
void AudioEnvironment::Reset() {
    lineNotes.clear();
    recycledLineNotes.clear();
    voices.clear();
    bassIndex = 0;
    weekIndex = 0;
    isGainDynamic = false;
    if (loadout) {
        loadout->Reset();
    }
    std::fill(lineGains.begin(), lineGains.end(), 1.0f);
    selectedLineIndex = -1;
    editingLineIndex = -1;
    gainChangeTime = -1.0f;
}

// The loadout is told before it is released. A second call finds nothing left to do, so the
// destructor can call this after an explicit deactivation.
void AudioEnvironment::Deactivate() {
    if (loadout) {
        loadout->Deactivate();
        loadout.reset();
    }
    city = nullptr;
    voices.clear();
    if (current == this) {
        current = nullptr;
    }
}

float AudioEnvironment::GetNoteTiming(int pulseIndex, AudioEventType type, StationType stationType, bool isTransfer) {
    return loadout ? loadout->GetNoteTiming(pulseIndex, type, stationType, isTransfer) : 0.0f;
}

// ---- Harmony ----

namespace {
// The attribute of the nearest loadout up the chain that has one.
const std::optional<Attribute>* NearestHarmonyAttribute(const AudioLoadout* loadout,
                                                        std::optional<Attribute> AudioLoadout::*member) {
    // The walk starts at the loadout itself, so its own attribute hides those of its bases. The
    // result points into the loadout that holds it and is valid only while that one lives.
    for (const AudioLoadout* l = loadout; l; l = l->BaseLoadout()) {
        if ((l->*member).has_value()) {
            return &(l->*member);
        }
    }
    return nullptr;
}
} // namespace

std::vector<int> AudioEnvironment::HarmonySequenceAssignments() const {
    const auto* a = NearestHarmonyAttribute(loadout.get(), &AudioLoadout::harmonySequenceAssignmentsAttribute);
    if (!a) {
        return {};
    }
    // The attribute may belong to a base, but it is evaluated against the active loadout.
    return (*a)->GetIntArray(loadout.get()).value_or(std::vector<int>{});
}

// Looks at the active loadout only, not its bases; without the attribute the bass pedals.
bool AudioEnvironment::PedalingBass() const {
    if (!loadout || !loadout->pedalingBassAttribute) {
        return true;
    }
    return loadout->pedalingBassAttribute->GetBool(loadout.get());
}

// The week picks the harmony, wrapping round: with 4 harmonies, week 5 gives index 1. An order
// attribute replaces that: with {0, 0, 2}, week 5 reads entry 5 % 3 = 2 and gives harmony 2. The
// order may name an index the loadout does not have, hence the range check after it.
const AudioHarmony* AudioEnvironment::CurrentHarmony() const {
    if (!loadout || loadout->Harmonies().empty()) {
        return nullptr;
    }
    const auto& harmonies = loadout->Harmonies();
    int count = static_cast<int>(harmonies.size());
    int week = std::max(0, weekIndex);
    int index = week % count;
    if (const auto* a = NearestHarmonyAttribute(loadout.get(), &AudioLoadout::harmonyOrderAttribute)) {
        std::vector<int> order = (*a)->GetIntArray(loadout.get()).value_or(std::vector<int>{});
        if (!order.empty()) {
            index = order[static_cast<std::size_t>(week) % order.size()];
        }
    }
    if (index < 0 || index >= count) {
        Veldra::Debug::LogWarning("AudioEnvironment: harmony {0} of week {1} is not defined.", index, weekIndex);
        return nullptr;
    }
    return &harmonies[static_cast<std::size_t>(index)];
}

int AudioEnvironment::GetSequenceAssignment(int lineIndex) const {
    std::vector<int> assignments = HarmonySequenceAssignments();
    if (assignments.empty()) {
        return 0;
    }
    return assignments[static_cast<std::size_t>(std::clamp(lineIndex, 0, static_cast<int>(assignments.size()) - 1))];
}

int AudioEnvironment::GetStaticSequenceOffset(int lineIndex) const {
    std::vector<int> assignments = HarmonySequenceAssignments();
    if (assignments.empty()) {
        return 0;
    }
    int sequence = GetSequenceAssignment(lineIndex);
    int end = std::min(lineIndex, static_cast<int>(assignments.size()));
    int offset = 0;
    for (int i = 0; i < end; ++i) {
        offset += assignments[static_cast<std::size_t>(i)] == sequence ? 1 : 0;
    }
    return offset;
}

namespace {
// Both indices wrap round in either direction. The second modulo is needed because % keeps the
// sign in C++: for -1 and a length of 4, (-1 + 4) % 4 = 3.
std::string HarmonyNote(const AudioHarmony& harmony, int noteOffset, int sequenceIndex) {
    if (!harmony.sequences || harmony.sequences->empty()) {
        return {};
    }
    const auto& sequences = *harmony.sequences;
    int n = static_cast<int>(sequences.size());
    const auto& sequence = sequences[static_cast<std::size_t>(((sequenceIndex % n) + n) % n)];
    if (sequence.empty()) {
        return {};
    }
    int m = static_cast<int>(sequence.size());
    return sequence[static_cast<std::size_t>(((noteOffset % m) + m) % m)];
}
} // namespace

// A line gets its note index on first request and keeps it until it is recycled or updated. Only
// the returned name is transposed, so a new transposition takes effect without reassigning notes.
std::string AudioEnvironment::GetLineNote(int lineIndex) {
    const AudioHarmony* harmony = CurrentHarmony();
    if (!harmony || lineIndex < 0) {
        return {};
    }
    if (static_cast<std::size_t>(lineIndex) >= lineNotes.size() || lineNotes[static_cast<std::size_t>(lineIndex)] < 0) {
        UpdateLineNote(lineIndex);
    }
    std::string note =
        HarmonyNote(*harmony, lineNotes[static_cast<std::size_t>(lineIndex)], GetSequenceAssignment(lineIndex));
    return transposition != 0 && !note.empty() ? Note::Transpose(note, transposition, false) : note;
}

void AudioEnvironment::UpdateLineNote(int lineIndex) {
    if (lineIndex < 0) {
        return;
    }
    int sequence = GetSequenceAssignment(lineIndex);
    if (lineNotes.size() <= static_cast<std::size_t>(lineIndex)) {
        lineNotes.resize(static_cast<std::size_t>(lineIndex) + 1, -1);
    }
    // Returned notes are handed out again, oldest first, before new ones are counted up. This path
    // leaves the bass where it is.
    if (!recycledLineNotes.empty()) {
        lineNotes[static_cast<std::size_t>(lineIndex)] = recycledLineNotes.front();
        recycledLineNotes.erase(recycledLineNotes.begin());
        return;
    }
    // The new note is one above the highest held in the same sequence: after 0 and 1 comes 2. The
    // line's own current note counts too, so updating a line that holds the highest note, 2, moves
    // it to 3.
    int highest = -1;
    for (std::size_t i = 0; i < lineNotes.size(); ++i) {
        if (lineNotes[i] >= 0 && GetSequenceAssignment(static_cast<int>(i)) == sequence) {
            highest = std::max(highest, lineNotes[i]);
        }
    }
    lineNotes[static_cast<std::size_t>(lineIndex)] = highest + 1;
    if (sequence == 0 && PedalingBass()) {
        int stablest = GetStablestLineIndex(lineIndex);
        if (stablest >= 0 && static_cast<std::size_t>(stablest) < lineNotes.size() &&
            lineNotes[static_cast<std::size_t>(stablest)] >= 0) {
            bassIndex = lineNotes[static_cast<std::size_t>(stablest)];
        }
    }
}

// The entry becomes -1 once its note is queued, so a second call for the same line cannot queue
// the note twice.
void AudioEnvironment::RecycleLineNote(int lineIndex) {
    if (lineIndex < 0 || static_cast<std::size_t>(lineIndex) >= lineNotes.size()) {
        return;
    }
    int& note = lineNotes[static_cast<std::size_t>(lineIndex)];
    if (note >= 0) {
        recycledLineNotes.push_back(note);
        note = -1;
    }
}

// Finds the line holding the lowest note in the given line's sequence; on a tie the later line
// wins. If no line there holds a note the result is 0, and -1 comes back only when no notes were
// ever assigned.
int AudioEnvironment::GetStablestLineIndex(int lineIndexInSequence) const {
    if (lineNotes.empty()) {
        return -1;
    }
    int sequence = GetSequenceAssignment(lineIndexInSequence);
    int best = 0;
    int bestNote = -1;
    for (std::size_t i = 0; i < lineNotes.size(); ++i) {
        int note = lineNotes[i];
        if (note < 0 || GetSequenceAssignment(static_cast<int>(i)) != sequence) {
            continue;
        }
        if (bestNote < 0 || note <= bestNote) {
            bestNote = note;
            best = static_cast<int>(i);
        }
    }
    return best;
}

// Builds on the bass index rather than the line's own note. With bass index 1 and a static offset
// of 2, it asks for entry 3, which wraps to 0 in a sequence of three.
std::string AudioEnvironment::GetSecondaryNote(int lineIndex) {
    const AudioHarmony* harmony = CurrentHarmony();
    if (!harmony) {
        return {};
    }
    std::string note =
        HarmonyNote(*harmony, bassIndex + GetStaticSequenceOffset(lineIndex), GetSequenceAssignment(lineIndex));
    return transposition != 0 && !note.empty() ? Note::Transpose(note, transposition, false) : note;
}

std::string AudioEnvironment::GetBassNote() {
    const AudioHarmony* harmony = CurrentHarmony();
    if (!harmony) {
        Veldra::Debug::LogWarning("GetBassNote() : harmony is null.");
        return {};
    }
    if (!harmony->bassSequence || harmony->bassSequence->empty()) {
        Veldra::Debug::LogWarning("Bass Sequence is Null.");
        Veldra::Debug::LogWarning("GetBassNote() : note is null.");
        return {};
    }
    const auto& bass = *harmony->bassSequence;
    int n = static_cast<int>(bass.size());
    std::string note = bass[static_cast<std::size_t>(((bassIndex % n) + n) % n)];
    if (transposition != 0) {
        note = Note::Transpose(note, transposition, true);
    }
    if (note.empty()) {
        Veldra::Debug::LogWarning("GetBassNote() : note is null.");
    }
    return note;
}

std::vector<std::string> AudioEnvironment::GetScreenSequence(GameScreen screen) {
    const AudioHarmony* harmony = CurrentHarmony();
    if (!harmony) {
        return {};
    }
    auto it = harmony->screenSequences.find(screen);
    if (it == harmony->screenSequences.end()) {
        return {};
    }
    // Copied because transposing changes the entries, while the harmony must keep the untransposed
    // chord for later calls.
    std::vector<std::string> chord = it->second;
    if (transposition != 0) {
        // The first entry gives the bass: a bare note name moves as a bass note, one with its octave (as the
        // built-in loadouts write it, since it is also the chord's first tone) as a line note, so that it keeps
        // its octave and its name.
        for (std::size_t i = 0; i < chord.size(); ++i) {
            chord[i] = Note::Transpose(chord[i], transposition, i == 0 && !Note::IsLineNote(chord[i]));
        }
    }
    return chord;
}

// ---- Voices and line gains ----

void AudioEnvironment::AddVoice(AudioSample* voice) {
    // Null is dropped here because Update and LimitVoices use the entries without a check.
    if (voice) {
        voices.push_back(voice);
    }
}

// Stops at most one voice per call, and does so on reaching the limit, which makes room for the
// next: with a limit of 4 and 4 voices, 3 remain. A limit below 1 means the city's line count.
void AudioEnvironment::LimitVoices(double fadeTime, int voiceLimit) {
    if (voiceLimit < 1) {
        voiceLimit = city ? city->LineCount() : 0;
    }
    if (voices.empty() || static_cast<int>(voices.size()) < voiceLimit) {
        return;
    }
    // Voices are appended as they start, so the front one was added first.
    AudioSample* oldest = voices.front();
    if (fadeTime < 0.001) {
        oldest->ElegantStop();
    } else {
        oldest->FadeOutAndStop(fadeTime);
    }
    voices.erase(voices.begin());
}

float AudioEnvironment::GetLineGain(int lineIndex) const {
    if (lineIndex < 0 || static_cast<std::size_t>(lineIndex) >= lineGains.size()) {
        Veldra::Debug::LogWarning("AudioEnvironment: no line slot {0}.", lineIndex);
        return 1.0f;
    }
    return lineGains[static_cast<std::size_t>(lineIndex)];
}

int AudioEnvironment::CityLinkCount() const {
    int count = 0;
    if (city) {
        for (int i = 0; i < city->LineCount(); ++i) {
            count += city->GetLine(i)->LiveLinkCount();
        }
    }
    return count;
}

// Rates a line against the others by links per 100 units of length, with one added when the line
// does not loop: 4 links over 250 units give 2.0 open and 1.6 looped. The result is at most 1: own
// over best with `max`, worst over own without. For the looped line of these two that is 0.8 and
// 1.
float AudioEnvironment::GetLineEfficiency(int lineIndex, bool max) const {
    if (!city) {
        return 0.0f;
    }
    float best = 0.0f;
    float worst = 0.0f;
    float own = 0.0f;
    bool any = false;
    for (int i = 0; i < city->LineCount(); ++i) {
        const Line* line = city->GetLine(i);
        float length = line->PendingLength();
        if (length <= 0.0f) {
            continue;
        }
        float efficiency = static_cast<float>(line->LiveLinkCount() + (line->IsLooping() ? 0 : 1)) * 100.0f / length;
        best = any ? std::max(best, efficiency) : efficiency;
        worst = any ? std::min(worst, efficiency) : efficiency;
        any = true;
        if (line->Index() == lineIndex) {
            own = efficiency;
        }
    }
    // Keeps the divisions below from a zero divisor, and also covers a line that was not found or
    // has no length, whose own value stayed 0.
    if (worst < 0.001f || best < 0.001f || own < 0.001f) {
        return 0.0f;
    }
    return max ? own / best : worst / own;
}

CityAudio::Factory AudioEnvironment::InstallCityFactory(AudioSystem* hub) {
    if (!hub) {
        return CityAudio::Install({});
    }
    MusicModules::Register();
    // The factory keeps the plain hub pointer and asks it for the database on each call, so the
    // hub must outlive the installed factory. Without a database, or for an unknown loadout id, it
    // makes no environment and returns null.
    return CityAudio::Install([hub](const std::string& loadoutId, City& owner,
                                    const void* owningMenu) -> std::unique_ptr<ICityAudioEnvironment> {
        AudioDatabase* database = hub->Database();
        std::shared_ptr<AudioLoadout> found = database ? database->GetLoadout(loadoutId) : nullptr;
        if (!found) {
            return nullptr;
        }
        return std::make_unique<AudioEnvironment>(std::move(found), &owner, owningMenu);
    });
}
