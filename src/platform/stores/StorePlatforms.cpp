/*
 * Turns a platform name into a platform object that carries its own desktop store. Create picks
 * one of three classes; the private holder base of that class makes the store, and the platform
 * base is then constructed over it. The store and the platform live and die as one object, so the
 * platform's unowned reference to its store holds for its whole life.
 */
#include "platform/stores/StorePlatforms.h"

#include "platform/stores/AppGalleryPlatform.h"
#include "platform/stores/GameCenterPlatform.h"
#include "platform/stores/GooglePlayPlatform.h"

namespace {

// The desktop stores are made before the platforms that use them (a private base comes first) and go after them.
struct GameCenterHolder {
    DesktopGameCenterPlugin plugin;
};
struct GooglePlayHolder {
    DesktopGooglePlayGames store;
};
struct AppGalleryHolder {
    DesktopAppGalleryServices desktopServices;
};

// Moves the storage factory out of `cloud` but copies the ids, so the caller's struct is partly
// spent afterwards. The options keep only the address of `plugin`, which must outlive them.
GameCenterPlatform::Options DesktopGameCenterOptions(IGameCenterPlugin& plugin, StorePlatforms::Cloud& cloud) {
    GameCenterPlatform::Options options;
    options.plugin = &plugin;
    options.playerId = cloud.playerId;
    options.deviceId = cloud.deviceId;
    options.makeStorageService = std::move(cloud.makeStorageService);
    return options;
}

GooglePlayPlatform::Options DesktopGooglePlayOptions(IGooglePlayGames& store, StorePlatforms::Cloud& cloud) {
    GooglePlayPlatform::Options options;
    options.store = &store;
    options.profile = std::move(cloud.playProfile);
    return options;
}

class DesktopGameCenterPlatform final : private GameCenterHolder, public GameCenterPlatform {
public:
    DesktopGameCenterPlatform(Device phone, StoreServices stores, StorePlatforms::Cloud cloud)
        : GameCenterPlatform(DesktopGameCenterOptions(plugin, cloud), std::move(phone), std::move(stores)) {}
};

class DesktopGooglePlayPlatform final : private GooglePlayHolder, public GooglePlayPlatform {
public:
    DesktopGooglePlayPlatform(AndroidPlatform::Services android, StoreServices stores, StorePlatforms::Cloud cloud)
        : GooglePlayPlatform(std::move(android), DesktopGooglePlayOptions(store, cloud), std::move(stores)) {}
};

class DesktopAppGalleryPlatform final : private AppGalleryHolder, public AppGalleryPlatform {
public:
    // Objects() is called while the platform base is still being constructed, so the holder has to
    // stay first in the base list: bases are built in that order, whatever the initialiser list
    // says.
    DesktopAppGalleryPlatform(AndroidPlatform::Services android, StoreServices stores)
        : AppGalleryPlatform(std::move(android), desktopServices.Objects(), std::move(stores)) {}
};

} // namespace

// Must accept the same names as Create. The match is exact and case-sensitive: "GooglePlay"
// answers false.
bool StorePlatforms::Has(std::string_view name) {
    return name == "ios" || name == "googleplay" || name == "appgallery";
}

// Each branch moves on only the arguments its platform takes; "appgallery", for one, drops both
// `device` and `cloud`.
std::unique_ptr<Platform> StorePlatforms::Create(std::string_view name, AndroidPlatform::Services android,
                                                 StoreServices stores, iOSPlatform::Device device, Cloud cloud) {
    if (name == "ios") {
        return std::make_unique<DesktopGameCenterPlatform>(std::move(device), std::move(stores), std::move(cloud));
    }
    if (name == "googleplay") {
        return std::make_unique<DesktopGooglePlayPlatform>(std::move(android), std::move(stores), std::move(cloud));
    }
    if (name == "appgallery") {
        return std::make_unique<DesktopAppGalleryPlatform>(std::move(android), std::move(stores));
    }
    return nullptr;
}
