/*
 * Reads the stored JSON object once, in the constructor, into one map of integers and one of
 * texts. Getters and setters work on those maps alone, so a change reaches the file only through
 * Save, which rebuilds the whole document from them.
 */
#include "engine/Preferences.h"

#include "engine/BoundedFile.h"
#include "engine/Storage.h"

#include <nlohmann/json.hpp>

Preferences::Preferences(const Storage* s) : storage(s) {
    if (!storage) {
        return;
    }
    auto text = storage->ReadText(FileName, BoundedFile::MaxBytes(FileKind::Preferences));
    if (!text) {
        return;
    }
    // With exceptions off, malformed text gives a discarded value, which is not an object and so
    // ends the load.
    nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
    if (!doc.is_object()) {
        return;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        // A number such as 3000000000 does not fit an int and is skipped, as are kinds such as 1.5
        // or true; the next Save then writes the file without them.
        if (it.value().is_number_integer()) {
            auto v = it.value().get<long long>();
            if (v >= INT32_MIN && v <= INT32_MAX) {
                values[it.key()] = static_cast<int>(v);
            }
        } else if (it.value().is_string()) {
            texts[it.key()] = it.value().get<std::string>();
        }
    }
}

int Preferences::GetInt(const std::string& key, int fallback) const {
    auto it = values.find(key);
    return it == values.end() ? fallback : it->second;
}

void Preferences::SetInt(const std::string& key, int value) {
    // Keeps a key in at most one map; otherwise Save would write the old text over the new
    // integer.
    texts.erase(key);
    values[key] = value;
}

std::string Preferences::GetString(const std::string& key, const std::string& fallback) const {
    auto it = texts.find(key);
    return it == texts.end() ? fallback : it->second;
}

void Preferences::SetString(const std::string& key, std::string value) {
    values.erase(key);
    texts[key] = std::move(value);
}

void Preferences::DeleteKey(const std::string& key) {
    values.erase(key);
    texts.erase(key);
}

bool Preferences::Save() {
    if (!storage) {
        return true;
    }
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [k, v] : values) {
        doc[k] = v;
    }
    for (const auto& [k, v] : texts) {
        doc[k] = v;
    }
    // A text that is not UTF-8 is written with replacement characters rather than failing the whole file.
    return storage->WriteAtomic(FileName, doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace));
}
