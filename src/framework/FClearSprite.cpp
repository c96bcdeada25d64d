/*
 * Builds a square sprite for the city stage's background partition and, on each enabled update,
 * cancels the stage's movement, turn and zoom on it. Colour takes a separate path: a theme change
 * stores the clear colour, then sets or tweens the sprite's.
 */
#include "framework/FClearSprite.h"

#include "base/Constants.h"
#include "engine/TweenManager.h"

#include "framework/Corvane.h"
#include "framework/FGeoSprite.h"
#include "framework/ScreenShapes.h"
#include "framework/FShader.h"
#include "framework/FStage.h"
#include "framework/Scene.h"

namespace {
constexpr float DefaultAspectRatio = 1.3333334f;
}

FClearSprite::FClearSprite(Scene* scene) {
    if (!scene) {
        return;
    }
    stage = &scene->CityStage();
    sprite = std::make_unique<FGeoSprite>(ScreenShapes::Square(), scene->BackgroundPartitionId(), 0,
                                          FShader::defaultShader);
    if (Corvane::screen) {
        sprite->SetScaleX(Corvane::screen->pixelWidth);
        sprite->SetScaleY(Corvane::screen->pixelHeight);
    }
}

// Stopping here, before the members are destroyed, keeps the tween's callbacks from using a sprite
// that is gone.
FClearSprite::~FClearSprite() {
    colorTween.Stop();
}

float FClearSprite::NativeWidth() {
    if (!Corvane::screen) {
        return 0.0f;
    }
    const FScreen& s = *Corvane::screen;
    // A 1024 x 600 screen has aspect 1.71, so the width is 600 x 1.333 = 800; at 600 x 800 it
    // stays 600. Zero height takes the default aspect and so returns the plain width.
    const float aspect = s.height > 0.0f ? s.width / s.height : DefaultAspectRatio;
    return aspect > DefaultAspectRatio ? s.height * DefaultAspectRatio : s.width;
}

void FClearSprite::Update() {
    if (!sprite || !enabled || !stage) {
        return;
    }
    // Each value undoes one part of the stage's transform: at stage scale 2, a native width of 800
    // becomes 400.
    sprite->SetPosition(stage->GlobalToLocal(Vector2(0.0f, 0.0f)));
    sprite->SetRotation(-stage->rotation());
    sprite->SetScale(NativeWidth() / stage->scale());
}

void FClearSprite::HandleThemeChanged(Color32 background, bool instant) {
    // The camera's clear takes the new colour at once; the quad follows over the theme's tween.
    color = background.ToColor();
    // An earlier theme's tween must end first, or it would go on overwriting the colour set below.
    colorTween.Stop();
    if (!sprite) {
        return;
    }
    if (instant) {
        sprite->SetColor(background);
        return;
    }
    FGeoSprite* target = sprite.get();
    colorTween = TweenManager::Instance().To(Constants::THEME_TWEEN_DURATION,
                                             TweenConfig()
                                                 .SetTarget(life.Watch(), this)
                                                 .ColorProp([target] { return target->color().ToColor(); },
                                                            [target](Color c) { target->SetColor(c.ToColor32()); },
                                                            background.ToColor())
                                                 .SetEaseType(Constants::THEME_TWEEN_EASE_TYPE));
}
