#pragma once
// The store behind the music: the audio manager, the pulse modules and the sample bank. It lives from the
// hub's start to the end of the process. Loadouts and the sample table come with the music modules; until
// then the database keeps the pulses and the raw bank data only. Main thread only.

#include "audio/MasterPulseModule.h"
#include "audio/SubPulseModule.h"
#include "audio/TWKManager.h"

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

    AudioDatabase();
    ~AudioDatabase();
    AudioDatabase(const AudioDatabase&) = delete;
    AudioDatabase& operator=(const AudioDatabase&) = delete;

    Tonwerk::MasterPulseModule* MasterPulse() const { return masterPulse.get(); }
    Tonwerk::MasterPulseModule* StaticPulse() const { return staticPulse.get(); }
    // The sub-pulse of the master with `stepCount` steps (0: the 16-step fast pulse), made on first request;
    // nullptr below 0.
    Tonwerk::SubPulseModule* GetPulse(int stepCount);
    Tonwerk::SubPulseModule* GetStaticPulse(int stepCount);

    // Reads the core bank ("Sounds/24000/core.raw", 16-bit mono samples); false when it cannot be read.
    bool LoadBanks();
    bool IsBankLoaded() const { return !coreBank.empty(); }
    std::size_t BankSampleCount() const { return coreBank.size(); }

    // The pulses' per-frame step: the master pulses first, then their sub-pulses in creation order, so that a
    // sub-pulse restarted by its parent this frame emits its first steps in the same frame.
    void UpdatePulses();

private:
    Tonwerk::SubPulseModule* CreateSubPulse(const std::string& name, int stepCount, Tonwerk::PulseModule* parent);

    std::unique_ptr<Tonwerk::TWKManager> manager;
    std::unique_ptr<Tonwerk::MasterPulseModule> masterPulse;
    std::unique_ptr<Tonwerk::MasterPulseModule> staticPulse;
    std::map<int, Tonwerk::SubPulseModule*> subPulses;
    std::map<int, Tonwerk::SubPulseModule*> staticSubPulses;
    std::vector<std::unique_ptr<Tonwerk::SubPulseModule>> allSubPulses; // creation order
    std::vector<std::int16_t> coreBank;
};
