/*
 * Drives one disc sprite through a timed change of scale and alpha, both computed from the elapsed
 * time instead of being accumulated. Starting a pulse configures the sprite, stores the phase and
 * applies the values for time zero; each Advance adds time and applies again until the duration is
 * reached. Configure has to come first, because it creates the sprite that Apply dereferences.
 */
#include "cityview/StationPulse.h"

#include "base/Constants.h"
#include "engine/Easing.h"
#include "framework/FContainer.h"
#include "framework/FInstancedGeoSprite.h"
#include "framework/Scene.h"
#include "geometry/GeoFactory.h"

#include <algorithm>

StationPulse::StationPulse() = default;

StationPulse::~StationPulse() {
    Release();
}

float StationPulse::GetDefaultScale(float cityLayerScale) {
    // At a layer scale of 2 this is 36 x 0.5 / 2 = 9; a layer scale of 0 gives 0 instead of a
    // division by zero.
    return cityLayerScale != 0.0f ? Constants::STATION_SIZE * 0.5f / cityLayerScale : 0.0f;
}

void StationPulse::Configure(FContainer& layer, Vector2 position, Color32 lineColor) {
    phase = Phase::None;
    if (!sprite) {
        const Scene* scene = Scene::Current();
        sprite = std::make_unique<FInstancedGeoSprite>(GeoFactory::Instance().UnitCircle(),
                                                       scene ? scene->StationHighlightPartitionId() : -1, 0);
    }
    sprite->SetPosition(position);
    sprite->SetColor(lineColor);
    // A pulse restarted in the same layer keeps its place there; a sprite still in another layer
    // leaves that one first.
    if (sprite->container() != &layer) {
        if (sprite->container()) {
            sprite->RemoveFromContainer();
        }
        layer.AddChild(sprite.get());
    }
}

void StationPulse::PulseIn(FContainer& layer, Vector2 position, Color32 lineColor, float cityLayerScale) {
    Start(Phase::In, layer, position, lineColor, cityLayerScale);
}

void StationPulse::PulseOut(FContainer& layer, Vector2 position, Color32 lineColor, float cityLayerScale) {
    Start(Phase::Out, layer, position, lineColor, cityLayerScale);
}

void StationPulse::Start(Phase which, FContainer& layer, Vector2 position, Color32 lineColor, float cityLayerScale) {
    Configure(layer, position, lineColor);
    defaultScale = GetDefaultScale(cityLayerScale);
    phase = which;
    time = 0.0f;
    Apply();
}

float StationPulse::Scale() const {
    const float p = std::clamp(time / Duration, 0.0f, 1.0f);
    if (phase == Phase::In) {
        // With a default scale of 18 the disc grows from 1 to 8 x 18 = 144; the other phase
        // shrinks it from 180 to 1.
        return 1.0f + (8.0f * defaultScale - 1.0f) * Easing::Evaluate(EaseType::ExpoOut, p);
    }
    if (phase == Phase::Out) {
        return 10.0f * defaultScale + (1.0f - 10.0f * defaultScale) * Easing::Evaluate(EaseType::CubicIn, p);
    }
    // With no phase running, the sprite's last applied scale is reported, or 0 before the first
    // Configure.
    return sprite ? sprite->scaleX() : 0.0f;
}

int StationPulse::Alpha() const {
    const float p = std::clamp(time / Duration, 0.0f, 1.0f);
    if (phase == Phase::In) {
        return static_cast<int>(StartAlpha * (1.0f - Easing::Evaluate(EaseType::CubicOut, p)));
    }
    if (phase == Phase::Out) {
        return static_cast<int>(1.0f + (StartAlpha - 1.0f) * Easing::Evaluate(EaseType::CircIn, p));
    }
    return sprite ? sprite->color().a : 0;
}

void StationPulse::Apply() {
    sprite->SetScale(Scale());
    Color32 c = sprite->color();
    c.a = static_cast<std::uint8_t>(std::clamp(Alpha(), 0, 255));
    sprite->SetColor(c);
}

void StationPulse::Advance(float dt) {
    if (phase == Phase::None) {
        return;
    }
    time += std::max(0.0f, dt);
    Apply();
    // Apply has already run with progress clamped to 1, so the sprite holds the exact end values
    // before the phase is cleared.
    if (time >= Duration) {
        phase = Phase::None;
        if (sprite->container()) {
            sprite->RemoveFromContainer();
        }
    }
}

void StationPulse::Release() {
    phase = Phase::None;
    if (sprite && sprite->container()) {
        sprite->RemoveFromContainer();
    }
}
