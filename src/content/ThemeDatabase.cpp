/*
 * Fills a map of themes keyed by name from two sources: the built-in resources and the
 * "theme.json" of each user folder. Both routes end in Add, which lets the first theme of a name
 * win, so a loaded theme is never replaced under a pointer already handed out. The names that came
 * from user folders are remembered apart, which lets UnloadUgc remove just those. Methods that
 * change the map first assert that it may be written.
 */
#include "content/ThemeDatabase.h"

#include "base/Debug.h"
#include "base/SharedReadOnly.h"
#include "engine/BoundedFile.h"

#include <filesystem>

ThemeDatabase& ThemeDatabase::Instance() {
    static ThemeDatabase instance;
    return instance;
}

bool ThemeDatabase::Add(std::unique_ptr<Theme> theme) {
    SharedReadOnly::AssertWritable("the theme database");
    // The reference points into the theme object, which stays put on the heap when its unique_ptr
    // is moved, so it can still serve as the key below.
    const std::string& name = theme->Name();
    if (themes.find(name) != themes.end()) {
        Veldra::Debug::LogWarning("ThemeDatabase: a second theme named '{0}' is ignored.", name);
        return false;
    }
    themes.emplace(name, std::move(theme));
    return true;
}

bool ThemeDatabase::Load() {
    if (loaded) {
        return true;
    }
    SharedReadOnly::AssertWritable("the theme database");
    // Set before reading, so a later call returns at once even when some files failed; failed
    // files are not retried.
    loaded = true;
    for (std::string_view id : ThemeFiles) {
        const std::string path = "Themes/" + std::string(id);
        JSON::Value json = JSON::Load(path);
        if (json.IsNull()) {
            Veldra::Debug::Log("ThemeDatabase: Failed to load JSON for theme '{0}'.", path);
            continue;
        }
        if (std::unique_ptr<Theme> theme = Theme::FromJSON(json)) {
            Add(std::move(theme));
        }
    }
    // Looked up once, after the loop has filled the map. UnloadUgc cannot make this pointer
    // dangle, since it erases only names that LoadUgc itself added.
    menuTheme = Item("Menu");
    colorblindTheme = Theme::FromJSON(JSON::Load("Themes/colorblind"));
    return true;
}

bool ThemeDatabase::LoadUgc(const std::vector<std::string>& folders) {
    SharedReadOnly::AssertWritable("the theme database");
    for (const std::string& folder : folders) {
        const std::filesystem::path folderPath(folder);
        const std::filesystem::path file = folderPath / "theme.json";
        // With an error code the check reports a missing or unreadable path as false instead of
        // throwing.
        std::error_code error;
        if (!std::filesystem::is_regular_file(file, error)) {
            continue;
        }
        std::string ugcId = folderPath.filename().string();
        if (ugcId.empty()) {
            // For "mods/abc/" the filename part is empty, so the parent "mods/abc" gives "abc"; a
            // theme named "Night" then becomes "abc-Night".
            ugcId = folderPath.parent_path().filename().string(); // a folder given with a trailing separator
        }
        std::unique_ptr<Theme> theme;
        if (auto text = BoundedFile::ReadText(file.string(), FileKind::UgcTheme, "ThemeDatabase")) {
            theme = Theme::FromUGC(JSON::LoadFromString(*text), ugcId);
        }
        if (theme) {
            // Copied before the move, because Add destroys the theme when it refuses it. A refused
            // name is not recorded, otherwise UnloadUgc would erase the earlier theme that holds
            // it.
            std::string name = theme->Name();
            if (Add(std::move(theme))) {
                ugcThemeNames.push_back(std::move(name));
            }
        } else {
            Veldra::Debug::Log("ThemeDatabase: Failed to parse UGC theme in {0}.", ugcId);
        }
    }
    return true;
}

void ThemeDatabase::UnloadUgc() {
    SharedReadOnly::AssertWritable("the theme database");
    for (const std::string& name : ugcThemeNames) {
        themes.erase(name);
    }
    ugcThemeNames.clear();
}

const Theme* ThemeDatabase::Item(std::string_view name) const {
    // The map's transparent comparator lets the string_view be looked up without building a
    // std::string.
    auto it = themes.find(name);
    return it != themes.end() ? it->second.get() : nullptr;
}
