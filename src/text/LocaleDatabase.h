#pragma once
// The locales of the game: reads the built-in locale files once at start-up, keeps the complete ones ordered by
// id, holds the fallback locale ("zh_CN", where missing texts come from) and the current locale, and tells every
// registered ILocalized object when the current locale changes. Main thread only.

#include "text/ILocalized.h"
#include "text/Locale.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class LocaleDatabase {
public:
    // The resource names under "Locales/", in the order they are read.
    static constexpr std::array<std::string_view, 46> LocaleFiles = {
        "en_US", "am",    "ar", "bg",    "ca",    "cs", "cy",    "da",    "de",    "el",   "en_GB", "eo",
        "es_ES", "es_MX", "fi", "fr",    "ga_IE", "hi", "hr",    "hu",    "id",    "it",   "ja",    "ko",
        "mi",    "ms",    "nl", "nn_NO", "no",    "pl", "pt_BR", "pt_PT", "ru",    "sk",   "sr",    "sr_CS",
        "sv_SE", "sv_FI", "tr", "tg",    "th",    "uk", "yo",    "zh_CN", "zh_HK", "zh_TW"};
    static constexpr const char* FallbackLocaleId = "zh_CN";

    // The single database, empty until Load.
    static LocaleDatabase& Instance();

    LocaleDatabase() = default;
    LocaleDatabase(const LocaleDatabase&) = delete;
    LocaleDatabase& operator=(const LocaleDatabase&) = delete;

    // Reads every locale file, logging and skipping the ones that are missing, malformed or incomplete; then sets
    // the fallback, default and current locale. Loading again starts over (registrations stay). Returns true.
    bool Load();

    // The locale at `index` of the ordered list; nullptr outside 0 .. LocaleCount - 1.
    std::shared_ptr<const Locale> GetLocale(int index) const;
    // The first locale in list order with exactly that id, or nullptr.
    std::shared_ptr<const Locale> GetLocale(std::string_view id) const;
    int LocaleCount() const { return static_cast<int>(locales.size()); }
    // The position of that very locale object, or -1.
    int GetIndex(const Locale* locale) const;
    bool IsLocaleSelectable(std::string_view id) const;

    const std::shared_ptr<const Locale>& CurrentLocale() const { return currentLocale; }
    // Changes the current locale without telling anybody.
    void SetCurrentLocale(std::shared_ptr<const Locale> value) { currentLocale = std::move(value); }
    const std::shared_ptr<const Locale>& FallbackLocale() const { return fallbackLocale; }
    const std::string& DefaultLocaleId() const { return defaultLocaleId; }
    // The distinct character sets of the loaded locales, in load order.
    const std::vector<std::string>& Charsets() const { return charsets; }

    // The current locale's id, or none.
    std::optional<std::string> CurrentLocaleId() const;
    // Logs the change; when a loaded locale has the id it becomes current and every live registered object is told
    // (also when it was current already). Registrations whose object has gone are dropped on the way.
    void SetCurrentLocaleId(std::string_view id);

    // The loaded, named locale that best matches a device locale id ("zh-Hant-HK", "en-AU", "nb-NO"), or nullptr.
    std::shared_ptr<const Locale> MatchLocale(std::string_view systemLocaleId) const;

    // Registers an object weakly: it may be destroyed while registered.
    void AddLocalizedObject(ILocalized& localized);
    // Removes the first registration of that very object, if any.
    void RemoveLocalizedObject(const ILocalized& localized);
    // Live registrations (dead ones are counted until the next locale change drops them).
    int LocalizedObjectCount() const { return static_cast<int>(localizedObjects.size()); }

    static bool CanUseIncompleteLocales() { return false; }

    // Inserts a locale as Load does (tests and tools that build locales in code). Returns false for nullptr.
    bool AddLocale(std::shared_ptr<const Locale> locale);
    // Forgets every locale (registrations stay).
    void Clear();

private:
    struct Registration {
        ILocalized* object; // valid while `watch` is alive
        LifeWatch watch;
    };

    std::vector<std::shared_ptr<const Locale>> locales; // ascending by id; a repeated id sits before earlier ones
    std::string defaultLocaleId;
    std::shared_ptr<const Locale> currentLocale;
    std::shared_ptr<const Locale> fallbackLocale;
    std::vector<std::string> charsets;
    std::vector<Registration> localizedObjects;
    std::vector<Registration> notifyScratch; // reused by SetCurrentLocaleId
};
