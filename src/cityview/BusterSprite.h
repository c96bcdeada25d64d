#pragma once
// The red error marker of the line editor: a ring and a bar in the theme's error red, shown at a faulty link or
// a refused station edit. The ring goes into the city layer's super-line container, the bar into the
// line-error container; both move, scale and fade together. Main thread only.

#include "engine/Vector2.h"

#include <memory>
#include <string>

class CityLayer;
class FGeoSprite;
class Theme;

class BusterSprite {
public:
    BusterSprite(CityLayer& layer, const Theme* theme);
    ~BusterSprite();
    BusterSprite(const BusterSprite&) = delete;
    BusterSprite& operator=(const BusterSprite&) = delete;

    void SetPosition(Vector2 value);
    Vector2 Position() const { return position; }
    int Alpha() const { return alpha; }
    void SetAlpha(int value);
    float Scale() const { return scale; }
    void SetScale(float value);
    void HandleThemeChanged(const Theme* theme);
    // Takes both sprites off the city; the marker can be placed again with a later position.
    void Release();
    bool IsOnStage() const;
    const FGeoSprite* Circle() const { return circleSprite.get(); }
    const FGeoSprite* Bar() const { return barSprite.get(); }
    std::string ToString() const { return "[BusterSprite]"; }

private:
    std::unique_ptr<FGeoSprite> circleSprite;
    std::unique_ptr<FGeoSprite> barSprite;
    Vector2 position;
    int alpha = 255;
    float scale = 1.0f;
};
