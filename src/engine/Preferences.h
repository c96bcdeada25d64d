#pragma once
// Player preferences: integer and text values by key, kept as one JSON file in the data folder. A key holds one
// value of one kind: setting it as the other kind replaces it.

#include <map>
#include <string>

class Storage;

class Preferences {
public:
    static constexpr const char* FileName = "preferences.json";

    // Reads the file from storage (a missing or damaged file gives no preferences). Without storage nothing is
    // ever read or written (tests).
    explicit Preferences(const Storage* storage);

    bool HasKey(const std::string& key) const { return values.count(key) != 0 || texts.count(key) != 0; }
    int GetInt(const std::string& key, int fallback = 0) const;
    void SetInt(const std::string& key, int value);
    // The text under `key`, or `fallback` when the key holds none.
    std::string GetString(const std::string& key, const std::string& fallback = {}) const;
    void SetString(const std::string& key, std::string value);
    void DeleteKey(const std::string& key);
    // Writes the file atomically; false when that failed (the old file stays).
    bool Save();

private:
    const Storage* storage;
    std::map<std::string, int> values;
    std::map<std::string, std::string> texts;
};
