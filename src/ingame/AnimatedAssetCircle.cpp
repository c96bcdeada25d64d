#include "ingame/AnimatedAssetCircle.h"

#include "framework/FStage.h"
#include "framework/Scene.h"
#include "ingame/AssetButton.h"
#include "ingame/AssetCircle.h"
#include "ingame/AssetPanel.h"
#include "ingame/LineButton.h"
#include "simulation/AssetDatabase.h"
#include "simulation/City.h"
#include "simulation/Game.h"

#include <algorithm>

AnimatedAssetCircle::AnimatedAssetCircle(Game& ownerGame, AssetPanel& panel, AssetType type, Vector2 start)
    : game(ownerGame), startPosition(start) {
    if (type == AssetType::Line) {
        // Read before the new line is added: its slot.
        target = panel.GetButton(game.Assets().GetTotalAssets(AssetType::Line));
    } else {
        target = panel.GetButton(type);
    }
    if (target) {
        targetWatch = target->Watch();
        target->SetIsFrozen(true);
    }
    assetCircle = std::make_unique<AssetCircle>(game.GetCity(), type, 1, 0.0f, false);
    AddChild(assetCircle.get());
    SetPosition(start);
    if (Scene* scene = Scene::Current()) {
        scene->OverlayStage().AddChild(this);
    }
}

AnimatedAssetCircle::~AnimatedAssetCircle() {
    if (!isDone && target && targetWatch) {
        target->SetIsFrozen(false);
    }
    RemoveAllChildren();
    RemoveFromContainer();
}

AssetToolbarButton* AnimatedAssetCircle::TargetButton() const {
    return targetWatch ? target : nullptr;
}

bool AnimatedAssetCircle::Update(float deltaTime) {
    if (isDone) {
        return false;
    }
    AssetToolbarButton* button = TargetButton();
    if (!button) {
        isDone = true;
        RemoveFromContainer();
        return false;
    }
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
    const float t = (Duration - timer) / Duration;
    SetPosition(startPosition + (end - startPosition) * t);
    assetCircle->SetScale(1.0f - 0.5f * t);
    assetCircle->SetAlpha(255 - static_cast<int>(t * 128.0f));
    return true;
}
