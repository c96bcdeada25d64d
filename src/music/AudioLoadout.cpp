/*
 * Reads a loadout document into constants, week harmonies and module definitions, and turns these
 * into modules on activation. Each loadout shares ownership of its base, and lookups walk from the
 * loadout through its bases until something is found, so nearer declarations override further
 * ones. The first activation builds harmonies, then modules and note timings, and later ones reuse
 * them. Deactivate, Pause, Reset and Update pass the call on to the modules, while GetNoteTiming
 * answers from the timings and gives 0 before they exist.
 */
#include "music/AudioLoadout.h"

#include "base/Debug.h"
#include "framework/KQRandom.h"

#include <algorithm>
#include <exception>
#include <set>

namespace {

// The low ten bits (2^10 - 1), stored in a note timing when its filter names no shape.
constexpr StationType EveryShape = static_cast<StationType>(1023);

} // namespace

// ---- NoteTiming ----

bool AudioLoadout::NoteTiming::IsApplicableTo(AudioEventType type, StationType shape, bool transfer) const {
    if ((static_cast<std::uint64_t>(type) & static_cast<std::uint64_t>(eventType)) == 0) {
        return false;
    }
    if (stationType != StationType::NONE && !HasAnyFlag(stationType, shape)) {
        return false;
    }
    return !isTransfer || transfer;
}

// Each call counts as one note, so asking twice gives different answers for an arpeggio. With step
// 2, frequency 8 and 3 flams, the notes of one pulse fall at 2/8, 3/8, 4/8 and then 2/8 again; a
// new pulse index restarts at 2/8. The frequency must not be 0, which CreateModules ensures by
// skipping definitions without steps.
float AudioLoadout::NoteTiming::GetTiming(int pulseIndex) {
    if (pulseIndex != lastPulseIndex) {
        noteCount = 0;
        lastPulseIndex = pulseIndex;
    }
    int step = pulseStep;
    if (arpeggioFlamCount > 0) {
        step += noteCount % arpeggioFlamCount;
        ++noteCount;
    }
    return static_cast<float>(step) / static_cast<float>(pulseFrequency);
}

// ---- Reading ----

AudioLoadout::AudioLoadout(std::string loadoutId, PulseSteps pulseSteps)
    : id(std::move(loadoutId)), subPulseSteps(std::move(pulseSteps)) {}

AudioLoadout::~AudioLoadout() = default;

std::shared_ptr<AudioLoadout> AudioLoadout::FromJSON(const JSON::Dictionary* json, const Lookup& lookup,
                                                     const PulseSteps& pulseSteps) {
    if (!json || json->Item("id").GetKind() != JSON::Kind::String) {
        return nullptr;
    }
    auto loadout = std::make_shared<AudioLoadout>(json->GetString("id").value_or(""), pulseSteps);
    if (json->ContainsKey("base")) {
        std::string baseId = json->GetString("base").value_or("");
        // The document names its base by id alone, so the base must be read before this loadout.
        // The shared pointer keeps it alive, which matters because orderedDefinitions and
        // GetConstant hand out raw pointers into the bases.
        loadout->baseLoadout = lookup ? lookup(baseId) : nullptr;
        Veldra::Debug::Assert(loadout->baseLoadout != nullptr);
    }
    if (auto constants = json->GetDictionary("constants")) {
        loadout->constants.emplace();
        constants->ForEach([&](std::string_view key, const JSON::Value& value) {
            // A constant without a value is not stored, so GetConstant goes on to the base's
            // constant of that name.
            if (auto attribute = Attribute::FromJSON(value)) {
                loadout->constants->insert_or_assign(std::string(key), std::move(*attribute));
            }
        });
    }
    if (auto harmonies = json->GetDictionary("harmonies")) {
        auto read = [&](const char* key, std::optional<Attribute>& field) {
            // A missing key leaves the attribute unset, which lets the randomize lookup move on to
            // a base.
            if (harmonies->ContainsKey(key)) {
                field = Attribute::FromJSON(harmonies->Item(key));
            }
        };
        read("randomize", loadout->areHarmoniesRandomized);
        read("assignments", loadout->harmonySequenceAssignmentsAttribute);
        read("order", loadout->harmonyOrderAttribute);
        read("pedalingBass", loadout->pedalingBassAttribute);
        if (auto weeks = harmonies->GetArray("weeks")) {
            // Weeks are numbered by position among the objects: an array of object, number, object
            // gives weeks 0 and 1, as the skipped element uses up no index.
            int next = 0;
            for (int i = 0; i < weeks->Count(); ++i) {
                auto week = weeks->GetDictionary(i);
                if (!week) {
                    continue;
                }
                auto definition = AudioHarmonyDefinition::FromJSON(loadout.get(), next, &*week);
                next = definition->WeekIndex + 1;
                loadout->harmonyDefinitions.push_back(std::move(definition));
            }
        }
    }
    if (auto modules = json->GetArray("modules")) {
        for (int i = 0; i < modules->Count(); ++i) {
            auto element = modules->GetDictionary(i);
            if (!element) {
                continue;
            }
            auto templateObject = element->GetDictionary("template");
            auto instances = element->GetArray("instances");
            // One definition is made per instance, each from the template merged with it, so a
            // template with three instances gives three. If either key is missing or of the wrong
            // kind, the element itself is read as a definition.
            if (element->ContainsKey("template") && element->ContainsKey("instances") && templateObject && instances) {
                for (int k = 0; k < instances->Count(); ++k) {
                    auto instance = instances->GetDictionary(k);
                    if (!instance) {
                        continue;
                    }
                    JSON::Dictionary merged = JSON::Dictionary::Merge(*templateObject, *instance);
                    loadout->moduleDefinitions.push_back(AudioModuleDefinition::FromJSON(loadout.get(), &merged));
                }
                continue;
            }
            loadout->moduleDefinitions.push_back(AudioModuleDefinition::FromJSON(loadout.get(), &*element));
        }
    }
    // Must stay last: activation builds modules and harmonies once, from the definitions read so
    // far.
    if (json->Item("activate").GetKind() == JSON::Kind::Bool && json->GetBool("activate")) {
        loadout->Activate(nullptr);
    }
    return loadout;
}

// The prefix is added after reading, so "city" from folder "12" ends up as "12-city", while its
// "base" is looked up exactly as written. A null document or one without an id returns null with
// nothing logged.
std::shared_ptr<AudioLoadout> AudioLoadout::FromUGC(const JSON::Dictionary* json, const std::string& ugcId,
                                                    const Lookup& lookup, const PulseSteps& pulseSteps) {
    try {
        auto loadout = FromJSON(json, lookup, pulseSteps);
        if (loadout) {
            loadout->id = ugcId + "-" + loadout->id;
        }
        return loadout;
    } catch (const std::exception& error) {
        Veldra::Debug::Log("AudioLoadout.FromUGC: Encountered an unexpected error loading UGC loadout:");
        Veldra::Debug::Log(std::string(error.what()));
        Veldra::Debug::Log(std::string("  at AudioLoadout.FromJSON"));
        return nullptr;
    }
}

// The pointer leads into the map of this loadout or a base and is valid only while that loadout
// lives.
const Attribute* AudioLoadout::GetConstant(const std::string& name) const {
    for (const AudioLoadout* l = this; l; l = l->baseLoadout.get()) {
        if (l->constants) {
            if (auto it = l->constants->find(name); it != l->constants->end()) {
                return &it->second;
            }
        }
    }
    return nullptr;
}

const AudioModuleDefinition* AudioLoadout::GetModuleDefinition(const std::string& moduleId) const {
    for (const AudioLoadout* l = this; l; l = l->baseLoadout.get()) {
        for (const auto& d : l->moduleDefinitions) {
            if (d->Id() && *d->Id() == moduleId) {
                return d.get();
            }
        }
    }
    return nullptr;
}

const AudioHarmonyDefinition* AudioLoadout::GetHarmonyDefinition(int weekIndex) const {
    for (const AudioLoadout* l = this; l; l = l->baseLoadout.get()) {
        for (const auto& d : l->harmonyDefinitions) {
            if (d->WeekIndex == weekIndex) {
                return d.get();
            }
        }
    }
    return nullptr;
}

// ---- Activation ----

void AudioLoadout::Activate(AudioEnvironment* environment) {
    Veldra::Debug::Log("AudioLoadout: Activating loadout {0}.", id);
    if (!isActive) {
        // Harmonies come first, so they are already filled in when CreateModule receives this
        // loadout.
        if (!modulesCreated) {
            CreateHarmonies();
            CreateModules();
        }
        isActive = true;
    }
    // The nearest loadout that sets the attribute decides, even when it says false, and its value
    // is resolved against this loadout. The shuffle runs on every call, also when already active,
    // and before the modules are activated.
    for (const AudioLoadout* l = this; l; l = l->baseLoadout.get()) {
        if (l->areHarmoniesRandomized) {
            if (l->areHarmoniesRandomized->GetBool(this)) {
                RandomizeHarmonies();
            }
            break;
        }
    }
    for (auto& module : modules) {
        module->Activate(environment);
    }
}

// Modules and harmonies are kept, including a shuffled order, for the next activation.
void AudioLoadout::Deactivate() {
    if (!isActive) {
        return;
    }
    Veldra::Debug::Log("AudioLoadout: Deactivating loadout {0}.", id);
    isActive = false;
    for (auto& module : modules) {
        module->Deactivate();
    }
}

void AudioLoadout::Pause() {
    if (!isActive) {
        return;
    }
    for (auto& module : modules) {
        module->Pause();
    }
}

void AudioLoadout::Reset() {
    for (auto& module : modules) {
        module->Reset();
    }
    for (NoteTiming& timing : noteTimings) {
        timing.Reset();
    }
}

void AudioLoadout::Update() {
    for (auto& module : modules) {
        module->UpdateModule();
    }
}

// Shuffles in place, after which an index into harmonies no longer tells the week.
void AudioLoadout::RandomizeHarmonies() {
    KQRandom::Shuffle(harmonies);
}

bool AudioLoadout::AreHarmoniesRandomized() const {
    for (const AudioLoadout* l = this; l; l = l->baseLoadout.get()) {
        if (l->areHarmoniesRandomized) {
            return l->areHarmoniesRandomized->GetBool(this);
        }
    }
    return false;
}

// Puts one definition per week in a slot, the nearest loadout's first. With own weeks 0 and 1 over
// a base with weeks 0 to 3, slots 0 and 1 are the own ones and 2 and 3 the base's. A part that the
// chosen definition lacks is still inherited in CreateHarmony.
void AudioLoadout::CreateHarmonies() {
    std::vector<const AudioHarmonyDefinition*> slots;
    for (const AudioLoadout* l = this; l; l = l->baseLoadout.get()) {
        for (const auto& d : l->harmonyDefinitions) {
            if (d->WeekIndex < 0) {
                continue;
            }
            auto week = static_cast<std::size_t>(d->WeekIndex);
            if (slots.size() <= week) {
                slots.resize(week + 1, nullptr);
            }
            if (!slots[week]) {
                slots[week] = d.get();
            }
        }
        if (!baseLoadout) {
            break; // without a base, the own definitions as they are
        }
    }
    harmonies.clear();
    for (std::size_t week = 0; week < slots.size(); ++week) {
        if (slots[week]) {
            harmonies.push_back(slots[week]->CreateHarmony(this));
        } else {
            Veldra::Debug::LogWarning("AudioLoadout: Loadout {0} missing harmony for week {1}.", id,
                                      static_cast<int>(week));
            // An empty harmony holds the place, so that later weeks keep their index.
            harmonies.emplace_back();
        }
    }
}

void AudioLoadout::CreateModules() {
    modulesCreated = true;
    std::vector<const AudioModuleDefinition*> gathered;
    std::set<std::string> taken;
    for (const AudioLoadout* l = this; l; l = l->baseLoadout.get()) {
        for (const auto& d : l->moduleDefinitions) {
            // Definitions without an id cannot be overridden, so they are all gathered.
            if (d->Id()) {
                if (!taken.insert(*d->Id()).second) {
                    continue; // the nearest loadout's definition of that id stands
                }
            }
            gathered.push_back(d.get());
        }
    }
    // Stable, so equal orders keep the gathering order: own definitions before the base's, each in
    // document order.
    std::stable_sort(
        gathered.begin(), gathered.end(),
        [](const AudioModuleDefinition* a, const AudioModuleDefinition* b) { return a->Order() < b->Order(); });
    orderedDefinitions = gathered;
    bool anySolo = std::any_of(gathered.begin(), gathered.end(),
                               [this](const AudioModuleDefinition* d) { return d->IsSolo(this); });
    modules.clear();
    for (const AudioModuleDefinition* d : gathered) {
        // One solo anywhere in the chain silences every definition that is not solo, and mute wins
        // over solo.
        if ((anySolo && !d->IsSolo(this)) || d->IsMute(this)) {
            continue;
        }
        if (auto module = d->CreateModule(*this)) {
            modules.push_back(std::move(module));
        }
    }

    noteTimings.clear();
    // Runs over all gathered definitions, not the modules made, so a muted or unsoloed one still
    // sets the timing of notes.
    for (const AudioModuleDefinition* d : gathered) {
        int stepCount = d->GetInt(this, "pulse", 1);
        int steps = subPulseSteps ? subPulseSteps(stepCount) : 0;
        const AudioEventFilter& filter = d->Filter();
        // Comes before the step check, so a definition with step -1 still sets the peep pulse.
        // Rhythm 3 over 8 steps gives a period of 0.375; with several such definitions, the last
        // in order stands.
        if (HasAnyFlag(filter.Type, AudioEventType::PeepEmbarks)) {
            int rhythm = d->GetInt(this, "Rhythm", 0);
            if (rhythm > 0 && steps > 0) {
                peepPulseRhythm = rhythm;
                peepPulsePeriod = static_cast<float>(rhythm) / static_cast<float>(steps);
                peepPulseStepCount = steps;
            }
        }
        int step = d->GetInt(this, "step", 0);
        if (step == -1 || steps <= 0) {
            continue;
        }
        if (filter.Type == AudioEventType::None) {
            Veldra::Debug::Log("AudioLoadout: Module {0}.{1} has no filter type specified.", id, d->Id().value_or(""));
            continue;
        }
        StationType shape;
        // Peep events take precedence: a filter that mixes them with station events takes its
        // shape from PeepType.
        if (HasAnyFlag(filter.Type,
                       AudioEventType::PeepAppears | AudioEventType::PeepArrives | AudioEventType::PeepEmbarks)) {
            shape = filter.PeepType;
        } else if (HasAnyFlag(filter.Type, AudioEventType::StationSpawn | AudioEventType::StationMutate)) {
            shape = filter.StationType;
        } else {
            continue;
        }
        // Zero turns the spreading in GetTiming off for anything but an arpeggio.
        int flams = d->Type() == AudioModuleType::Arpeggio ? d->GetInt(this, "Flam_Limit", 3) : 0;
        noteTimings.emplace_back(filter.Type, shape == StationType::NONE ? EveryShape : shape, filter.IsTransfer, step,
                                 steps, flams);
    }
}

// The first applicable timing answers, so module order decides between overlapping filters, and
// only that timing advances its note count.
float AudioLoadout::GetNoteTiming(int pulseIndex, AudioEventType eventType, StationType stationType, bool isTransfer) {
    for (NoteTiming& timing : noteTimings) {
        if (timing.IsApplicableTo(eventType, stationType, isTransfer)) {
            return timing.GetTiming(pulseIndex);
        }
    }
    return 0.0f;
}
