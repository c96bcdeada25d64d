/*
 * Draws a folded corner as two unit triangles and animates it under the pointer. SetSize scales
 * the two sprites, while hovering scales the whole button, so the two effects multiply and never
 * overwrite each other. Colours depend on the theme and the alternate blend, and a change of
 * either goes through UpdateColors.
 */
#include "menus/DogEarButton.h"

#include "engine/PropertyTween.h"
#include "engine/TweenChain.h"
#include "engine/TweenManager.h"
#include "framework/FGeo.h"
#include "framework/FInstancedGeoSprite.h"
#include "framework/FPath.h"
#include "ui/ScenePartition.h"

namespace {

std::shared_ptr<FGeo> CornerTriangle(Vector2 a, Vector2 b, Vector2 c) {
    FPath path(true);
    path.AddPoint(a);
    path.AddPoint(b);
    path.AddPoint(c);
    std::shared_ptr<FGeo> geo = path.Fill(FFillType::TriangleFan, std::nullopt, false);
    if (geo) {
        geo->Build();
    }
    return geo;
}

} // namespace

DogEarButton::DogEarButton(ButtonContext* context) : HitboxButton(Rect(-55.0f, -65.0f, 75.0f, 100.0f), 0.0f, context) {
    const int partition = CurrentPartition(&Scene::MenuGeoPartitionId);
    // The two triangles share the diagonal from (-1, 0) to (0, -1) and together fill the unit
    // square whose corner is the button's origin. Being one unit wide, their scale is directly the
    // size of the fold.
    nextPageCornerSprite = std::make_unique<FInstancedGeoSprite>(
        CornerTriangle(Vector2(-1.0f, 0.0f), Vector2(0.0f, 0.0f), Vector2(0.0f, -1.0f)), partition, 1);
    backCornerSprite = std::make_unique<FInstancedGeoSprite>(
        CornerTriangle(Vector2(-1.0f, 0.0f), Vector2(0.0f, -1.0f), Vector2(-1.0f, -1.0f)), partition, 1);
    AddChild(nextPageCornerSprite.get());
    AddChild(backCornerSprite.get());
    SetAudioProfile(UIAudioProfile::Checkbox);
    SetSize(0.0f);
    UpdateColors();
}

DogEarButton::~DogEarButton() {
    // The tween's callbacks capture `this`, so it must not outlive the button.
    currentTween.Stop();
}

void DogEarButton::Release() {
    currentTween.Stop();
    HitboxButton::Release();
}

float DogEarButton::Size() const {
    // SetSize gives both sprites the same scale, so reading one is enough.
    return nextPageCornerSprite->scale();
}

void DogEarButton::SetSize(float value) {
    nextPageCornerSprite->SetScale(value);
    backCornerSprite->SetScale(value);
}

void DogEarButton::SetAlternateColorT(float t) {
    alternateColorT = t;
    UpdateColors();
}

void DogEarButton::UpdateColors() {
    // The theme settles each of the two colours first, then `alternateColorT` blends between them.
    nextPageCornerSprite->SetColor(CircadianColor::LerpColor32(
        NEXT_PAGE_CORNER_COLOR.GetColor(theme), NEXT_PAGE_CORNER_ALTERNATE_COLOR.GetColor(theme), alternateColorT));
    backCornerSprite->SetColor(CircadianColor::LerpColor32(
        BACK_CORNER_COLOR.GetColor(theme), BACK_CORNER_ALTERNATE_COLOR.GetColor(theme), alternateColorT));
}

void DogEarButton::HandleThemeChanged(const Theme* newTheme) {
    HitboxButton::HandleThemeChanged(newTheme);
    // Stored before recolouring, because UpdateColors reads the member and not the argument.
    theme = newTheme;
    UpdateColors();
}

void DogEarButton::HandleOverChanged(bool value) {
    // Repeated reports of the same state must not restart the animation.
    if (value == isOver) {
        return;
    }
    isOver = value;
    // Only one tween may drive the scale, so a quick leave and return replaces the running one.
    currentTween.Stop();
    auto step = [this](float to, EaseType ease) {
        TweenConfig config;
        config.SetTarget(Watch(), this)
            .FloatProp([this] { return scale(); }, [this](float v) { SetScale(v); }, to)
            .SetEaseType(ease);
        return config;
    };
    if (value) {
        // Grows quickly to 1.2 in 0.1 seconds, then eases to 1.25 over 0.333 more; leaving takes a
        // single 0.1 second step back to 1.
        auto chain = std::make_shared<TweenChain>();
        chain->Append(0.1f, step(1.2f, EaseType::QuadIn));
        chain->Append(0.333f, step(1.25f, EaseType::QuadOut));
        currentTween = TweenManager::Instance().Add(chain);
    } else {
        currentTween =
            TweenManager::Instance().Add(std::make_shared<PropertyTween>(0.1f, step(1.0f, EaseType::QuadInOut)));
    }
}
