#pragma once
// The store platforms of QUELMIR_PLATFORM ("ios", "googleplay", "appgallery"), each over our own desktop store
// (DesktopGameCenterPlugin, DesktopGooglePlayGames, DesktopAppGalleryServices), which the platform object owns
// and which answers as a signed-in player.

#include "platform/AndroidPlatform.h"
#include "platform/stores/StoreServices.h"
#include "platform/stores/iOSPlatform.h"

#include <memory>
#include <string_view>

namespace StorePlatforms {

// Whether `name` is one of the store platforms made here.
bool Has(std::string_view name);
// The platform of that name over its desktop store; null for a name that is none of them.
std::unique_ptr<Platform> Create(std::string_view name, AndroidPlatform::Services android, StoreServices stores,
                                 iOSPlatform::Device device = {});

} // namespace StorePlatforms
