#pragma once
// Locale fixtures: locales built from JSON text, and a scratch resource root holding locale files.

#include "text/Locale.h"
#include "text/LocaleDatabase.h"
#include "engine/Engine.h"
#include "base/JSON.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

// A locale from the text of a locale file (the file must describe one).
inline std::shared_ptr<Locale> LocaleFromText(const std::string& text) {
    std::optional<JSON::Dictionary> json = JSON::ToDictionary(JSON::LoadFromString(text));
    return json ? Locale::FromJSON(*json) : nullptr;
}

// A minimal complete locale file.
inline std::string LocaleFile(const std::string& id, const std::string& stringTable = "{}",
                              const std::string& extraMembers = "") {
    return "{\"id\": \"" + id + "\", \"name\": \"" + id + "\", " + extraMembers + (extraMembers.empty() ? "" : ", ") +
           "\"stringTable\": " + stringTable + "}";
}

// Points the engine's resources at a temporary folder for the fixture's lifetime, then puts the root back and
// empties the locale database.
class ScratchResources {
public:
    ScratchResources() : saved(Engine::Get().GetResources().Root()) {
        static int serial = 0;
        root = std::filesystem::temp_directory_path() /
               ("quelmir-res-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
        std::filesystem::create_directories(root / "Locales");
        Engine::Get().GetResources().SetRoot(root.string());
    }
    ~ScratchResources() {
        Engine::Get().GetResources().SetRoot(saved);
        LocaleDatabase::Instance().Clear();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    ScratchResources(const ScratchResources&) = delete;
    ScratchResources& operator=(const ScratchResources&) = delete;

    // Writes the resource `name` (no extension) as a .json file.
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(root / (name + ".json"), std::ios::binary) << text;
    }
    void WriteLocale(const std::string& file, const std::string& text) { Write("Locales/" + file, text); }

private:
    std::filesystem::path root;
    std::string saved;
};
