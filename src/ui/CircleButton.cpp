/*
 * Turns the button's active, selected and hover state into a target radius and animates the
 * container's scale towards it. A state change runs through UpdateRadius to SetRadius, which moves
 * the hit area at once and then has HandleRadiusChanged start the tween, so touches follow the
 * target while the disc is still moving. Colour takes a parallel path with a tween of its own on
 * the disc sprite. The stored radius and colour are the targets; what is on screen lives in the
 * container and the sprite.
 */
#include "ui/CircleButton.h"

#include "engine/TweenFlow.h"

#include <algorithm>
#include "framework/DropShadow.h"
#include "engine/TweenManager.h"
#include "framework/FInstancedGeoSprite.h"
#include "framework/Scene.h"
#include "geometry/GeoFactory.h"

CircleButton::CircleButton(const Theme* buttonTheme, ButtonContext* context, int layer, int partitionId, bool isMobile,
                           float scale, bool useSmallCircle)
    : HitboxButton(context) {
    touchTolerance = 10.0f;
    inactiveRadius = (isMobile ? DefaultMobileInactiveRadius : DefaultInactiveRadius) * scale;
    activeRadius = (isMobile ? DefaultMobileActiveRadius : DefaultActiveRadius) * scale;
    overRadius = (isMobile ? DefaultMobileOverRadius : DefaultOverRadius) * scale;
    selectedRadius = (isMobile ? DefaultMobileSelectedRadius : DefaultSelectedRadius) * scale;
    // Without a current scene the partition stays -1 and reaches the sprite like that.
    if (partitionId == -1) {
        partitionId = Scene::Current() ? Scene::Current()->MenuGeoPartitionId() : -1;
    }
    AddChild(&circleContainer);
    circleLayer = layer;
    if (layer >= 0) {
        GeoFactory& geo = GeoFactory::Instance();
        circle = std::make_unique<FInstancedGeoSprite>(useSmallCircle ? geo.UnitCircleSmall() : geo.UnitCircle(),
                                                       partitionId, layer);
        circleContainer.AddChild(circle.get());
    }
    // The stored radius is still 0, so this starts the growth to the active radius (20 on desktop
    // at scale 1). The virtual HandleRadiusChanged reached from here is this class's own, since a
    // derived part does not exist yet.
    SetRadius(activeRadius);
    theme = buttonTheme;
}

CircleButton::~CircleButton() {
    // The tween setters capture this button and its sprite, so they stop first. The disc and the
    // shadow are declared after the container and so destroyed before it; unlinking them leaves it
    // no pointers to freed children.
    radiusTween.Stop();
    colorTween.Stop();
    TweenManager::Instance().StopTweensOf(this);
    circleContainer.RemoveAllChildren();
    shadow.reset();
}

bool CircleButton::HasShadow() const {
    return shadow && !shadow->IsReleased();
}

// Turning the shadow off keeps the object so that it can fade. Turning it on again replaces a
// released shadow with a new one, unlinking the old one from the container before freeing it.
void CircleButton::SetHasShadow(bool value) {
    if (value) {
        if (shadow && !shadow->IsReleased()) {
            return;
        }
        if (shadow) {
            circleContainer.RemoveChild(shadow.get());
            shadow.reset();
        }
        // A button without a disc has a negative layer; its shadow goes on layer 0 instead.
        shadow = std::make_unique<DropShadow>(1.0f, std::max(0, circleLayer));
        circleContainer.AddChildAtStart(shadow.get()); // behind the disc
    } else if (shadow) {
        shadow->Release();
    }
}

void CircleButton::ScaleRadii(float factor) {
    inactiveRadius *= factor;
    activeRadius *= factor;
    overRadius *= factor;
    selectedRadius *= factor;
    // A tween left running would keep writing scales on its way to the old target.
    radiusTween.Stop();
    radius *= factor;
    circleContainer.SetScale(radius);
}

void CircleButton::SnapRadius() {
    radiusTween.Stop();
    circleContainer.SetScale(radius);
}

void CircleButton::SetRadius(float value) {
    if (value == radius) {
        return;
    }
    // A new button has no radius yet: it grows from scale 1.
    if (radius > 0.0f && circleContainer.scale() > radius) {
        // A disc drawn larger than the old target, say at 23 on an elastic swing around 20, goes
        // back to 20 first, so the next tween starts from there.
        SnapRadius();
    }
    // Stored before the hook runs, because HandleRadiusChanged reads it as the tween's end value.
    // A radius of 20 gives a hit square from -20 to 20.
    radius = value;
    SetHitbox({-value, -value, 2.0f * value, 2.0f * value});
    HandleRadiusChanged();
}

void CircleButton::HandleRadiusChanged() {
    radiusTween.Stop();
    const float current = circleContainer.scale();
    if (current == radius) {
        return;
    }
    const bool shrinking = current > radius;
    TweenConfig config;
    config.SetTarget(Watch(), this)
        .FloatProp([this] { return circleContainer.scale(); }, [this](float v) { circleContainer.SetScale(v); }, radius)
        .SetEaseType(shrinking ? EaseType::BackIn : EaseType::ElasticOut);
    radiusTween = TweenManager::Instance().To(shrinking ? TWEEN_DURATION : 2.0f * TWEEN_DURATION, std::move(config));
}

void CircleButton::UpdateRadius() {
    // The order is the priority: inactive beats selected, and selected beats hover. With desktop
    // defaults at scale 1, a selected button under the pointer goes to 36, not 24.
    if (!isActive) {
        SetRadius(inactiveRadius);
    } else if (IsSelected()) {
        SetRadius(selectedRadius);
    } else if (isOverState) {
        SetRadius(overRadius);
    } else {
        SetRadius(activeRadius);
    }
}

void CircleButton::SetIsActive(bool value) {
    if (value == isActive) {
        return;
    }
    isActive = value;
    SetIsEnabled(value);
    UpdateRadius();
    HandleActiveChanged();
}

void CircleButton::HandleOverChanged(bool value) {
    isOverState = value;
    UpdateRadius();
}

void CircleButton::HandleSelectedChanged(bool value) {
    HitboxButton::HandleSelectedChanged(value);
    UpdateRadius();
    if (value) {
        MoveToFront();
    }
}

void CircleButton::SetColor(Color32 newColor, bool tween) {
    // Compared with the target, not with the colour on screen: asking again for the colour a tween
    // is heading to leaves that tween running, even when `tween` is false.
    if (newColor == color) {
        return;
    }
    color = newColor;
    if (tween) {
        HandleColorChanged();
        return;
    }
    colorTween.Stop();
    if (circle) {
        circle->SetColor(color);
    }
}

void CircleButton::HandleColorChanged() {
    colorTween.Stop();
    if (!circle) {
        return;
    }
    if (!isVisible()) {
        circle->SetColor(color);
        return;
    }
    // The raw pointer stays valid for the tween because the destructor stops colorTween before the
    // sprite is freed.
    FInstancedGeoSprite* sprite = circle.get();
    TweenConfig config;
    config.SetTarget(Watch(), this)
        .ColorProp([sprite] { return sprite->color().ToColor(); },
                   [sprite](::Color c) { sprite->SetColor(c.ToColor32()); }, color.ToColor())
        .SetEaseType(EaseType::SineInOut);
    colorTween = TweenManager::Instance().To(TWEEN_DURATION, std::move(config));
}

// Ends both animations at their targets rather than where they stand.
void CircleButton::CancelAnimation() {
    circleContainer.SetScale(radius);
    radiusTween.Stop();
    if (circle && circle->color() != color) {
        circle->SetColor(color);
    }
    colorTween.Stop();
}

// Swells to 1.2 times the target in 0.25 s, then settles back in 0.5 s: 20, 24, 20. The hit area
// stays as it is. The flow is kept in radiusTween, so a later radius change or CancelAnimation
// stops it.
void CircleButton::Pulse() {
    auto flow = std::make_shared<TweenFlow>();
    TweenConfig up;
    up.SetTarget(Watch(), this)
        .FloatProp([this] { return circleContainer.scale(); }, [this](float v) { circleContainer.SetScale(v); },
                   1.2f * radius)
        .SetEaseType(EaseType::BackOut);
    TweenConfig back;
    back.SetTarget(Watch(), this)
        .FloatProp([this] { return circleContainer.scale(); }, [this](float v) { circleContainer.SetScale(v); }, radius)
        .SetEaseType(EaseType::ElasticOut);
    flow->Insert(0.0f, 0.25f, std::move(up));
    flow->Insert(0.25f, 0.5f, std::move(back));
    flow->SetTarget(Watch(), this);
    radiusTween = TweenManager::Instance().Add(flow);
}

void CircleButton::HandleThemeChanged(const Theme* newTheme) {
    theme = newTheme;
    if (shadow) {
        shadow->HandleThemeChanged();
    }
}
