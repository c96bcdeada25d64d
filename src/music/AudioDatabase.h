#pragma once
// The store behind the music: the audio manager, the sample banks and their samples, the loadouts and the pulse
// modules. The hub makes one at start-up and keeps it for the life of the process; nothing in it is unloaded.
// Main thread only (the mixer reads the samples' data views on the audio thread).

#include "audio/MasterPulseModule.h"
#include "audio/SubPulseModule.h"
#include "audio/TWKManager.h"
#include "music/AudioDataBank.h"
#include "music/AudioLoadout.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class AudioDatabase {
public:
    // One game hour.
    static constexpr double MasterPulsePeriod = 0.8333333333333334;
    static constexpr int MasterPulseSteps = 12;
    static constexpr int CoreBankRate = 24000;
    static constexpr const char* CoreBankId = "core";
    static constexpr int MaxSubPulseSteps = 960;
    // The built-in loadouts, in reading order: a loadout may build on one read before it.
    static const std::vector<std::string>& BuiltInLoadouts();

    AudioDatabase();
    ~AudioDatabase();
    AudioDatabase(const AudioDatabase&) = delete;
    AudioDatabase& operator=(const AudioDatabase&) = delete;

    Tonwerk::MasterPulseModule* MasterPulse() const { return masterPulse.get(); }
    Tonwerk::MasterPulseModule* StaticPulse() const { return staticPulse.get(); }
    // The sub-pulse of the master with `stepCount` steps (0: the 16-step fast pulse), made on first request;
    // nullptr below 1 (but 0) and above MaxSubPulseSteps, which no music needs and a loadout may not ask for.
    Tonwerk::SubPulseModule* GetPulse(int stepCount);
    Tonwerk::SubPulseModule* GetStaticPulse(int stepCount);

    // ---- Banks ----
    AudioDataBank& CreateDataBank(const std::string& id, int frequency, bool isCompressed);
    const std::vector<std::unique_ptr<AudioDataBank>>& DataBanks() const { return audioDataBanks; }
    const std::vector<AudioDataBank*>& ActiveDataBanks() const { return activeAudioDataBanks; }
    // Loads the bank that suits the platform and the output rate; false when none could be loaded.
    bool LoadBanks();
    bool IsBankLoaded() const { return !activeAudioDataBanks.empty(); }
    // The rate of the bank to load for the output rate: the first candidate of the platform at least the output
    // rate, else its last (this edition's platform has the one candidate 24000).
    int SampleBankRate() const;
    static int ChooseBankRate(const std::vector<int>& candidates, int outputRate);
    // The first declared raw bank of that id and rate, loaded and made active; false when there is none or it
    // cannot be read.
    bool LoadAudioBank(const std::string& id, int sampleRate);
    // The first sample of that name in the active banks, or null (logged).
    AudioSampleData* GetSampleData(const std::string& name) const;
    // Banks are not looked up by id: always null.
    AudioDataBank* GetSampleBank(const std::string& bankId) const;

    // ---- Loadouts ----
    // Reads every built-in loadout ("Audio/Loadouts/..."); one that is missing or cannot be read is logged and
    // skipped. Always true.
    bool LoadLoadouts();
    // Each user folder's "audio.json", stored under "<folder>-<id>". Always true.
    bool LoadUgc(const std::vector<std::string>& folders);
    std::shared_ptr<AudioLoadout> GetLoadout(const std::string& id) const;
    // Reads one document and stores the loadout (tests and the readers above); null when it is refused.
    std::shared_ptr<AudioLoadout> AddLoadout(const JSON::Dictionary& document);
    const std::map<std::string, std::shared_ptr<AudioLoadout>>& Loadouts() const { return loadouts; }

    // The pulses' per-frame step: the master pulses first, then their sub-pulses in creation order, so that a
    // sub-pulse restarted by its parent this frame emits its first steps in the same frame.
    void UpdatePulses();

private:
    Tonwerk::SubPulseModule* CreateSubPulse(const std::string& name, int stepCount, Tonwerk::PulseModule* parent);
    AudioLoadout::Lookup LoadoutLookup() const;
    AudioLoadout::PulseSteps PulseStepsOf();

    std::unique_ptr<Tonwerk::TWKManager> manager;
    std::unique_ptr<Tonwerk::MasterPulseModule> masterPulse;
    std::unique_ptr<Tonwerk::MasterPulseModule> staticPulse;
    std::map<int, Tonwerk::SubPulseModule*> subPulses;
    std::map<int, Tonwerk::SubPulseModule*> staticSubPulses;
    std::vector<std::unique_ptr<Tonwerk::SubPulseModule>> allSubPulses; // creation order
    std::vector<std::unique_ptr<AudioDataBank>> audioDataBanks;         // declaration order
    std::vector<AudioDataBank*> activeAudioDataBanks;                   // loading order
    std::map<std::string, std::shared_ptr<AudioLoadout>> loadouts;
};
