#pragma once
// The background clear: a unit-square geometry sprite in the city stage's background partition, in the theme's
// background colour. When enabled it keeps itself screen-aligned while the city stage moves, zooms and turns.
// It is created disabled and never added to a stage by this class.

#include "engine/Color.h"
#include "engine/LifeToken.h"
#include "engine/TweenHandle.h"

#include <memory>

class FGeoSprite;
class FStage;
class Scene;

class FClearSprite {
public:
    // Without a scene there is no sprite (every operation then only keeps the colour).
    explicit FClearSprite(Scene* scene = nullptr);
    ~FClearSprite();

    void Update();
    void HandleResolutionChanged() {}
    // The theme's background colour (the day/night pair resolved by the caller): at once, or the quad tweens to it
    // over the theme tween while the clear colour takes it at once.
    void HandleThemeChanged(Color32 background, bool instant);
    // The screen width in points, or the height x the default aspect ratio on screens wider than it.
    static float NativeWidth();

    bool enabled = false;
    FGeoSprite* clearSprite() const { return sprite.get(); }
    const Color& ClearColor() const { return color; }
    void SetClearColor(const Color& value) { color = value; }

private:
    FStage* stage = nullptr;
    std::unique_ptr<FGeoSprite> sprite;
    Color color = Color::White();
    TweenHandle colorTween;
    LifeToken life;
};
