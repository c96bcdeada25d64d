/*
 * Binds a component to one pulse module and keeps one flag for each of that module's steps. The
 * module is held as a raw pointer beside a life watch, so calls to it go through Pulse(), which
 * gives null once it is gone. The subscribed flag keeps a second subscription from being made.
 */
#include "audio/ATWKPulseClient.h"

#include <algorithm>

namespace Tonwerk {

ATWKPulseClient::ATWKPulseClient(PulseModule* value) {
    if (value) {
        pulse = value;
        pulseLife = value->Watch();
        // Taken without subscribing: enabling subscribes.
        UpdateSubscribedSteps(value->Steps());
    }
}

ATWKPulseClient::~ATWKPulseClient() {
    UnsubscribeToPulse();
}

void ATWKPulseClient::SetPulse(PulseModule* value) {
    if (value == Pulse()) {
        return;
    }
    if (subscribed) {
        UnsubscribeToPulse();
    }
    subscribed = false;
    pulse = value;
    pulseLife = value ? value->Watch() : LifeWatch();
    if (value) {
        UpdateSubscribedSteps(value->Steps());
        SubscribeToPulseIfNeeded();
    }
}

void ATWKPulseClient::SubscribeToPulseIfNeeded() {
    if (CanSubscribeToPulse()) {
        Pulse()->SubscribeToPulse(this);
        subscribed = true;
    }
}

void ATWKPulseClient::UnsubscribeToPulse() {
    if (subscribed && Pulse()) {
        Pulse()->UnsubscribeToPulse(this);
        subscribed = false;
    }
}

void ATWKPulseClient::UpdateSubscribedSteps(const std::vector<bool>& newSteps) {
    std::vector<bool> resized(newSteps.size());
    std::size_t common = std::min(resized.size(), subscribedSteps.size());
    // Going from 4 steps to 6 keeps flags 0 to 3 and asks only about 4 and 5; of newSteps just the
    // size counts.
    for (std::size_t i = 0; i < resized.size(); ++i) {
        resized[i] =
            i < common ? static_cast<bool>(subscribedSteps[i]) : NewPulseStepShouldStartChecked(static_cast<int>(i));
    }
    subscribedSteps = std::move(resized);
}

void ATWKPulseClient::Enable() {
    if (enabled) {
        return;
    }
    enabled = true;
    // UnsubscribeToPulse leaves the flag set when the pulse has died, and IsSubscribedToPulse
    // would go on reporting it.
    subscribed = false;
    SubscribeToPulseIfNeeded();
}

void ATWKPulseClient::Disable() {
    if (!enabled) {
        return;
    }
    enabled = false;
    UnsubscribeToPulse();
}

} // namespace Tonwerk
