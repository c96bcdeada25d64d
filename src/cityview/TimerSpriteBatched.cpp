#include "cityview/TimerSpriteBatched.h"

#include "content/UIConstants.h"
#include "framework/FInstancedGeoSprite.h"
#include "framework/FStage.h"
#include "geometry/GeoFactory.h"

#include <algorithm>
#include <cmath>

TimerSpriteBatched::TimerSpriteBatched(Vector2 position, float r, int partitionId, int layer) : radius(r) {
    SetPosition(position);
    pie = std::make_unique<FInstancedGeoSprite>(nullptr, partitionId, layer);
    ring = std::make_unique<FInstancedGeoSprite>(nullptr, partitionId, layer);
    AddChild(ring.get());
    AddChild(pie.get());
    HandleThemeChanged(nullptr);
}

TimerSpriteBatched::~TimerSpriteBatched() {
    RemoveAllChildren();
}

int TimerSpriteBatched::GetAlpha(float c) {
    float opacity;
    if (c < 0.5f) {
        opacity = 0.3f + 0.2f * 2.0f * c;
    } else if (c < 0.75f) {
        opacity = 0.5f + 0.2f * 4.0f * (c - 0.5f);
    } else {
        opacity = 0.7f + 0.2f * 4.0f * (c - 0.75f);
    }
    return static_cast<int>(255.0f * opacity);
}

void TimerSpriteBatched::SetCompletion(float value) {
    if (value == completion) {
        return;
    }
    if (completion == 0.0f) {
        centreSpriteAlpha = 1.0f;
        direction = TimerDirection::INCREASING;
        fadeTarget = -1.0f;
    } else if (value < completion && direction == TimerDirection::INCREASING) {
        direction = TimerDirection::DECREASING;
        FadeCentreSprite(0.0f);
    } else if (value > completion && direction == TimerDirection::DECREASING) {
        direction = TimerDirection::INCREASING;
        FadeCentreSprite(1.0f);
    }
    completion = value;
    UpdateGeo();
}

void TimerSpriteBatched::ForceCompletion(float value) {
    completion = value;
    centreSpriteAlpha = 1.0f;
    direction = TimerDirection::INCREASING;
    fadeTarget = -1.0f;
    UpdateGeo();
}

void TimerSpriteBatched::SetCentreSpriteAlpha(float value) {
    centreSpriteAlpha = std::clamp(value, 0.0f, 1.0f);
    UpdateGeo();
}

void TimerSpriteBatched::FadeCentreSprite(float targetAlpha) {
    fadeTarget = std::abs(targetAlpha - centreSpriteAlpha) > 0.0f ? targetAlpha : -1.0f;
}

void TimerSpriteBatched::Advance(float dt) {
    if (fadeTarget < 0.0f || !(dt > 0.0f)) {
        return;
    }
    const float step = dt / SPRITE_FADE_TIME;
    if (std::abs(fadeTarget - centreSpriteAlpha) <= step) {
        centreSpriteAlpha = fadeTarget;
        fadeTarget = -1.0f;
    } else {
        centreSpriteAlpha += fadeTarget > centreSpriteAlpha ? step : -step;
    }
    UpdateGeo();
}

float TimerSpriteBatched::OuterRadius() const {
    if (centreSpriteAlpha <= 0.5f) {
        return CENTRE_DIAMETER - 0.05f * (0.5f - centreSpriteAlpha) * 2.0f;
    }
    return CENTRE_DIAMETER;
}

void TimerSpriteBatched::UpdateGeo() {
    GeoFactory& factory = GeoFactory::Instance();
    const int step = factory.TimerStep(completion);
    const int alpha = GetAlpha();
    const float outer = radius * OuterRadius();
    if (step == 0) {
        pie->SetIsVisible(false);
        ring->SetIsVisible(false);
        return;
    }
    const int pieAlpha = static_cast<int>(centreSpriteAlpha * static_cast<float>(alpha));
    if (pie->Geo() != factory.TimerPieGeo(step)) {
        pie->SetGeo(factory.TimerPieGeo(step));
    }
    pie->SetScale(outer);
    pie->SetColor(Color32(color.r, color.g, color.b, static_cast<std::uint8_t>(std::clamp(pieAlpha, 0, 255))));
    pie->SetIsVisible(pieAlpha > 0);
    const bool showRing = centreSpriteAlpha < 1.0f;
    if (showRing && ring->Geo() != factory.TimerRingGeo(step)) {
        ring->SetGeo(factory.TimerRingGeo(step));
    }
    ring->SetScale(outer);
    ring->SetColor(Color32(color.r, color.g, color.b, static_cast<std::uint8_t>(alpha)));
    ring->SetIsVisible(showRing);
}

void TimerSpriteBatched::HandleAddedToStage() {
    FContainer::HandleAddedToStage();
    if (!_stage) {
        return;
    }
    GeoFactory& factory = GeoFactory::Instance();
    const std::shared_ptr<IGraphicsDevice> device = _stage->DevicePtr();
    for (int step = 1; step <= factory.TimerSteps(); ++step) {
        FGeoMeshes::Get(factory.TimerPieGeo(step), device, 0);
        FGeoMeshes::Get(factory.TimerRingGeo(step), device, 0);
    }
    UpdateGeo();
}

void TimerSpriteBatched::HandleThemeChanged(const Theme* theme) {
    color = UI::Constants::BLACK.GetColor(theme);
    UpdateGeo();
}
