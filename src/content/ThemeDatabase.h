#pragma once
// Every theme by name: the built-in theme files, loaded once at start-up, and themes of user-made content folders.
// Themes live for the whole run and the pointers handed out stay valid, except user themes after UnloadUgc.

#include "content/Theme.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ThemeDatabase {
public:
    // The built-in theme resources, "Themes/" followed by each id, in loading order.
    static constexpr std::array<std::string_view, 38> ThemeFiles = {
        "addisababa", "bvg",     "clipper",    "collserola", "danube",     "ezlink",   "giza",    "han",
        "hop",        "huangpu", "kansai",     "lagoon",     "link",       "luz",      "malaren", "mapocho",
        "menu",       "veldra",  "veldra1937", "veldrasu",   "michigan",   "myki",     "nanjing", "neva",
        "octopus",    "opus",    "potomac",    "subway",     "subway1972", "tashkent", "thane",   "tube",
        "tube1960",   "yangtze", "zhujiang",   "tutorial",   "faq",        "canberra"};

    static ThemeDatabase& Instance();

    // Reads the built-in themes and the colour-blind theme; files that fail are logged and skipped. Only the
    // first call reads; true.
    bool Load();
    // Adds the theme of each folder's "theme.json" under "{folder name}-{name}"; folders without one are skipped.
    // True.
    bool LoadUgc(const std::vector<std::string>& folders);
    // Forgets the themes LoadUgc added (a rescan of user-made content, tests); pointers to them dangle after.
    void UnloadUgc();
    int UgcThemeCount() const { return static_cast<int>(ugcThemeNames.size()); }

    // The theme of that name, or nullptr.
    const Theme* Item(std::string_view name) const;
    const Theme* operator[](std::string_view name) const { return Item(name); }
    // The theme named "Menu", or nullptr.
    const Theme* MenuTheme() const { return menuTheme; }
    // "Themes/colorblind", kept apart from the named themes; nullptr when it did not load.
    const Theme* ColorblindTheme() const { return colorblindTheme.get(); }
    int ThemeCount() const { return static_cast<int>(themes.size()); }

private:
    ThemeDatabase() = default;
    // The first theme of a name is kept, so that pointers handed out never dangle.
    // False when a theme of that name is there already.
    bool Add(std::unique_ptr<Theme> theme);

    std::map<std::string, std::unique_ptr<Theme>, std::less<>> themes;
    const Theme* menuTheme = nullptr;
    std::unique_ptr<Theme> colorblindTheme;
    std::vector<std::string> ugcThemeNames; // the names LoadUgc added
    bool loaded = false;
};
