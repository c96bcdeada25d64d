/*
 * Maps the platform's sign-in state onto two buttons and turns their releases into request
 * signals. The constructor makes the connections and applies the current state once; later changes
 * arrive through the platform's signal. A press leaves both buttons as they are until another
 * state is applied.
 */
#include "ui/PlatformConnectionWidget.h"

#include "platform/Platform.h"

PlatformConnectionWidget::PlatformConnectionWidget(UI::Button& connect, UI::Button& disconnect)
    : connectButton(connect), disconnectButton(disconnect) {
    AddChild(&connectButton);
    AddChild(&disconnectButton);
    // The lambda calls the virtual OnConnect at release time, so a subclass's override takes
    // effect.
    connectRelease = connectButton.SignalRelease.Connect(
        [this](UI::Button* button, const FTouch* touch) { OnConnect(button, touch); });
    disconnectRelease = disconnectButton.SignalRelease.Connect(
        [this](UI::Button* button, const FTouch* touch) { OnDisconnect(button, touch); });
    AddChild(&connectingIndicator);
    if (Platform::HasInstance()) {
        Platform& platform = Platform::Instance();
        platformChange =
            platform.SignalConnectionChange.Connect([this](Platform& p) { OnPlatformState(p.LeaderboardState()); });
        // The signal reports changes, so the state already in force has to be applied by hand.
        OnPlatformState(platform.LeaderboardState());
    } else {
        OnPlatformState(PlatformLeaderboardState::NotSupported);
    }
}

void PlatformConnectionWidget::OnPlatformState(PlatformLeaderboardState state) {
    // All flags start false, so the three states without a service hide and disable both buttons.
    bool showConnect = false;
    bool showDisconnect = false;
    bool enabled = false;
    switch (state) {
    case PlatformLeaderboardState::NotLoggedIn:
        showConnect = true;
        enabled = true;
        break;
    case PlatformLeaderboardState::WaitingOnInitialization:
        showConnect = true;
        break;
    case PlatformLeaderboardState::Available:
        showDisconnect = true;
        enabled = true;
        break;
    case PlatformLeaderboardState::NotSupported:
    case PlatformLeaderboardState::CannotLogIn:
    case PlatformLeaderboardState::NotAvailable:
        break;
    }
    connectButton.SetIsVisible(showConnect);
    disconnectButton.SetIsVisible(showDisconnect);
    connectButton.SetIsEnabled(enabled);
    disconnectButton.SetIsEnabled(enabled);
    // Leaving the waiting state empties the indicator, and nothing here refills it: the owner must
    // add its content again for another wait.
    if (state != PlatformLeaderboardState::WaitingOnInitialization) {
        connectingIndicator.RemoveAllChildren();
    }
}

void PlatformConnectionWidget::OnConnect(UI::Button*, const FTouch*) {
    SignalConnectRequest.Raise(*this);
}

void PlatformConnectionWidget::OnDisconnect(UI::Button*, const FTouch*) {
    SignalDisconnectRequest.Raise(*this);
}

void PlatformConnectionWidget::HandleLockChanged() {
    Element::HandleLockChanged();
    // The hidden button gets the lock too, so it is already right when a state change shows it.
    connectButton.SetIsLocked(IsLocked());
    disconnectButton.SetIsLocked(IsLocked());
}
