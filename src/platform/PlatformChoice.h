#pragma once
// Which platform object the game constructs: the setting QUELMIR_PLATFORM names one of the platforms built
// (each over its stand-in services); unset or empty gives the Android platform, as the edition ships. A name
// that is no platform is refused with the list of names. "gamecenter" is the desktop platform that keeps the
// profile (and, in the arcade edition, QUELMIR_ARCADE=1, the saved games) in the cloud. "drmfree" has no store
// service (and reads user-made content); "macappstore" and "origin" are the desktop store variants built on it.
// "gamecenterchina" is the China edition's Game Center platform with anti-addiction sub-profiles over our desktop
// anti-addiction kit (platform/stores/ChinaPlatforms.h).

#include "platform/AndroidPlatform.h"
#include "platform/DRMFreePlatform.h"
#include "platform/macOSGameCenterPlatform.h"
#include "platform/stores/StorePlatforms.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace PlatformChoice {

inline constexpr const char* SettingName = "QUELMIR_PLATFORM";
inline constexpr const char* DefaultName = "android";
// "1" makes the cloud platform the arcade edition's.
inline constexpr const char* ArcadeSettingName = "QUELMIR_ARCADE";

// The names, in the order the refusal lists them.
const std::vector<std::string>& Names();
// The platform a setting's value names: the default for none or an empty one; none for an unknown name.
std::optional<std::string> FromSetting(const char* value);
// "QUELMIR_PLATFORM: no platform 'x'; the platforms are: android, drmfree, gamecenter, macappstore,
// origin."
std::string RefusalMessage(std::string_view value);
// Whether a value of QUELMIR_ARCADE asks for the arcade edition: "1" only.
bool IsArcade(const char* value);
// A new platform object of that name (the default for an unknown one); the Android platform takes `android`, the
// cloud platform `gameCenter`, the desktop store `origin`, the store platforms ("ios", "googleplay", "appgallery",
// and "gamecenter" without a plug-in of its own, which then gets our desktop Game Center) `stores` over their
// desktop stores.
std::unique_ptr<Platform> Create(std::string_view name, AndroidPlatform::Services android,
                                 macOSGameCenterPlatform::Services gameCenter = {},
                                 OriginPlatform::Services origin = {}, StoreServices stores = {},
                                 iOSPlatform::Device device = {}, StorePlatforms::Cloud cloud = {});

} // namespace PlatformChoice
