/*
 * Works out from the device model whether an iPhone has a safe area and a haptic engine, and
 * passes haptic calls to the native plug-in while the setting allows them. Both verdicts are kept
 * after the first question, so a model that changes later has no effect. GetSafeAreaOffset asks
 * IsiPhoneX first and then fills the offsets once; SafeAreaHeight only reads the home bar offset,
 * so it gives the full screen height until that has happened.
 */
#include "platform/stores/iOSPlatform.h"

#include "base/Debug.h"
#include "math/CardinalDirection.h"
#include "platform/NativePlatformApis.h"

#include <charconv>
#include <cstdlib>
#include <optional>

namespace {

// The number after "iPhone" up to the first comma; none when it does not read.
std::optional<int> ModelNumber(const std::string& model) {
    // Needs a model that passed IsPhoneModel, since substr throws on fewer than six characters.
    // "iPhone12,1" leaves "12,1", then "12", and gives 12.
    const std::string_view rest = std::string_view(model).substr(6);
    const std::string_view digits = rest.substr(0, rest.find(','));
    int value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The digits must be used up to the end, so "iPhone1x,1" gives none rather than 1.
    if (error != std::errc() || end != digits.data() + digits.size() || digits.empty()) {
        return std::nullopt;
    }
    return value;
}

bool IsPhoneModel(const std::string& model) {
    return model.rfind("iPhone", 0) == 0;
}

} // namespace

iOSPlatform::iOSPlatform(Device deviceInfo, StoreServices storeServices)
    : services(std::move(storeServices)), device(std::move(deviceInfo)) {}

std::string iOSPlatform::DeviceModel() const {
    std::string model = device.model ? device.model() : std::string();
    Veldra::Debug::Log("iOSPlatform: deviceModel = {0}.", model);
    if (model == "x86_64") {
        if (device.environment) {
            model = device.environment("SIMULATOR_MODEL_IDENTIFIER");
        } else {
            const char* simulated = std::getenv("SIMULATOR_MODEL_IDENTIFIER");
            // A std::string cannot be built from a null pointer, so an unset variable becomes an
            // empty model, which is no phone.
            model = simulated != nullptr ? simulated : "";
        }
        Veldra::Debug::Log("iOSPlatform: Simulated deviceModel = {0}.", model);
    }
    return model;
}

Vector2 iOSPlatform::ScreenSize() const {
    // The base class is named explicitly because this class's SafeAreaHeight calls ScreenSize, and
    // a virtual call would recurse without end.
    return device.screenSize ? device.screenSize() : Vector2{0.0f, Platform::SafeAreaHeight()};
}

bool iOSPlatform::IsiPhoneX() const {
    if (isiPhoneX >= 0) {
        return isiPhoneX == 1;
    }
    static const char* const notched[] = {"iPhone10,3", "iPhone10,6", "iPhone11,8", "iPhone11,2", "iPhone11,4",
                                          "iPhone11,6", "iPhone12,1", "iPhone12,3", "iPhone12,5"};
    const std::string model = DeviceModel();
    if (!IsPhoneModel(model)) {
        Veldra::Debug::Log("iOSPlatform: This device ({0}) does not have a safe area.", model);
        isiPhoneX = 0;
        return false;
    }
    for (const char* known : notched) {
        if (model == known) {
            Veldra::Debug::Log("iOSPlatform: Device {0} has a safe area.", model);
            isiPhoneX = 1;
            return true;
        }
    }
    const std::optional<int> number = ModelNumber(model);
    // Numbers up to 12 count only by the table above, so "iPhone12,8" has no safe area; higher
    // ones are judged by the screen.
    if (number && *number > 12) {
        const Vector2 screen = ScreenSize();
        // Width over height, with 0 for a height below 1 to avoid dividing by zero. 2340 by 1080
        // gives about 2.17 and a safe area, 1920 by 1080 about 1.78 and none.
        const float ratio = screen.y < 1.0f ? 0.0f : screen.x / screen.y;
        const bool has = ratio > 2.0f;
        Veldra::Debug::Log("iOSPlatform: Assuming device {0}, with an aspect ratio of {1}, {2} a safe area.", model,
                           ratio, has ? "has" : "does not have");
        isiPhoneX = has ? 1 : 0;
        return has;
    }
    Veldra::Debug::Log("iOSPlatform: Device {0} does not have a safe area.", model);
    isiPhoneX = 0;
    return false;
}

// Decided by the model number: "iPhone8,1" has an engine, "iPhone7,2" has not, and an unreadable
// number counts as not.
bool iOSPlatform::HasHapticEngine() const {
    if (hasHapticEngine >= 0) {
        return hasHapticEngine == 1;
    }
    const std::string model = DeviceModel();
    if (!IsPhoneModel(model)) {
        Veldra::Debug::Log("iOSPlatform: This device ({0}) does not have a haptic engine.", model);
        hasHapticEngine = 0;
    } else if (const std::optional<int> number = ModelNumber(model); number && *number > 7) {
        Veldra::Debug::Log("iOSPlatform: Assuming device {0} has a haptic engine", model);
        hasHapticEngine = 1;
    } else {
        Veldra::Debug::Log("iOSPlatform: Assuming device {0} does not have a haptic engine.", model);
        hasHapticEngine = 0;
    }
    return hasHapticEngine == 1;
}

void iOSPlatform::PrepareHapticEngine() {
    if (services.HapticsEnabled()) {
        HapticFeedbackAPI::PrepareHapticEngine();
    }
}

void iOSPlatform::ReleaseHapticEngine() {
    if (services.HapticsEnabled()) {
        HapticFeedbackAPI::ReleaseHapticEngine();
    }
}

void iOSPlatform::TriggerHapticEvent(HapticEventType type) {
    if (!services.HapticsEnabled()) {
        return;
    }
    switch (type) {
    case HapticEventType::LinkStation:
        HapticFeedbackAPI::TriggerHapticLinkStation();
        break;
    case HapticEventType::UnlinkStation:
        HapticFeedbackAPI::TriggerHapticUnlinkStation();
        break;
    case HapticEventType::AssetHover:
        HapticFeedbackAPI::TriggerHapticAssetHover();
        break;
    case HapticEventType::CloseLine:
        HapticFeedbackAPI::TriggerHapticCloseLine();
        break;
    case HapticEventType::Default:
        break;
    }
}

float iOSPlatform::SafeAreaHeight() const {
    return ScreenSize().y - homeBarOffset.y;
}

// The other offsets are derived from notchOffset, so it must be set first. A 1000 by 500 screen
// gives about (54.19, 28); the negative ones flip x alone.
void iOSPlatform::CalculateOffsets() const {
    const Vector2 screen = ScreenSize();
    notchOffset = {screen.x * iPhoneXSideMargin, screen.y * iPhoneXBottomMargin};
    homeBarOffset = {0.0f, notchOffset.y};
    curvedCornersOffset = notchOffset;
    negativeNotchOffset = {-notchOffset.x, notchOffset.y};
    negativeCurvedCornersOffset = {-curvedCornersOffset.x, curvedCornersOffset.y};
}

Vector2 iOSPlatform::GetSafeAreaOffset(CardinalDirection anchor) const {
    if (!IsiPhoneX()) {
        return {0.0f, 0.0f};
    }
    // The starting x of -1 marks offsets not worked out yet; a screen width of 0 gives x = 0,
    // which already counts as done.
    if (notchOffset.x < 0.0f) {
        CalculateOffsets();
    }
    // Read at each call, because the device may be turned after the offsets are kept.
    const bool landscapeLeft = device.isLandscapeLeft && device.isLandscapeLeft();
    switch (anchor) {
    case CardinalDirection::WEST:
        return landscapeLeft ? notchOffset : curvedCornersOffset;
    case CardinalDirection::EAST:
        return landscapeLeft ? negativeCurvedCornersOffset : negativeNotchOffset;
    case CardinalDirection::SOUTH:
        return homeBarOffset;
    default:
        return {0.0f, 0.0f};
    }
}
