/*
 * Reads one module's JSON object into a definition and answers questions about it, filling gaps
 * from the base loadout. FromJSON takes out the id, filter and order and keeps the other readable
 * keys as attributes. The typed getters, Type among them, go through GetAttribute, which climbs
 * from a definition to its base by id. CreateModule joins this to a process-wide table of
 * factories: it resolves the type, finds the factory and lets it build the module. Factories must
 * therefore be registered before the modules that need them are created.
 */
#include "music/AudioModuleDefinition.h"

#include "base/Debug.h"
#include "music/AudioLoadout.h"

#include <set>

namespace {

// The map lives inside the function so that it is built on first use. Code that registers a
// factory during static initialisation then finds it ready, whichever source file is initialised
// first.
std::map<AudioModuleType, AudioModuleDefinition::Factory>& Factories() {
    static std::map<AudioModuleType, AudioModuleDefinition::Factory> factories;
    return factories;
}

} // namespace

std::unique_ptr<AudioModuleDefinition> AudioModuleDefinition::FromJSON(AudioLoadout* loadout,
                                                                       const JSON::Dictionary* json) {
    if (!json) {
        return nullptr;
    }
    auto definition = std::make_unique<AudioModuleDefinition>(loadout);
    json->ForEach([&](std::string_view key, const JSON::Value& value) {
        if (key == "id") {
            // An id that is not a string counts as no id, which also cuts the definition off from
            // any base.
            definition->id = value.GetKind() == JSON::Kind::String ? JSON::ToString(value) : std::nullopt;
        } else if (key == "filter") {
            auto object = JSON::ToDictionary(value);
            definition->filter = AudioEventFilter::FromJSON(object ? &*object : nullptr);
        } else if (key == "order") {
            // A value of another kind gives 0, while a missing key leaves the field at INT_MAX.
            // The order is not looked up in the base.
            definition->order = value.GetKind() == JSON::Kind::Integer ? JSON::ToInt(value, 0) : 0;
        } else if (auto attribute = Attribute::FromJSON(value)) {
            // A value that Attribute cannot read is left out, so a lookup of that key goes on to
            // the base as if it had not been written. A key met twice keeps its last value.
            definition->attributes.insert_or_assign(std::string(key), std::move(*attribute));
        }
    });
    return definition;
}

const AudioModuleDefinition* AudioModuleDefinition::BaseDefinition() const {
    if (!id || id->empty() || !parentLoadout || !parentLoadout->BaseLoadout()) {
        return nullptr;
    }
    return parentLoadout->BaseLoadout()->GetModuleDefinition(*id);
}

const Attribute* AudioModuleDefinition::GetAttribute(const std::string& name) const {
    // The nearest definition wins: with "mute" here and in the base, this one's counts, and a
    // "solo" found just in the base is inherited. The pointer returned leads into the map of the
    // definition that holds the attribute, so it must not outlive that definition.
    for (const AudioModuleDefinition* d = this; d; d = d->BaseDefinition()) {
        if (auto it = d->attributes.find(name); it != d->attributes.end()) {
            return &it->second;
        }
    }
    return nullptr;
}

const AudioEventFilter& AudioModuleDefinition::Filter() const {
    // A filter is inherited whole, never merged: once its type is set, nothing of the base's
    // filter is used. The reference returned may belong to a base definition.
    if (filter.Type != AudioEventType::None) {
        return filter;
    }
    if (const AudioModuleDefinition* base = BaseDefinition()) {
        return base->Filter();
    }
    return filter;
}

AudioModuleType AudioModuleDefinition::Type() const {
    const Attribute* attribute = GetAttribute("type");
    if (!attribute) {
        return AudioModuleType::None;
    }
    // An inherited "type" is also resolved against this definition's own parent loadout, so a
    // derived loadout's constants apply to it.
    std::optional<std::string> name = attribute->GetString(parentLoadout);
    if (!name) {
        return AudioModuleType::None;
    }
    auto type = EnumParse<AudioModuleType>(*name);
    if (!type) {
        Veldra::Debug::LogWarning("AudioModuleDefinition: '{0}' of module {1} is no module type.", *name,
                                  id.value_or(""));
        return AudioModuleType::None;
    }
    return *type;
}

bool AudioModuleDefinition::GetBool(const AudioLoadout* loadout, const std::string& name, bool defaultValue) const {
    const Attribute* a = GetAttribute(name);
    // The default stands in for an attribute missing from the whole chain. One that exists is read
    // against the loadout passed in, which need not be the parent.
    return a ? a->GetBool(loadout) : defaultValue;
}

int AudioModuleDefinition::GetInt(const AudioLoadout* loadout, const std::string& name, int defaultValue) const {
    const Attribute* a = GetAttribute(name);
    return a ? a->GetInt(loadout) : defaultValue;
}

float AudioModuleDefinition::GetFloat(const AudioLoadout* loadout, const std::string& name, float defaultValue) const {
    const Attribute* a = GetAttribute(name);
    return a ? a->GetFloat(loadout) : defaultValue;
}

std::optional<std::string> AudioModuleDefinition::GetString(const AudioLoadout* loadout, const std::string& name,
                                                            std::optional<std::string> defaultValue) const {
    const Attribute* a = GetAttribute(name);
    // An attribute that exists but yields no string returns nullopt and not the default; the array
    // getters below work the same way.
    return a ? a->GetString(loadout) : defaultValue;
}

std::optional<std::vector<int>> AudioModuleDefinition::GetIntArray(const AudioLoadout* loadout, const std::string& name,
                                                                   std::optional<std::vector<int>> defaultValue) const {
    const Attribute* a = GetAttribute(name);
    return a ? a->GetIntArray(loadout) : defaultValue;
}

std::optional<std::vector<float>>
AudioModuleDefinition::GetFloatArray(const AudioLoadout* loadout, const std::string& name,
                                     std::optional<std::vector<float>> defaultValue) const {
    const Attribute* a = GetAttribute(name);
    return a ? a->GetFloatArray(loadout) : defaultValue;
}

std::optional<std::vector<std::string>>
AudioModuleDefinition::GetStringArray(const AudioLoadout* loadout, const std::string& name,
                                      std::optional<std::vector<std::string>> defaultValue) const {
    const Attribute* a = GetAttribute(name);
    return a ? a->GetStringArray(loadout) : defaultValue;
}

std::unique_ptr<IAudioModule> AudioModuleDefinition::CreateModule(AudioLoadout& loadout) const {
    AudioModuleType type = Type();
    if (type == AudioModuleType::None) {
        return nullptr;
    }
    auto& factories = Factories();
    auto it = factories.find(type);
    // An entry may hold an empty function, left when a caller puts back the empty factory that
    // RegisterModuleType returned. Calling it would throw, so it counts as no factory.
    if (it == factories.end() || !it->second) {
        // Said once per type, so that every city's loadout does not repeat it.
        static std::set<AudioModuleType> told;
        // insert reports true just for the first sight of a type, so ten definitions of one
        // unbuilt type log one line.
        if (told.insert(type).second) {
            Veldra::Debug::Log("AudioModuleDefinition: No {0} module is built yet; its modules play nothing.",
                               EnumName(type));
        }
        return nullptr;
    }
    return it->second(*this, loadout);
}

AudioModuleDefinition::Factory AudioModuleDefinition::RegisterModuleType(AudioModuleType type, Factory factory) {
    // Indexing creates an empty entry for a type not registered before, so the first registration
    // returns an empty factory. Passing that back later makes the type unbuilt again.
    Factory previous = std::move(Factories()[type]);
    Factories()[type] = std::move(factory);
    return previous;
}
