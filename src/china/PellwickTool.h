#pragma once
// The edition's achievement id tables: "AchievementIdOldToNew" and "AchievementIdEnToCh", text resources of one
// comma-separated key and value per line (both trimmed).

#include <map>
#include <optional>
#include <string>
#include <string_view>

class PellwickTool {
public:
    static const std::map<std::string, std::string>& GetAchievementIdOldToNewTranslate();
    static const std::map<std::string, std::string>& GetAchievementIdEnToChTranslate();
    // The English id whose Chinese id equals `chineseId` (the first such entry), if any.
    static std::optional<std::string> GetAchievementIdChToEn(const std::string& chineseId);

    // Parses a table text; lines without a comma or with an empty key are skipped.
    static std::map<std::string, std::string> ParseTable(std::string_view text);
    // Forgets the loaded tables (tests).
    static void Reset();

private:
    static const std::map<std::string, std::string>& Load(const char* resource,
                                                          std::optional<std::map<std::string, std::string>>& cache);
};
