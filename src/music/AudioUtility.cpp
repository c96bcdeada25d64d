/*
 * Turns note names into semitone positions and back, and makes the music's random choices. Line
 * notes are counted from C2 = 0 to B5 = 47, so a transposition is an addition on that index
 * followed by rebuilding the name; bass notes carry no octave and use their place in the scale
 * alone. The random helpers draw from the calling thread's MusicRandom, so SeedMusicRandom has to
 * run before the draws that should repeat.
 */
#include "music/AudioUtility.h"

#include "base/Debug.h"

#include <algorithm>
#include <chrono>
#include <memory>

namespace Note {

const std::vector<std::string>& Scale() {
    static const std::vector<std::string> scale = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    return scale;
}

namespace {
// The result is the number of semitones above C ("F#" gives 6). Only the sharp spellings are
// found, so "Gb" gives -1.
int ScaleIndex(const std::string& name) {
    const auto& scale = Scale();
    auto it = std::find(scale.begin(), scale.end(), name);
    return it == scale.end() ? -1 : static_cast<int>(it - scale.begin());
}

// Position of a line note among C2 .. B5 (0 .. 47), or -1.
int LineNoteIndex(const std::string& note) {
    if (note.size() < 2) {
        return -1;
    }
    char octave = note.back();
    if (octave < '2' || octave > '5') {
        return -1;
    }
    int inScale = ScaleIndex(note.substr(0, note.size() - 1));
    // "F#3" gives 1 * 12 + 6 = 18. An unknown name stays -1 instead of being shifted into some
    // octave.
    return inScale < 0 ? -1 : (octave - '2') * 12 + inScale;
}

// Inverse of LineNoteIndex, for 0 to 47 only: 18 gives place 6 and octave '2' + 1, so "F#3".
std::string LineNoteName(int index) {
    return Scale()[static_cast<std::size_t>(index % 12)] + static_cast<char>('2' + index / 12);
}
} // namespace

std::string Transpose(const std::string& note, int intervalDelta, bool bass) {
    if (bass) {
        int i = ScaleIndex(note);
        // The remainder of a negative number is negative in C++, hence the second + 12: "D" (2)
        // moved by -20 gives -6, then 6, "F#".
        int wrapped = ((i + 12 + intervalDelta) % 12 + 12) % 12;
        return Scale()[static_cast<std::size_t>(wrapped)];
    }
    int i = LineNoteIndex(note) + intervalDelta;
    if (i < 0 || i > 47) {
        // A single octave is tried: A5 (45) up 5 gives 50, replaced by 38, D5.
        int replaced = i < 0 ? i + 12 : i - 12;
        if (replaced < 0 || replaced > 47) {
            Veldra::Debug::LogWarning("Note {0} cannot be moved by {1} semitones.", note, intervalDelta);
            return {};
        }
        Veldra::Debug::LogWarning("Note {0} is out of range. Replaced with {1}", note, LineNoteName(replaced));
        i = replaced;
    }
    return LineNoteName(i);
}

std::string RemoveOctave(const std::string& noteName) {
    return noteName.empty() ? noteName : noteName.substr(0, noteName.size() - 1);
}

std::string ShiftOctave(const std::string& note, int octaves) {
    if (note.empty() || octaves == 0 || note.back() < '0' || note.back() > '9') {
        return note;
    }
    int digit = (note.back() - '0') + octaves;
    // An octave outside 0 to 9 would not fit the one-character digit. The empty result fails
    // IsLineNote, which RaiseOctaveWithin relies on.
    if (digit < 0 || digit > 9) {
        return {};
    }
    return note.substr(0, note.size() - 1) + static_cast<char>('0' + digit);
}

bool IsLineNote(const std::string& note) {
    return LineNoteIndex(note) >= 0;
}

std::string RaiseOctaveWithin(const std::string& note) {
    std::string raised = ShiftOctave(note, 1);
    return IsLineNote(raised) ? raised : note;
}

std::string BassOf(const std::string& note) {
    if (!note.empty() && note.back() >= '0' && note.back() <= '9') {
        return RemoveOctave(note);
    }
    return note;
}

} // namespace Note

namespace Audio {

namespace {
// One a thread, as the hubs are: a game played on a thread of its own draws its music from its own generator.
std::unique_ptr<KQRandomSource>& Generator() {
    static thread_local std::unique_ptr<KQRandomSource> generator;
    return generator;
}
} // namespace

KQRandomSource& MusicRandom() {
    auto& generator = Generator();
    if (!generator) {
        generator = std::make_unique<KQRandomSource>(
            static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    }
    return *generator;
}

void SeedMusicRandom(std::uint64_t seed) {
    // Replaces the thread's generator, so a reference obtained earlier from MusicRandom is
    // dangling after this.
    Generator() = std::make_unique<KQRandomSource>(seed);
}

int GetRandomIndex(std::size_t size) {
    if (size < 2) {
        return 0;
    }
    // Range leaves out its upper bound: four entries give 0, 1 or 2.
    return MusicRandom().Range(0, static_cast<int>(size) - 1);
}

bool Odds(float chance) {
    if (chance <= 0.0f) {
        return false;
    }
    if (chance >= 1.0f) {
        return true;
    }
    // The certain cases above return without drawing, so they do not advance the generator's
    // sequence.
    return chance > MusicRandom().Range(0.0f, 1.0f);
}

// Walks from the end and swaps each entry with one at or before its own place; i + 1 is excluded,
// so an entry can stay put. The signed index ends the loop at once for an empty list.
void Shuffle(std::vector<int>& values) {
    for (int i = static_cast<int>(values.size()) - 1; i >= 1; --i) {
        int j = MusicRandom().Range(0, i + 1);
        std::swap(values[static_cast<std::size_t>(i)], values[static_cast<std::size_t>(j)]);
    }
}

std::vector<int> ShuffleToArray(int count, int lowestInt) {
    std::vector<int> values;
    for (int i = 0; i < count; ++i) {
        values.push_back(lowestInt + i);
    }
    Shuffle(values);
    return values;
}

std::vector<int> ToPalindrome(const std::vector<int>& values) {
    if (values.size() < 3) {
        return values;
    }
    std::vector<int> result = values;
    // Both ends are left out, so a list played round and round repeats neither of them back to
    // back. The size check above also keeps size - 2 from wrapping around.
    for (std::size_t i = values.size() - 2; i >= 1; --i) {
        result.push_back(values[i]);
    }
    return result;
}

} // namespace Audio
