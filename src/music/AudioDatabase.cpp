#include "music/AudioDatabase.h"

#include "base/Debug.h"
#include "engine/Engine.h"

#include <chrono>
#include <cstdio>

using namespace Tonwerk;

namespace {

std::vector<bool> AllOn(int count) {
    return std::vector<bool>(static_cast<std::size_t>(count), true);
}

// "SUBPULSE: 8.57 MIN" for 7 steps: the minutes of a game hour per step, two decimals.
std::string PulseName(const char* prefix, int stepCount) {
    char minutes[32];
    std::snprintf(minutes, sizeof minutes, "%.2f", static_cast<double>(60.0f / static_cast<float>(stepCount)));
    return std::string(prefix) + minutes + " MIN";
}

} // namespace

AudioDatabase::AudioDatabase() : manager(std::make_unique<TWKManager>()) {
    masterPulse = PulseModule::Add<MasterPulseModule>("PULSE: MASTER", AllOn(MasterPulseSteps), MasterPulsePeriod);
    struct Standard {
        int key;
        const char* name;
        int steps;
    };
    static constexpr Standard Standards[] = {
        {1, "SUBPULSE: 60 MIN", 1},  {2, "SUBPULSE: 30 MIN", 2},   {3, "SUBPULSE: 20 MIN", 3},
        {4, "SUBPULSE: 15 MIN", 4},  {5, "SUBPULSE: 12 MIN", 5},   {6, "SUBPULSE: 10 MIN", 6},
        {8, "SUBPULSE: 7.5 MIN", 8}, {9, "SUBPULSE: 6.66 MIN", 9}, {12, "SUBPULSE: 5 MIN", 12},
        {0, "SUBPULSE: FAST", 16},
    };
    for (const Standard& s : Standards) {
        subPulses[s.key] = CreateSubPulse(s.name, s.steps, masterPulse.get());
    }
    masterPulse->StartPulsing(0, 0.0);
    staticPulse = PulseModule::Add<MasterPulseModule>("PULSE: STATIC", AllOn(1), MasterPulsePeriod);
    staticPulse->StartPulsing(0, 0.0);
}

AudioDatabase::~AudioDatabase() {
    // Sub-pulses leave their parents before the parents go.
    allSubPulses.clear();
}

SubPulseModule* AudioDatabase::CreateSubPulse(const std::string& name, int stepCount, PulseModule* parent) {
    auto module = PulseModule::Add<SubPulseModule>(name, AllOn(stepCount));
    module->SetSubPulseMode(PeriodMode::SubdivideParent);
    module->SetParentPulse(parent);
    allSubPulses.push_back(std::move(module));
    return allSubPulses.back().get();
}

SubPulseModule* AudioDatabase::GetPulse(int stepCount) {
    if (auto it = subPulses.find(stepCount); it != subPulses.end()) {
        return it->second;
    }
    if (stepCount < 1) {
        return nullptr;
    }
    return subPulses[stepCount] = CreateSubPulse(PulseName("SUBPULSE: ", stepCount), stepCount, masterPulse.get());
}

SubPulseModule* AudioDatabase::GetStaticPulse(int stepCount) {
    if (auto it = staticSubPulses.find(stepCount); it != staticSubPulses.end()) {
        return it->second;
    }
    if (stepCount < 1) {
        return nullptr;
    }
    return staticSubPulses[stepCount] =
               CreateSubPulse(PulseName("STATIC SUBPULSE: ", stepCount), stepCount, staticPulse.get());
}

bool AudioDatabase::LoadBanks() {
    if (IsBankLoaded()) {
        return true;
    }
    auto started = std::chrono::steady_clock::now();
    std::string name = "Sounds/" + std::to_string(CoreBankRate) + "/" + CoreBankId + ".raw";
    Veldra::Debug::Log("sound path\xEF\xBC\x9A" + name + ".bytes");
    auto bytes = Engine::Get().GetResources().LoadBytes(name, ResourceKind::Binary);
    if (!bytes || bytes->empty()) {
        Veldra::Debug::LogWarning("AudioBank: Failed to load audio data from '{0}'.", name + ".bytes");
        return false;
    }
    // 16-bit little-endian mono samples; an odd last byte leaves the last sample at 0.
    coreBank.assign((bytes->size() + 1) / 2, 0);
    for (std::size_t i = 0; i + 1 < bytes->size(); i += 2) {
        coreBank[i / 2] = static_cast<std::int16_t>(static_cast<std::uint16_t>((*bytes)[i]) |
                                                    static_cast<std::uint16_t>((*bytes)[i + 1] << 8));
    }
    float seconds = std::chrono::duration<float>(std::chrono::steady_clock::now() - started).count();
    Veldra::Debug::Log("AudioDataBank: Loaded audio bank '{0}' in {1}s.", std::string(CoreBankId), seconds);
    return true;
}

void AudioDatabase::UpdatePulses() {
    masterPulse->Update();
    staticPulse->Update();
    for (auto& sub : allSubPulses) {
        sub->Update();
    }
}
