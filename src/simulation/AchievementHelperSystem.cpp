/*
 * Takes one message through its life: SetAchievement creates it unseen, Update counts down the
 * show delay and then the hide time, and the hiding methods disable or drop it. The flags
 * hasMessage, isVisible and isEnabled hold its stage and change with or without a view.
 */
#include "simulation/AchievementHelperSystem.h"

#include "simulation/Game.h"
#include "simulation/common/TimeInterval.h"

AchievementHelperSystem::AchievementHelperSystem(Game& owner) : game(owner) {}

AchievementHelperSystem::~AchievementHelperSystem() = default;

void AchievementHelperSystem::SetCurrentBreachState(BreachState value) {
    if (value == currentBreachState || currentBreachState == BreachState::Abandoned) {
        return;
    }
    currentBreachState = value;
    if (view) {
        view->HandleBreachStateChanged(value);
    }
}

Vector2 AchievementHelperSystem::MessagePosition() const {
    Vector2 position;
    if (isOnHud && view && view->LineButtonNewAssetPosition(lineButton, position)) {
        return position;
    }
    return messagePosition;
}

void AchievementHelperSystem::SetMuted(bool muted) {
    if (view) {
        view->SetClockButtonsMuted(muted);
    }
}

void AchievementHelperSystem::SetAchievement(Vector2 position, StringId text, bool isHollow, int button,
                                             IMessageAnchor* anchor, float delay, float duration) {
    SetMuted(true);
    if (hasMessage) {
        bool samePlace = (MessagePosition() - position).SqrMagnitude() < SamePlaceSquared;
        Vector2 buttonPosition;
        // A HUD message reports its button's current position, which may differ from the position
        // passed in, so a repeat is also compared through the button.
        if (!samePlace && button >= 0 && view && view->LineButtonNewAssetPosition(button, buttonPosition)) {
            samePlace = (buttonPosition - MessagePosition()).SqrMagnitude() < SamePlaceSquared;
        }
        // A repeat before the message is visible does not pulse: it replaces the message and
        // restarts the delay.
        if (isVisible && text == messageText && samePlace) {
            ++pulseCount;
            if (view) {
                view->PulseMessage();
            }
            return;
        }
        if (view) {
            view->HideMessage(HideDuration, true);
        }
        hasMessage = false;
    }
    messagePosition = position;
    isOnHud = button >= 0;
    lineButton = button;
    messageText = text;
    hasMessage = true;
    isVisible = false;
    isEnabled = true;
    pulseCount = 0;
    if (view) {
        view->CreateMessage(text, position, isHollow, button, anchor);
    }
    // A negative value means no countdown, so a duration of -1 leaves the message up until
    // something else hides it.
    resetDelay = delay;
    hideTimer = duration;
    SetCurrentBreachState(BreachState::PausedInBreach);
}

void AchievementHelperSystem::Update(const TimeInterval& time) {
    // Repeats on each frame of an edit. The message is kept but disabled, so its delay runs on and
    // can end without showing it.
    if ((view && view->IsEditing()) || game.IsEditingNetwork()) {
        HideMessage(HideDuration, true);
    }
    if (!hasMessage) {
        return;
    }
    const float delta = time.UnsyncedDelta();
    if (resetDelay >= 0.0f) {
        resetDelay -= delta;
        // With a delay of 1 and steps of 0.25, the fourth update reaches 0 and the fifth goes
        // below it and shows the message. The negative rest keeps this from happening twice.
        if (resetDelay < 0.0f && isEnabled) {
            isVisible = true;
            if (view) {
                view->ShowMessage(MessagePosition(), isOnHud);
            }
        }
    }
    if (view) {
        view->UpdateMessage();
    }
    if (isVisible && hideTimer >= 0.0f) {
        hideTimer -= delta;
        if (hideTimer < 0.0f) {
            HideAchievement(false);
        }
    }
}

void AchievementHelperSystem::HideMessage(float duration, bool changeBreachState) {
    if (hasMessage) {
        // Both flags are false after the first call, so repeated calls do not start the view's
        // hiding again.
        if (view && (isVisible || isEnabled)) {
            view->HideMessage(duration, false);
        }
        isVisible = false;
        isEnabled = false;
    }
    if (changeBreachState) {
        SetCurrentBreachState(BreachState::NotInBreach);
        SetMuted(false);
    }
}

void AchievementHelperSystem::ForgetMessage(bool instantly) {
    if (hasMessage && view) {
        if (instantly) {
            view->ReleaseMessage();
        } else {
            view->HideMessage(HideDuration, true);
        }
    }
    hasMessage = false;
    isVisible = false;
}

void AchievementHelperSystem::HideAchievement(bool instantly) {
    ForgetMessage(instantly);
    SetMuted(false);
    SetCurrentBreachState(BreachState::NotInBreach);
}

void AchievementHelperSystem::AbandonAchievement() {
    // Abandoned is set first, so the change to NotInBreach inside HideMessage is ignored.
    SetCurrentBreachState(BreachState::Abandoned);
    HideMessage(HideDuration, true);
}

void AchievementHelperSystem::CompletedAchievement() {
    SetCurrentBreachState(BreachState::None);
}

void AchievementHelperSystem::StartDifferentAchievement() {
    // Assigned directly because the setter refuses to leave Abandoned. PausedInBreach also differs
    // from the next state, so the setter does not return early and the view is told.
    currentBreachState = BreachState::PausedInBreach;
    SetCurrentBreachState(BreachState::NotInBreach);
    SetMuted(false);
    HideMessage(HideDuration, true);
}
