/*
 * Wraps a table of native function pointers in small classes with C++ types. Calls read the table
 * through Current() at the moment they are made, so a replaced table applies from the next call
 * on. The wrappers turn integer answers into bool, copy and release native text, and check sizes
 * before narrowing them. Reachability runs the other way: the library calls back into the one
 * monitor, which keeps the last state and signals changes.
 */
#include "platform/NativePlatformApis.h"

#include "base/Debug.h"
#include "native/PlatformServices.h"

// The values are matched to the struct's fields by position. Many fields share the type void
// (*)(), so two swapped lines would compile and trigger the wrong service; keep this list in the
// order of the declaration.
NativePlatformBindings NativePlatformBindings::Native() {
    return {&quelmirx::GetLocaleCount,
            &quelmirx::GetLocale,
            &quelmirx::freeNativeText,
            &quelmirx::PrepareHapticEngine,
            &quelmirx::TriggerHapticLinkStation,
            &quelmirx::TriggerHapticUnlinkStation,
            &quelmirx::TriggerHapticAssetHover,
            &quelmirx::TriggerHapticCloseLine,
            &quelmirx::ReleaseHapticEngine,
            &quelmirx::CanShareImage,
            &quelmirx::ShareImage,
            &quelmirx::IsRatingDialogSupported,
            &quelmirx::DisplayRatingDialog,
            &quelmirx::SetIdleTimerDisabled,
            &quelmirx::StartCheckingReachability};
}

// Hands out the table by reference, which is how ScopedNativePlatformBindings overwrites it and
// later puts the old values back.
NativePlatformBindings& NativePlatformBindings::Current() {
    static NativePlatformBindings bindings = Native();
    return bindings;
}

int LocaleAPI::GetLocaleCount() { return NativePlatformBindings::Current().getLocaleCount(); }

std::string LocaleAPI::GetLocale(int localeIndex) {
    const NativePlatformBindings& native = NativePlatformBindings::Current();
    char* text = native.getLocale(localeIndex);
    // Building a std::string from a null pointer is undefined, so null becomes an empty string
    // here and nothing is released.
    if (text == nullptr) {
        return {};
    }
    // The copy has to come before the release, since the text is gone afterwards. Both calls use
    // the same table, so the text returns to the library that made it.
    std::string copy(text);
    native.freeText(text);
    return copy;
}

void HapticFeedbackAPI::PrepareHapticEngine() { NativePlatformBindings::Current().prepareHapticEngine(); }
void HapticFeedbackAPI::TriggerHapticLinkStation() { NativePlatformBindings::Current().triggerHapticLinkStation(); }
void HapticFeedbackAPI::TriggerHapticUnlinkStation() { NativePlatformBindings::Current().triggerHapticUnlinkStation(); }
void HapticFeedbackAPI::TriggerHapticAssetHover() { NativePlatformBindings::Current().triggerHapticAssetHover(); }
void HapticFeedbackAPI::TriggerHapticCloseLine() { NativePlatformBindings::Current().triggerHapticCloseLine(); }
void HapticFeedbackAPI::ReleaseHapticEngine() { NativePlatformBindings::Current().releaseHapticEngine(); }

bool ShareAPI::CanShareImage() { return NativePlatformBindings::Current().canShareImage() != 0; }

bool ShareAPI::ShareImage(std::span<const std::uint8_t> imageData) {
    // The native call takes a signed 32-bit length. 2147483647 bytes still fit; one more would
    // turn negative in the cast below, so such an image is refused before the call.
    if (imageData.size() > 0x7fffffffu) {
        return false;
    }
    return NativePlatformBindings::Current().shareImage(imageData.data(),
                                                        static_cast<std::int32_t>(imageData.size())) != 0;
}

bool GameRatingDialogAPI::IsRatingDialogSupported() {
    return NativePlatformBindings::Current().isRatingDialogSupported() != 0;
}
void GameRatingDialogAPI::DisplayRatingDialog() { NativePlatformBindings::Current().displayRatingDialog(); }

void PowerAPI::SetIdleTimerDisabled(bool disabled) {
    NativePlatformBindings::Current().setIdleTimerDisabled(disabled ? 1 : 0);
}

AppleReachability& AppleReachability::Instance() {
    // Built once and not deleted, so a report arriving while the program shuts down still finds a
    // live monitor. The watch is started through the table in place at the first call; bindings
    // swapped in later do not start another.
    static AppleReachability* const monitor = [] {
        auto* made = new AppleReachability();
        NativePlatformBindings::Current().startCheckingReachability(&OnReachabilityChangedCallback);
        return made;
    }();
    return *monitor;
}

// The library takes a plain function pointer without a context argument, so the object is found
// again through Instance().
void AppleReachability::OnReachabilityChangedCallback(std::int32_t reachable) {
    Instance().OnReachabilityChanged(reachable != 0);
}

void AppleReachability::OnReachabilityChanged(bool reachable) {
    Veldra::Debug::Log("Reachability changed to {0}.", reachable ? "True" : "False");
    const InternetConnectivity now = reachable ? InternetConnectivity::Connected : InternetConnectivity::Disconnected;
    // The state begins as Unknown, so the first report raises the signal whichever way it goes; a
    // repeat of the same answer is only logged. The new value is stored before the signal, so a
    // handler that asks Connectivity() sees it.
    if (now != connectivity) {
        connectivity = now;
        connectivityChanged.Raise(now);
    }
}
