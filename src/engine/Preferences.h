#pragma once
// Player preferences: integer values by key, kept as one JSON file in the data folder.

#include <map>
#include <string>

class Storage;

class Preferences {
public:
    static constexpr const char* FileName = "preferences.json";

    // Reads the file from storage (a missing or damaged file gives no preferences). Without storage nothing is
    // ever read or written (tests).
    explicit Preferences(const Storage* storage);

    bool HasKey(const std::string& key) const { return values.count(key) != 0; }
    int GetInt(const std::string& key, int fallback = 0) const;
    void SetInt(const std::string& key, int value);
    void DeleteKey(const std::string& key);
    // Writes the file atomically; false when that failed (the old file stays).
    bool Save();

private:
    const Storage* storage;
    std::map<std::string, int> values;
};
