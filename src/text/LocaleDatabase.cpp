/*
 * Fills an ordered list of locales from JSON files and answers id and device-language lookups by
 * scanning it from the front. Load clears the list, sends each usable file through AddLocale, and
 * only then picks the fallback, default and current locale, because those choices depend on what
 * was kept. A change by id goes through SetCurrentLocaleId, which also tells the registered
 * objects. Locales are held by shared pointer, so one handed out earlier outlives a Clear or
 * another Load.
 */
#include "text/LocaleDatabase.h"

#include "base/Debug.h"
#include "engine/Engine.h"
#include "text/SystemLocale.h"

#include <algorithm>

namespace {

// Folds ASCII letters only, so the list order does not depend on the C library's locale.
char FoldCase(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The order of the locale list: ids compared without regard to letter case, then byte by byte.
int CompareLocaleIds(std::string_view a, std::string_view b) {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        char x = FoldCase(a[i]);
        char y = FoldCase(b[i]);
        if (x != y) {
            // Compared as unsigned, because plain char may be signed and bytes from 0x80 up would
            // then sort before ASCII.
            return static_cast<unsigned char>(x) < static_cast<unsigned char>(y) ? -1 : 1;
        }
    }
    // When one id is a prefix of the other, the shorter comes first: "es" before "es_ES".
    if (a.size() != b.size()) {
        return a.size() < b.size() ? -1 : 1;
    }
    // Reached only when the ids differ in letter case or not at all: "EN" sorts before "en", and 0
    // means equal byte for byte.
    return a.compare(b) < 0 ? -1 : (a.compare(b) > 0 ? 1 : 0);
}

// Gives at least one part, even for an empty text, so parts[0] in MatchLocale exists. Adjacent
// separators give an empty part: "a__b" becomes "a", "", "b".
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) {
            break;
        }
        start = at + 1;
    }
    return parts;
}

} // namespace

LocaleDatabase& LocaleDatabase::Instance() {
    static LocaleDatabase instance;
    return instance;
}

void LocaleDatabase::Clear() {
    locales.clear();
    charsets.clear();
    currentLocale.reset();
    fallbackLocale.reset();
    defaultLocaleId.clear();
}

bool LocaleDatabase::AddLocale(std::shared_ptr<const Locale> locale) {
    if (!locale) {
        return false;
    }
    // Finds the first locale that does not sort before the new one. Inserting there keeps the
    // order and puts a repeated id in front, so GetLocale by id returns the one added last.
    auto at = std::find_if(locales.begin(), locales.end(), [&](const std::shared_ptr<const Locale>& existing) {
        return CompareLocaleIds(existing->Id(), locale->Id()) >= 0;
    });
    // Must run before the insert below, which moves the pointer out of `locale`.
    if (locale->Charset() && std::find(charsets.begin(), charsets.end(), *locale->Charset()) == charsets.end()) {
        charsets.push_back(*locale->Charset());
    }
    locales.insert(at, std::move(locale));
    return true;
}

bool LocaleDatabase::Load() {
    double started = Engine::Get().Time().RealtimeSinceStartup();
    Clear();
    for (std::string_view file : LocaleFiles) {
        std::string path = "Locales/" + std::string(file);
        JSON::Value root = JSON::Load(path);
        if (root.IsNull()) {
            Veldra::Debug::Log("LocaleDatabase: Failed to load JSON for locale '{0}'.", path);
            continue;
        }
        std::optional<JSON::Dictionary> json = JSON::ToDictionary(root);
        // A root that is not a dictionary and a dictionary that FromJSON rejects both end as
        // nullptr and share the branch below.
        std::shared_ptr<Locale> locale = json ? Locale::FromJSON(*json) : nullptr;
        if (!locale) {
            Veldra::Debug::Log("LocaleDatabase: Failed to parse JSON for locale '{0}'.", path);
            continue;
        }
        if (!locale->IsComplete() && !CanUseIncompleteLocales()) {
            Veldra::Debug::Log("LocaleDatabase: Skipping incomplete locale '{0}'.", locale->Id());
            continue;
        }
        AddLocale(std::move(locale));
    }

    fallbackLocale = GetLocale(FallbackLocaleId);
    Veldra::Debug::Assert(fallbackLocale != nullptr, "LocaleDatabase: The fallback locale '{0}' did not load.",
                          FallbackLocaleId);

    // Tools and tests load the locales without a platform: they start in the edition's default locale.
    defaultLocaleId = SystemLocale::Id();
    // The system id needs an exact match among the loaded locales. If nothing loaded at all, the
    // id stays as it is, and SetCurrentLocaleId then leaves the current locale null.
    if (!GetLocale(defaultLocaleId)) {
        if (fallbackLocale) {
            defaultLocaleId = fallbackLocale->Id();
        } else if (!locales.empty()) {
            // Without the fallback the game still starts, in the first language that loaded.
            defaultLocaleId = locales.front()->Id();
        }
    }
    // Objects registered before Load are told of the new locale here.
    SetCurrentLocaleId(defaultLocaleId);

    double elapsed = Engine::Get().Time().RealtimeSinceStartup() - started;
    Veldra::Debug::Log("LocaleDatabase: Loaded locales in {0}s.", static_cast<float>(elapsed));
    return true;
}

std::shared_ptr<const Locale> LocaleDatabase::GetLocale(int index) const {
    if (index < 0 || index >= LocaleCount()) {
        return nullptr;
    }
    return locales[static_cast<std::size_t>(index)];
}

std::shared_ptr<const Locale> LocaleDatabase::GetLocale(std::string_view id) const {
    for (const auto& locale : locales) {
        if (locale->Id() == id) {
            return locale;
        }
    }
    return nullptr;
}

int LocaleDatabase::GetIndex(const Locale* locale) const {
    for (std::size_t i = 0; i < locales.size(); ++i) {
        if (locales[i].get() == locale) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool LocaleDatabase::IsLocaleSelectable(std::string_view id) const {
    std::shared_ptr<const Locale> locale = GetLocale(id);
    return locale && locale->IsSelectable();
}

std::optional<std::string> LocaleDatabase::CurrentLocaleId() const {
    if (!currentLocale) {
        return std::nullopt;
    }
    return currentLocale->Id();
}

void LocaleDatabase::SetCurrentLocaleId(std::string_view id) {
    Veldra::Debug::Log("LocaleDatabase: Changing locale to {0}.", id);
    // This local pointer keeps the locale alive through the whole walk, even if a handler switches
    // locale or clears the database.
    std::shared_ptr<const Locale> locale = GetLocale(id);
    if (!locale) {
        return;
    }
    // Set before the walk, so a handler that asks for CurrentLocale already sees the new one.
    currentLocale = locale;
    // Drop the registrations whose objects have gone, then tell the rest in order. The walk is over a copy, so
    // handlers may register or remove objects; an object destroyed by an earlier handler is skipped.
    localizedObjects.erase(std::remove_if(localizedObjects.begin(), localizedObjects.end(),
                                          [](const Registration& r) { return !r.watch.IsAlive(); }),
                           localizedObjects.end());
    std::vector<Registration> walk;
    // Takes the buffer out of the member, so a nested call from a handler fills a vector of its
    // own instead of the one being walked. An object that is unregistered during the walk but
    // still alive is still told, since the copy holds it.
    walk.swap(notifyScratch);
    walk.assign(localizedObjects.begin(), localizedObjects.end());
    for (const Registration& registration : walk) {
        if (registration.watch.IsAlive()) {
            registration.object->HandleLocaleChanged(*locale);
        }
    }
    // Drops the copied registrations but keeps the capacity, which the swap hands back for the
    // next change.
    walk.clear();
    notifyScratch.swap(walk);
}

// Makes two attempts: the id with its region, then a substitute chosen by language. "nb-NO"
// becomes "no_NO", which no built-in file provides, and then matches "no".
std::shared_ptr<const Locale> LocaleDatabase::MatchLocale(std::string_view systemLocaleId) const {
    if (systemLocaleId.empty()) {
        return nullptr;
    }
    std::string normalised(systemLocaleId);
    std::replace(normalised.begin(), normalised.end(), '-', '_');
    std::vector<std::string> parts = Split(normalised, '_');
    std::string language = parts[0] == "nb" ? "no" : parts[0];

    auto findNamed = [&](const std::string& candidate) -> std::shared_ptr<const Locale> {
        for (const auto& locale : locales) {
            if (locale->IsSelectable() && locale->Id() == candidate) {
                return locale;
            }
        }
        return nullptr;
    };

    std::string candidate = parts.size() == 1 ? language : language + "_" + parts[1];
    if (candidate == "zh_Hant") {
        // The script subtag alone names no locale, so the region decides: "zh-Hant-HK" gives
        // "zh_HK", any other or no region gives "zh_TW".
        candidate = parts.size() > 2 && parts[2] == "HK" ? "zh_HK" : "zh_TW";
    } else if (candidate == "zh_Hans") {
        candidate = "zh_CN";
    }
    if (auto match = findNamed(candidate)) {
        return match;
    }

    // Languages without a case below fall back to the bare language: "de_AT" tries "de".
    std::string second = language;
    if (language == "en") {
        second = "en_GB";
    } else if (language == "es") {
        // A region that did not match leads to "es_MX", as for "es_AR"; plain "es" leads to
        // "es_ES".
        second = parts.size() > 1 ? "es_MX" : "es_ES";
    } else if (language == "ga") {
        second = "ga_IE";
    } else if (language == "nn") {
        second = "nn_NO";
    } else if (language == "pt") {
        second = "pt_BR";
    } else if (language == "sv") {
        second = "sv_SE";
    } else if (language == "zh") {
        if (parts.size() >= 3 && parts[1] == "Hant") {
            // The first attempt already tried one of this pair, so the other is tried now.
            second = parts[2] == "HK" ? "zh_TW" : "zh_HK";
        } else {
            second = "zh_CN";
        }
    }
    Veldra::Debug::Log("checking again with lcid: {0}", second);
    return findNamed(second);
}

void LocaleDatabase::AddLocalizedObject(ILocalized& localized) {
    // Duplicates are not filtered: an object registered twice is told twice and needs two
    // removals.
    localizedObjects.push_back(Registration{&localized, localized.LocalizedWatch()});
}

void LocaleDatabase::RemoveLocalizedObject(const ILocalized& localized) {
    for (auto it = localizedObjects.begin(); it != localizedObjects.end(); ++it) {
        // A new object can sit at the address of a destroyed one whose entry still lingers.
        // Without the watch test that dead entry would be erased and the live one left registered.
        if (it->object == &localized && it->watch.IsAlive()) {
            localizedObjects.erase(it);
            return;
        }
    }
}
