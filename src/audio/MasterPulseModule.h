#pragma once
// The top of a pulse chain: emits its pulses from the DSP clock itself. Once per frame while pulsing it emits
// every pulse whose time is earlier than the DSP time plus the pulse latency; a new period set through
// SetNewPeriod takes effect at the next emitted pulse, which reports the change.

#include "audio/PulseModule.h"

namespace Tonwerk {

class MasterPulseModule : public PulseModule {
public:
    explicit MasterPulseModule(std::string name, std::vector<bool> steps = {true, true, true, true},
                               double period = 1.0);

    const ITWKPulseInfo* MasterPulseInfo() const override { return PulseInfo(); }

    // Starts pulsing with `stepIndex` at `dspTime`; a time not after the current DSP time means the current
    // DSP time plus the latency. Ignored while pulsing.
    void StartPulsing(int stepIndex, double dspTime);
    void Stop() { pulsing = false; }
    bool IsPulsing() const { return pulsing; }

    double NewPeriod() const { return newPeriod; }
    // Pending only when it differs from the current period in single precision.
    void SetNewPeriod(double value);
    bool IsNewPeriodPending() const { return newPeriodPending; }

    bool StartPulseAuto() const { return startPulseAuto; }
    void SetStartPulseAuto(bool value) { startPulseAuto = value; }
    double StartDelay() const { return startDelay; }
    void SetStartDelay(double value) { startDelay = value; }

    // Emits the pulses that have fallen due (the per-frame step, also callable directly).
    void EmitDuePulses();

protected:
    void OnEnable() override;
    void OnDisable() override { pulsing = false; }
    void OnFirstFrame() override;
    void OnUpdate() override { EmitDuePulses(); }

private:
    bool startPulseAuto = true;
    double startDelay = 1.0; // seconds after TWKInfo::SyncDspTime for an automatic start
    bool pulsing = false;
    double newPeriod = 0.0;
    bool newPeriodPending = false;
};

} // namespace Tonwerk
