#include "framework/FClearSprite.h"

#include "framework/Corvane.h"
#include "framework/FGeoSprite.h"
#include "framework/FShader.h"
#include "framework/FStage.h"
#include "framework/Scene.h"
#include "geometry/GeoFactory.h"

namespace {
constexpr float DefaultAspectRatio = 1.3333334f;
}

FClearSprite::FClearSprite(Scene* scene) {
    if (!scene) {
        return;
    }
    stage = &scene->CityStage();
    sprite = std::make_unique<FGeoSprite>(GeoFactory::Instance().UnitSquare(), scene->BackgroundPartitionId(), 0,
                                          FShader::defaultShader);
    if (Corvane::screen) {
        sprite->SetScaleX(Corvane::screen->pixelWidth);
        sprite->SetScaleY(Corvane::screen->pixelHeight);
    }
}

FClearSprite::~FClearSprite() = default;

float FClearSprite::NativeWidth() {
    if (!Corvane::screen) {
        return 0.0f;
    }
    const FScreen& s = *Corvane::screen;
    const float aspect = s.height > 0.0f ? s.width / s.height : DefaultAspectRatio;
    return aspect > DefaultAspectRatio ? s.height * DefaultAspectRatio : s.width;
}

void FClearSprite::Update() {
    if (!sprite || !enabled || !stage) {
        return;
    }
    sprite->SetPosition(stage->GlobalToLocal(Vector2(0.0f, 0.0f)));
    sprite->SetRotation(-stage->rotation());
    sprite->SetScale(NativeWidth() / stage->scale());
}

void FClearSprite::HandleThemeChanged(Color32 background, bool) {
    // The colour is set at once: the theme's tween timing comes with the theme hand-over.
    color = background.ToColor();
    if (sprite) {
        sprite->SetColor(background);
    }
}
