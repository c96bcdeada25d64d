#pragma once
// The contracts of the pulse clock: what a pulse tells its listeners, who sends it, who listens and who may
// look at it just before it is emitted. Everything here runs on the main thread.

#include <vector>

namespace Tonwerk {

class ITWKPulseSender;

// One emitted pulse: its exact DSP time and step, and the period in effect.
class ITWKPulseInfo {
public:
    virtual ~ITWKPulseInfo() = default;
    virtual double PulseDspTime() const = 0;  // DSP seconds at which the pulse sounds
    virtual double PulseDuration() const = 0; // seconds until the next pulse
    virtual int StepIndex() const = 0;
    virtual int NbOfSteps() const = 0;
    virtual bool PulseDidChange() const = 0; // the period changed with this pulse
    virtual ITWKPulseSender* PulseSender() const = 0;
};

class ITWKPulseSender {
public:
    virtual ~ITWKPulseSender() = default;
    virtual const ITWKPulseInfo* PulseInfo() const = 0;
    // The pulse info of the master pulse at the top of the sender's chain (nullptr when there is none).
    virtual const ITWKPulseInfo* MasterPulseInfo() const = 0;
};

class ITWKPulseClient {
public:
    virtual ~ITWKPulseClient() = default;
    virtual void OnPulse(const ITWKPulseInfo& pulseInfo) = 0;
    // The followed pulse's step count changed; `newSteps` is its new step array.
    virtual void PulseStepsDidChange(const std::vector<bool>& newSteps) = 0;
};

// Called with the previous pulse's info just before each pulse of the module it is registered with.
class ITWKPulseController {
public:
    virtual ~ITWKPulseController() = default;
    virtual void OnPulseControl(const ITWKPulseInfo& prevPulseInfo) = 0;
};

} // namespace Tonwerk
