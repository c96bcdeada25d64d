/*
 * Turns presses on a round handle into click and drag signals, and switches the handle between a
 * small faint look and a large one. The base button's press, move and release signals feed
 * OnPress, OnDrag and OnRelease, which share isDragging and dragOrigin. A drag raises
 * SignalDragBegun, then SignalDrag with the distance from the press, then SignalDragEnded.
 * UpdateRadius chooses the look from the hover and drag state, so it has to run after a change to
 * either.
 */
#include "ingame/DragHandle.h"

#include "content/Theme.h"
#include "content/UIConstants.h"
#include "engine/EngineInput.h"
#include "engine/TweenManager.h"
#include "framework/FDashedBorderBrush.h"
#include "framework/FGeo.h"
#include "framework/FGeoSprite.h"
#include "framework/FInstancedGeoSprite.h"
#include "framework/FPath.h"
#include "framework/Scene.h"
#include "ingame/LockButton.h"
#include "music/UIEventType.h"

#include <cmath>

namespace {

constexpr float LockButtonX = 34.0f;

// Strokes one half of the bar, from the handle's centre outwards; SetWidth joins a left and a
// right half into one shape.
std::shared_ptr<FGeo> DashedStroke(Vector2 to) {
    FPath path(false);
    path.AddPoint(Vector2::Zero());
    path.AddPoint(to);
    return path.Stroke(FDashedBorderBrush(1.0f, 1.0f, 14.0f, 6.0f, -1.0f, -1.0f), FStrokePosition::CENTER, true, 0.0f,
                       std::nullopt, true);
}

} // namespace

DragHandle::DragHandle(const Theme* handleTheme, float width, ButtonContext* buttonContext)
    : CircleButton(handleTheme, buttonContext, 1, -1, false, 1.0f, true) {
    touchTolerance = 5.0f;
    SetAudioProfile(UIAudioProfile::AssetHandle);
    SetShortcutKey(KeyCode::UpArrow);
    SignalPress.Connect([this](UI::Button*, const FTouch* touch) { OnPress(touch); });
    SignalMove.Connect([this](UI::Button*, const FTouch* touch) { OnDrag(touch); });
    SignalRelease.Connect([this](UI::Button*, const FTouch*) { OnRelease(); });
    SignalReleaseOutside.Connect([this](UI::Button*, const FTouch*) { OnRelease(); });
    SetWidth(width / 2.0f, width / 2.0f);
    lockButton = std::make_unique<UI::LockButton>(handleTheme, buttonContext);
    lockButton->SetX(LockButtonX);
    AddChild(lockButton.get());
    // Runs once the lock button exists, so that the lock starts out enabled or disabled to match
    // the handle's look.
    UpdateRadius();
    SetHasShadow(true);
    HandleThemeChanged(handleTheme);
}

DragHandle::~DragHandle() {
    // The tweens' callbacks hold plain pointers to the sprites, so they stop before the sprites
    // go.
    circleAlphaTween.Stop();
    barAlphaTween.Stop();
    if (barSprite) {
        barSprite->RemoveFromContainer();
    }
    if (lockButton) {
        lockButton->RemoveFromContainer();
    }
}

void DragHandle::SetWidth(float left, float right) {
    leftWidth = left;
    rightWidth = right;
    int alpha = barAlpha;
    if (barSprite) {
        alpha = barSprite->alpha();
        barSprite->RemoveFromContainer();
        barSprite.reset();
    }
    std::shared_ptr<FGeo> bar = DashedStroke(Vector2(-left, 0.0f));
    std::shared_ptr<FGeo> rightBar = DashedStroke(Vector2(right, 0.0f));
    if (bar && rightBar) {
        bar->AddGeo(*rightBar);
        bar->Build();
        const Scene* scene = Scene::Current();
        barSprite = std::make_unique<FGeoSprite>(bar, scene ? scene->MenuGeoPartitionId() : -1, 1);
        barSprite->SetColor(barColor);
        barSprite->SetAlpha(alpha);
        AddChildAtStart(barSprite.get());
    }
    // The bar is drawn around the handle, so this puts its left end at the parent's x of 0: with
    // left 100 and right 60 it runs from -100 to 60 about a handle at 100.
    SetX(left);
    ResizeHitbox();
}

void DragHandle::ResizeHitbox() {
    // Covers the whole bar and reaches further to one side of the handle: with both widths 100 and
    // a radius of 10, x runs from -100 to 100 and y from -30 to 10.
    SetHitbox(Rect(-leftWidth, -radius - HEIGHT, leftWidth + rightWidth, HEIGHT + 2.0f * radius));
}

void DragHandle::HandleRadiusChanged() {
    CircleButton::HandleRadiusChanged();
    ResizeHitbox();
}

void DragHandle::UpdateRadius() {
    // Hovering the lock counts as hovering the handle; otherwise moving from one to the other
    // would shrink the handle and disable the lock before it could be pressed.
    const bool lockHovered = lockButton && lockButton->IsOver();
    if (IsOver() || isDragging || lockHovered) {
        SetRadius(10.0f);
        SetCircleAlpha(255);
        SetBarAlpha(24);
        if (lockButton) {
            lockButton->SetIsEnabled(canLock);
        }
    } else {
        SetRadius(5.0f);
        SetCircleAlpha(128);
        SetBarAlpha(0);
        if (lockButton) {
            lockButton->SetIsEnabled(false);
        }
    }
}

void DragHandle::SetCircleAlpha(int value) {
    // circleAlpha is the value being faded to, not the one on screen, so repeated calls from
    // UpdateRadius do not restart a running fade.
    if (value == circleAlpha) {
        return;
    }
    circleAlpha = value;
    circleAlphaTween.Stop();
    FInstancedGeoSprite* sprite = circle.get();
    if (!sprite) {
        return;
    }
    TweenConfig config;
    config.SetTarget(Watch(), &circleAlphaTween)
        .FloatProp([sprite] { return static_cast<float>(sprite->alpha()); },
                   [sprite](float v) { sprite->SetAlpha(static_cast<int>(v + 0.5f)); }, static_cast<float>(value))
        .SetEaseType(EaseType::SineInOut);
    circleAlphaTween = TweenManager::Instance().To(TWEEN_DURATION, std::move(config));
}

void DragHandle::SetBarAlpha(int value) {
    if (value == barAlpha) {
        return;
    }
    // Stored even when there is no bar yet: SetWidth gives this alpha to the first bar it builds.
    barAlpha = value;
    barAlphaTween.Stop();
    FGeoSprite* sprite = barSprite.get();
    if (!sprite) {
        return;
    }
    TweenConfig config;
    config.SetTarget(Watch(), &barAlphaTween)
        .FloatProp([sprite] { return static_cast<float>(sprite->alpha()); },
                   [sprite](float v) { sprite->SetAlpha(static_cast<int>(v + 0.5f)); }, static_cast<float>(value))
        .SetEaseType(EaseType::SineInOut);
    barAlphaTween = TweenManager::Instance().To(TWEEN_DURATION, std::move(config));
}

void DragHandle::HandleThemeChanged(const Theme* newTheme) {
    CircleButton::HandleThemeChanged(newTheme);
    if (!GetTheme()) {
        return;
    }
    barColor = UI::Constants::BLACK.GetColor(GetTheme());
    SetColor(barColor, false);
    if (barSprite) {
        barSprite->SetColor(barColor);
    }
}

void DragHandle::HandleOverButtonChanged(UI::Button* overButton) {
    // Lets the handle shrink again once the lock is no longer the hovered button. The remembered
    // pointer is only compared, never followed.
    if (oldOverButton && oldOverButton == lockButton.get()) {
        UpdateRadius();
    }
    oldOverButton = overButton;
}

void DragHandle::SetCanLock(bool value) {
    canLock = value;
    if (!value && lockButton) {
        lockButton->SetIsPinned(false);
    }
    // Away from the handle the lock keeps its state; the next UpdateRadius applies canLock when
    // the handle grows.
    if (IsOver() && lockButton) {
        lockButton->SetIsEnabled(canLock);
    }
}

bool DragHandle::IsPinned() const {
    return lockButton && lockButton->IsPinned();
}

void DragHandle::OnPress(const FTouch* touch) {
    isDragging = false;
    // A press without a touch has no position to measure from; OnDrag ignores moves without a
    // touch, so such a press ends as a click.
    dragOrigin = touch ? touch->position.y : 0.0f;
}

void DragHandle::OnDrag(const FTouch* touch) {
    if (!touch) {
        return;
    }
    // Measured from the press, not from the last move: from 100, a move to 104 does nothing, and
    // one to 106 begins the drag and at once sends 6.
    const float delta = touch->position.y - dragOrigin;
    if (!isDragging && std::fabs(delta) > DragStartDistance) {
        isDragging = true;
        SignalDragBegun.Raise();
    }
    if (isDragging) {
        SignalDrag.Raise(delta);
    }
}

void DragHandle::OnRelease() {
    if (isDragging) {
        // Raised while isDragging is still true, so listeners see the drag as in progress. The
        // flag is cleared before UpdateRadius, which would otherwise keep the large look.
        SignalDragEnded.Raise();
        isDragging = false;
    } else {
        SignalClick.Raise();
    }
    UpdateRadius();
}

void DragHandle::ReleaseDrag() {
    // Without a drag nothing happens, and unlike OnRelease no click is raised.
    if (isDragging) {
        SignalDragEnded.Raise();
        isDragging = false;
        UpdateRadius();
    }
}
