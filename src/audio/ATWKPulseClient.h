#pragma once
// The base of a component that follows one pulse module. It keeps one flag per step of that pulse (which
// steps it plays on; its subclasses test them in their OnPulse) and subscribes while enabled. Main thread only.

#include "audio/PulseModule.h"

#include <vector>

namespace Tonwerk {

class ATWKPulseClient : public ITWKPulseClient {
public:
    explicit ATWKPulseClient(PulseModule* pulse = nullptr);
    ~ATWKPulseClient() override;
    ATWKPulseClient(const ATWKPulseClient&) = delete;
    ATWKPulseClient& operator=(const ATWKPulseClient&) = delete;

    // The followed pulse (nullptr once it is gone).
    PulseModule* Pulse() const { return pulseLife.IsAlive() ? pulse : nullptr; }
    void SetPulse(PulseModule* value);
    std::vector<bool>& SubscribedSteps() { return subscribedSteps; }
    bool IsSubscribedToPulse() const { return subscribed; }

    void SubscribeToPulseIfNeeded();
    void UnsubscribeToPulse();
    // Keeps the flags of the steps both arrays have; further steps start as NewPulseStepShouldStartChecked says.
    void UpdateSubscribedSteps(const std::vector<bool>& newSteps);

    void PulseStepsDidChange(const std::vector<bool>& newSteps) override { UpdateSubscribedSteps(newSteps); }

    // Component lifecycle.
    void Enable();
    void Disable();
    bool IsEnabled() const { return enabled; }

protected:
    virtual bool CanSubscribeToPulse() const { return !subscribed && Pulse() != nullptr; }
    virtual bool NewPulseStepShouldStartChecked(int) const { return true; }

private:
    PulseModule* pulse = nullptr;
    LifeWatch pulseLife;
    std::vector<bool> subscribedSteps;
    bool subscribed = false;
    bool enabled = false;
};

} // namespace Tonwerk
