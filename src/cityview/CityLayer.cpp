/*
 * Nests the city's layers in three containers, root for position and scale, then rotation, then
 * offset, and can move those transforms onto the stage instead. The position, scale and rotation
 * methods act on whichever side holds the transforms at the time, so callers need not know the
 * mode. SetIsTransformingStage carries the values across, and Release carries them back before the
 * root leaves its parent. Separately, NativeWidth and NativeHeight give the largest 4:3 part of
 * the screen.
 */
#include "cityview/CityLayer.h"

#include "cityview/AppServices.h"
#include "framework/Corvane.h"
#include "framework/FScreen.h"
#include "framework/FStage.h"

CityLayer::CityLayer() {
    root.AddChild(&rotationContainer);
    rotationContainer.AddChild(&offsetContainer);
    for (int i = 0; i < Constants::NUM_CITY_LAYERS; ++i) {
        // The message layer is a descaling container, so that SetScale can tell it the zoom. The
        // raw pointer stays valid as long as layers owns the object.
        if (i == Constants::MESSAGE_Z) {
            auto descale = std::make_unique<FDescaleContainer>();
            messageLayer = descale.get();
            layers[static_cast<std::size_t>(i)] = std::move(descale);
        } else {
            layers[static_cast<std::size_t>(i)] = std::make_unique<FContainer>();
        }
        offsetContainer.AddChild(layers[static_cast<std::size_t>(i)].get());
    }
}

CityLayer::~CityLayer() {
    Release();
    // The layers leave the offset container before it goes; their own children belong to their owners.
    offsetContainer.RemoveAllChildren();
}

void CityLayer::SetContainer(FContainer* value) {
    if (value == root.container()) {
        return;
    }
    root.RemoveFromContainer();
    if (value) {
        value->AddChild(&root);
    }
}

void CityLayer::Release() {
    // Must come before the root is removed: without a stage SetIsTransformingStage changes only
    // the flag, and the stage would keep the city's transforms.
    if (isTransformingStage) {
        SetIsTransformingStage(false);
    }
    root.RemoveFromContainer();
}

FNode& CityLayer::RootTransform() {
    // While the flag is set but the root is off the stage, the root itself is the target.
    if (isTransformingStage && root.stage()) {
        return *root.stage();
    }
    return root;
}

const FNode& CityLayer::RootTransform() const {
    if (isTransformingStage && root.stage()) {
        return *root.stage();
    }
    return root;
}

void CityLayer::SetIsTransformingStage(bool value) {
    if (value == isTransformingStage) {
        return;
    }
    isTransformingStage = value;
    FStage* stage = root.stage();
    if (!stage) {
        return;
    }
    if (value) {
        // Each value is read from the containers before they are reset. With a rotation origin of
        // (100, 50) the offset container stands there, the stage takes it over, and both
        // containers go to zero; turning off puts them back at (-100, -50) and (100, 50).
        stage->SetRotation(rotationContainer.rotation());
        stage->SetRotationOrigin(offsetContainer.GetPosition());
        rotationContainer.SetRotation(0.0f);
        rotationContainer.SetPosition(0.0f, 0.0f);
        offsetContainer.SetPosition(0.0f, 0.0f);
        stage->SetPosition(root.GetPosition());
        stage->SetScale(root.scaleX());
        root.SetPosition(0.0f, 0.0f);
        root.SetRotation(0.0f);
        root.SetScale(1.0f);
    } else {
        rotationContainer.SetRotation(stage->rotation());
        // Back as SetRotationOrigin places them (rotation container at minus the origin, offset container at the
        // origin, which turning on moved to the stage), so that on and off again leaves the city where it was.
        rotationContainer.SetPosition(-stage->rotationOrigin());
        offsetContainer.SetPosition(stage->rotationOrigin());
        stage->SetRotationOrigin(Vector2(0.0f, 0.0f));
        root.SetPosition(stage->GetPosition());
        root.SetScale(stage->scaleX());
        stage->SetPosition(0.0f, 0.0f);
        stage->SetRotation(0.0f);
        stage->SetScale(1.0f);
    }
}

void CityLayer::SetPosition(float x, float y) {
    RootTransform().SetPosition(x, y);
    offsetContainer.DirtyHierarchy();
}

Vector2 CityLayer::GetPosition() const {
    return RootTransform().GetPosition();
}

float CityLayer::scale() const {
    return RootTransform().scale();
}

float CityLayer::scaleX() const {
    return RootTransform().scaleX();
}

float CityLayer::scaleY() const {
    return RootTransform().scaleY();
}

// Unlike SetScale, this leaves the stored zoom and the message layer's descaling as they are.
void CityLayer::SetRootScale(float value) {
    RootTransform().SetScale(value);
}

void CityLayer::SetScaleX(float value) {
    // On the stage SetScaleX and SetScaleY set the same single scale, so the later call decides
    // both axes.
    FNode& target = RootTransform();
    if (&target == root.stage()) {
        target.SetScale(value); // a stage scales uniformly only
    } else {
        target.SetScaleX(value);
    }
}

void CityLayer::SetScaleY(float value) {
    FNode& target = RootTransform();
    if (&target == root.stage()) {
        target.SetScale(value);
    } else {
        target.SetScaleY(value);
    }
}

void CityLayer::SetScale(float value) {
    const IAppServices* app = AppServices::Installed();
    const float aspectScale = app ? app->AspectScale() : 1.0f;
    SetScale(value, aspectScale);
}

void CityLayer::SetScale(float value, float aspectScale) {
    // With a zoom of 2 and an aspect scale of 1.5 the root gets 3, but the message layer is told
    // 2, so the aspect scale is not part of its descaling.
    zoom = value;
    RootTransform().SetScale(aspectScale * zoom);
    messageLayer->SetDescaleFor(zoom);
}

float CityLayer::rotation() const {
    return isTransformingStage && root.stage() ? root.stage()->rotation() : rotationContainer.rotation();
}

void CityLayer::SetRotation(float value) {
    if (isTransformingStage && root.stage()) {
        root.stage()->SetRotation(value);
    } else {
        rotationContainer.SetRotation(value);
    }
}

void CityLayer::SetRotationOrigin(float x, float y) {
    if (isTransformingStage && root.stage()) {
        root.stage()->SetRotationOrigin(Vector2(x, y));
    } else {
        // The two opposite shifts cancel at rotation zero, so setting the origin then does not
        // move the city. Under rotation the point (-x, -y) of the offset container's space stays
        // in place.
        rotationContainer.SetPosition(-x, -y);
        offsetContainer.SetPosition(x, y);
    }
}

Vector2 CityLayer::GlobalToLocal(Vector2 point) {
    return offsetContainer.stage() ? offsetContainer.GlobalToLocal(point) : point;
}

Vector2 CityLayer::LocalToGlobal(Vector2 point) {
    return offsetContainer.stage() ? offsetContainer.LocalToGlobal(point) : point;
}

namespace {

// Prefers the application's adapted aspect, then the screen's own; with no screen or a height of
// zero it falls back to 4:3, which also avoids the division.
float AspectRatio() {
    if (const IAppServices* app = AppServices::Installed()) {
        return app->AspectRatio();
    }
    const FScreen* screen = Corvane::screen.get();
    return screen && screen->height > 0.0f ? screen->width / screen->height : AppServices::DefaultAspectRatio;
}

} // namespace

float CityLayer::NativeWidth() {
    const FScreen* screen = Corvane::screen.get();
    if (!screen) {
        return 0.0f;
    }
    // A 1920 x 1080 screen is wider than 4:3, so the width becomes 1440 and NativeHeight stays
    // 1080.
    return AspectRatio() > AppServices::DefaultAspectRatio ? screen->height * AppServices::DefaultAspectRatio
                                                           : screen->width;
}

float CityLayer::NativeHeight() {
    const FScreen* screen = Corvane::screen.get();
    if (!screen) {
        return 0.0f;
    }
    // At 1000 x 1000 the height becomes 750 and NativeWidth stays 1000; at exactly 4:3 both return
    // the screen's size.
    return AspectRatio() < AppServices::DefaultAspectRatio ? screen->width / AppServices::DefaultAspectRatio
                                                           : screen->height;
}

void GameLayer::Release(bool tween) {
    // Without the framework nothing could run the delayed callback, so the layer leaves at once.
    if (!tween || !Corvane::instance) {
        RemoveFromContainer();
        return;
    }
    // The layer may be destroyed during the delay, so the callback asks the watch before it
    // touches the captured pointer.
    LifeWatch watch = Watch();
    Corvane::instance->StartDelayedCallback(
        [this, watch] {
            if (watch.IsAlive()) {
                RemoveFromContainer();
            }
        },
        Constants::DEFAULT_TWEEN_OUT_DURATION);
}
