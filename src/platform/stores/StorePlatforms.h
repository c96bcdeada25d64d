#pragma once
// The store platforms of QUELMIR_PLATFORM ("ios", "googleplay", "appgallery"), each over our own desktop store
// (DesktopGameCenterPlugin, DesktopGooglePlayGames, DesktopAppGalleryServices), which the platform object owns
// and which answers as a signed-in player. The iOS platform keeps the profile's cloud copies through the storage
// service it is given; Google Play keeps the profile in its desktop store's cloud save.

#include "platform/AndroidPlatform.h"
#include "platform/stores/GooglePlayPlatform.h"
#include "platform/stores/StoreServices.h"
#include "platform/stores/iOSPlatform.h"
#include "platform/storage/PersistentStorageService.h"

#include <functional>
#include <string>

#include <memory>
#include <string_view>

namespace StorePlatforms {

// What the running game hands the platforms besides for their cloud copies.
struct Cloud {
    // iOS: names the profile's cloud file; with `makeStorageService` the platform keeps cloud copies.
    std::string playerId = "default";
    std::string deviceId = "default";
    std::function<std::unique_ptr<PersistentStorageService>()> makeStorageService;
    // Google Play: the profile as its cloud save reads and changes it.
    GooglePlayPlatform::CloudProfile playProfile;
};

// Whether `name` is one of the store platforms made here.
bool Has(std::string_view name);
// The platform of that name over its desktop store; null for a name that is none of them.
std::unique_ptr<Platform> Create(std::string_view name, AndroidPlatform::Services android, StoreServices stores,
                                 iOSPlatform::Device device = {}, Cloud cloud = {});

} // namespace StorePlatforms
