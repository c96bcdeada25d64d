#pragma once
// A train of numbered pulses at a period measured on the DSP clock. Pulses are emitted on the main thread, in
// the owner's per-frame update, for every pulse time that falls within TWKInfo::PulseLatency ahead of the DSP
// clock, so that sounds can be scheduled before the audio thread reaches their time. Each pulse carries its
// own exact DSP time; a late frame emits everything that fell due, in order.
//
// The module is an engine component: construct it through Add (which enables it at once, as adding a
// component does), then call Update once per frame. Main thread only: nothing here is touched by the audio
// thread. The one value the audio thread advances, the DSP clock, is read afresh through IAudioOutput::DspTime
// (published by the output) at every test.

#include "audio/PulseInterfaces.h"
#include "engine/LifeToken.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Tonwerk {

class MasterPulseModule;

class PulseModule : public ITWKPulseSender {
public:
    using OnPulseHandler = std::function<void(const ITWKPulseInfo&)>;

    // The state of one module's pulse train.
    class TWKPulseInfo final : public ITWKPulseInfo {
    public:
        explicit TWKPulseInfo(ITWKPulseSender* sender) : pulseSender(sender) {}

        double PulseDspTime() const override { return pulseDspTime; }
        double PulseDuration() const override { return pulseDuration; }
        int StepIndex() const override { return stepIndex; }
        int NbOfSteps() const override { return nbOfSteps; }
        bool PulseDidChange() const override { return pulseDidChange; }
        ITWKPulseSender* PulseSender() const override { return pulseSender; }
        double NextPulseDspTime() const { return nextPulseDspTime; }
        int NextStepIndex() const { return nextStepIndex; }

    private:
        friend class PulseModule;
        friend class MasterPulseModule;
        friend class SubPulseModule;

        // Moves on to the next pulse with `period` in effect.
        void Advance(double period);

        double pulseDspTime = 0.0; // DSP seconds of the last emitted pulse
        int stepIndex = 0;
        int nbOfSteps = 0;
        bool pulseDidChange = false;
        ITWKPulseSender* pulseSender;
        double nextPulseDspTime = 0.0;
        int nextStepIndex = 0;
        double pulseDuration = 0.0; // seconds; the period in effect
    };

    // Constructs a module and enables it at once, as adding a component does; a module without steps stays
    // disabled.
    template <typename T, typename... A> static std::unique_ptr<T> Add(A&&... args) {
        auto module = std::make_unique<T>(std::forward<A>(args)...);
        if (!module->Steps().empty()) {
            module->Enable();
        }
        return module;
    }

    explicit PulseModule(std::string name, std::vector<bool> steps = {true, true, true, true});
    ~PulseModule() override;
    PulseModule(const PulseModule&) = delete;
    PulseModule& operator=(const PulseModule&) = delete;

    const std::string& Name() const { return name; }
    LifeWatch Watch() const { return life.Watch(); }

    // ITWKPulseSender
    const ITWKPulseInfo* PulseInfo() const override { return info.get(); }
    const ITWKPulseInfo* MasterPulseInfo() const override = 0;

    // Seconds between pulses; must be above 0 (other values are refused with a warning, so that the emission
    // loop always moves forward).
    double Period() const { return period; }
    void SetPeriod(double value);
    bool Bypass() const { return bypass; }
    void SetBypass(bool value) { bypass = value; }
    bool RandomBypassStep() const { return randomBypassStep; }
    void SetRandomBypassStep(bool value) { randomBypassStep = value; }
    float StepBypassChance() const { return stepBypassChance; }
    void SetStepBypassChance(float value) { stepBypassChance = value; }

    // One flag per step; single steps are switched by writing into the returned array. Writing an array of
    // the current length changes nothing; any other length resizes the cycle and tells the clients.
    virtual std::vector<bool>& Steps() { return steps; }
    virtual void SetSteps(std::vector<bool> value);
    virtual PulseModule* ParentPulse() const { return nullptr; }
    virtual void SetParentPulse(PulseModule*) {}

    // Clients are called on every pulse whose step is on (OnPulse) and when the step count changes. A client
    // subscribed twice is called once. Subscribing during a pulse takes effect from the next pulse;
    // unsubscribing takes effect at once.
    void SubscribeToPulse(ITWKPulseClient* client);
    void UnsubscribeToPulse(ITWKPulseClient* client);
    bool IsSubscribed(const ITWKPulseClient* client) const;
    // Called for every pulse, before the step test; returns an id for RemoveWillPulseHandler.
    std::uint64_t AddWillPulseHandler(OnPulseHandler handler);
    void RemoveWillPulseHandler(std::uint64_t id);
    bool RegisterPulseController(ITWKPulseController* controller);
    void UnregisterPulseController(ITWKPulseController* controller);

    // Emits the next pulse.
    void Pulse();
    // Emits one pulse of `stepIndex` now (at the DSP time plus the latency), whatever the bypass and steps.
    void PulseOneShot(int stepIndex);

    // Component lifecycle.
    void Enable();
    void Disable();
    bool IsEnabled() const { return enabled; }
    // Once per frame; the first call also runs the first-frame step.
    void Update();

protected:
    virtual void OnEnable();
    virtual void OnDisable() {}
    virtual void OnFirstFrame() {}
    virtual void OnUpdate() {}

    // Sets up the pulse info for a start: duration = Period, a change reported, step count = steps.
    void InitPulseInfo();
    TWKPulseInfo& Info() { return *info; }
    const TWKPulseInfo& Info() const { return *info; }
    static double CurrentDspTime();

private:
    void RaiseClients();
    void Compact();

    struct WillPulseEntry {
        std::uint64_t id;
        OnPulseHandler handler;
    };

    std::string name;
    std::vector<WillPulseEntry> onWillPulse;
    bool bypass = false;
    double period = 1.0;
    std::vector<bool> steps;
    bool randomBypassStep = false;
    float stepBypassChance = 0.0f;
    std::unique_ptr<TWKPulseInfo> info;
    // Subscribed clients in subscription order; a slot emptied during a pulse is removed after it.
    std::vector<ITWKPulseClient*> clients;
    ITWKPulseController* controller = nullptr;
    std::uint64_t nextHandlerId = 1;
    int raising = 0; // nesting depth of pulses being emitted
    bool needsCompact = false;
    bool enabled = false;
    bool firstFrameDone = false;
    LifeToken life;
};

} // namespace Tonwerk
