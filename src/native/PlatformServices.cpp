/*
 * Answers each query with a constant and does nothing for the other calls except freeNativeText,
 * so the image data and the callback are never read.
 */
#include "native/PlatformServices.h"

#include <cstdlib>

namespace quelmirx {

std::int32_t GetLocaleCount() { return 0; }
char* GetLocale(std::int32_t) { return nullptr; }
// std::free accepts null, so what GetLocale returns can be passed straight in.
void freeNativeText(char* text) { std::free(text); }

void PrepareHapticEngine() {}
void TriggerHapticLinkStation() {}
void TriggerHapticUnlinkStation() {}
void TriggerHapticAssetHover() {}
void TriggerHapticCloseLine() {}
void ReleaseHapticEngine() {}

std::int32_t CanShareImage() { return 0; }
std::int32_t ShareImage(const std::uint8_t*, std::int32_t) { return 0; }

std::int32_t IsRatingDialogSupported() { return 0; }
void DisplayRatingDialog() {}

void SetIdleTimerDisabled(std::int32_t) {}

void StartCheckingReachability(ReachabilityCallback) {}

} // namespace quelmirx
