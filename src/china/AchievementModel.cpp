/*
 * Supplies the unlock counts and panel texts that achievements are judged and shown with.
 * GenerateUnlockDic asks each counted city whether it is open in each counted mode and refills
 * counts and name lists from nothing. ReadMessages turns JSON into texts keyed by title, and
 * GenerateAchModeObjectDic joins those texts with the counts and the definitions' targets into one
 * copy per mode. The counts must therefore be fresh before that last step, which is the order
 * InitModel and UpdateModel keep.
 */
#include "china/AchievementModel.h"

#include "base/Debug.h"
#include "china/PellwickTool.h"
#include "content/AchievementDatabase.h"
#include "content/CityDatabase.h"
#include "content/CityDefinition.h"
#include "save/Profile.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>
#include <string>

namespace {

// Kept outside the model object, so installed city sources survive ResetInstance.
AchievementModel::Cities& InstalledCities() {
    static AchievementModel::Cities cities;
    return cities;
}

// An installed source wins over the database. The vector is a new one, but the cities it points to
// belong to their source.
std::vector<const CityDefinition*> PlayableCities() {
    const AchievementModel::Cities& cities = InstalledCities();
    if (cities.playable) {
        return cities.playable();
    }
    const std::vector<CityDefinition*>& list = CityDatabase::Instance().PlayableCities();
    return {list.begin(), list.end()};
}

const CityDefinition* FindCity(std::string_view id) {
    const AchievementModel::Cities& cities = InstalledCities();
    // Falls back separately from the list of cities: with only one of the two functions installed,
    // ids from one source are looked up in the other.
    return cities.find ? cities.find(id) : CityDatabase::Instance().Item(id);
}

std::string ReadText(const JSON::Dictionary& json, std::string_view key) {
    return json.GetString(key).value_or(std::string());
}

// Strict on type: a missing key, a number or the text "true" all read as false. The null test
// guards the calls after it.
bool ReadFlag(const JSON::Dictionary& json, std::string_view key) {
    const JSON::Value value = json.Item(key);
    return value.Raw() != nullptr && value.Raw()->is_boolean() && value.Raw()->get<bool>();
}

// Returned by reference so that Instance and ResetInstance can change the pointer itself. It is a
// plain pointer, so only ResetInstance frees the model.
AchievementModel*& Stored() {
    static AchievementModel* model = nullptr;
    return model;
}

} // namespace

// A missing text becomes empty instead of failing the whole entry. That matters later, as
// CheckAchievementE takes an empty progress line to be unused.
AchieveInfoPanelMessage AchieveInfoPanelMessage::LoadDefinitionFromJson(const JSON::Dictionary& json) {
    AchieveInfoPanelMessage message;
    message.type = ReadText(json, "type");
    message.achieveTitleText = ReadText(json, "achieveTitleText");
    message.conditionTitleText = ReadText(json, "conditionTitleText");
    message.conditionText = ReadText(json, "conditionText");
    message.scoreTitleText = ReadText(json, "scoreTitleText");
    message.scoreText = ReadText(json, "scoreText");
    message.progressTitleText = ReadText(json, "progressTitleText");
    message.progressText = ReadText(json, "progressText");
    message.progressTitleText01 = ReadText(json, "progressTitleText01");
    message.progressText01 = ReadText(json, "progressText01");
    message.progressText02 = ReadText(json, "progressText02");
    message.progressText03 = ReadText(json, "progressText03");
    message.progressText04 = ReadText(json, "progressText04");
    message.progressImage01 = ReadFlag(json, "progressImage01");
    message.progressImage02 = ReadFlag(json, "progressImage02");
    message.progressImage03 = ReadFlag(json, "progressImage03");
    message.progressImage04 = ReadFlag(json, "progressImage04");
    // Translated while loading, before the title becomes a key: the tables, the definition lookup
    // and the profile records all use the translated form. A title without a translation stays as
    // it is.
    if (const std::string* chinese = PellwickTool::AchievementEnToChDic().Find(message.achieveTitleText)) {
        message.achieveTitleText = *chinese;
    }
    return message;
}

// Lines count from 0 to 3, and a number outside that range gives the fourth line. The result is a
// reference, so callers can append to the text in place.
std::string& AchieveInfoPanelMessage::ProgressLine(int line) {
    switch (line) {
    case 0: return progressText01;
    case 1: return progressText02;
    case 2: return progressText03;
    default: return progressText04;
    }
}

const std::string& AchieveInfoPanelMessage::ProgressLine(int line) const {
    // Dropping const only shares the switch above, which picks a member and writes nothing.
    return const_cast<AchieveInfoPanelMessage*>(this)->ProgressLine(line);
}

bool& AchieveInfoPanelMessage::ProgressImage(int line) {
    switch (line) {
    case 0: return progressImage01;
    case 1: return progressImage02;
    case 2: return progressImage03;
    default: return progressImage04;
    }
}

bool AchieveInfoPanelMessage::ProgressImage(int line) const {
    return const_cast<AchieveInfoPanelMessage*>(this)->ProgressImage(line);
}

AchievementModel& AchievementModel::Instance() {
    AchievementModel*& model = Stored();
    if (!model) {
        model = new AchievementModel();
    }
    return *model;
}

void AchievementModel::ResetInstance() {
    AchievementModel*& model = Stored();
    delete model;
    model = nullptr;
}

// Hands back the previous sources so that a temporary replacement can be undone. Existing counts
// do not change until GenerateUnlockDic runs again.
AchievementModel::Cities AchievementModel::InstallCities(Cities cities) {
    Cities previous = std::move(InstalledCities());
    InstalledCities() = std::move(cities);
    return previous;
}

const CityDefinition* AchievementModel::FindCityById(std::string_view id) {
    return FindCity(id);
}

void AchievementModel::InitModel() {
    GenerateUnlockDic();
    // Texts already read, also those given through LoadAchieveFromText, are kept and not replaced
    // from the resource.
    if (!loaded) {
        LoadAchieveFromResources();
    }
    GenerateAchModeObjectDic();
}

void AchievementModel::UpdateModel() {
    GenerateUnlockDic();
    GenerateAchModeObjectDic();
}

// Clears only what comes from the cities; texts and titles stay. GetModeUnlockCityCount only ever
// adds, so without this each refresh would add to the old counts.
void AchievementModel::ClearAllData() {
    classicUnlockCount = zenUnlockCount = extremeUnlockCount = sandboxUnlockCount = 0;
    for (auto& list : unlockCityNames) {
        list.clear();
    }
    cityNames.clear();
    unlockCountWithModeDic.clear();
    unlockCityNameModeDic.clear();
}

void AchievementModel::AddCityNames() {
    for (const CityDefinition* city : PlayableCities()) {
        // The city left out here enters no mode's count, nor the total of cities that
        // CheckAchievementC compares with.
        if (city && city->CacheId() != "DragonBoat") {
            cityNames.push_back(city->CacheId());
        }
    }
}

void AchievementModel::GenerateUnlockDic() {
    ClearAllData();
    AddCityNames();
    for (std::size_t i = 0; i < CountedModes.size(); ++i) {
        const GameMode mode = CountedModes[i];
        GetModeUnlockCityCount(mode);
        unlockCountWithModeDic[mode] = UnlockCount(mode);
        unlockCityNameModeDic[mode] = unlockCityNames[i];
    }
}

// The mode's numeric value selects the counter and the name list, while GenerateUnlockDic reads
// that list by position in CountedModes, so the two orders must agree. Modes beyond the counted
// ones are ignored.
void AchievementModel::GetModeUnlockCityCount(GameMode mode) {
    const int index = static_cast<int>(mode);
    if (index < 0 || index >= static_cast<int>(CountedModes.size())) {
        return;
    }
    int* counts[] = {&classicUnlockCount, &zenUnlockCount, &extremeUnlockCount, &sandboxUnlockCount};
    for (const std::string& name : cityNames) {
        const CityDefinition* city = FindCity(name);
        if (city && city->IsUnlocked(mode)) {
            ++*counts[index];
            // The city is looked up by its cache id, but the list receives its Id.
            unlockCityNames[static_cast<std::size_t>(index)].push_back(city->Id());
        }
    }
}

int AchievementModel::UnlockCount(GameMode mode) const {
    switch (mode) {
    case GameMode::CLASSIC: return classicUnlockCount;
    case GameMode::ZEN: return zenUnlockCount;
    case GameMode::EXTREME: return extremeUnlockCount;
    case GameMode::SANDBOX: return sandboxUnlockCount;
    default: return 0;
    }
}

void AchievementModel::LoadAchieveFromResources() {
    Veldra::Debug::Log("AchievementDatabase: Loading achievements {0}.", std::string(ResourcePath));
    JSON::Value root;
    // A failed load leaves root at its default and still goes on to ReadMessages, so the model
    // ends up marked as loaded.
    try {
        root = JSON::Load(ResourcePath);
    } catch (const JSON::Error& error) {
        Veldra::Debug::LogWarning("AchievementDatabase: {0}", error.what());
    }
    ReadMessages(root);
}

void AchievementModel::LoadAchieveFromText(std::string_view text) {
    ReadMessages(JSON::LoadFromStringQuietly(text));
}

void AchievementModel::ReadMessages(const JSON::Value& root) {
    // Set before anything is parsed, so a bad resource is not read again at each InitModel.
    loaded = true;
    std::optional<JSON::Dictionary> json = JSON::ToDictionary(root);
    if (!json) {
        Veldra::Debug::LogWarning("AchievementDatabase: Failed to parse JSON.");
        return;
    }
    std::optional<JSON::Array> list = json->GetArray(AchievementKey);
    if (!list) {
        return;
    }
    for (int i = 0; i < list->Count(); ++i) {
        std::optional<JSON::Dictionary> element = list->GetDictionary(i);
        if (!element) {
            Veldra::Debug::LogWarning("AchievementDatabase: Failed to load achievement {0}.", i);
            continue;
        }
        AchieveInfoPanelMessage message = AchieveInfoPanelMessage::LoadDefinitionFromJson(*element);
        // Title and score test are taken now because the message is moved into the table below and
        // must not be read after that.
        const std::string title = message.achieveTitleText;
        // Only messages with a score text get per-mode copies in GenerateAchModeObjectDic.
        const bool hasScore = !message.scoreText.empty();
        // Keeps titles in order of first appearance, each once, even when the table entry is
        // replaced.
        if (achieveMessageDic.count(title) == 0) {
            titles.push_back(title);
        }
        achieveMessageDic[title] = std::move(message);
        // A repeated title replaces the earlier text and keeps its one place among the per-mode titles.
        if (hasScore && std::find(achieveID.begin(), achieveID.end(), title) == achieveID.end()) {
            achieveID.push_back(title);
        }
    }
}

// Rebuilds all per-mode texts, so pointers from FindModeMessage go stale here. The shown count is
// capped at the target: with a target of 5, 3 cities read "3/5" and 7 read "5/5". Only modes that
// meet their target add to the "/4" summary.
void AchievementModel::GenerateAchModeObjectDic() {
    achieveMessageDic01.clear();
    Profile& profile = Profile::Instance();
    for (const std::string& title : achieveID) {
        ModeTables tables;
        int completed = 0;
        // Without a definition the mode tables stay empty, and the summary still appears as "0/4".
        const AchievementDefinition* definition = AchievementDatabase::Instance().Item(title);
        for (GameMode mode : CountedModes) {
            ModeTable table;
            const int u = UnlockCount(mode);
            if (definition) {
                const auto& counts = definition->UnlockCountDic();
                if (auto found = counts.find(mode); found != counts.end()) {
                    const int t = found->second;
                    profile.GetOrCreateAchievement(title);
                    AchieveInfoPanelMessage copy = GetDeepCopyAchMsg(title);
                    if (u < t) {
                        copy.progressText = std::to_string(u) + "/" + std::to_string(t);
                        Veldra::Debug::Log("AchievementModel: {0} is not yet unlocked in {1}.", title, mode);
                    } else {
                        copy.progressText = std::to_string(t) + "/" + std::to_string(t);
                        ++completed;
                    }
                    table.emplace(mode, std::move(copy));
                }
            }
            tables[static_cast<std::size_t>(mode)] = std::move(table);
        }
        AchieveInfoPanelMessage all = GetDeepCopyAchMsg(title);
        all.progressText = std::to_string(completed) + "/4";
        // The summary has its own slot after the modes and is stored under FAQ, so a lookup must
        // give both that slot and that mode.
        tables[AllModesSlot].emplace(GameMode::FAQ, std::move(all));
        achieveMessageDic01[title] = std::move(tables);
    }
}

// Returns a copy that callers may change freely; an unknown title gives a blank message, not an
// error.
AchieveInfoPanelMessage AchievementModel::GetDeepCopyAchMsg(const std::string& title) const {
    const AchieveInfoPanelMessage* message = FindMessage(title);
    return message ? *message : AchieveInfoPanelMessage();
}

const AchieveInfoPanelMessage* AchievementModel::FindMessage(const std::string& title) const {
    auto found = achieveMessageDic.find(title);
    return found == achieveMessageDic.end() ? nullptr : &found->second;
}

const AchieveInfoPanelMessage* AchievementModel::FindModeMessage(const std::string& title, int slot,
                                                                 GameMode mode) const {
    auto found = achieveMessageDic01.find(title);
    // The slot is checked before it is used as an index; AllModesSlot itself is valid. A slot
    // whose mode has no target is empty and gives null too.
    if (found == achieveMessageDic01.end() || slot < 0 || slot > AllModesSlot) {
        return nullptr;
    }
    const ModeTable& table = found->second[static_cast<std::size_t>(slot)];
    auto entry = table.find(mode);
    return entry == table.end() ? nullptr : &entry->second;
}

bool AchievementModel::GetTutorialIsDone() const {
    return Profile::Instance().HasPlayedTutorial();
}
