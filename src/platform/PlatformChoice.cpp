/*
 * Turns the text of a setting into a platform object in two steps. FromSetting checks the text
 * against the list in Names and RefusalMessage words the error from that same list, while Create
 * builds the object and moves into it just the services its branch needs. Create does not consult
 * the list, so a new platform needs both an entry there and a branch here.
 */
#include "platform/PlatformChoice.h"

#include "platform/stores/ChinaPlatforms.h"

const std::vector<std::string>& PlatformChoice::Names() {
    static const std::vector<std::string> names = {"android",     "drmfree", "gamecenter", "macappstore",
                                                   "origin",      "ios",     "googleplay", "appgallery",
                                                   "gamecenterchina"};
    return names;
}

std::optional<std::string> PlatformChoice::FromSetting(const char* value) {
    if (value == nullptr || *value == '\0') {
        return std::string(DefaultName);
    }
    // The match is exact and case-sensitive: "ios" is found, "iOS" gives nullopt.
    for (const std::string& name : Names()) {
        if (name == value) {
            return name;
        }
    }
    return std::nullopt;
}

std::string PlatformChoice::RefusalMessage(std::string_view value) {
    std::string message = std::string(SettingName) + ": no platform '" + std::string(value) + "'; the platforms are: ";
    for (std::size_t i = 0; i < Names().size(); ++i) {
        message += (i == 0 ? "" : ", ") + Names()[i];
    }
    return message + ".";
}

bool PlatformChoice::IsArcade(const char* value) {
    // Null is tested first because a string_view must not be built from a null pointer; "true" or
    // "01" count as no.
    return value != nullptr && std::string_view(value) == "1";
}

std::unique_ptr<Platform> PlatformChoice::Create(std::string_view name, AndroidPlatform::Services android,
                                                 macOSGameCenterPlatform::Services gameCenter,
                                                 OriginPlatform::Services origin, StoreServices stores,
                                                 iOSPlatform::Device device, StorePlatforms::Cloud cloud) {
    if (name == "drmfree") {
        return std::make_unique<DRMFreePlatform>();
    }
    if (name == "macappstore") {
        return std::make_unique<MacAppStorePlatform>();
    }
    if (name == "origin") {
        return std::make_unique<OriginPlatform>(std::move(origin));
    }
    if (name == ChinaPlatforms::Name) {
        return ChinaPlatforms::Create(std::move(stores), std::move(device));
    }
    // Every branch returns, so arguments moved from here are never read again further down.
    if (StorePlatforms::Has(name)) {
        return StorePlatforms::Create(name, std::move(android), std::move(stores), std::move(device),
                                      std::move(cloud));
    }
    if (name == "gamecenter") {
        // A plug-in brought by the caller, borrowed or owned, is kept, and `stores` is then left
        // unused.
        if (gameCenter.plugin == nullptr && !gameCenter.ownedPlugin) {
            gameCenter.ownedPlugin = std::make_shared<DesktopGameCenterPlugin>();
            gameCenter.stores = std::move(stores);
        }
        return std::make_unique<macOSGameCenterPlatform>(std::move(gameCenter));
    }
    // Names that no branch took end here, so the result is an Android platform and not null.
    return std::make_unique<AndroidPlatform>(std::move(android));
}
