#pragma once
// The edition's three lookup tables: city names from English to Chinese ("CityNameEnToCnDic"), achievement ids
// from an older naming to the current one ("AchievementIdOldToNew"), and achievement ids and titles from English
// to Chinese ("AchievementIdEnToCh"). Each is a text resource of one "key,value" pair per line. Main thread only.
//
// Line format: the whole text is trimmed and split at every line feed; each line is trimmed (so a carriage return
// at its end goes too) and split at every comma; the first field trimmed is the key, the second trimmed the value,
// further fields are ignored. A missing resource, a line without a comma (an empty line inside the text too) or a
// repeated key fails the whole load: it is logged and no table is replaced.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// A table that keeps its pairs in the order they were read.
class PellwickTable {
public:
    using Entry = std::pair<std::string, std::string>;

    // False (nothing added) when the key is already there.
    bool Add(std::string key, std::string value);
    // The value of `key`, or nullptr.
    const std::string* Find(std::string_view key) const;
    bool ContainsKey(std::string_view key) const { return Find(key) != nullptr; }
    // The first key, in file order, whose value equals `value`; nullptr when there is none.
    const std::string* FirstKeyOf(std::string_view value) const;

    const std::vector<Entry>& Entries() const { return entries; }
    int Count() const { return static_cast<int>(entries.size()); }
    bool Empty() const { return entries.empty(); }

private:
    std::vector<Entry> entries;
    std::unordered_map<std::string, std::size_t> index; // key -> position in entries
};

class PellwickTool {
public:
    // Resource names (text resources, no extension).
    static constexpr const char* CityNameResource = "CityNameEnToCnDic";
    static constexpr const char* AchievementOldToNewResource = "AchievementIdOldToNew";
    static constexpr const char* AchievementEnToChResource = "AchievementIdEnToCh";

    // A new table read from "CityNameEnToCnDic"; none when it fails.
    static std::optional<PellwickTable> LoadLocalNameDic();
    // Read their table into the static one; false (the static table unchanged) when it fails. The application
    // calls both, in this order, before the achievements are loaded.
    static bool GetAchievementIdOldToNewTranslate();
    static bool GetAchievementIdEnToChTranslate();

    // Old achievement id -> current id; empty until loaded.
    static const PellwickTable& AchievementTransOldToNewDic();
    static void SetAchievementTransOldToNewDic(PellwickTable value);
    // English achievement id or title -> Chinese; empty until loaded.
    static const PellwickTable& AchievementEnToChDic();
    static void SetAchievementEnToChDic(PellwickTable value);

    // Achievement ids through the loaded tables. A definition's id read from the built-in file: its Chinese id when
    // the English-to-Chinese table has it. A profile record's stored id: first its current name when the
    // old-to-new table has it, then that name's Chinese id likewise. The id a record is written under: the first
    // key, in file order, of the English-to-Chinese table whose value is the id, else the id itself.
    static std::string TranslateDefinitionId(const std::string& readId);
    static std::string TranslateRecordId(const std::string& storedId);
    static std::string StoredRecordId(const std::string& id);

    // The table of a text by the line format; none when a line breaks it (`problem` then says which, if given).
    static std::optional<PellwickTable> ParseTable(std::string_view text, std::string* problem = nullptr);

private:
    static std::optional<PellwickTable> LoadTable(const char* resource);
};
