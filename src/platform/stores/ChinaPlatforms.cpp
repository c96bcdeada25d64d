/*
 * Builds the China platform as one object that also holds the desktop plug-in and anti-addiction
 * kit it runs on. The shorter Create turns environment text into a play-time limit and a real-name
 * outcome and passes them to the longer one, which fills the kit's settings and makes the object.
 * The business id and SKU come from the environment on both paths, read while the object is being
 * constructed. DesktopKitOf finds the kit again from a plain Platform reference.
 */
#include "platform/stores/ChinaPlatforms.h"

#include "platform/stores/DesktopAntiAddictionKit.h"

#include <cstdlib>
#include <string>

namespace {

// Made before the platform that uses them (a private base comes first) and gone after it.
struct ChinaHolder {
    explicit ChinaHolder(DesktopAntiAddictionKit::Settings settings) : kit(std::move(settings)) {}
    DesktopGameCenterPlugin plugin;
    DesktopAntiAddictionKit kit;
};

// An empty variable counts as unset, so both cases give the fallback.
const char* Setting(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : fallback;
}

GameCenterPlatform::Options DesktopOptions(IGameCenterPlugin& plugin) {
    GameCenterPlatform::Options options;
    options.plugin = &plugin;
    return options;
}

GameCenterChinaPlatform::ChinaOptions DesktopChinaOptions(DesktopAntiAddictionKit& kit) {
    GameCenterChinaPlatform::ChinaOptions china;
    china.kit = &kit;
    china.businessId = Setting(ChinaPlatforms::BusinessIdSettingName, ChinaPlatforms::DefaultBusinessId);
    china.sku = Setting(ChinaPlatforms::SkuSettingName, ChinaPlatforms::DefaultSku);
    return china;
}

// Bases are built in the order given here, whatever the initialiser list says: swapped, the
// platform would receive a plug-in and a kit that are not constructed yet.
class DesktopGameCenterChinaPlatform final : private ChinaHolder, public GameCenterChinaPlatform {
public:
    DesktopGameCenterChinaPlatform(Device phone, StoreServices stores, DesktopAntiAddictionKit::Settings settings)
        : ChinaHolder(std::move(settings)),
          GameCenterChinaPlatform(DesktopOptions(plugin), std::move(phone), std::move(stores),
                                  DesktopChinaOptions(kit)) {}

    DesktopAntiAddictionKit& Kit() { return kit; }
};

} // namespace

std::optional<std::chrono::milliseconds> ChinaPlatforms::PlayTimeLimit(const char* value) {
    if (value == nullptr || *value == '\0') {
        return std::nullopt;
    }
    long long seconds = 0;
    for (const char* c = value; *c != '\0'; ++c) {
        // Signs, spaces and decimal points are refused, so "1.5" gives no limit. The size test
        // comes before the multiply: at most 100000000 passes it, so seconds stays within
        // 1000000009 and the later step to milliseconds cannot overflow. "90" ends as 90000 ms.
        if (*c < '0' || *c > '9' || seconds > 100000000) {
            return std::nullopt;
        }
        seconds = seconds * 10 + (*c - '0');
    }
    if (seconds <= 0) {
        return std::nullopt;
    }
    return std::chrono::milliseconds(seconds * 1000);
}

std::unique_ptr<GameCenterChinaPlatform> ChinaPlatforms::Create(StoreServices stores, iOSPlatform::Device device) {
    const char* realName = std::getenv(RealNameSettingName);
    return Create(std::move(stores), std::move(device), PlayTimeLimit(std::getenv(PlaySecondsSettingName)),
                  realName == nullptr || std::string(realName) != "fail");
}

std::unique_ptr<GameCenterChinaPlatform> ChinaPlatforms::Create(StoreServices stores, iOSPlatform::Device device,
                                                                std::optional<std::chrono::milliseconds> limit,
                                                                bool realNameSucceeds) {
    DesktopAntiAddictionKit::Settings settings;
    settings.playTimeLimit = limit;
    settings.realNameSucceeds = realNameSucceeds;
    return std::make_unique<DesktopGameCenterChinaPlatform>(std::move(device), std::move(stores), settings);
}

DesktopAntiAddictionKit* ChinaPlatforms::DesktopKitOf(Platform& platform) {
    // The class is local to this file, so only objects made by Create pass the cast. The platform
    // owns the kit, and the pointer is valid no longer than the platform.
    auto* desktop = dynamic_cast<DesktopGameCenterChinaPlatform*>(&platform);
    return desktop ? &desktop->Kit() : nullptr;
}
