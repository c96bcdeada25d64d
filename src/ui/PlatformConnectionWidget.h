#pragma once
// The connect / disconnect pair that follows the platform services' sign-in state: connect shows while the
// player may sign in (disabled while the platform is still starting), disconnect while signed in, neither where
// the platform has no such service. Pressing one only raises a request; the platform's owner acts on it. With
// no platform installed the widget shows the no-service state. The owner keeps both buttons alive for as long
// as the widget; owners may put a "connecting" indicator into ConnectingIndicator() for the waiting state.

#include "engine/Signal.h"
#include "ui/Button.h"
#include "ui/Element.h"

enum class PlatformLeaderboardState : int;
class Platform;

class PlatformConnectionWidget : public Element {
public:
    PlatformConnectionWidget(UI::Button& connectButton, UI::Button& disconnectButton);

    // Applies the state's row: which button shows and whether both are enabled.
    void OnPlatformState(PlatformLeaderboardState state);
    virtual void OnConnect(UI::Button* button, const FTouch* touch);
    virtual void OnDisconnect(UI::Button* button, const FTouch* touch);
    void HandleLockChanged() override;

    UI::Button& ConnectButton() { return connectButton; }
    UI::Button& DisconnectButton() { return disconnectButton; }
    FContainer& ConnectingIndicator() { return connectingIndicator; }

    Signal<PlatformConnectionWidget&> SignalConnectRequest;
    Signal<PlatformConnectionWidget&> SignalDisconnectRequest;

private:
    UI::Button& connectButton;
    UI::Button& disconnectButton;
    FContainer connectingIndicator;
    ScopedConnection connectRelease;
    ScopedConnection disconnectRelease;
    ScopedConnection platformChange; // dropped with the widget, so the platform never calls a widget that went
};
