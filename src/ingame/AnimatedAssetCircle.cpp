/*
 * Flies a disc in a straight line from a start point to a target that is looked up again on each
 * flying frame, because toolbar and camera may move. Both constructors end in the same Start,
 * which puts the disc on the overlay stage and sets the timer; Update then has to be called per
 * frame until it returns false. A flight to a button freezes that button and must release it
 * again, on landing or in the destructor.
 */
#include "ingame/AnimatedAssetCircle.h"

#include "engine/TweenManager.h"
#include "framework/FContainerExtensions.h"
#include "framework/FStage.h"
#include "framework/Scene.h"
#include "ingame/AssetButton.h"
#include "ingame/AssetCircle.h"
#include "ingame/AssetPanel.h"
#include "ingame/LineButton.h"
#include "ingame/PulseAnimator.h"
#include "simulation/City.h"
#include "simulation/CityView.h"
#include "simulation/Game.h"
#include "simulation/network/AssetDatabase.h"

#include <algorithm>

AnimatedAssetCircle::AnimatedAssetCircle(Game& ownerGame, AssetPanel& panel, AssetType type, Vector2 start)
    : game(ownerGame), isTargettingButton(true) {
    if (type == AssetType::Line) {
        // Read before the new line is added: its slot.
        targetButton = panel.GetButton(game.Assets().GetTotalAssets(AssetType::Line));
    } else {
        targetButton = panel.GetButton(type);
    }
    if (targetButton) {
        // The button belongs to the toolbar and may go during the flight, so later access is
        // guarded by this watch.
        targetWatch = targetButton->Watch();
        targetButton->SetIsFrozen(true);
    }
    Start(type, start, 0.0f);
}

AnimatedAssetCircle::AnimatedAssetCircle(Game& ownerGame, AssetButton& button, Vector2 cityTarget)
    : game(ownerGame), target(cityTarget) {
    Vector2 start = button.LocalToGlobal(Vector2());
    if (Scene* scene = Scene::Current()) {
        start = scene->OverlayStage().GlobalToLocal(start);
    }
    Start(button.Type(), start, button.worldScale() * button.Radius());
    // Made only for flights to the city, the one path that uses it.
    pulse = std::make_unique<PulseAnimator>(*this);
}

void AnimatedAssetCircle::Start(AssetType type, Vector2 start, float size) {
    startPosition = start;
    assetCircle = std::make_unique<AssetCircle>(game.GetCity(), type, 1, size, size > 0.0f);
    AddChild(assetCircle.get());
    SetPosition(start);
    if (Scene* scene = Scene::Current()) {
        scene->OverlayStage().AddChild(this);
    }
    timer = Duration;
}

AnimatedAssetCircle::~AnimatedAssetCircle() {
    // Covers a flight cut short: without this the button would stay frozen. After a landing isDone
    // is set and the button is left alone.
    if (!isDone && targetButton && targetWatch) {
        targetButton->SetIsFrozen(false);
    }
    TweenManager::Instance().StopTweensOf(this);
    RemoveAllChildren();
    RemoveFromContainer();
}

AssetToolbarButton* AnimatedAssetCircle::TargetButton() const {
    return targetWatch ? targetButton : nullptr;
}

bool AnimatedAssetCircle::Update(float deltaTime) {
    if (isDone) {
        return false;
    }
    if (!isTargettingButton) {
        return UpdateToCity(deltaTime);
    }
    AssetToolbarButton* button = TargetButton();
    if (!button) {
        isDone = true;
        RemoveFromContainer();
        return false;
    }
    // Checked before the timer is advanced, so the disc gets one update at its end position before
    // it is removed.
    if (timer <= 0.0f) {
        RemoveFromContainer();
        button->SetIsFrozen(false);
        isDone = true;
        return false;
    }
    timer = std::max(0.0f, timer - deltaTime);
    Vector2 end = button->NewAssetPosition();
    if (container()) {
        end = container()->GlobalToLocal(end);
    }
    // Progress from 0 to 1, capped because the timer stops at 0. After 0.15 s it is 0.5, which
    // gives scale 0.75 and alpha 255 - 64 = 191.
    const float t = (Duration - timer) / Duration;
    SetPosition(startPosition + (end - startPosition) * t);
    assetCircle->SetScale(1.0f - 0.5f * t);
    assetCircle->SetAlpha(255 - static_cast<int>(t * 128.0f));
    return true;
}

bool AnimatedAssetCircle::UpdateToCity(float deltaTime) {
    if (isScalingOut && !container()) {
        // Scaled out and gone from the stage.
        isDone = true;
        return false;
    }
    pulse->Update(deltaTime);
    timer = std::max(0.0f, timer - deltaTime);
    // The city point where it is now: the camera may have moved.
    Vector2 end = game.View().CityToScreen(target);
    if (container()) {
        end = container()->GlobalToLocal(end);
    }
    const float t = (Duration - timer) / Duration;
    SetPosition(startPosition + (end - startPosition) * t);
    // Scales the inner disc only; the pulse and the scale-out are given the outer container, so
    // they do not overwrite this value.
    assetCircle->SetScale(1.0f - 0.5f * t);
    if (timer <= 0.1f && !isPulsing) {
        isPulsing = true;
        pulse->Start(PulseAnimator::PlayMode::Now, 1);
    }
    // The flag starts the scale-out once. Progress stays at 1 from here on, so the disc keeps to
    // its city point while it waits and shrinks.
    if (timer <= 0.0f && !isScalingOut) {
        isScalingOut = true;
        FContainerExtensions::ScaleOut(*this, ScaleOutDuration, ScaleOutDelay);
    }
    return true;
}
