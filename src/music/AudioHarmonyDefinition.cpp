/*
 * Reads one week's harmony from a loadout and resolves it through the loadouts it builds on.
 * FromJSON stores unresolved attributes and leaves a part unset when the document lacks it. The
 * getters follow BaseDefinition upward: sequences and bass come whole from the nearest definition
 * that has them, whereas screen chords are merged screen by screen. CreateHarmony gathers the
 * three results for AudioLoadout.
 */
#include "music/AudioHarmonyDefinition.h"

#include "music/AudioEventFilter.h"
#include "music/AudioLoadout.h"

std::unique_ptr<AudioHarmonyDefinition> AudioHarmonyDefinition::FromJSON(AudioLoadout* loadout, int defaultWeekIndex,
                                                                         const JSON::Dictionary* json) {
    if (!json) {
        return nullptr;
    }
    auto definition = std::make_unique<AudioHarmonyDefinition>(loadout, defaultWeekIndex);
    if (auto sequences = json->GetArray("sequences")) {
        // Set even for an empty array, so an empty "sequences" hides the base's sequences instead
        // of inheriting them.
        definition->sequenceAttributes.emplace();
        for (int i = 0; i < sequences->Count(); ++i) {
            auto attribute = Attribute::FromJSON(sequences->Item(i));
            if (!attribute) {
                // Skipping a sequence without a value would move the later ones down an index, so
                // it raises; a bass or screen without a value is just left out.
                throw LoadoutError("AudioHarmonyDefinition: a sequence of week " + std::to_string(defaultWeekIndex) +
                                   " gives no value");
            }
            definition->sequenceAttributes->push_back(std::move(*attribute));
        }
    }
    if (json->ContainsKey("bass")) {
        if (auto attribute = Attribute::FromJSON(json->Item("bass"))) {
            definition->bassAttribute = std::move(*attribute);
        }
    }
    if (auto screens = json->GetDictionary("screens")) {
        definition->screenSequenceAttributes.emplace();
        screens->ForEach([&](std::string_view key, const JSON::Value& value) {
            auto screen = EnumParse<GameScreen>(key);
            if (!screen) {
                throw LoadoutError("AudioHarmonyDefinition: unknown screen '" + std::string(key) + "'");
            }
            if (auto attribute = Attribute::FromJSON(value)) {
                definition->screenSequenceAttributes->insert_or_assign(*screen, std::move(*attribute));
            }
        });
    }
    return definition;
}

// GetHarmonyDefinition searches every loadout from the base upward, so a base that lacks the week
// is passed over and does not end the chain. The next step starts from the loadout that owns the
// definition found.
const AudioHarmonyDefinition* AudioHarmonyDefinition::BaseDefinition() const {
    if (!parentLoadout || !parentLoadout->BaseLoadout()) {
        return nullptr;
    }
    return parentLoadout->BaseLoadout()->GetHarmonyDefinition(WeekIndex);
}

std::optional<std::vector<std::vector<std::string>>>
AudioHarmonyDefinition::GetSequences(const AudioLoadout* loadout) const {
    for (const AudioHarmonyDefinition* d = this; d; d = d->BaseDefinition()) {
        if (d->sequenceAttributes) {
            std::vector<std::vector<std::string>> sequences;
            for (const Attribute& a : *d->sequenceAttributes) {
                // A sequence that yields no array stays as an empty entry, which keeps the others
                // at their index.
                sequences.push_back(a.GetStringArray(loadout).value_or(std::vector<std::string>{}));
            }
            return sequences;
        }
    }
    return std::nullopt;
}

std::optional<std::vector<std::string>> AudioHarmonyDefinition::GetBassSequence(const AudioLoadout* loadout) const {
    for (const AudioHarmonyDefinition* d = this; d; d = d->BaseDefinition()) {
        if (d->bassAttribute) {
            // The search ends at the first bass attribute, even if that resolves to no array.
            return d->bassAttribute->GetStringArray(loadout);
        }
    }
    return std::nullopt;
}

std::map<GameScreen, std::vector<std::string>>
AudioHarmonyDefinition::GetScreenSequences(const AudioLoadout* loadout) const {
    std::map<GameScreen, std::vector<std::string>> screens;
    for (const AudioHarmonyDefinition* d = this; d; d = d->BaseDefinition()) {
        if (!d->screenSequenceAttributes) {
            continue;
        }
        for (const auto& [screen, attribute] : *d->screenSequenceAttributes) {
            // The walk goes from nearest to furthest, so the first definition to name a screen
            // keeps it, even with an empty chord.
            if (!screens.count(screen)) {
                screens[screen] = attribute.GetStringArray(loadout).value_or(std::vector<std::string>{});
            }
        }
    }
    return screens;
}

AudioHarmony AudioHarmonyDefinition::CreateHarmony(const AudioLoadout* loadout) const {
    AudioHarmony harmony;
    harmony.sequences = GetSequences(loadout);
    harmony.bassSequence = GetBassSequence(loadout);
    harmony.screenSequences = GetScreenSequences(loadout);
    return harmony;
}
