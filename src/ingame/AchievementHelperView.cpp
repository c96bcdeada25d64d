/*
 * Keeps one current achievement bubble with its icon, plus a list of earlier bubbles that are
 * still hiding. CreateMessage replaces the current bubble, ShowMessage places it, and HideMessage
 * either keeps it for another showing or moves it to the list, which UpdateMessage clears as
 * bubbles leave their container. The containers hold plain pointers while this class owns the
 * objects, so icons are detached before their bubbles. Changes made to the upgrade panel are
 * remembered in one flag, and hiding or releasing the bubble undoes them.
 */
#include "ingame/AchievementHelperView.h"

#include "cityview/CityLayer.h"
#include "content/CityDefinition.h"
#include "content/UIConstants.h"
#include "ingame/AnchoredMessage.h"
#include "ingame/AssetPanel.h"
#include "ingame/ChallengeModeButton.h"
#include "ingame/ClockWidget.h"
#include "ingame/HudScreen.h"
#include "ingame/LineButton.h"
#include "math/Direction.h"
#include "simulation/City.h"
#include "simulation/Game.h"
#include "ui/Icon.h"

#include <algorithm>

namespace {

// The achievement icon inside the bubble's far cap.
constexpr float IconSize = 30.0f;

} // namespace

AchievementHelperView::AchievementHelperView(HudScreen& owner) : hud(owner) {}

AchievementHelperView::~AchievementHelperView() {
    ReleaseMessage();
    // Bubbles still hiding are cut short here, because the message layer would otherwise keep
    // pointers to destroyed objects.
    for (Leaving& bubble : leaving) {
        bubble.icon->RemoveFromContainer();
        bubble.message->Release();
        bubble.message->RemoveFromContainer();
    }
}

CardinalDirection AchievementHelperView::OptimalMessageDirection(Vector2 position) const {
    // The screen's centre is the global origin.
    const Vector2 global = hud.CurrentGame().GetCity().GetCityLayer().LocalToGlobal(position);
    // The vector runs from the point to the origin. A point straight below the centre gives north
    // and is turned to NORTHEAST; one straight above gives south and is turned to SOUTHWEST.
    CardinalDirection direction = Direction::FromVector(Vector2{0.0f, 0.0f} - global);
    if (direction == CardinalDirection::NORTH) {
        direction = CardinalDirection::NORTHEAST;
    } else if (direction == CardinalDirection::SOUTH) {
        direction = CardinalDirection::SOUTHWEST;
    }
    return direction;
}

void AchievementHelperView::SetClockButtonsMuted(bool muted) {
    hud.Clock().SetButtonsMuted(muted);
}

void AchievementHelperView::HandleBreachStateChanged(BreachState state) {
    if (ChallengeModeButton* button = hud.ChallengeButton()) {
        button->UpdateAchievementState(state);
    }
}

// On false, `position` is left as it was; a negative index stands for no line.
bool AchievementHelperView::LineButtonNewAssetPosition(int lineIndex, Vector2& position) const {
    if (lineIndex < 0) {
        return false;
    }
    LineButton* button = hud.GetAssetPanel().GetButton(lineIndex);
    if (!button) {
        return false;
    }
    position = button->NewAssetPosition();
    return true;
}

// Builds the bubble and adds it to the message layer, but leaves showing it to ShowMessage. Here
// `position` serves only to choose the direction.
void AchievementHelperView::CreateMessage(StringId text, Vector2 position, bool isHollow, int lineButton,
                                          IMessageAnchor* anchor) {
    // This also hands the panel back, so the flag starts cleared before the panel may be forced up
    // again below. Bubbles already in the leaving list are not touched.
    ReleaseMessage();
    const Theme* theme = hud.CurrentGame().GetCity().Definition().GetTheme();
    message = std::make_unique<AnchoredMessage>(StringKey(text), OptimalMessageDirection(position), CapRadius, theme, 0,
                                                isHollow, false, true);
    message->SetAnchor(anchor);
    icon = std::make_unique<Icon>(theme, Icon::Type::ACHIEVEMENT, UI::Constants::WHITE, false, IconSize, 1);
    message->AddChild(icon.get());
    icon->SetPosition(message->IconPosition());
    hud.CurrentGame().GetCity().GetCityLayer().MessageLayer().AddChild(message.get());
    if (lineButton >= 0) {
        AssetPanel& panel = hud.GetAssetPanel();
        if (!panel.IsUp()) {
            panel.SetIsForcedUp(true);
        }
        panel.SetIsHandleVisible(false);
        // Set even when the panel was already up, because its handle has been hidden and
        // ReleasePanel must bring it back.
        forcedPanelUp = true;
    }
}

void AchievementHelperView::ShowMessage(Vector2 position, bool isOnHud) {
    if (!message) {
        return;
    }
    FContainer& layer = hud.CurrentGame().GetCity().GetCityLayer().MessageLayer();
    // A bubble hidden without being released may have left the layer when its hide ended, so it is
    // added again.
    if (!message->container()) {
        layer.AddChild(message.get());
    }
    if (isOnHud && !hud.GetAssetPanel().IsUp()) {
        hud.Show(true);
        hud.GetAssetPanel().SetIsForcedUp(true);
        forcedPanelUp = true;
    }
    message->Show(position, OptimalMessageDirection(position), isOnHud);
    // The direction may differ from the one the bubble was created with, so the icon's place is
    // read again after Show.
    icon->SetPosition(message->IconPosition());
}

void AchievementHelperView::PulseMessage() {
    if (message) {
        message->Pulse();
    }
}

// The flag ensures that only a panel forced by this class is let go, and makes repeated calls
// harmless.
void AchievementHelperView::ReleasePanel() {
    if (forcedPanelUp) {
        hud.GetAssetPanel().SetIsForcedUp(false);
        hud.GetAssetPanel().SetIsHandleVisible(true);
        forcedPanelUp = false;
    }
}

void AchievementHelperView::HideMessage(float duration, bool releaseAfter) {
    ReleasePanel();
    if (!message) {
        return;
    }
    message->Hide(duration);
    if (releaseAfter) {
        // Moving both pointers leaves the current bubble empty, so ShowMessage does nothing until
        // CreateMessage is called again, while the old bubble can finish hiding.
        leaving.push_back({std::move(message), std::move(icon)});
    } else {
        message->Disable();
    }
}

void AchievementHelperView::DropLeaving() {
    // Icons are detached in a separate pass before erasing: remove_if may assign over a dropped
    // entry, destroying its message before its icon, and the icon would then still be attached to
    // a parent that is gone.
    for (Leaving& bubble : leaving) {
        if (!bubble.message->container()) {
            bubble.icon->RemoveFromContainer();
        }
    }
    leaving.erase(std::remove_if(leaving.begin(), leaving.end(),
                                 [](const Leaving& bubble) { return !bubble.message->container(); }),
                  leaving.end());
}

void AchievementHelperView::UpdateMessage() {
    // Runs even when there is no current bubble, since earlier ones may still be finishing.
    DropLeaving();
    if (message) {
        CityLayer& layer = hud.CurrentGame().GetCity().GetCityLayer();
        message->Update([&layer](Vector2 point) { return layer.GlobalToLocal(point); });
        icon->SetPosition(message->IconPosition());
    }
}

// Removes the current bubble at once, without a fade. The icon goes first because it is the
// bubble's child.
void AchievementHelperView::ReleaseMessage() {
    ReleasePanel();
    if (message) {
        icon->RemoveFromContainer();
        icon.reset();
        message->Release();
        message->RemoveFromContainer();
        message.reset();
    }
}

void AchievementHelperView::HandleThemeChanged() {
    if (message) {
        message->HandleThemeChanged(hud.CurrentGame().GetCity().Definition().GetTheme());
    }
}
