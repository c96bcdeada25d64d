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
    nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
    if (!doc.is_object()) {
        return;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        if (it.value().is_number_integer()) {
            auto v = it.value().get<long long>();
            if (v >= INT32_MIN && v <= INT32_MAX) {
                values[it.key()] = static_cast<int>(v);
            }
        }
    }
}

int Preferences::GetInt(const std::string& key, int fallback) const {
    auto it = values.find(key);
    return it == values.end() ? fallback : it->second;
}

void Preferences::SetInt(const std::string& key, int value) {
    values[key] = value;
}

void Preferences::DeleteKey(const std::string& key) {
    values.erase(key);
}

bool Preferences::Save() {
    if (!storage) {
        return true;
    }
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [k, v] : values) {
        doc[k] = v;
    }
    return storage->WriteAtomic(FileName, doc.dump(2));
}
