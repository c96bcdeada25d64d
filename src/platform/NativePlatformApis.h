#pragma once
// The operating-system services the Apple platforms reach through the native library: locale list, haptics, image
// sharing, the store's rating dialog, the idle timer, and the network reachability monitor.

#include "engine/Signal.h"

#include <cstdint>
#include <span>
#include <string>

// The native entry points these bind, replaceable for tests (ScopedNativePlatformBindings).
struct NativePlatformBindings {
    std::int32_t (*getLocaleCount)();
    char* (*getLocale)(std::int32_t);
    void (*freeText)(char*);
    void (*prepareHapticEngine)();
    void (*triggerHapticLinkStation)();
    void (*triggerHapticUnlinkStation)();
    void (*triggerHapticAssetHover)();
    void (*triggerHapticCloseLine)();
    void (*releaseHapticEngine)();
    std::int32_t (*canShareImage)();
    std::int32_t (*shareImage)(const std::uint8_t*, std::int32_t);
    std::int32_t (*isRatingDialogSupported)();
    void (*displayRatingDialog)();
    void (*setIdleTimerDisabled)(std::int32_t);
    void (*startCheckingReachability)(void (*)(std::int32_t));

    static NativePlatformBindings& Current();
    static NativePlatformBindings Native();

};

// Puts other bindings in place and restores the previous ones when it goes.
class ScopedNativePlatformBindings {
public:
    explicit ScopedNativePlatformBindings(const NativePlatformBindings& replacement)
        : previous(NativePlatformBindings::Current()) {
        NativePlatformBindings::Current() = replacement;
    }
    ~ScopedNativePlatformBindings() { NativePlatformBindings::Current() = previous; }
    ScopedNativePlatformBindings(const ScopedNativePlatformBindings&) = delete;
    ScopedNativePlatformBindings& operator=(const ScopedNativePlatformBindings&) = delete;

private:
    NativePlatformBindings previous;
};

class LocaleAPI {
public:
    static int GetLocaleCount();
    // The locale tag at that index; empty when the library gives none.
    static std::string GetLocale(int localeIndex);
};

class HapticFeedbackAPI {
public:
    static void PrepareHapticEngine();
    static void TriggerHapticLinkStation();
    static void TriggerHapticUnlinkStation();
    static void TriggerHapticAssetHover();
    static void TriggerHapticCloseLine();
    static void ReleaseHapticEngine();
};

class ShareAPI {
public:
    static bool CanShareImage();
    // Shows the share sheet for the encoded image bytes (read only during the call).
    static bool ShareImage(std::span<const std::uint8_t> imageData);
};

class GameRatingDialogAPI {
public:
    static bool IsRatingDialogSupported();
    static void DisplayRatingDialog();
};

class PowerAPI {
public:
    static void SetIdleTimerDisabled(bool disabled);
};

class ReachabilityAPI {
public:
    ReachabilityAPI() = default;
};

enum class InternetConnectivity : std::int32_t { Unknown = 0, Connected = 1, Disconnected = 2 };

class AppleReachability {
public:
    // The process's monitor, made on first use; it starts the system's watch.
    static AppleReachability& Instance();

    // A monitor that has not started any watch (tests).
    AppleReachability() = default;

    InternetConnectivity Connectivity() const { return connectivity; }
    Signal<InternetConnectivity>& ConnectivityChanged() { return connectivityChanged; }
    static bool IsReachable() { return true; }

    // The watch's report: logs it, and raises ConnectivityChanged when the connectivity it means is new.
    void OnReachabilityChanged(bool reachable);

private:
    static void OnReachabilityChangedCallback(std::int32_t reachable);

    InternetConnectivity connectivity = InternetConnectivity::Unknown;
    Signal<InternetConnectivity> connectivityChanged;
};
