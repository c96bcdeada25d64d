// The toolbar's queue of actions, its drop and hover timers, and the game's notifications that feed them.

#include "ingame/AssetToolbar.h"

#include "base/BuildFlags.h"
#include "base/Debug.h"
#include "engine/Engine.h"
#include "engine/EngineInput.h"
#include "ingame/AnimatedAssetCircle.h"
#include "ingame/AssetButton.h"
#include "ingame/AssetToolbarAtom.h"
#include "ingame/DragHandle.h"
#include "ingame/LineButton.h"
#include "music/UIEventType.h"
#include "simulation/City.h"
#include "simulation/Game.h"
#include "simulation/common/SimulationAudio.h"
#include "simulation/common/TimeInterval.h"
#include "simulation/network/Line.h"
#include "simulation/network/LineBuilder.h"

#include <algorithm>

namespace {

// Seconds the queue waits after a line is unlocked, opened or closed, or an alert starts, before
// the next action runs.
constexpr float LineActionDelay = 0.75f;
// Added to the raise time of an INFO action, so the next action starts a quarter second after the
// buttons have arrived. The ERROR actions wait only half the raise time instead.
constexpr float InfoRaiseMargin = 0.25f;
constexpr float PulseAlertDelay = 1.2f;
// Counted from the call to PulseAsset, as PulseAlertDelay is, so the button returns to normal size
// 1.2 seconds after its count changes.
constexpr float PulseRestoreDelay = 2.4f;

} // namespace

// ---- The queue ----

bool AssetToolbar::AreLinesForcedUp() const {
    // A raise that is still queued counts as already up. SetLineOpen relies on this to put a close
    // behind it instead of running the close first.
    for (const Action& action : actions) {
        if (action.Type() == ActionType::FORCE_LINES_UP_INFO || action.Type() == ActionType::FORCE_LINES_UP_ERROR) {
            return true;
        }
    }
    // DoAction raises all the line buttons together, so the first one answers for the whole row.
    return !lineButtons.empty() && lineButtons.front()->IsForcedUp();
}

void AssetToolbar::AddAction(const Action& action) {
    // A second raise of the lines would only lengthen the queue, so it is dropped while one is
    // waiting or in effect.
    if ((action.Type() == ActionType::FORCE_LINES_UP_INFO || action.Type() == ActionType::FORCE_LINES_UP_ERROR) &&
        AreLinesForcedUp()) {
        return;
    }
    // A negative timer means the queue is idle. Setting it to zero makes the next Update, which
    // subtracts its delta first, run the action at once.
    if (actionTimer < 0.0f) {
        Veldra::Debug::Assert(actions.empty(), "AssetToolbar: the idle queue holds actions.");
        actionTimer = 0.0f;
    }
    actions.push_back(action);
}

void AssetToolbar::RemoveAction(ActionType actionType, AssetType assetType) {
    actions.erase(std::remove_if(actions.begin(), actions.end(),
                                 [&](const Action& a) { return a.Type() == actionType && a.Asset() == assetType; }),
                  actions.end());
}

// Runs one action and returns the seconds to wait before the next. Zero lets the next one run in
// the same frame. A negative result does too, but also tells Update to leave the drop timers
// alone. Callers outside the queue ignore the result.
float AssetToolbar::DoAction(const Action& action) {
    buttonContainer.SetIsVisible(true);
    // The panel's coordinate on the axis along which it rises: y for a horizontal toolbar, x
    // otherwise.
    const float panelHeight = IsHorizontal() ? dragContainer.y() : dragContainer.x();
    switch (action.Type()) {
    case ActionType::FORCE_LINES_UP_INFO:
    case ActionType::FORCE_LINES_UP_ERROR: {
        // With the whole panel up or being dragged there is nothing to raise, and -1 keeps this
        // skipped action from restarting the drop timers.
        if (isDragging || isUp) {
            return -1.0f;
        }
        if (lineButtons.empty()) {
            return 0.0f;
        }
        // Collects the longest time any button still needs. Each button starts BUTTON_TWEEN_DELAY
        // after the one before it, so the last usually decides. If m came to 2 seconds, INFO would
        // wait 2.25 and ERROR 1.
        float m = 0.0f;
        for (std::size_t i = 0; i < lineButtons.size(); ++i) {
            lineButtons[i]->SetIsForcedUp(true, panelHeight, static_cast<float>(i) * BUTTON_TWEEN_DELAY);
            m = std::max(m, lineButtons[i]->TimeUntilForcedUp());
        }
        return action.Type() == ActionType::FORCE_LINES_UP_INFO ? m + InfoRaiseMargin : m * 0.5f;
    }
    case ActionType::FORCE_ASSET_UP_INFO:
    case ActionType::FORCE_ASSET_UP_ERROR: {
        // Unlike the line raise, this returns 0, so Update still restarts the auto drop timer
        // although no button moves.
        if (isDragging || isUp) {
            return 0.0f;
        }
        AssetButton* button = GetButton(action.Asset());
        if (!button) {
            return 0.0f;
        }
        button->SetIsForcedUp(true);
        const float t = button->TimeUntilForcedUp();
        return action.Type() == ActionType::FORCE_ASSET_UP_INFO ? t + InfoRaiseMargin : t * 0.5f;
    }
    case ActionType::UNLOCK_LINE: {
        LineButton* button = GetButton(action.Line());
        if (!button) {
            return 0.0f;
        }
        button->SetAvailable(true);
        return LineActionDelay;
    }
    case ActionType::OPEN_LINE: {
        LineButton* button = GetButton(action.Line());
        if (!button) {
            return 0.0f;
        }
        City& city = game.GetCity();
        // The event carries both the audio clock's time and the city clock's time, taken at the
        // moment the action runs, not when it was queued.
        SimulationAudioEvent event;
        event.type = AudioEventType::LineOpened;
        event.dspTime = city.AudioDspTime();
        event.clockTime = city.Clock().Time();
        event.clock = &city.Clock();
        event.line = city.GetLineByIndex(action.Line());
        city.ScheduleAudioEvent(event);
        button->SetIsActive(true);
        return LineActionDelay;
    }
    case ActionType::CLOSE_LINE: {
        LineButton* button = GetButton(action.Line());
        if (!button) {
            return 0.0f;
        }
        City& city = game.GetCity();
        // The action may have waited in the queue, so the city is asked again: if a line exists at
        // this index by now, the button stays active and no sound is scheduled. The wait is the
        // same either way.
        if (!city.GetLineByIndex(action.Line()) && button->IsActive()) {
            SimulationAudioEvent event;
            event.type = AudioEventType::LineClosed;
            event.dspTime = city.AudioDspTime();
            event.clockTime = city.Clock().Time();
            event.clock = &city.Clock();
            city.ScheduleAudioEvent(event);
            button->SetIsActive(false);
        }
        return LineActionDelay;
    }
    case ActionType::ALERT_LINES_EMPTY:
        if (lineButtons.empty()) {
            return 0.0f;
        }
        for (LineButton* button : lineButtons) {
            // Only the buttons of lines the player does not have yet raise the alert.
            if (!button->IsAvailable()) {
                button->SetIsAlerting(true);
            }
        }
        return LineActionDelay;
    case ActionType::UPDATE_ASSET:
    case ActionType::SNAP_UPDATE_ASSET: {
        AssetButton* button = GetButton(action.Asset());
        if (!button) {
            return 0.0f;
        }
        // The count is read as the action runs, so the action needs to carry only the asset's
        // type.
        const int n = game.Assets().GetAvailableAssets(action.Asset());
        if (action.Type() == ActionType::UPDATE_ASSET) {
            button->SetCount(n);
        } else {
            button->SnapCount(n);
        }
        return 0.0f;
    }
    case ActionType::ALERT_ASSET_EMPTY: {
        AssetButton* button = GetButton(action.Asset());
        if (!button) {
            return 0.0f;
        }
        button->SetIsAlerting(true);
        return LineActionDelay;
    }
    }
    return 0.0f;
}

// Lengthens a running timer to at least the given seconds and leaves a stopped one stopped. With
// 0.25, a timer at 0.1 becomes 0.25 and one at 3 stays at 3.
void AssetToolbar::SetMinDropTimer(float minDropTimer) {
    if (autoDropTimer > 0.0f) {
        autoDropTimer = std::max(autoDropTimer, minDropTimer);
    }
    if (manualDropTimer > 0.0f) {
        manualDropTimer = std::max(manualDropTimer, minDropTimer);
    }
}

// ---- Per frame ----

bool AssetToolbar::IsPointerOverHandle() const {
    return handle && handle->IsOver();
}

bool AssetToolbar::IsPointerOverButtons() const {
    return std::any_of(assetButtons.begin(), assetButtons.end(), [](const AssetButton* b) { return b->IsOver(); }) ||
           std::any_of(lineButtons.begin(), lineButtons.end(), [](const LineButton* b) { return b->IsOver(); });
}

void AssetToolbar::FlyToCity(AssetButton& button, Vector2 target) {
    cityFlights.push_back(std::make_unique<AnimatedAssetCircle>(game, button, target));
}

void AssetToolbar::Update(const TimeInterval& time) {
    for (auto it = cityFlights.begin(); it != cityFlights.end();) {
        // A flight whose Update returns false is finished. Erasing it destroys it and gives the
        // iterator of the next one, so the loop must not step forward as well.
        it = (*it)->Update(time.UnsyncedDelta()) ? it + 1 : cityFlights.erase(it);
    }
    if (actionTimer >= 0.0f) {
        actionTimer -= time.Delta();
        // Overshoot is carried into the next wait: a timer at 0.05 with a delta of 0.1 falls to
        // -0.05, and an action that waits 0.75 sets it to 0.70. Actions with no wait keep the loop
        // going until one waits or the queue runs dry.
        while (actionTimer <= 0.0f) {
            if (actions.empty()) {
                actionTimer = -1.0f;
                break;
            }
            // Copied before the erase, which would leave a reference dangling.
            const Action action = actions.front();
            actions.erase(actions.begin());
            const float wait = DoAction(action);
            if (wait >= 0.0f) {
                actionTimer += wait;
                // Every action that was not skipped restarts the auto drop delay, so raised
                // buttons stay up until the queue has been quiet for that long. The manual timer
                // is only lengthened, and only when it is running.
                autoDropTimer = AUTO_DROP_DELAY;
                if (manualDropTimer >= 0.0f) {
                    manualDropTimer = std::max(manualDropTimer, AUTO_DROP_DELAY);
                }
            }
        }
    }
    UpdateDropTimers(time);

    // The steps of a pulsed count (PulseAsset).
    if (pulseAlertTimer > 0.0f) {
        pulseAlertTimer -= time.UnsyncedDelta();
        if (pulseAlertTimer <= 0.0f) {
            pulseAlertTimer = -1.0f;
            if (AssetButton* button = GetButton(pulseType)) {
                // The first crossing of the lines in order, which the new crossing's circle flies to.
                const City& city = game.GetCity();
                // If no line has a crossing, no circle flies, but the count below still changes.
                for (int i = 0; i < city.LineCount(); ++i) {
                    Vector2 position;
                    if (city.GetLine(i)->GetCrossingPosition(position)) {
                        button->AlertToPosition(position);
                        break;
                    }
                }
                button->SetCount(pulseEndCount);
            }
        }
    }
    if (pulseRestoreTimer > 0.0f) {
        pulseRestoreTimer -= time.UnsyncedDelta();
        if (pulseRestoreTimer <= 0.0f) {
            pulseRestoreTimer = -1.0f;
            if (AssetButton* button = GetButton(pulseType)) {
                button->Atom()->SetScale(1.0f, 0.0f);
            }
        }
    }

    for (AssetButton* button : assetButtons) {
        button->Update(time);
        // A button that was hidden for lack of assets pops into the layout once it has a count to
        // show.
        if (IsAssetVisible(button->Type()) && !button->Atom()->IsVisible() && button->VisibleCount() > 0) {
            button->Atom()->SetVisibility(buttonContainer, true, true, 0.0f);
        }
    }
    for (LineButton* button : lineButtons) {
        button->Update(time);
    }
    UpdateAtoms(&time, false);
}

void AssetToolbar::UpdateDropTimers(const TimeInterval& time) {
    const float dt = time.Delta();
    const bool isEditing = game.IsAssetBuilding() || game.GetLineBuilder().IsBuilding();
    // While the player points at the toolbar or is building, the panel keeps at least one second
    // before it drops, so it cannot fall away under the pointer.
    if ((IsPointerOverHandle() || IsPointerOverButtons() || isEditing) && manualDropTimer > 0.0f) {
        manualDropTimer = std::max(manualDropTimer, 1.0f);
    }
    // This timer lets down single buttons that were forced up. It stands still while actions are
    // queued or the whole toolbar is forced up.
    if (autoDropTimer > 0.0f && actions.empty() && !IsForcedUp()) {
        autoDropTimer -= dt;
        if (autoDropTimer <= 0.0f) {
            const float panelHeight = IsHorizontal() ? dragContainer.y() : dragContainer.x();
            // Counts only the buttons that are let down, across both lists, so the stagger has no
            // gaps. If the second asset button and the first line button are up, they get delays
            // of 0 and 1 times BUTTON_TWEEN_DELAY.
            int k = 0;
            for (AssetButton* button : assetButtons) {
                if (button->IsForcedUp()) {
                    button->SetIsForcedUp(false, panelHeight, static_cast<float>(k++) * BUTTON_TWEEN_DELAY);
                }
            }
            for (LineButton* button : lineButtons) {
                if (button->IsForcedUp()) {
                    button->SetIsForcedUp(false, panelHeight, static_cast<float>(k++) * BUTTON_TWEEN_DELAY);
                }
            }
            autoDropTimer = -1.0f;
        }
    }
    if (!handle) {
        return;
    }
    // This timer lowers the whole panel, and a pinned handle holds it up.
    if (manualDropTimer > 0.0f && !IsForcedUp() && !handle->IsPinned()) {
        manualDropTimer -= dt;
        if (manualDropTimer <= 0.0f) {
            SetIsUp(false);
            manualDropTimer = -1.0f;
        }
    }
    if (suppressHover || ignoreHoverUntilOverLost) {
        // After a hover has raised the panel, hovering counts again only when the container is
        // back at exactly its down position. The other flag clears as soon as the pointer leaves
        // the handle.
        if (suppressHover && dragContainer.y() == downPosition.y) {
            suppressHover = false;
        }
        if (ignoreHoverUntilOverLost && !IsPointerOverHandle()) {
            ignoreHoverUntilOverLost = false;
        }
    } else if (isUp || !IsPointerOverHandle() || isEditing || Engine::Get().Input().GetMouseButton()) {
        // Any interruption resets the timer, so the pointer must rest on the handle for the full
        // HOVER_DELAY without a break.
        hoverTimer = -1.0f;
    } else {
        // Exactly -1 marks a timer that is not counting yet.
        if (hoverTimer == -1.0f) {
            hoverTimer = HOVER_DELAY;
        }
        hoverTimer -= dt;
        if (hoverTimer <= 0.0f) {
            SetIsUp(true);
            suppressHover = true;
            hoverTimer = -1.0f;
            ScheduleToolbarEvent(static_cast<int>(UIEventType::AssetPanelUp));
        }
    }
    // The handle can be locked only after the panel has finished rising.
    if (isUp && dragContainer.y() == upPosition.y) {
        handle->SetCanLock(true);
    }
}

// ---- Notifications ----

void AssetToolbar::SetAssetAlert(AssetType type, bool isAlerting) {
    if (type == AssetType::Line) {
        if (isAlerting) {
            // When every line button is available there is none to alert, so the lines are not
            // raised either.
            if (std::any_of(lineButtons.begin(), lineButtons.end(),
                            [](const LineButton* b) { return !b->IsAvailable(); })) {
                // The raise is queued first, so the alert starts when the buttons are already on
                // their way up.
                AddAction(Action(ActionType::FORCE_LINES_UP_ERROR));
                AddAction(Action(ActionType::ALERT_LINES_EMPTY));
            }
        } else {
            // Takes out an alert that is still queued, which would otherwise start after it had
            // been withdrawn. The loop then stops those already running.
            RemoveAction(ActionType::ALERT_LINES_EMPTY, AssetType::None);
            for (LineButton* button : lineButtons) {
                button->SetIsAlerting(false);
            }
        }
        return;
    }
    AssetButton* button = GetButton(type);
    if (!button) {
        return;
    }
    if (isAlerting) {
        AddAction(Action(ActionType::FORCE_ASSET_UP_ERROR, type));
        AddAction(Action(ActionType::ALERT_ASSET_EMPTY, type));
    } else {
        RemoveAction(ActionType::ALERT_ASSET_EMPTY, type);
        button->SetIsAlerting(false);
    }
}

// A vertical toolbar counts as the touch layout and shows openings and closings at once. A
// horizontal one queues them, so they play after the buttons have been raised.
void AssetToolbar::SetLineOpen(int lineIndex, bool isOpen) {
    const bool isTouchLayout = !IsHorizontal();
    if (isOpen) {
        if (areLinesVisible) {
            // The flag works once: the next opening raises the whole toolbar instead of just the
            // line buttons.
            if (forceUpOnNextLineOpen) {
                forceUpOnNextLineOpen = false;
                SetIsForcedUp(true);
            } else {
                AddAction(Action(ActionType::FORCE_LINES_UP_INFO));
            }
        }
        if (isTouchLayout) {
            DoAction(Action(ActionType::OPEN_LINE, lineIndex));
        } else {
            AddAction(Action(ActionType::OPEN_LINE, lineIndex));
        }
        return;
    }
    // With the panel down and no raise pending, the close has nothing to wait for. Otherwise it
    // goes behind the queued actions, so it cannot overtake the opening of the same line.
    if (isTouchLayout || (!isUp && !isDragging && !AreLinesForcedUp())) {
        DoAction(Action(ActionType::CLOSE_LINE, lineIndex));
    } else {
        AddAction(Action(ActionType::CLOSE_LINE, lineIndex));
    }
}

void AssetToolbar::AddAsset(AssetType type, bool snap) {
    if (type == AssetType::Line) {
        // Lines have no count on a button. The total decides by index which are available: with a
        // total of 4, indices 0 to 3 are. Availability is only ever given here, not taken away.
        const int total = game.Assets().GetTotalAssets(AssetType::Line);
        for (LineButton* button : lineButtons) {
            if (button->LineIndex() < total) {
                button->SetAvailable(true);
            }
        }
        return;
    }
    UpdateAsset(type, snap);
}

void AssetToolbar::UpdateAsset(AssetType type, bool snap) {
    if (type == AssetType::Line) {
        return;
    }
    // Counts bypass the queue and change at once, even while other actions wait.
    if (snap) {
        DoAction(Action(ActionType::SNAP_UPDATE_ASSET, type));
        return;
    }
    DoAction(Action(ActionType::UPDATE_ASSET, type));
    // A button standing above its down position gets at least a quarter second more before a
    // running timer lowers it, so the new count can be seen.
    if (AssetButton* button = GetButton(type); button && button->Height() > DownY()) {
        SetMinDropTimer(0.25f);
    }
}

// Shows the old count enlarged at once. Update then changes to endCount and sends the alert after
// 1.2 seconds, and shrinks the button back to scale 1 after 2.4.
void AssetToolbar::PulseAsset(AssetType type, int startCount, int endCount) {
    AssetButton* button = GetButton(type);
    if (!button) {
        return;
    }
    button->SetCount(startCount);
    button->Atom()->SetScale(IsHorizontal() ? 1.5f : 2.0f, 0.0f);
    pulseType = type;
    pulseEndCount = endCount;
    pulseAlertTimer = PulseAlertDelay;
    pulseRestoreTimer = PulseRestoreDelay;
}

void AssetToolbar::Pulse() {
    for (AssetButton* button : assetButtons) {
        button->Pulse();
    }
    for (LineButton* button : lineButtons) {
        button->Pulse();
    }
}

// Each button uses the latency to look ahead for a pulse that is about to start.
void AssetToolbar::ScheduleAudioEvents(float latency) {
    for (AssetButton* button : assetButtons) {
        button->ScheduleAudioEvents(latency);
    }
    for (LineButton* button : lineButtons) {
        button->ScheduleAudioEvents(latency);
    }
}

void AssetToolbar::HideButtonCounts() {
    for (AssetButton* button : assetButtons) {
        button->HideCount();
    }
}

void AssetToolbar::ShowButtonCounts() {
    for (AssetButton* button : assetButtons) {
        button->ShowCount();
    }
}
