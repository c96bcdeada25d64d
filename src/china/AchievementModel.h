#pragma once
// The data of the edition's achievement panel: the panel texts of each achievement (read once from
// "Achievements/DLC01/K4XAchievements"), how many of the counted cities are unlocked in each mode, and per-mode
// copies of the texts whose progress line is filled in from those counts. Nothing here is saved: everything but
// the texts read from the file is rebuilt from the achievement database, the cities and the profile at each
// refresh. Main thread only.

#include "base/JSON.h"
#include "content/GameMode.h"

#include <array>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class CityDefinition;

// The panel texts of one achievement. A plain record, copied whole where a copy is asked for.
class AchieveInfoPanelMessage {
public:
    std::string type; // an AchievementType name
    std::string achieveTitleText;
    std::string conditionTitleText;
    std::string conditionText;
    std::string scoreTitleText;
    std::string scoreText;
    std::string progressTitleText;
    std::string progressText;
    std::string progressTitleText01;
    std::string progressText01;
    std::string progressText02;
    std::string progressText03;
    std::string progressText04;
    bool progressImage01 = false;
    bool progressImage02 = false;
    bool progressImage03 = false;
    bool progressImage04 = false;

    // A missing text reads empty (as does one that is no string); a flag reads true only for the JSON value true.
    // The title then goes through the edition's English-to-Chinese table when that has it.
    static AchieveInfoPanelMessage LoadDefinitionFromJson(const JSON::Dictionary& json);

    const std::string& AchieveMessageID() const { return achieveTitleText; }
    const std::string& Type() const { return type; }
    // The four-line block by line (0 .. 3).
    std::string& ProgressLine(int line);
    const std::string& ProgressLine(int line) const;
    bool& ProgressImage(int line);
    bool ProgressImage(int line) const;

    bool operator==(const AchieveInfoPanelMessage&) const = default;
};

class AchievementModel {
public:
    static constexpr const char* ResourcePath = "Achievements/DLC01/K4XAchievements";
    static constexpr const char* AchievementKey = "achieve";
    // The slot of the all-modes table in a per-mode array; its mode key is FAQ.
    static constexpr int AllModesSlot = 4;
    static constexpr std::array<GameMode, 4> CountedModes = {GameMode::CLASSIC, GameMode::ZEN, GameMode::EXTREME,
                                                             GameMode::SANDBOX};

    using ModeTable = std::map<GameMode, AchieveInfoPanelMessage>;
    using ModeTables = std::array<ModeTable, 5>;

    // Where the counted cities come from: the playable cities in display order and a lookup by id. The city
    // database by default; tests put their own in place.
    struct Cities {
        std::function<std::vector<const CityDefinition*>()> playable;
        std::function<const CityDefinition*(std::string_view id)> find;
    };

    static AchievementModel& Instance();
    // Puts `cities` in place (empty members: the city database again) and answers what it replaced.
    static Cities InstallCities(Cities cities);
    // The city of that id among the installed cities; null when there is none.
    static const CityDefinition* FindCityById(std::string_view id);
    // Empties the model and forgets the file was read (the application's end, tests).
    static void ResetInstance();

    void InitModel();
    void UpdateModel();
    void GenerateUnlockDic();
    // Reads the resource (or `text`, in its place) into the messages; the file is read once per process.
    void LoadAchieveFromResources();
    void LoadAchieveFromText(std::string_view text);
    void GenerateAchModeObjectDic();
    void AddCityNames();
    void GetModeUnlockCityCount(GameMode mode);
    void ClearAllData();

    // A copy of the message of that title; an empty message when there is none.
    AchieveInfoPanelMessage GetDeepCopyAchMsg(const std::string& title) const;
    bool GetTutorialIsDone() const;

    int ClassicUnlockCount() const { return classicUnlockCount; }
    int ZenUnlockCount() const { return zenUnlockCount; }
    int ExtremeUnlockCount() const { return extremeUnlockCount; }
    int SandboxUnlockCount() const { return sandboxUnlockCount; }
    // The count of a counted mode; 0 for any other.
    int UnlockCount(GameMode mode) const;
    const std::map<GameMode, int>& UnlockCountWithModeDic() const { return unlockCountWithModeDic; }
    const std::map<GameMode, std::vector<std::string>>& UnlockCityNameModeDic() const { return unlockCityNameModeDic; }
    const std::vector<std::string>& CityNames() const { return cityNames; }

    // Every message by title, in file order of first appearance (a repeated title replaces the earlier text).
    const std::map<std::string, AchieveInfoPanelMessage>& AchieveMessageDic() const { return achieveMessageDic; }
    const std::vector<std::string>& Titles() const { return titles; }
    const AchieveInfoPanelMessage* FindMessage(const std::string& title) const;
    const std::vector<std::string>& AchieveID() const { return achieveID; }
    const std::map<std::string, ModeTables>& AchieveMessageDic01() const { return achieveMessageDic01; }
    // The message of `mode` in slot `slot` of the title's per-mode tables; null when there is none.
    const AchieveInfoPanelMessage* FindModeMessage(const std::string& title, int slot, GameMode mode) const;

private:
    AchievementModel() = default;
    void ReadMessages(const JSON::Value& root);

    bool loaded = false;
    std::vector<std::string> cityNames;
    int classicUnlockCount = 0;
    int zenUnlockCount = 0;
    int extremeUnlockCount = 0;
    int sandboxUnlockCount = 0;
    std::map<GameMode, int> unlockCountWithModeDic;
    std::map<GameMode, std::vector<std::string>> unlockCityNameModeDic;
    std::array<std::vector<std::string>, 4> unlockCityNames; // by counted mode
    std::map<std::string, AchieveInfoPanelMessage> achieveMessageDic;
    std::vector<std::string> titles; // the keys of achieveMessageDic in file order
    std::vector<std::string> achieveID;
    std::map<std::string, ModeTables> achieveMessageDic01;
};
