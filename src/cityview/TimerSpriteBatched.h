#pragma once
// A station's overcrowding countdown on the map: a dark pie filling clockwise from 12 o'clock as the timer runs,
// darkening from 30 % to 90 % opacity. When the timer runs back the solid pie fades out over up to 1.33 s and a
// ring shows the remaining share instead; it fades back in when the timer runs up again. The pie and the ring are
// the shape factory's kept timer steps (GeoFactory::TimerPieGeo), so a completion change only swaps the shared
// shape its sprites show. The fades advance with Advance (the caller's frame time).

#include "engine/Color.h"
#include "engine/Vector2.h"
#include "framework/FContainer.h"

#include <memory>

class FInstancedGeoSprite;
class Theme;

class TimerSpriteBatched : public FContainer {
public:
    enum class TimerDirection : int { INCREASING = 0, DECREASING = 1 };
    static constexpr float SPRITE_FADE_TIME = 1.33f;
    static constexpr float CENTRE_DIAMETER = 0.8f;

    TimerSpriteBatched(Vector2 position, float radius, int partitionId, int layer);
    ~TimerSpriteBatched() override;

    // 255 x (0.3 + 0.4 c) below 0.5, 255 x (0.5 + 0.8 (c - 0.5)) below 0.75, else 255 x (0.7 + 0.8 (c - 0.75));
    // truncated.
    static int GetAlpha(float completion);
    int GetAlpha() const { return GetAlpha(completion); }

    float Completion() const { return completion; }
    // Running back fades the pie out, running up again fades it in; from 0 the pie starts solid.
    void SetCompletion(float value);
    // Solid pie at `value`, no fade.
    void ForceCompletion(float value);
    float CentreSpriteAlpha() const { return centreSpriteAlpha; }
    void SetCentreSpriteAlpha(float value);
    // Towards `targetAlpha` at 1 / SPRITE_FADE_TIME a second.
    void FadeCentreSprite(float targetAlpha);
    bool IsFading() const { return fadeTarget >= 0.0f; }
    TimerDirection Direction() const { return direction; }
    // The filled part's radius relative to the disc: 0.8, shrinking to 0.75 as the pie fades out.
    float OuterRadius() const;
    float Radius() const { return radius; }

    void Advance(float dt);
    void UpdateGeo();
    // Makes every step's shape and its engine mesh at once, so that a running timer makes nothing later.
    void HandleAddedToStage() override;
    void HandleThemeChanged(const Theme* theme);

    const FInstancedGeoSprite& PieSprite() const { return *pie; }
    const FInstancedGeoSprite& RingSprite() const { return *ring; }

private:
    float radius;
    float completion = 0.0f;
    float centreSpriteAlpha = 1.0f;
    float fadeTarget = -1.0f; // below 0: no fade
    TimerDirection direction = TimerDirection::INCREASING;
    Color32 color{54, 50, 55, 255};
    std::unique_ptr<FInstancedGeoSprite> pie;
    std::unique_ptr<FInstancedGeoSprite> ring;
};
