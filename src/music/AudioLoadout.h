#pragma once
// An audio loadout: the sound of one context (the interface, what all cities share, one city's music, the menu,
// the tutorial) as a JSON document declares it: named constants, the harmony of each week and the modules with
// their filters. A loadout may build on one read before it ("base") and override its constants, weeks and
// modules by id.
//
// Activating a loadout resolves its weeks across the base chain, merges, orders, solos and mutes the module
// definitions of the whole chain and makes the modules, and builds the note timings that tell the city at which
// fraction of a pulse a note of a passenger or station sounds. Modules and harmonies are made on the first
// activation and kept. Main thread only.

#include "audio/AudioEventType.h"
#include "base/JSON.h"
#include "content/StationType.h"
#include "music/Attribute.h"
#include "music/AudioHarmonyDefinition.h"
#include "music/AudioModuleDefinition.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class AudioEnvironment;

class AudioLoadout {
public:
    // When a note of a kind of event sounds within its pulse.
    class NoteTiming {
    public:
        NoteTiming(AudioEventType type, StationType shapes, bool transfer, int step, int frequency, int flamCount)
            : eventType(type), stationType(shapes), isTransfer(transfer), pulseStep(step), pulseFrequency(frequency),
              arpeggioFlamCount(flamCount) {}
        bool IsApplicableTo(AudioEventType type, StationType shape, bool transfer) const;
        // The fraction of a master pulse at which the next note of pulse `pulseIndex` sounds.
        float GetTiming(int pulseIndex);
        void Reset() {
            noteCount = 0;
            lastPulseIndex = -1;
        }

        AudioEventType eventType;
        StationType stationType; // 1023: every shape
        bool isTransfer;
        int pulseStep;
        int pulseFrequency;
        int arpeggioFlamCount;
        int noteCount = 0;
        int lastPulseIndex = -1;
    };

    // Finds a loadout read earlier by id (the database's), for "base".
    using Lookup = std::function<std::shared_ptr<AudioLoadout>(const std::string&)>;
    // The sub-pulse step count of the master's sub-pulse with `stepCount` steps, or 0 when there is none.
    using PulseSteps = std::function<int(int stepCount)>;

    // Null for a document without a string "id". Raises LoadoutError (or a JSON error) on a document that
    // cannot be read.
    static std::shared_ptr<AudioLoadout> FromJSON(const JSON::Dictionary* json, const Lookup& lookup,
                                                  const PulseSteps& pulseSteps);
    // A user folder's loadout: its id becomes "<ugcId>-<id>". Errors are logged and give null.
    static std::shared_ptr<AudioLoadout> FromUGC(const JSON::Dictionary* json, const std::string& ugcId,
                                                 const Lookup& lookup, const PulseSteps& pulseSteps);

    AudioLoadout(std::string loadoutId, PulseSteps pulseSteps);
    ~AudioLoadout();
    AudioLoadout(const AudioLoadout&) = delete;
    AudioLoadout& operator=(const AudioLoadout&) = delete;

    const std::string& Id() const { return id; }
    AudioLoadout* BaseLoadout() const { return baseLoadout.get(); }
    bool IsActive() const { return isActive; }
    float PeepPulsePeriod() const { return peepPulsePeriod; }
    void SetPeepPulsePeriod(float value) { peepPulsePeriod = value; }
    int PeepPulseStepCount() const { return peepPulseStepCount; }
    void SetPeepPulseStepCount(int value) { peepPulseStepCount = value; }
    int PeepPulseRhythm() const { return peepPulseRhythm; }
    void SetPeepPulseRhythm(int value) { peepPulseRhythm = value; }

    // This loadout's constant of that name, else its bases'.
    const Attribute* GetConstant(const std::string& name) const;
    const AudioModuleDefinition* GetModuleDefinition(const std::string& moduleId) const;
    const AudioHarmonyDefinition* GetHarmonyDefinition(int weekIndex) const;
    const std::vector<std::unique_ptr<AudioModuleDefinition>>& ModuleDefinitions() const { return moduleDefinitions; }
    const std::vector<std::unique_ptr<AudioHarmonyDefinition>>& HarmonyDefinitions() const {
        return harmonyDefinitions;
    }

    void Activate(AudioEnvironment* environment);
    void Deactivate();
    void Pause();
    void Reset();
    void Update();
    void RandomizeHarmonies();
    bool AreHarmoniesRandomized() const;

    // The fraction of a master pulse at which a note of such an event sounds in pulse `pulseIndex`; 0 when no
    // timing applies.
    float GetNoteTiming(int pulseIndex, AudioEventType eventType, StationType stationType, bool isTransfer);

    // Built by the first activation (empty before).
    const std::vector<AudioHarmony>& Harmonies() const { return harmonies; }
    const std::vector<std::unique_ptr<IAudioModule>>& Modules() const { return modules; }
    bool HasModules() const { return modulesCreated; }
    const std::vector<NoteTiming>& NoteTimings() const { return noteTimings; }
    // The module definitions of the chain in creation order (after the first activation).
    const std::vector<const AudioModuleDefinition*>& OrderedDefinitions() const { return orderedDefinitions; }

    // "harmonies" attributes of the document.
    std::optional<Attribute> areHarmoniesRandomized;
    std::optional<Attribute> harmonySequenceAssignmentsAttribute;
    std::optional<Attribute> harmonyOrderAttribute;
    std::optional<Attribute> pedalingBassAttribute;

private:
    void CreateHarmonies();
    void CreateModules();

    std::string id;
    float peepPulsePeriod = 0.5f;
    int peepPulseStepCount = 2;
    int peepPulseRhythm = 1;
    std::shared_ptr<AudioLoadout> baseLoadout;
    bool isActive = false;
    std::vector<NoteTiming> noteTimings;
    std::optional<std::map<std::string, Attribute>> constants;
    std::vector<std::unique_ptr<AudioHarmonyDefinition>> harmonyDefinitions;
    std::vector<std::unique_ptr<AudioModuleDefinition>> moduleDefinitions;
    std::vector<AudioHarmony> harmonies;
    std::vector<std::unique_ptr<IAudioModule>> modules;
    std::vector<const AudioModuleDefinition*> orderedDefinitions;
    bool modulesCreated = false;
    PulseSteps subPulseSteps;
};
