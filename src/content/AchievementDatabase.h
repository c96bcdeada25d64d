#pragma once
// Every achievement definition of the run, in order: the built-in ones (the resource
// "Achievements/DLC01/achievements") first, then those of user-made content folders. Start-up fills it once,
// after the city database, and it is only read afterwards. The database owns the definitions for the whole run.
// Main thread only.

#include "content/AchievementDefinition.h"
#include "engine/BoundedFile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class AchievementDatabase {
public:
    static constexpr const char* BuiltInResource = "Achievements/DLC01/achievements";

    static AchievementDatabase& Instance();

    // The id table the built-in file's ids pass through (the edition's English-to-Chinese table); identity when
    // none is installed. The application installs it before Load.
    static void SetIdTranslation(AchievementDefinition::IdMap translate);
    static bool HasIdTranslation();

    // Reads `resource` (the built-in one unless a test names another): each entry that reads is appended, one
    // that does not is logged and skipped; then the edition's kinds are sorted into their lists. Always true.
    bool Load(std::string_view resource = BuiltInResource);

    // Reads the "achievements.json" of each user-made content folder, in order (the folder's name prefixes the
    // ids); a missing file is skipped silently, a bad entry is logged and skipped. Appends to the main list only.
    // Always true.
    bool LoadUgc(const std::vector<std::string>& ugcPaths);
    static constexpr const char* UgcFileName = "achievements.json";
    // The most bytes such a file may hold: the cap of the other small user-made files (trains, themes).
    static constexpr std::uint64_t UgcFileMaxBytes = BoundedFile::MaxBytes(FileKind::UgcTrains);

    int Count() const { return static_cast<int>(achievements.size()); }
    // The definition at `index`; null (asserted) outside 0..Count-1.
    const AchievementDefinition* Item(int index) const;
    // The first definition of that id, or null.
    const AchievementDefinition* Item(std::string_view id) const;
    const AchievementDefinition* operator[](std::string_view id) const { return Item(id); }
    bool ContainsAchievement(std::string_view id) const { return Item(id) != nullptr; }
    bool CheckPlatformIsSupported(std::string_view) const { return true; }

    // The edition panel's kinds, in database order (built-in definitions only).
    const std::vector<const AchievementDefinition*>& UnlockCityAchievements() const { return unlockCity; }
    const std::vector<const AchievementDefinition*>& UnlockAnyCityAllModeAchievements() const {
        return unlockAnyCityAllMode;
    }
    const std::vector<const AchievementDefinition*>& UnlockAllCityAnyModeAchievements() const {
        return unlockAllCityAnyMode;
    }
    const std::vector<const AchievementDefinition*>& UnlockAllCityAllModeAchievements() const {
        return unlockAllCityAllMode;
    }
    const std::vector<const AchievementDefinition*>& FinishMessionAchievements() const { return finishMession; }
    const std::vector<const AchievementDefinition*>& ScoreLimitAchievements() const { return scoreLimit; }

    // Clears every definition's failure-logged flag (each new game does).
    void ClearLoggedFailures() const;

    // Appends a definition read from a file (or made by a test).
    void Add(AchievementDefinition definition);
    // Drops every definition (tests).
    void Clear();

private:
    // Pointers handed out stay valid while the list grows.
    std::vector<std::unique_ptr<AchievementDefinition>> achievements;
    std::vector<const AchievementDefinition*> unlockCity;
    std::vector<const AchievementDefinition*> unlockAnyCityAllMode;
    std::vector<const AchievementDefinition*> unlockAllCityAnyMode;
    std::vector<const AchievementDefinition*> unlockAllCityAllMode;
    std::vector<const AchievementDefinition*> finishMession;
    std::vector<const AchievementDefinition*> scoreLimit;
    // The user-made folders read, as LoadUgc named them: a later start of the application reads each once.
    std::vector<std::string> ugcFoldersLoaded;
};
