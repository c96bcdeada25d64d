/*
 * Draws the countdown as up to three separate meshes: a centre, a fringe and a ring. A new
 * completion goes through the shared countdown, which may ask for a fade of the centre, and then
 * UpdateGeo drops and recreates the meshes. During a fade the tween calls SetCentreSpriteAlpha,
 * which changes the centre in place and rebuilds only the fringe. The sprites are owned here and
 * are only referenced by the container, so each is removed from it before being destroyed.
 */
#include "cityview/TimerSprite.h"

#include "content/UIConstants.h"
#include "engine/TweenManager.h"
#include "framework/FGeoSprite.h"
#include "framework/Scene.h"
#include "geometry/GeoFactory.h"

#include <algorithm>

TimerSprite::TimerSprite(Vector2 position, float r, int partition, int spriteLayer)
    : partitionId(partition), layer(spriteLayer), radius(r) {
    if (partitionId == -1 && Scene::Current()) {
        partitionId = Scene::Current()->MenuGeoPartitionId();
    }
    // The timer starts full and solid. Completion and partition must be set before
    // HandleThemeChanged, which builds the first meshes from them.
    countdown.Force(1.0f);
    SetPosition(position.x, position.y);
    HandleThemeChanged(nullptr);
}

TimerSprite::~TimerSprite() {
    // The tween's callbacks capture this object, so they must stop before it goes.
    centreSpriteTween.Stop();
    TweenManager::Instance().StopTweensOf(this);
    RemoveAllChildren();
}

void TimerSprite::SetCompletion(float value) {
    if (value == Completion()) {
        return;
    }
    // Leaving 0 makes the centre solid again, and a fade still running would overwrite that. The
    // test has to come before the countdown stores the new value.
    if (Completion() == 0.0f) {
        centreSpriteTween.Stop();
    }
    switch (countdown.SetCompletion(value)) {
    case TimerCountdown::Fade::Out:
        FadeCentreSprite(0.0f);
        break;
    case TimerCountdown::Fade::In:
        FadeCentreSprite(1.0f);
        break;
    case TimerCountdown::Fade::None:
        break;
    }
    UpdateGeo();
}

void TimerSprite::ForceCompletion(float value) {
    centreSpriteTween.Stop();
    countdown.Force(value);
    UpdateGeo();
}

void TimerSprite::SetCentreSpriteAlpha(float value) {
    countdown.SetCentreAlpha(std::clamp(value, 0.0f, 1.0f));
    if (centreSprite) {
        // At completion 0.5 the timer's alpha is 127, so a centre alpha of 0.5 gives 63.
        centreSprite->SetAlpha(static_cast<int>(static_cast<float>(GetAlpha()) * CentreSpriteAlpha()));
    }
    // The fringe takes the centre's alpha as an input to its geometry, so it can't be adjusted in
    // place like the centre. At completion 0 or 1 there is no fringe to rebuild.
    Drop(fringeSprite);
    if (Completion() > 0.0f && Completion() < 1.0f) {
        CreateFringeGeometry();
    }
}

void TimerSprite::FadeCentreSprite(float targetAlpha) {
    centreSpriteTween.Stop();
    const float duration = countdown.FadeDuration(targetAlpha);
    // The centre is already at the target, so stopping the old tween was enough.
    if (duration <= 0.0f) {
        return;
    }
    TweenConfig config;
    config.SetTarget(Watch(), this)
        .FloatProp([this] { return CentreSpriteAlpha(); }, [this](float v) { SetCentreSpriteAlpha(v); }, targetAlpha);
    centreSpriteTween = TweenManager::Instance().To(duration, std::move(config));
}

void TimerSprite::Drop(std::unique_ptr<FGeoSprite>& sprite) {
    if (sprite) {
        RemoveChild(sprite.get());
        sprite.reset();
    }
}

void TimerSprite::UpdateGeo() {
    Drop(centreSprite);
    Drop(fringeSprite);
    Drop(ringSprite);
    const float c = Completion();
    // A full timer is a plain circle scaled to the radius, with no fringe or ring; at 0 nothing is
    // drawn.
    if (c >= 1.0f) {
        centreSprite = std::make_unique<FGeoSprite>(GeoFactory::Instance().UnitCircle(), partitionId, layer);
        centreSprite->SetColor(color);
        centreSprite->SetAlpha(static_cast<int>(CentreSpriteAlpha() * static_cast<float>(GetAlpha())));
        centreSprite->SetScale(radius);
        AddChild(centreSprite.get());
    } else if (c > 0.0f) {
        CreateCentreGeometry();
        CreateFringeGeometry();
        CreateRingGeometry();
    }
}

void TimerSprite::CreateCentreGeometry() {
    if (CentreSpriteAlpha() <= 0.0f) {
        return;
    }
    // A solid centre fills the whole radius, a fading one only 0.8 of it to leave room for the
    // ring. For radius 50 that is a centre of 40, a fringe at 41 that is 1 wide and a ring 9 wide.
    const bool solid = CentreSpriteAlpha() >= 1.0f;
    centreSprite = GeoFactory::Instance().GetTimerCentre(solid ? radius : radius * CENTRE_DIAMETER, solid, Completion(),
                                                         partitionId, layer);
    if (centreSprite) {
        centreSprite->SetColor(color);
        centreSprite->SetAlpha(static_cast<int>(CentreSpriteAlpha() * static_cast<float>(GetAlpha())));
        AddChild(centreSprite.get());
    }
}

void TimerSprite::CreateFringeGeometry() {
    // A solid centre already covers the area of the fringe and the ring, so neither is made.
    if (CentreSpriteAlpha() >= 1.0f) {
        return;
    }
    fringeSprite = GeoFactory::Instance().GetTimerFringe(radius * 0.82f, radius * FRINGE_WIDTH, GetAlpha(),
                                                         static_cast<int>(CentreSpriteAlpha() * GetAlpha()),
                                                         Completion(), partitionId, layer);
    if (fringeSprite) {
        fringeSprite->SetColor(color);
        AddChild(fringeSprite.get());
    }
}

void TimerSprite::CreateRingGeometry() {
    if (CentreSpriteAlpha() >= 1.0f) {
        return;
    }
    ringSprite =
        GeoFactory::Instance().GetTimerRing(radius, radius * RING_WIDTH, Completion(), partitionId, layer, nullptr);
    if (ringSprite) {
        ringSprite->SetColor(color);
        ringSprite->SetAlpha(GetAlpha());
        AddChild(ringSprite.get());
    }
}

void TimerSprite::HandleThemeChanged(const Theme* theme) {
    color = UI::Constants::BLACK.GetColor(theme);
    UpdateGeo();
}

void TimerSprite::Release() {
    // This only stops the fade and detaches the timer; its meshes stay until the next rebuild or
    // destruction.
    centreSpriteTween.Stop();
    if (FContainer* parent = container()) {
        parent->RemoveChild(this);
    }
}
