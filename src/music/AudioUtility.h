#pragma once
// The small tools the music modules share: note names and their transposition, and the music's random picks,
// shuffles and odds. The music draws from a generator of its own (MusicRandom), never from the simulation's,
// so that what the music chooses cannot change how a game runs. Main thread only.

#include "framework/KQRandomSource.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Note {
// The twelve names of the scale, C first.
const std::vector<std::string>& Scale();
// `note` moved by `intervalDelta` semitones: a bass note (no octave) wraps within the scale; a line note (C2 to B5)
// moves one octave back into that range with a warning, and is empty when even that leaves the range.
std::string Transpose(const std::string& note, int intervalDelta, bool bass);
// The name without its last character (its octave digit); empty stays empty.
std::string RemoveOctave(const std::string& noteName);
// The note with its octave digit moved by `octaves` ("F#3", 1 gives "F#4"); unchanged when it has no digit.
std::string ShiftOctave(const std::string& note, int octaves);
// A line note: a scale name with an octave of the bank's line notes, 2 to 5 (C2 .. B5).
bool IsLineNote(const std::string& note);
// The note one octave up where the bank holds it; a note of the top octave stays where it is.
std::string RaiseOctaveWithin(const std::string& note);
// The bass note of a note: its scale name, without an octave digit when it has one ("G3" and "G" give "G").
std::string BassOf(const std::string& note);
} // namespace Note

namespace Audio {
constexpr float SQRT_10 = 3.1623f;
constexpr float SQRT_10_INV = 0.31623f;
constexpr float SEMITONE_NEG = 0.9438743f;
constexpr float SEMITONE_POS = 1.059463f;
constexpr float LINE_SELECTED_GAIN_DURATION = 0.25f;
constexpr float LINE_SELECTED_GAIN_OTHER_LINES = 0.25f;
constexpr float LINE_EDITING_GAIN_OTHER_LINES = 0.35f;

// The music's own generator, one a thread (seeded from the clock when first used; tests and the offline render
// seed it, so that what they play is the same every time).
KQRandomSource& MusicRandom();
void SeedMusicRandom(std::uint64_t seed);

// An index from 0 to size - 2 (0 for fewer than two entries).
int GetRandomIndex(std::size_t size);
template <typename T> const T& PickFrom(const std::vector<T>& options) {
    return options[static_cast<std::size_t>(MusicRandom().Range(0, static_cast<int>(options.size())))];
}
template <typename T> const T& PickOne(const std::vector<T>& options, KQRandomSource* random) {
    KQRandomSource& source = random ? *random : MusicRandom();
    return options[static_cast<std::size_t>(source.Range(0, static_cast<int>(options.size())))];
}
// False for a chance of 0 or less, true for 1 or more, else true with that chance.
bool Odds(float chance);
void Shuffle(std::vector<int>& values);
// lowestInt, lowestInt + 1, ... (`count` entries), shuffled.
std::vector<int> ShuffleToArray(int count, int lowestInt);
// [1, 2, 3, 4] gives [1, 2, 3, 4, 3, 2]; fewer than three entries stay as they are.
std::vector<int> ToPalindrome(const std::vector<int>& values);
inline bool IsWithin(int i, int min, int max) {
    return min <= i && i <= max;
}
} // namespace Audio
