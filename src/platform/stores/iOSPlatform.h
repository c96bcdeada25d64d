#pragma once
// The iOS base of the platform: the safe area of iPhones with a notch and a home bar, haptics through the haptic
// plug-in (HapticFeedbackAPI) when the player allows them, the default locale and a 16:9 limit on the aspect.
// The device model, the screen and its orientation come through `Device` (a desktop has no iPhone model, so the
// running game sees no safe area unless a model is set). The offsets are worked out once, on first use, from the
// 2D framework's screen; they are the object's own rather than the process's, so that one platform's answers
// never leak into another's. Main thread only.

#include "platform/Platform.h"
#include "platform/stores/StoreServices.h"

#include <functional>
#include <string>

class iOSPlatform : public Platform {
public:
    static constexpr float iPhoneXSideMargin = 0.054187194f;
    static constexpr float iPhoneXBottomMargin = 0.056f;

    struct Device {
        // The system's device model ("iPhone12,1"); empty: none (not a phone).
        std::function<std::string()> model;
        // The environment (SIMULATOR_MODEL_IDENTIFIER for the simulator's "x86_64"); empty: the process's.
        std::function<std::string(const char* name)> environment;
        // The 2D framework screen's size in its units; empty: no width, the installed height.
        std::function<Vector2()> screenSize;
        // Whether the screen is turned landscape-left (the notch on the left); empty: no.
        std::function<bool()> isLandscapeLeft;
    };

    iOSPlatform(Device device, StoreServices services);

    void Update() override {}
    std::string LocaleId() override { return DefaultLocaleId; }
    void PrepareHapticEngine() override;
    bool HasHapticEngine() const override;
    void TriggerHapticEvent(HapticEventType type) override;
    void ReleaseHapticEngine() override;
    float SafeAreaHeight() const override;
    Vector2 GetSafeAreaOffset(CardinalDirection anchor) const override;
    float GetMaximumAspectRatio() const override { return 1.7777778f; }

    bool IsiPhoneX() const;

protected:
    const StoreServices& Services() const { return services; }
    StoreServices services;

private:
    std::string DeviceModel() const;
    Vector2 ScreenSize() const;
    void CalculateOffsets() const;

    Device device;
    // Worked out on first use; notchOffset.x below 0 until then. Tri-states: -1 not known yet.
    mutable Vector2 notchOffset{-1.0f, -1.0f};
    mutable Vector2 curvedCornersOffset{0.0f, 0.0f};
    mutable Vector2 negativeNotchOffset{0.0f, 0.0f};
    mutable Vector2 negativeCurvedCornersOffset{0.0f, 0.0f};
    mutable Vector2 homeBarOffset{0.0f, 0.0f};
    mutable int isiPhoneX = -1;
    mutable int hasHapticEngine = -1;
};
