/*
 * Runs a short cycle of steps each time a followed step of the parent pulse arrives. OnPulse
 * brings the period up to date and places step 0 at the parent's exact time; EmitDuePulses then
 * sends the steps as they come within the latency, until the cycle wraps. Changes to mode, ratio,
 * parent or step count only set shouldUpdatePeriod, and the new period is worked out at a later
 * parent pulse.
 */
#include "audio/SubPulseModule.h"

#include "audio/MasterPulseModule.h"
#include "audio/TWKInfo.h"
#include "engine/Engine.h"

#include <algorithm>

namespace Tonwerk {

SubPulseModule::SubPulseModule(std::string moduleName, std::vector<bool> initialSteps)
    : PulseModule(std::move(moduleName), std::move(initialSteps)) {}

SubPulseModule::~SubPulseModule() {
    if (ParentPulse()) {
        parent->UnsubscribeToPulse(this);
    }
}

const ITWKPulseInfo* SubPulseModule::MasterPulseInfo() const {
    const PulseModule* top = this;
    while (PulseModule* up = top->ParentPulse()) {
        top = up;
    }
    return top->PulseInfo();
}

// Climbs to the top of the chain; null without a parent or when the top is not a
// MasterPulseModule.
MasterPulseModule* SubPulseModule::RootPulse() const {
    PulseModule* top = ParentPulse();
    if (!top) {
        return nullptr;
    }
    while (PulseModule* up = top->ParentPulse()) {
        top = up;
    }
    return dynamic_cast<MasterPulseModule*>(top);
}

void SubPulseModule::SetSteps(std::vector<bool> value) {
    // Compared before the base call, which replaces the array and would hide the difference.
    if (value.size() != PulseModule::Steps().size()) {
        shouldUpdatePeriod = true;
    }
    PulseModule::SetSteps(std::move(value));
}

void SubPulseModule::SetParentPulse(PulseModule* value) {
    PulseModule* current = ParentPulse();
    if (value == current) {
        return;
    }
    if (current) {
        current->UnsubscribeToPulse(this);
    }
    parent = value;
    parentLife = value ? value->Watch() : LifeWatch();
    if (value) {
        value->SubscribeToPulse(this);
        if (mode != PeriodMode::AbsolutePeriod) {
            shouldUpdatePeriod = true;
        }
        // Starts as a copy of the parent's flags, so at first this module follows the steps that
        // are on there.
        subscribedSteps = value->Steps();
    } else {
        subscribedSteps.clear();
    }
}

void SubPulseModule::SetSubPulseMode(PeriodMode value) {
    if (value != mode) {
        mode = value;
        shouldUpdatePeriod = true;
    }
}

void SubPulseModule::SetRatioOfParentPeriod(int value) {
    if (value != ratioOfParentPeriod) {
        ratioOfParentPeriod = value;
        if (mode == PeriodMode::RatioOfParent) {
            shouldUpdatePeriod = true;
        }
    }
}

// Lifts the bypass for one cycle; PulseStep puts it back when that cycle ends.
void SubPulseModule::OneShotNextStep() {
    oneShot = true;
    SetBypass(false);
}

void SubPulseModule::OnPulse(const ITWKPulseInfo& parentInfo) {
    // Steps of the running cycle that fall before this parent pulse are due as well (the parent pulse is within
    // the latency, so they are too): emit them first, so that a late frame loses no step and keeps their order.
    while (subPulsing && Info().nextPulseDspTime < parentInfo.PulseDspTime()) {
        // With the parent pulse at 10.0, a step due at 9.75 goes out here. One due at exactly 10.0
        // does not, and gives way to step 0 if the cycle restarts below.
        PulseStep();
    }
    // Comes after the leftover steps, which keep their old spacing, and before the bypass test, so
    // a bypassed module can still take on a new period.
    if (mode != PeriodMode::AbsolutePeriod && (parentInfo.PulseDidChange() || shouldUpdatePeriod)) {
        PulseModule* up = ParentPulse();
        double parentPeriod = up ? up->Period() : parentInfo.PulseDuration();
        switch (mode) {
        case PeriodMode::SubdivideParent:
            // A parent period of 1.0 s over 4 steps gives 0.25 s, so one cycle fills the parent's
            // period.
            SetPeriod(parentPeriod / static_cast<double>(PulseModule::Steps().size()));
            break;
        case PeriodMode::RatioOfParent:
            // A ratio of 2 halves the parent's period. A ratio of 0 gives infinity and a negative
            // one a negative period; SetPeriod refuses both and keeps the old value.
            SetPeriod(parentPeriod / static_cast<double>(ratioOfParentPeriod));
            break;
        case PeriodMode::AbsolutePeriod:
            break;
        default:
            SetPeriod(1.0);
            break;
        }
        shouldUpdatePeriod = false;
    }
    if (Bypass()) {
        return;
    }
    int step = parentInfo.StepIndex();
    if (step < 0 || step >= static_cast<int>(subscribedSteps.size()) ||
        !subscribedSteps[static_cast<std::size_t>(step)]) {
        return;
    }
    // A requested one-shot is exempt from the random skip.
    if (!oneShot && randomBypassParentPulse && Engine::Get().Random().Value() < parentPulseBypassChance) {
        return;
    }
    // Restarts the cycle even if the last one has steps left; those are dropped.
    Info().nextPulseDspTime = parentInfo.PulseDspTime();
    Info().nextStepIndex = 0;
    subPulsing = true;
}

void SubPulseModule::PulseStepsDidChange(const std::vector<bool>& newSteps) {
    // Added steps start off, so a parent growing from 4 steps to 6 triggers nothing new on steps 4
    // and 5.
    std::vector<bool> resized(newSteps.size(), false);
    std::size_t common = std::min(resized.size(), subscribedSteps.size());
    std::copy_n(subscribedSteps.begin(), common, resized.begin());
    subscribedSteps = std::move(resized);
}

void SubPulseModule::PulseStep() {
    Pulse();
    // The next index is 0 once the last step has gone out: with 4 steps, after step 3. The bypass
    // returns only after that pulse, so its clients still hear it.
    if (Info().nextStepIndex == 0) {
        subPulsing = false;
        if (oneShot) {
            SetBypass(true);
            oneShot = false;
        }
    }
}

void SubPulseModule::EmitDuePulses() {
    // The cycle ends the emission: steps after it belong to the next followed parent pulse.
    while (subPulsing && Info().nextPulseDspTime < CurrentDspTime() + TWKInfo::PulseLatency()) {
        PulseStep();
    }
}

void SubPulseModule::OnEnable() {
    PulseModule::OnEnable();
    if (PulseModule* up = ParentPulse()) {
        // Has no effect if SetParentPulse has already subscribed this module, as a client is
        // listed only once.
        up->SubscribeToPulse(this);
    }
    InitPulseInfo();
}

void SubPulseModule::OnDisable() {
    if (PulseModule* up = ParentPulse()) {
        up->UnsubscribeToPulse(this);
    }
}

} // namespace Tonwerk
