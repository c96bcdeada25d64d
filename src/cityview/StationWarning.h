#pragma once
// The alarm of a station that is overcrowded or not connected. On screen the station jumps (1.25, then bounces
// 1.1, 1, 1.05, 1) while a disc bursts out of it to radius 216, fading from alpha 25; for a station outside the
// view two rings, 0.3 s apart, sweep out to the distance of the view's centre. The station applies StationScale
// to itself. Each pulse is a fixed timeline advanced by Advance (the caller's frame time).
//
// Pulse credit: switching on gives 1, so the first reservation succeeds; a finished pulse leaves 2, so from
// then on every second reservation does (the warning pulses every two warning periods); switching off gives 0.

#include "engine/Color.h"
#include "engine/Vector2.h"

#include <array>
#include <memory>

class FContainer;
class FInstancedGeoSprite;
class Theme;

class StationWarning {
public:
    static constexpr float DefaultDistanceScale = 6.0f;
    static constexpr float PulseRadius = 216.0f;
    static constexpr int PulseStartAlpha = 25;

    // The discs go into `layer` (the city's station-warning layer) only while a pulse plays.
    StationWarning(FContainer& layer, Vector2 position, const Theme* theme);
    ~StationWarning();
    StationWarning(const StationWarning&) = delete;
    StationWarning& operator=(const StationWarning&) = delete;

    bool IsActive() const { return isActive; }
    void SetIsActive(bool value);
    bool CanPulse() const { return pulseCount > 0; }
    bool ReservePulse();
    void Pulse();
    void DoPulse(float delay);
    bool IsPulsing() const { return flow != Flow::None; }
    void Advance(float dt);
    void Release();

    bool IsOffScreen() const { return isOffScreen; }
    void SetIsOffScreen(bool value) { isOffScreen = value; }
    float GetDistanceScale() const { return distanceScale; }
    void SetDistanceScale(float value) { distanceScale = value; }
    void SetPosition(Vector2 value);

    float StationScale() const { return stationScale; }
    float DiscRadius(int disc) const { return radii[static_cast<std::size_t>(disc)]; }
    int DiscAlpha(int disc) const;
    bool IsDiscShown(int disc) const;
    int PulseCount() const { return pulseCount; }

    // The visible pulse's station scale and disc at `t` seconds after its start (delay included in `t`).
    static float JumpScaleAt(float t);
    static float DiscRadiusAt(float t, float start, float target);
    static int DiscAlphaAt(float t, float start);

    void HandleThemeChanged(const Theme* theme);

private:
    enum class Flow { None, OnScreen, OffScreen };
    void Apply();
    void EndPulse();
    void RemoveDiscs();

    FContainer* layer;
    bool isActive = false;
    std::array<std::unique_ptr<FInstancedGeoSprite>, 3> discs;
    std::array<float, 3> radii{0.0f, 0.0f, 0.0f};
    float stationScale = 1.0f;
    int pulseCount = 0;
    bool isOffScreen = false;
    float distanceScale = DefaultDistanceScale;
    Flow flow = Flow::None;
    float flowTime = 0.0f;
    float flowDelay = 0.0f;
    float pulseTarget = DefaultDistanceScale; // the off-screen rings' radius, fixed when the pulse starts
};
