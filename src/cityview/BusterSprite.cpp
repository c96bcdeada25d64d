/*
 * Drives two sprites as one marker: both come from the geometry factory, join separate containers
 * of the city layer, and get each position, alpha and scale together. The marker owns the sprites,
 * the containers only list them.
 */
#include "cityview/BusterSprite.h"

#include "cityview/CityLayer.h"
#include "content/UIConstants.h"
#include "framework/FGeoSprite.h"
#include "geometry/GeoFactory.h"

#include <algorithm>

BusterSprite::BusterSprite(CityLayer& layer, const Theme* theme)
    : circleSprite(GeoFactory::Instance().GetErrorCircle(theme)), barSprite(GeoFactory::Instance().GetErrorBar(theme)) {
    layer.SuperLineLayer().AddChild(circleSprite.get());
    layer.LineErrorLayer().AddChild(barSprite.get());
}

BusterSprite::~BusterSprite() {
    Release();
}

void BusterSprite::SetPosition(Vector2 value) {
    position = value;
    circleSprite->SetPosition(value);
    barSprite->SetPosition(value);
}

// Out-of-range values are stored clamped, so after SetAlpha(300) Alpha() reads 255.
void BusterSprite::SetAlpha(int value) {
    alpha = std::clamp(value, 0, 255);
    circleSprite->SetAlpha(alpha);
    barSprite->SetAlpha(alpha);
}

void BusterSprite::SetScale(float value) {
    scale = value;
    circleSprite->SetScale(value);
    barSprite->SetScale(value);
}

void BusterSprite::HandleThemeChanged(const Theme* theme) {
    const Color32 red = UI::Constants::ERROR_RED.GetColor(theme);
    circleSprite->SetColor(red);
    barSprite->SetColor(red);
}

// May run twice, as the destructor calls it again: a sprite already off its container is skipped.
void BusterSprite::Release() {
    if (circleSprite && circleSprite->container()) {
        circleSprite->RemoveFromContainer();
    }
    if (barSprite && barSprite->container()) {
        barSprite->RemoveFromContainer();
    }
}

bool BusterSprite::IsOnStage() const {
    return circleSprite->container() != nullptr || barSprite->container() != nullptr;
}
