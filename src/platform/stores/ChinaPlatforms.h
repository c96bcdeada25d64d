#pragma once
// The China edition's platform of QUELMIR_PLATFORM ("gamecenterchina"): the Game Center China platform over our
// desktop Game Center and our desktop anti-addiction kit, both owned by the platform object. The kit's play-time
// limit comes from QUELMIR_AA_PLAY_SECONDS (whole seconds; unset, empty or not a positive number: no limit),
// whether its real-name window succeeds from QUELMIR_AA_REAL_NAME ("fail" makes it fail), and the kit's business
// id and SKU from QUELMIR_AA_BUSINESS_ID and QUELMIR_AA_SKU.

#include "platform/stores/GameCenterChinaPlatform.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string_view>

class DesktopAntiAddictionKit;

namespace ChinaPlatforms {

inline constexpr std::string_view Name = "gamecenterchina";
inline constexpr const char* PlaySecondsSettingName = "QUELMIR_AA_PLAY_SECONDS";
inline constexpr const char* RealNameSettingName = "QUELMIR_AA_REAL_NAME";
inline constexpr const char* BusinessIdSettingName = "QUELMIR_AA_BUSINESS_ID";
inline constexpr const char* SkuSettingName = "QUELMIR_AA_SKU";
inline constexpr const char* DefaultBusinessId = "0000000000";
inline constexpr const char* DefaultSku = "0000";

// The limit a value of QUELMIR_AA_PLAY_SECONDS asks for; none for no value or a bad one.
std::optional<std::chrono::milliseconds> PlayTimeLimit(const char* value);

// The platform over its desktop stores and kit, read from the environment.
std::unique_ptr<GameCenterChinaPlatform> Create(StoreServices stores, iOSPlatform::Device device = {});
// The same with the kit's settings given (tests).
std::unique_ptr<GameCenterChinaPlatform> Create(StoreServices stores, iOSPlatform::Device device,
                                                std::optional<std::chrono::milliseconds> playTimeLimit,
                                                bool realNameSucceeds);

// The desktop kit of a platform made here; null for any other platform.
DesktopAntiAddictionKit* DesktopKitOf(Platform& platform);

} // namespace ChinaPlatforms
