#pragma once
// The operating-system services of the native library that only the Apple platforms have: the locale list, the
// haptic engine, the image share sheet, the store's rating dialog, the screen's idle timer and the reachability
// watch. This desktop build has none of them: each answers "not available" (0, no locales) and does nothing.

#include <cstdint>

namespace quelmirx {

std::int32_t GetLocaleCount();
// A newly allocated NUL-terminated text that the caller frees with freeNativeText; null for an index outside the list.
char* GetLocale(std::int32_t localeIndex);
void freeNativeText(char* text);

void PrepareHapticEngine();
void TriggerHapticLinkStation();
void TriggerHapticUnlinkStation();
void TriggerHapticAssetHover();
void TriggerHapticCloseLine();
void ReleaseHapticEngine();

std::int32_t CanShareImage();
std::int32_t ShareImage(const std::uint8_t* imageData, std::int32_t imageDataLength);

std::int32_t IsRatingDialogSupported();
void DisplayRatingDialog();

void SetIdleTimerDisabled(std::int32_t disabled);

using ReachabilityCallback = void (*)(std::int32_t reachable);
// Starts watching the network; here there is nothing to watch and the callback is never called.
void StartCheckingReachability(ReachabilityCallback reachabilityChangedHandler);

} // namespace quelmirx
