#include "platform/AndroidPlatform.h"

#include "base/Debug.h"
#include "engine/Engine.h"
#include "text/Locale.h"
#include "text/LocaleDatabase.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

AndroidPlatform::AndroidPlatform() = default;

bool AndroidPlatform::Start() {
    SetId("android");
    SetHistogramPlatformId("arcade");
    // The edition's Android objects (haptics, share sheet, screen wake) exist only on a phone; the desktop
    // bridge has none to make.
    SetLeaderboardState(PlatformLeaderboardState::Available);
    return true;
}

bool DRMFreePlatform::Start() {
    SetId("drmfree");
    SetHistogramPlatformId("steam");
    SetLeaderboardState(PlatformLeaderboardState::NotSupported);
    return true;
}

LocalizedString AndroidPlatform::GIFMessage() const {
    return LocalizedString(LocaleDatabase::Instance().CurrentLocale(), "");
}

LocalizedString AndroidPlatform::ScreenshotMessage() const {
    return GIFMessage();
}

std::vector<std::string> AndroidPlatform::PreferredLocales() const {
    if (hasPreferredOverride) {
        return preferredLocales;
    }
    std::vector<std::string> out;
    auto addFrom = [&out](const char* value) {
        if (!value || !*value) {
            return;
        }
        std::string list(value);
        std::size_t start = 0;
        while (start <= list.size()) {
            std::size_t colon = list.find(':', start);
            std::string item = list.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
            // "zh_CN.UTF-8@variant" -> "zh_CN"
            item = item.substr(0, item.find_first_of(".@"));
            if (!item.empty() && item != "C" && item != "POSIX") {
                out.push_back(item);
            }
            if (colon == std::string::npos) {
                break;
            }
            start = colon + 1;
        }
    };
    addFrom(std::getenv("LANGUAGE"));
    addFrom(std::getenv("LC_ALL"));
    addFrom(std::getenv("LC_MESSAGES"));
    addFrom(std::getenv("LANG"));
    return out;
}

std::string AndroidPlatform::LocaleId() {
    std::vector<std::string> locales = PreferredLocales();
    if (!locales.empty()) {
        // Dates in English locales follow the device's own English culture.
        std::string culture = locales.front();
        std::replace(culture.begin(), culture.end(), '_', '-');
        Locale::SetDeviceCultureName(culture);
    }
    for (std::size_t i = 0; i < locales.size(); ++i) {
        Veldra::Debug::Log("AndroidPlatform: Platform locale #{0} is {1}.", static_cast<int>(i), locales[i]);
        if (auto match = LocaleDatabase::Instance().MatchLocale(locales[i])) {
            Veldra::Debug::Log("AndroidPlatform: Found a match, as {0}.", match->Id());
            return match->Id();
        }
    }
    return DefaultLocaleId;
}

std::vector<std::string> DRMFreePlatform::GetUgcPaths() {
    std::vector<std::string> out;
    Storage& storage = Engine::Get().GetStorage();
    storage.EnsureFolder("mod");
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(storage.PathOf("mod"), ec)) {
        if (entry.is_directory(ec)) {
            out.push_back(entry.path().string());
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}
