#pragma once
// One module of a loadout as its document declares it: an event filter, an order, and every other key as an
// attribute (its type, its flags and the parameters of its kind). A definition of a derived loadout whose id
// matches one of the base's inherits the base's attributes and filter where it lacks its own.
//
// CreateModule turns a definition into a running module through the module kinds registered for each type: a
// type whose module is not built reports that it plays nothing. Main thread only.

#include "base/JSON.h"
#include "music/Attribute.h"
#include "music/AudioEventFilter.h"
#include "music/AudioModuleType.h"

#include <climits>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

class AudioLoadout;

class AudioModuleDefinition {
public:
    using Factory = std::function<std::unique_ptr<IAudioModule>(const AudioModuleDefinition&, AudioLoadout&)>;

    // Null only for a null object. Raises LoadoutError on an unknown name in its filter.
    static std::unique_ptr<AudioModuleDefinition> FromJSON(AudioLoadout* loadout, const JSON::Dictionary* json);

    explicit AudioModuleDefinition(AudioLoadout* parent) : parentLoadout(parent) {}

    AudioLoadout* ParentLoadout() const { return parentLoadout; }
    const std::optional<std::string>& Id() const { return id; }
    int Order() const { return order; }
    const std::map<std::string, Attribute>& Attributes() const { return attributes; }

    // The base loadout's definition of the same id; null without an id or a base.
    const AudioModuleDefinition* BaseDefinition() const;
    // The own attribute of that name, else the base definitions'.
    const Attribute* GetAttribute(const std::string& name) const;
    // The own filter when its type is set, else the base definition's, else the own (empty) filter.
    const AudioEventFilter& Filter() const;
    // "type" read as a member name (constants resolved against the parent loadout); None without one or for a
    // name that is no module type.
    AudioModuleType Type() const;

    bool IsImportant(const AudioLoadout* loadout) const { return GetBool(loadout, "important", false); }
    bool IsSolo(const AudioLoadout* loadout) const { return GetBool(loadout, "solo", false); }
    bool IsMute(const AudioLoadout* loadout) const { return GetBool(loadout, "mute", false); }

    // The attribute read with the matching reader, or `defaultValue` when it is absent.
    bool GetBool(const AudioLoadout* loadout, const std::string& name, bool defaultValue) const;
    int GetInt(const AudioLoadout* loadout, const std::string& name, int defaultValue) const;
    float GetFloat(const AudioLoadout* loadout, const std::string& name, float defaultValue) const;
    std::optional<std::string> GetString(const AudioLoadout* loadout, const std::string& name,
                                         std::optional<std::string> defaultValue) const;
    std::optional<std::vector<int>> GetIntArray(const AudioLoadout* loadout, const std::string& name,
                                                std::optional<std::vector<int>> defaultValue) const;
    std::optional<std::vector<float>> GetFloatArray(const AudioLoadout* loadout, const std::string& name,
                                                    std::optional<std::vector<float>> defaultValue) const;
    std::optional<std::vector<std::string>> GetStringArray(const AudioLoadout* loadout, const std::string& name,
                                                           std::optional<std::vector<std::string>> defaultValue) const;

    // The module of this definition's type for `loadout`, or null (no type, or a type no module is built for).
    std::unique_ptr<IAudioModule> CreateModule(AudioLoadout& loadout) const;

    // The module kind of a type, installed by the code that builds it (and by tests, which put the previous one
    // back). Returns the factory it replaced.
    static Factory RegisterModuleType(AudioModuleType type, Factory factory);

private:
    AudioLoadout* parentLoadout;
    AudioEventFilter filter;
    std::map<std::string, Attribute> attributes;
    std::optional<std::string> id;
    int order = INT_MAX;
};
