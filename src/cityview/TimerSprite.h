#pragma once
// The countdown drawn from vector meshes, for the interface (a timer in a panel): the same look as the city's
// batched timer (a dark pie filling clockwise, a ring with a soft inner fringe while it runs back), its centre,
// fringe and ring rebuilt at every change. The centre fades through the tween manager.

#include "cityview/TimerCountdown.h"
#include "engine/Color.h"
#include "engine/TweenHandle.h"
#include "engine/Vector2.h"
#include "framework/FContainer.h"

#include <memory>

class FGeoSprite;
class Theme;

class TimerSprite : public FContainer {
public:
    using TimerDirection = TimerCountdown::TimerDirection;
    static constexpr float SPRITE_FADE_TIME = TimerCountdown::SPRITE_FADE_TIME;
    static constexpr float CENTRE_DIAMETER = 0.8f;
    static constexpr float FRINGE_WIDTH = 0.02f;
    static constexpr float RING_WIDTH = 0.18f;

    // Partition -1: the scene's menu-geometry partition; layer 1. The caller adds it to its container.
    TimerSprite(Vector2 position, float radius, int partitionId = -1, int layer = 1);
    ~TimerSprite() override;

    static int GetAlpha(float completion) { return TimerCountdown::GetAlpha(completion); }
    int GetAlpha() const { return GetAlpha(Completion()); }
    float Completion() const { return countdown.Completion(); }
    void SetCompletion(float value);
    void ForceCompletion(float value);
    float CentreSpriteAlpha() const { return countdown.CentreAlpha(); }
    void SetCentreSpriteAlpha(float value);
    void FadeCentreSprite(float targetAlpha);
    TimerDirection Direction() const { return countdown.Direction(); }
    float Radius() const { return radius; }

    void UpdateGeo();
    void HandleThemeChanged(const Theme* theme);
    void Release();

    FGeoSprite* CentreSprite() const { return centreSprite.get(); }
    FGeoSprite* FringeSprite() const { return fringeSprite.get(); }
    FGeoSprite* RingSprite() const { return ringSprite.get(); }

private:
    void CreateCentreGeometry();
    void CreateFringeGeometry();
    void CreateRingGeometry();
    void Drop(std::unique_ptr<FGeoSprite>& sprite);

    int partitionId;
    int layer;
    float radius;
    TimerCountdown countdown;
    Color32 color{54, 50, 55, 255};
    std::unique_ptr<FGeoSprite> ringSprite;
    std::unique_ptr<FGeoSprite> fringeSprite;
    std::unique_ptr<FGeoSprite> centreSprite;
    TweenHandle centreSpriteTween;
};
