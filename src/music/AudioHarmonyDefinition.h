#pragma once
// The harmony of one week as a loadout declares it (note sequences for the lines, the bass line, the chords of
// the in-game screens), and the harmony resolved from it across the loadout's bases. Main thread only.

#include "base/JSON.h"
#include "content/GameScreen.h"
#include "music/Attribute.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class AudioLoadout;

struct AudioHarmony {
    std::optional<std::vector<std::vector<std::string>>> sequences; // note names with octave
    std::optional<std::vector<std::string>> bassSequence;           // note names without octave
    std::map<GameScreen, std::vector<std::string>> screenSequences;
};

class AudioHarmonyDefinition {
public:
    // Null only for a null object. A "screens" key that is no GameScreen name raises LoadoutError.
    static std::unique_ptr<AudioHarmonyDefinition> FromJSON(AudioLoadout* loadout, int defaultWeekIndex,
                                                            const JSON::Dictionary* json);

    AudioHarmonyDefinition(AudioLoadout* parent, int weekIndex) : parentLoadout(parent), WeekIndex(weekIndex) {}

    AudioLoadout* ParentLoadout() const { return parentLoadout; }
    // The base loadout's definition of the same week, or null.
    const AudioHarmonyDefinition* BaseDefinition() const;

    // Each resolved from the nearest definition up the base chain that has it, constants against `loadout`.
    std::optional<std::vector<std::vector<std::string>>> GetSequences(const AudioLoadout* loadout) const;
    std::optional<std::vector<std::string>> GetBassSequence(const AudioLoadout* loadout) const;
    // Every screen of the chain; a nearer definition's chord wins.
    std::map<GameScreen, std::vector<std::string>> GetScreenSequences(const AudioLoadout* loadout) const;
    AudioHarmony CreateHarmony(const AudioLoadout* loadout) const;

private:
    AudioLoadout* parentLoadout;

public:
    int WeekIndex;
    std::optional<std::vector<Attribute>> sequenceAttributes;
    std::optional<Attribute> bassAttribute;
    std::optional<std::map<GameScreen, Attribute>> screenSequenceAttributes;
};
