/*
 * Turns the DSP clock into pulses. StartPulsing, called directly or by the automatic start on the
 * first frame, sets the first time and step; EmitDuePulses then emits until the next time lies
 * beyond the latency. Each pulse moves that time on by a period above 0, so the loop ends.
 */
#include "audio/MasterPulseModule.h"

#include "audio/TWKInfo.h"
#include "engine/Mathf.h"

namespace Tonwerk {

MasterPulseModule::MasterPulseModule(std::string moduleName, std::vector<bool> initialSteps, double initialPeriod)
    : PulseModule(std::move(moduleName), std::move(initialSteps)) {
    SetPeriod(initialPeriod);
}

void MasterPulseModule::OnEnable() {
    PulseModule::OnEnable();
    InitPulseInfo();
    pulsing = false;
}

void MasterPulseModule::OnFirstFrame() {
    if (startPulseAuto) {
        StartPulsing(0, TWKInfo::SyncDspTime() + startDelay);
    }
}

void MasterPulseModule::StartPulsing(int stepIndex, double dspTime) {
    if (pulsing) {
        return;
    }
    double now = CurrentDspTime();
    if (dspTime <= now) {
        dspTime = now + TWKInfo::PulseLatency();
    }
    Info().nextPulseDspTime = dspTime;
    Info().nextStepIndex = stepIndex;
    pulsing = true;
}

void MasterPulseModule::SetNewPeriod(double value) {
    newPeriod = value;
    // Setting the current period again cancels a change that is still waiting.
    newPeriodPending = !Mathf::Approximately(static_cast<float>(value), static_cast<float>(Period()));
}

void MasterPulseModule::EmitDuePulses() {
    // The DSP time is read afresh for every test: a pulse's clients may take time, and the clock moves on.
    while (pulsing && Info().nextPulseDspTime < CurrentDspTime() + TWKInfo::PulseLatency()) {
        // Applied before Pulse(), so that Advance sees the new duration and marks the change on
        // this very pulse.
        if (newPeriodPending) {
            SetPeriod(newPeriod);
            newPeriodPending = false;
        }
        Pulse();
    }
}

} // namespace Tonwerk
