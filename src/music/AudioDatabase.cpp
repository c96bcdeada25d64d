/*
 * Builds and owns what the music plays from: pulse modules, sample banks and loadouts.
 * Construction only declares the banks and starts two master pulses; loading later makes a bank
 * active, and samples are looked up by name in active banks alone. Loadouts are parsed from JSON
 * into one map by id. The parser gets two callbacks into this object, one finding loadouts already
 * stored, so reading order matters, and one making the sub-pulse for a step count. After that, the
 * pulses need one update per frame.
 */
#include "music/AudioDatabase.h"

#include "audio/TWKInfo.h"
#include "base/JSON.h"
#include "engine/BoundedFile.h"
#include "music/AudioDatabaseLoader.h"

#include "base/Debug.h"
#include "engine/Engine.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>

using namespace Tonwerk;

namespace {

std::vector<bool> AllOn(int count) {
    return std::vector<bool>(static_cast<std::size_t>(count), true);
}

// "SUBPULSE: 8.57 MIN" for 7 steps: the minutes of a game hour per step, two decimals.
std::string PulseName(const char* prefix, int stepCount) {
    // Callers pass 1 to 960 steps, so the text runs from "60.00" down to "0.06" and fits the
    // buffer easily.
    char minutes[32];
    std::snprintf(minutes, sizeof minutes, "%.2f", static_cast<double>(60.0f / static_cast<float>(stepCount)));
    return std::string(prefix) + minutes + " MIN";
}

} // namespace

AudioDatabase::AudioDatabase() : manager(std::make_unique<TWKManager>()) {
    AudioDatabaseLoader::CreateBanks(*this);
    masterPulse = PulseModule::Add<MasterPulseModule>("PULSE: MASTER", AllOn(MasterPulseSteps), MasterPulsePeriod);
    struct Standard {
        int key;
        const char* name;
        int steps;
    };
    // The key is what GetPulse is asked for and usually equals the step count, but key 0 stands
    // for the 16-step pulse. Asking for 16 misses this table and makes a separate module,
    // "SUBPULSE: 3.75 MIN". The names are written out because PulseName would give other texts,
    // such as "6.67" where the table has "6.66".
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
    // One step over the same period as the master. It starts without sub-pulses; GetStaticPulse
    // makes them on request.
    staticPulse = PulseModule::Add<MasterPulseModule>("PULSE: STATIC", AllOn(1), MasterPulsePeriod);
    staticPulse->StartPulsing(0, 0.0);
}

// Members are destroyed in reverse order of declaration and the manager is declared first, so
// without the explicit reset it would go last, after the banks.
AudioDatabase::~AudioDatabase() {
    // Sub-pulses leave their parents before the parents go.
    allSubPulses.clear();
    // The player lets go of the voices it still holds (each releases its sample's data) while the banks that own
    // the data are still here.
    manager.reset();
}

// The vector owns the module through a unique_ptr, so the returned pointer stays valid while the
// vector grows. The place in the vector is also the module's place in the update order.
SubPulseModule* AudioDatabase::CreateSubPulse(const std::string& name, int stepCount, PulseModule* parent) {
    auto module = PulseModule::Add<SubPulseModule>(name, AllOn(stepCount));
    module->SetSubPulseMode(PeriodMode::SubdivideParent);
    module->SetParentPulse(parent);
    allSubPulses.push_back(std::move(module));
    return allSubPulses.back().get();
}

// The look-up comes before the range check so that key 0 still finds the fast pulse. It uses find,
// not operator[], so a refused count leaves no null entry in the map.
SubPulseModule* AudioDatabase::GetPulse(int stepCount) {
    if (auto it = subPulses.find(stepCount); it != subPulses.end()) {
        return it->second;
    }
    if (stepCount < 1 || stepCount > MaxSubPulseSteps) {
        return nullptr;
    }
    return subPulses[stepCount] = CreateSubPulse(PulseName("SUBPULSE: ", stepCount), stepCount, masterPulse.get());
}

// Works like GetPulse on a map that starts empty, so 0 gives null here.
SubPulseModule* AudioDatabase::GetStaticPulse(int stepCount) {
    if (auto it = staticSubPulses.find(stepCount); it != staticSubPulses.end()) {
        return it->second;
    }
    if (stepCount < 1 || stepCount > MaxSubPulseSteps) {
        return nullptr;
    }
    return staticSubPulses[stepCount] =
               CreateSubPulse(PulseName("STATIC SUBPULSE: ", stepCount), stepCount, staticPulse.get());
}

// The bank lives on the heap, so the reference stays valid when more banks are declared.
AudioDataBank& AudioDatabase::CreateDataBank(const std::string& id, int frequency, bool isCompressed) {
    audioDataBanks.push_back(std::make_unique<AudioDataBank>(id, frequency, isCompressed));
    return *audioDataBanks.back();
}

// Candidates must be in ascending order for the first match to be the closest. With {24000,
// 48000}, an output of 44100 gives 48000, and so does 96000, by falling back to the last. An empty
// list gives the output rate itself.
int AudioDatabase::ChooseBankRate(const std::vector<int>& candidates, int outputRate) {
    for (int rate : candidates) {
        if (rate >= outputRate) {
            return rate;
        }
    }
    return candidates.empty() ? outputRate : candidates.back();
}

int AudioDatabase::SampleBankRate() const {
    // The edition's platform reads the raw 24000 Hz bank only.
    return ChooseBankRate({CoreBankRate}, TWKInfo::OutputSampleRate());
}

// Once a bank is active, further calls return true without reading again. A failed load activates
// nothing, so a later call tries afresh.
bool AudioDatabase::LoadBanks() {
    if (IsBankLoaded()) {
        return true;
    }
    int rate = SampleBankRate();
    if (rate != TWKInfo::OutputSampleRate()) {
        Veldra::Debug::Log("AudioDatabase: Resampling {0} Hz audio to {1} Hz.", rate, TWKInfo::OutputSampleRate());
    }
    return LoadAudioBank(CoreBankId, rate);
}

bool AudioDatabase::LoadAudioBank(const std::string& id, int sampleRate) {
    AudioDataBank* found = nullptr;
    for (const auto& bank : audioDataBanks) {
        // Compressed banks are passed over, so a raw bank with the same id and rate is found even
        // when declared after one.
        if (bank->Id() == id && bank->Frequency() == sampleRate && !bank->IsCompressed()) {
            found = bank.get();
            break;
        }
    }
    if (!found) {
        Veldra::Debug::Log("AudioDatabase: Failed to find {0} audio bank '{1}' for {2} kHz.",
                           std::string("uncompressed"), id, sampleRate);
        return false;
    }
    if (!found->Load()) {
        Veldra::Debug::Log("AudioDatabase: Failed to load audio bank '{0}' for {1} kHz.", id, sampleRate);
        return false;
    }
    // Added only after Load succeeded, so sample look-ups never reach a bank that failed to load.
    activeAudioDataBanks.push_back(found);
    return true;
}

// When two active banks hold the same name, the one loaded first wins.
AudioSampleData* AudioDatabase::GetSampleData(const std::string& name) const {
    for (AudioDataBank* bank : activeAudioDataBanks) {
        if (AudioSampleData* sample = bank->GetSampleData(name)) {
            return sample;
        }
    }
    Veldra::Debug::Log("AudioDatabase: Failed to find data for sample '{0}'.", name);
    return nullptr;
}

AudioDataBank* AudioDatabase::GetSampleBank(const std::string&) const {
    return nullptr;
}

const std::vector<std::string>& AudioDatabase::BuiltInLoadouts() {
    static const std::vector<std::string> names = [] {
        // These three come first so that the city loadouts after them can build on them.
        std::vector<std::string> v = {"Audio/Loadouts/ui", "Audio/Loadouts/common", "Audio/Loadouts/city"};
        for (const char* city :
             {"london",    "london1960", "paris",           "paris1937",  "nyc",          "nyc1972",  "berlin",
              "hongkong",  "osaka",      "saintpetersburg", "montreal",   "melbourne",    "saopaulo", "shanghai",
              "seoul",     "stockholm",  "cairo",           "auckland",   "sanfrancisco", "canberra", "washingtondc",
              "mumbai",    "istanbul",   "singapore",       "barcelona",  "santiago",     "lagos",    "chicago",
              "chongqing", "budapest",   "nanjing",         "addisababa", "tashkent",     "menu",     "tutorial",
              "faq"}) {
            v.push_back(std::string("Audio/Loadouts/Cities/") + city);
        }
        return v;
    }();
    return names;
}

// The callback reads the map when it is called, not when it is made, so it sees loadouts stored in
// the meantime. It holds `this` and must not outlive the database.
AudioLoadout::Lookup AudioDatabase::LoadoutLookup() const {
    return [this](const std::string& id) { return GetLoadout(id); };
}

// Asking for a step count also creates its sub-pulse if there is none yet. A count that GetPulse
// refuses gives 0.
AudioLoadout::PulseSteps AudioDatabase::PulseStepsOf() {
    return [this](int stepCount) {
        SubPulseModule* pulse = GetPulse(stepCount);
        return pulse ? static_cast<int>(pulse->Steps().size()) : 0;
    };
}

std::shared_ptr<AudioLoadout> AudioDatabase::AddLoadout(const JSON::Dictionary& document) {
    auto loadout = AudioLoadout::FromJSON(&document, LoadoutLookup(), PulseStepsOf());
    if (loadout) {
        // A loadout with an id already in the map replaces the earlier one; holders of the old
        // shared pointer keep it alive.
        loadouts[loadout->Id()] = loadout;
    }
    return loadout;
}

bool AudioDatabase::LoadLoadouts() {
    for (const std::string& path : BuiltInLoadouts()) {
        JSON::Value root;
        try {
            root = JSON::Load(path);
        } catch (const JSON::Error&) {
            // A read error becomes an empty value, so it takes the same log-and-skip path as an
            // empty document.
            root = JSON::Value();
        }
        if (!root) {
            Veldra::Debug::Log("AudioDatabase: Failed to load {0} as JSON.", path);
            continue;
        }
        std::shared_ptr<AudioLoadout> loadout;
        // Catching here limits a malformed document to its own loadout; the loop goes on with the
        // next path.
        try {
            auto document = JSON::ToDictionary(root);
            loadout = document ? AddLoadout(*document) : nullptr;
        } catch (const std::exception& error) {
            Veldra::Debug::LogWarning("AudioDatabase: {0}", std::string(error.what()));
            loadout = nullptr;
        }
        if (!loadout) {
            Veldra::Debug::Log("AudioDatabase: Failed to parse {0}.", path);
        }
    }
    return true;
}

bool AudioDatabase::LoadUgc(const std::vector<std::string>& folders) {
    for (const std::string& folder : folders) {
        std::string file = folder + "/" + "audio.json";
        std::string name = std::filesystem::path(folder).filename().string();
        // A path with a trailing slash has an empty file name: for "mods/oslo/" the name is taken
        // from the parent path "mods/oslo", giving "oslo".
        if (name.empty()) {
            name = std::filesystem::path(folder).parent_path().filename().string();
        }
        auto text = BoundedFile::ReadText(file, FileKind::UgcCity, "AudioDatabase");
        if (!text) {
            continue;
        }
        JSON::Value root = JSON::LoadFromString(*text);
        auto document = JSON::ToDictionary(root);
        // A root that is not a dictionary is passed on as a null document.
        auto loadout = AudioLoadout::FromUGC(document ? &*document : nullptr, name, LoadoutLookup(), PulseStepsOf());
        if (!loadout) {
            Veldra::Debug::Log("AudioDatabase: Failed to parse UGC audio loadout in {0}.", name);
            continue;
        }
        loadouts[loadout->Id()] = loadout;
    }
    return true;
}

std::shared_ptr<AudioLoadout> AudioDatabase::GetLoadout(const std::string& id) const {
    auto it = loadouts.find(id);
    return it == loadouts.end() ? nullptr : it->second;
}

void AudioDatabase::UpdatePulses() {
    masterPulse->Update();
    staticPulse->Update();
    for (auto& sub : allSubPulses) {
        sub->Update();
    }
}
