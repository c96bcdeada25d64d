#pragma once
// The edition's fixed build flags (Main reports them as its IsMobile, IsTouch, ... properties).

namespace BuildFlags {
constexpr bool IsMobile = true;
constexpr bool IsTouch = true;
constexpr bool IsExpo = false;
constexpr bool IsExhibition = false;
constexpr bool HasLoadingScreen = true;
constexpr bool AreGamesArchivedOnExit = true;
constexpr bool AreGamesArchivedOnLostFocus = true;
constexpr bool IsLocaleSettingManual = true;
constexpr const char* PlatformGroup = "mobile";
} // namespace BuildFlags
