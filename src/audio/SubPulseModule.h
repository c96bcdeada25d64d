#pragma once
// Divides each followed pulse of a parent into a cycle of faster steps. On every parent pulse whose step it
// follows, it restarts its cycle at that pulse's DSP time; once per frame it emits the steps of the cycle
// that fall within the pulse latency ahead of the DSP clock. Main thread only.

#include "audio/PulseModule.h"

namespace Tonwerk {

enum class PeriodMode : int {
    SubdivideParent = 0, // parent period / own step count
    RatioOfParent = 1,   // parent period / RatioOfParentPeriod
    AbsolutePeriod = 2,  // own Period as set
};

class SubPulseModule : public PulseModule, public ITWKPulseClient {
public:
    explicit SubPulseModule(std::string name, std::vector<bool> steps = {true, true, true, true});
    ~SubPulseModule() override;

    const ITWKPulseInfo* MasterPulseInfo() const override;
    // The master pulse at the top of the parent chain, or nullptr when the top is not a master pulse.
    MasterPulseModule* RootPulse() const;

    std::vector<bool>& Steps() override { return PulseModule::Steps(); }
    void SetSteps(std::vector<bool> value) override;
    PulseModule* ParentPulse() const override { return parentLife.IsAlive() ? parent : nullptr; }
    void SetParentPulse(PulseModule* value) override;

    PeriodMode SubPulseMode() const { return mode; }
    void SetSubPulseMode(PeriodMode value);
    int RatioOfParentPeriod() const { return ratioOfParentPeriod; }
    void SetRatioOfParentPeriod(int value);
    bool RandomBypassParentPulse() const { return randomBypassParentPulse; }
    void SetRandomBypassParentPulse(bool value) { randomBypassParentPulse = value; }
    float ParentPulseBypassChance() const { return parentPulseBypassChance; }
    void SetParentPulseBypassChance(float value) { parentPulseBypassChance = value; }
    // One flag per parent step: the parent pulses that start a cycle.
    std::vector<bool>& SubscribedSteps() { return subscribedSteps; }
    bool IsSubPulsing() const { return subPulsing; }

    // Plays one cycle at the next accepted parent pulse, then bypasses itself again.
    void OneShotNextStep();

    // ITWKPulseClient: the parent's pulses and step changes.
    void OnPulse(const ITWKPulseInfo& parentInfo) override;
    void PulseStepsDidChange(const std::vector<bool>& newSteps) override;

    // Emits the steps of the current cycle that have fallen due (the per-frame step, also callable directly).
    void EmitDuePulses();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override { EmitDuePulses(); }

private:
    // Emits the next step and ends the cycle when it wraps.
    void PulseStep();

    PulseModule* parent = nullptr;
    LifeWatch parentLife; // the parent may go first; then it is neither followed nor unsubscribed from
    PeriodMode mode = PeriodMode::SubdivideParent;
    int ratioOfParentPeriod = 1;
    bool randomBypassParentPulse = false;
    float parentPulseBypassChance = 0.0f;
    std::vector<bool> subscribedSteps;
    bool shouldUpdatePeriod = false;
    bool subPulsing = false;
    bool oneShot = false;
};

} // namespace Tonwerk
