/*
 * Drives one line slot of the toolbar: its colour, its delete button and the discs showing what
 * the line takes. The constructor picks a mode from the toolbar's direction: a radio toggle with
 * the extras around its circle, or a side button whose circle slides when deletion is allowed. In
 * the slide, touch handlers write the raw position to dragX, StopDrag chooses where it springs on
 * release, and Update moves the circle and hitbox. The delete button and discs are owned here but
 * join the container only when shown.
 */
#include "ingame/LineButton.h"

#include "base/Format.h"
#include "content/CityDefinition.h"
#include "content/Theme.h"
#include "content/UIConstants.h"
#include "engine/Engine.h"
#include "framework/Corvane.h"
#include "framework/FTouchManager.h"
#include "ingame/AssetAllowedButton.h"
#include "ingame/AssetToolbar.h"
#include "ingame/DeleteButton.h"
#include "platform/Platform.h"
#include "simulation/City.h"
#include "simulation/Game.h"
#include "simulation/common/TimeInterval.h"

#include <algorithm>
#include <cmath>

namespace {

float RealTime() {
    return static_cast<float>(Engine::Get().Time().RealtimeSinceStartup());
}

} // namespace

LineButton::LineButton(AssetToolbar& owner, Game& ownerGame, int index, Rect buttonHitbox, bool canDelete,
                       ButtonContext* context, bool secondRow)
    : AssetToolbarButton(owner, context, secondRow), game(ownerGame), lineIndex(index), showDeleteButton(canDelete),
      touchHitbox(buttonHitbox) {
    SetAudioProfile(UIAudioProfile::Line);
    float deleteRadius = 19.0f;
    float deleteOverRadius = 22.0f;
    const bool isBottom = owner.IsHorizontal();
    if (isBottom) {
        SetIsRadio(true);
        SetIsToggleable(true);
    } else {
        const float r = AssetToolbar::AspectRatioDelta();
        inactiveRadius = MobileInactiveRadius * r;
        activeRadius = overRadius = selectedRadius = MobileActiveRadius * r;
        deleteRadius = deleteOverRadius = activeRadius;
    }
    pendingColor = CurrentColor();
    SetColor(pendingColor, false);
    SetIsActive(false);
    SetIsEnabled(false);
    SetIsLocked(true);
    deleteButton =
        std::make_unique<UI::DeleteButton>(game, context, deleteRadius, deleteOverRadius, touchHitbox, isBottom);
    deleteButton->SignalRelease.Connect([this](UI::Button*, const FTouch*) { OnDelete(); });
    if (!isBottom) {
        deleteButton->SignalDrag.Connect([this](UI::DeleteButton* button, Vector2 origin, const FTouch* touch) {
            OnDeleteDrag(button, origin, touch);
        });
    }
    deleteButton->SetIsActive(false);
    const CityDefinition& definition = game.GetCity().Definition();
    isUgc = definition.IsUgc();
    // This order is shared with the header's accessors and with the places below, so a change has
    // to be made in all three. Tunnel cities get Crossing as the fifth kind, the others Bridge.
    const AssetType kinds[AllowedKindCount] = {
        AssetType::Locomotive, AssetType::Tram, AssetType::Shinkansen, AssetType::Carriage,
        definition.CrossingStyle() == CrossingStyle::Tunnel ? AssetType::Crossing : AssetType::Bridge};
    for (int k = 0; k < AllowedKindCount; ++k) {
        auto disc =
            std::make_unique<UI::AssetAllowedButton>(GetTheme(), kinds[k], UI::Constants::WHITE, UI::Constants::BLACK,
                                                     0.6f * deleteRadius, 0.065f * deleteRadius, nullptr, true);
        // The discs show what the line takes; touches go on to what lies under them.
        disc->DisableSingleTouch();
        disc->SetIsActive(false);
        allowedButtons[static_cast<std::size_t>(k)] = std::move(disc);
    }
    SnapRadius();
    if (isBottom) {
        // 0.707 is the cosine of 45 degrees: with s at 30 the corner discs sit at 21.21 on each
        // axis, on the circle's edge. The delete button takes the one diagonal the discs leave
        // free, with its y moved out by 30 - 22 = 8 to 29.21.
        const float s = selectedRadius;
        deleteButton->SetPosition(-0.707f * s, 0.707f * s + (s - deleteOverRadius));
        const Vector2 places[AllowedKindCount] = {
            {0.707f * s, 0.707f * s}, {s, 0.0f}, {0.707f * s, -0.707f * s}, {-s, 0.0f}, {-0.707f * s, -0.707f * s}};
        for (int k = 0; k < AllowedKindCount; ++k) {
            allowedButtons[static_cast<std::size_t>(k)]->SetPosition(places[k]);
        }
    } else if (showDeleteButton) {
        // The range runs from -1.7 radii, fully open, to 0, closed; a radius of 20 gives -34 to 0.
        dragX.emplace(-1.7f * selectedRadius, 0.0f, 20.0f);
    }
    SetHitbox(touchHitbox);
}

LineButton::~LineButton() {
    // The children are taken out before their owning pointers free them, so the container is not
    // left with dangling entries.
    DetachDeleteButton();
    DetachAllowedButtons();
}

bool LineButton::AllowsKind(AssetType kind) const {
    const auto& allowed = game.GetCity().Definition().AllowedTrains();
    if (lineIndex < 0 || lineIndex >= static_cast<int>(allowed.size())) {
        return false;
    }
    const auto& list = allowed[static_cast<std::size_t>(lineIndex)];
    // The fifth disc stands for the line's crossings, whatever their style.
    const AssetType listed = kind == AssetType::Bridge ? AssetType::Crossing : kind;
    return std::find(list.begin(), list.end(), listed) != list.end();
}

void LineButton::AttachAllowedButtons() {
    for (auto& disc : allowedButtons) {
        if (disc && !disc->container()) {
            AddChild(disc.get());
        }
    }
}

void LineButton::DetachAllowedButtons() {
    for (auto& disc : allowedButtons) {
        if (disc) {
            disc->RemoveFromContainer();
        }
    }
}

void LineButton::SnapAssetButtons() {
    for (auto& disc : allowedButtons) {
        disc->SnapRadius();
    }
}

::Line* LineButton::Line() const {
    return game.GetCity().GetLineByIndex(lineIndex);
}

std::string LineButton::ToString() const {
    return Veldra::Format("[LineButton: LineIndex={0}]", {lineIndex});
}

Color32 LineButton::CurrentColor() const {
    const Theme* cityTheme = GetTheme();
    if (!cityTheme) {
        return color;
    }
    return isAvailable ? cityTheme->GetLineColor(lineIndex, false) : cityTheme->UiGreyColor().GetColor(cityTheme);
}

void LineButton::SetAvailable(bool available) {
    if (available == isAvailable) {
        return;
    }
    // The new colour is noted even while the button is frozen; HandleFrozenChanged applies it on
    // thawing.
    isAvailable = available;
    pendingColor = CurrentColor();
    if (!isFrozen) {
        SetColor(pendingColor, true);
    }
}

void LineButton::HandleThemeChanged(const Theme* newTheme) {
    AssetToolbarButton::HandleThemeChanged(newTheme);
    for (auto& disc : allowedButtons) {
        if (disc) { // made after the button's own state
            disc->HandleThemeChanged(newTheme);
        }
    }
    pendingColor = CurrentColor();
    SetColor(pendingColor, false);
}

void LineButton::HandleFrozenChanged(bool frozen) {
    AssetToolbarButton::HandleFrozenChanged(frozen);
    if (!frozen && pendingColor != color) {
        SetColor(pendingColor, true);
    }
}

void LineButton::HandleActiveChanged() {
    const bool active = IsActive();
    SetIsLocked(!active);
    SetIsEnabled(active);
    SetHasShadow(active);
    // The slide springs shut and the extras are deactivated, not detached; Update takes them out
    // once the shrinking or the spring has ended.
    if (!active) {
        if (dragX) {
            dragX->SpringTo(0.0f);
        }
        if (deleteButton) { // made after the button's own state
            deleteButton->SetIsActive(false);
        }
        for (auto& disc : allowedButtons) {
            if (disc) {
                disc->SetIsActive(false);
            }
        }
    }
}

void LineButton::HandleSelectedChanged(bool selected) {
    AssetToolbarButton::HandleSelectedChanged(selected);
    SignalSelect.Raise(this, selected);
    // Without deletion a selection stops here, but a deselection goes on, so that anything still
    // showing is hidden.
    if (!deleteButton || (!showDeleteButton && selected)) {
        return;
    }
    deleteButton->SetIsActive(selected);
    if (isUgc) {
        // A list without an entry for the line shows no disc.
        for (auto& disc : allowedButtons) {
            disc->SetIsActive(selected && AllowsKind(disc->Type()));
        }
    }
    if (selected && !deleteButton->container()) {
        AddChild(deleteButton.get());
    }
    if (selected && isUgc) {
        AttachAllowedButtons();
    }
}

// ---- The slide ----

bool LineButton::HandleSingleTouchBegan(const FTouch& touch) {
    const bool taken = AssetToolbarButton::HandleSingleTouchBegan(touch);
    if (taken && dragX) {
        // BeginDrag must come first: it clears wasDragCancelled, which a firm press sets again
        // through SlideClosed so that the rest of the touch is ignored.
        BeginDrag(touch.position);
        HandleForceTouch(touch);
    }
    return taken;
}

void LineButton::BeginDrag(Vector2 position) {
    wasDragCancelled = false;
    deleteHideTimer = -1.0f;
    dragX->Hold();
    // The offset keeps the circle under the finger without a jump: with the circle at 0 and the
    // touch at 100 it is -100, so a move to 80 gives a raw value of -20.
    touchOffset = circleContainer.x() - position.x;
    dragStartTime = RealTime();
}

void LineButton::HandleSingleTouchMoved(const FTouch& touch) {
    AssetToolbarButton::HandleSingleTouchMoved(touch);
    if (!dragX || wasDragCancelled) {
        return;
    }
    dragX->SetRawValue(touchOffset + touch.position.x);
    if (!deleteButton->IsActive()) {
        ShowDeleteButton();
    }
    deleteButton->SetIsEnabled(true);
    HandleForceTouch(touch);
}

void LineButton::ShowDeleteButton() {
    if (!deleteButton->container()) {
        // Added before the other children so that the circle lies over it until it slides aside.
        AddChildAtStart(deleteButton.get());
    }
    deleteButton->SetIsActive(true);
    deleteButton->SnapRadius();
    if (isUgc) {
        AttachAllowedButtons();
    }
}

void LineButton::HandleSingleTouchEnded(const FTouch& touch) {
    AssetToolbarButton::HandleSingleTouchEnded(touch);
    StopDrag();
}

void LineButton::HandleSingleTouchCanceled(const FTouch& touch) {
    AssetToolbarButton::HandleSingleTouchCanceled(touch);
    StopDrag();
}

// Settles the slide on release: a fling decides by its direction, a short still touch toggles, and
// otherwise the nearer end wins. A cancelled drag is skipped, since SlideClosed or CancelDrag has
// already set its spring.
void LineButton::StopDrag() {
    if (!dragX || wasDragCancelled) {
        return;
    }
    const float raw = dragX->RawValue();
    const float lo = dragX->Min();
    const float hi = dragX->Max();
    if (dragX->IsWithinConstraints()) {
        const float v = dragX->AverageVelocity();
        if (std::fabs(v) >= FlingVelocity) {
            if (v < 0.0f) {
                dragX->SpringToMin();
            } else {
                SlideClosed();
            }
        } else if (std::fabs(v) < TapVelocityThreshold && RealTime() - dragStartTime < TapTimeThreshold) {
            // A tap goes to the far end: at rest at 0 the value is nearer hi, so the slide opens.
            if (std::fabs(raw - hi) < std::fabs(raw - lo)) {
                ShowDeleteButton();
                dragX->SpringToMin();
            } else {
                SlideClosed();
            }
        } else if ((raw - lo) / (hi - lo) < 0.5f) {
            // With a range of -34 to 0, a release at -20 gives 14/34 = 0.41 and opens; one at -10
            // gives 0.71 and closes.
            dragX->SpringToMin();
        } else {
            SlideClosed();
        }
    } else {
        dragX->SpringBackToExtents();
        // Pulled past the closed end, the delete button lies covered and must not take a tap.
        if (raw > hi) {
            deleteButton->SetIsEnabled(false);
        }
    }
    deleteHideTimer = deleteButton->IsEnabled() ? DeleteHideDuration : -1.0f;
}

void LineButton::SlideClosed() {
    if (dragX) {
        dragX->SpringTo(0.0f);
    }
    deleteButton->SetIsEnabled(false);
    for (auto& disc : allowedButtons) {
        disc->SetIsEnabled(false);
    }
    // Marks this gesture as finished, so later moves cannot pull the circle open again; BeginDrag
    // clears it.
    wasDragCancelled = true;
}

void LineButton::CancelDrag() {
    if (!dragX) {
        return;
    }
    wasDragCancelled = true;
    dragX->SpringTo(0.0f);
    if (deleteButton->IsEnabled()) {
        deleteButton->SetIsEnabled(false);
    }
}

// A drag that starts on the uncovered delete button is handed to the line button, so the same
// touch can slide it shut. Starting from the drag's origin counts the distance already moved: with
// the circle at -34 and the origin at 60 the offset is -94, so a touch at 70 gives -24.
void LineButton::OnDeleteDrag(UI::DeleteButton* button, Vector2 dragOrigin, const FTouch*) {
    if (FTouchManager* manager = Corvane::touchManager) {
        manager->ReplaceCapturedTouchable(button, this);
    }
    BeginDrag(dragOrigin);
}

void LineButton::HandleForceTouch(const FTouch& touch) {
    if (!touch.IsForceful()) {
        return;
    }
    if (Platform::HasInstance()) {
        Platform::Instance().TriggerHapticEvent(HapticEventType::CloseLine);
    }
    OnDelete();
    SlideClosed();
}

void LineButton::OnDelete() {
    SignalDelete.Raise(this);
    SetIsSelected(false);
}

void LineButton::DetachDeleteButton() {
    if (deleteButton) {
        deleteButton->RemoveFromContainer();
    }
}

// ---- Per frame ----

void LineButton::Update(const TimeInterval& time) {
    AssetToolbarButton::Update(time);
    // Waits for the scale to reach zero, so a deactivated delete button can shrink visibly before
    // it leaves the container.
    if (!deleteButton->IsActive() && deleteButton->container() && deleteButton->Scale() <= 0.0f) {
        DetachDeleteButton();
        DetachAllowedButtons();
    }
    if (!dragX) {
        return;
    }
    // Counts down in unsynced time; when it runs out the slide shuts and the timer returns to -1,
    // its idle value, so this happens once per opening.
    if (deleteHideTimer > 0.0f) {
        deleteHideTimer -= time.UnsyncedDelta();
        if (deleteHideTimer <= 0.0f) {
            deleteHideTimer = -1.0f;
            dragX->SpringTo(0.0f);
            deleteButton->SetIsEnabled(false);
        }
    }
    // Read before the update, so that the frame in which the spring comes to rest can be
    // recognised. Resting near 0 means closed and removes the extras; resting at the open end, say
    // -34, leaves them.
    const bool springing = dragX->IsSpringing();
    dragX->Update(time.UnsyncedDelta());
    const float x = dragX->ConstrainedValue();
    circleContainer.SetX(x);
    SetHitboxPosition(Vector2(x, 0.0f));
    if (springing && !dragX->IsSpringing() && std::fabs(x) < 0.01f) {
        deleteButton->SetIsActive(false);
        DetachDeleteButton();
        DetachAllowedButtons();
    }
}

void LineButton::ScaleForScreen(float radiusFactor, float areaFactor) {
    ScaleRadii(radiusFactor);
    touchHitbox = Rect(touchHitbox.x * areaFactor, touchHitbox.y * areaFactor, touchHitbox.width * areaFactor,
                       touchHitbox.height * areaFactor);
    SetHitbox(touchHitbox);
    // The delete button and the allowed discs were sized from the button's radius, and the slide uncovers the
    // delete button by a multiple of it: all of them follow.
    deleteButton->ScaleRadii(radiusFactor);
    deleteButton->SetTouchHitbox(touchHitbox);
    for (auto& disc : allowedButtons) {
        disc->ScaleRadii(radiusFactor);
    }
    if (dragX) {
        // Max is 0 and needs no scaling. The minimum, the present value and the spring's target
        // scale together, so a slide keeps its proportion: at a factor of 1.5, -34 becomes -51 and
        // -17 becomes -25.5.
        dragX->SetMin(dragX->Min() * radiusFactor);
        dragX->SetRawValue(dragX->RawValue() * radiusFactor);
        dragX->SetSpringTargetAbsolute(dragX->SpringTargetAbsolute() * radiusFactor);
        circleContainer.SetX(dragX->ConstrainedValue());
        SetHitboxPosition(Vector2(circleContainer.x(), 0.0f));
    }
}

// Brings back the state the constructor leaves: unavailable, inactive, locked and with the extras
// detached. The slide jumps to 0 and is held there instead of springing.
void LineButton::Restart() {
    AssetToolbarButton::Restart();
    isAvailable = false;
    pendingColor = CurrentColor();
    SetColor(pendingColor, false);
    SetIsActive(false);
    SetIsEnabled(false);
    SetIsLocked(true);
    deleteHideTimer = -1.0f;
    deleteButton->SetIsActive(false);
    deleteButton->SetIsEnabled(false);
    DetachDeleteButton();
    DetachAllowedButtons();
    if (dragX) {
        dragX->SetRawValue(0.0f);
        dragX->Hold();
        circleContainer.SetX(0.0f);
    }
}
