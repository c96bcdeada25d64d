/*
 * Runs a pulse train and hands its pulses to listeners. Pulse() lets the controller act, advances
 * the shared pulse info, calls the will-pulse handlers and then, if the step passes the bypass and
 * step tests, the clients. All of them read the same info object, which is valid for that pulse
 * only and changes with the next. While calls are under way the raising counter is above 0:
 * removals only mark their slot, and Compact clears the marked slots when the outermost call ends.
 */
#include "audio/PulseModule.h"

#include "audio/TWKInfo.h"
#include "base/Debug.h"
#include "engine/Engine.h"

#include <algorithm>
#include <cmath>

namespace Tonwerk {

// The next time is counted from the pulse's own scheduled time and not from the clock, so late
// frames add no drift: a pulse at 10.0 with a period of 0.5 puts the next at 10.5. With 4 steps,
// step 3 is followed by (3 + 1) % 4 = 0.
void PulseModule::TWKPulseInfo::Advance(double newPeriod) {
    if (newPeriod != pulseDuration) {
        pulseDuration = newPeriod;
        pulseDidChange = true;
    }
    stepIndex = nextStepIndex;
    pulseDspTime = nextPulseDspTime;
    nextPulseDspTime = pulseDspTime + pulseDuration;
    nextStepIndex = nbOfSteps > 0 ? (stepIndex + 1) % nbOfSteps : stepIndex + 1;
}

PulseModule::PulseModule(std::string moduleName, std::vector<bool> initialSteps)
    : name(std::move(moduleName)), steps(std::move(initialSteps)), info(std::make_unique<TWKPulseInfo>(this)) {
    // Room for the usual listeners, so that subscribing at start-up does not reallocate later.
    clients.reserve(8);
    onWillPulse.reserve(2);
}

PulseModule::~PulseModule() = default;

double PulseModule::CurrentDspTime() {
    return Engine::Get().Audio().DspTime();
}

void PulseModule::SetPeriod(double value) {
    // Written as a negation so that NaN, which fails the comparison, is refused too.
    if (!(value > 0.0) || !std::isfinite(value)) {
        Veldra::Debug::LogWarning("PulseModule: {0}: a period of {1} s is refused; it stays {2} s.", name, value,
                                  period);
        return;
    }
    period = value;
}

void PulseModule::SetSteps(std::vector<bool> value) {
    if (value.size() == steps.size()) {
        return;
    }
    int length = static_cast<int>(value.size());
    // Going from 8 steps to 4 with step 6 next restarts at 0; with step 2 next it stays at 2.
    if (info->nextStepIndex >= length) {
        info->nextStepIndex = 0;
    }
    info->nbOfSteps = length;
    steps = std::move(value);
    // Counts as raising, so a client that unsubscribes in its callback leaves a null slot instead
    // of shifting the clients behind it.
    ++raising;
    std::size_t count = clients.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (ITWKPulseClient* client = clients[i]) {
            client->PulseStepsDidChange(steps);
        }
    }
    --raising;
    Compact();
}

void PulseModule::SubscribeToPulse(ITWKPulseClient* client) {
    if (!client || IsSubscribed(client)) {
        return;
    }
    clients.push_back(client);
}

void PulseModule::UnsubscribeToPulse(ITWKPulseClient* client) {
    auto it = std::find(clients.begin(), clients.end(), client);
    if (it == clients.end() || !client) {
        return;
    }
    if (raising > 0) {
        *it = nullptr;
        needsCompact = true;
    } else {
        clients.erase(it);
    }
}

bool PulseModule::IsSubscribed(const ITWKPulseClient* client) const {
    return client && std::find(clients.begin(), clients.end(), client) != clients.end();
}

std::uint64_t PulseModule::AddWillPulseHandler(OnPulseHandler handler) {
    std::uint64_t id = nextHandlerId++;
    onWillPulse.push_back({id, std::move(handler)});
    return id;
}

void PulseModule::RemoveWillPulseHandler(std::uint64_t id) {
    for (auto it = onWillPulse.begin(); it != onWillPulse.end(); ++it) {
        if (it->id == id) {
            if (raising > 0) {
                it->id = 0;
                it->handler = nullptr;
                needsCompact = true;
            } else {
                onWillPulse.erase(it);
            }
            return;
        }
    }
}

bool PulseModule::RegisterPulseController(ITWKPulseController* value) {
    if (controller) {
        return false;
    }
    controller = value;
    return true;
}

void PulseModule::UnregisterPulseController(ITWKPulseController* value) {
    if (controller == value) {
        controller = nullptr;
    }
}

void PulseModule::RaiseClients() {
    // The count is fixed beforehand, so clients that join during the pulse wait for the next one.
    std::size_t count = clients.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (ITWKPulseClient* client = clients[i]) {
            client->OnPulse(*info);
        }
    }
}

void PulseModule::Compact() {
    if (raising > 0 || !needsCompact) {
        return;
    }
    needsCompact = false;
    clients.erase(std::remove(clients.begin(), clients.end(), nullptr), clients.end());
    // Id 0 marks a removed handler; ids given out start at 1.
    onWillPulse.erase(
        std::remove_if(onWillPulse.begin(), onWillPulse.end(), [](const WillPulseEntry& e) { return e.id == 0; }),
        onWillPulse.end());
}

void PulseModule::Pulse() {
    ++raising;
    // Runs before Advance, so the controller sees the previous pulse, and a period it sets already
    // applies to this one.
    if (controller) {
        controller->OnPulseControl(*info);
    }
    info->Advance(period);
    std::size_t willCount = onWillPulse.size();
    for (std::size_t i = 0; i < willCount; ++i) {
        if (onWillPulse[i].id != 0) {
            onWillPulse[i].handler(*info);
        }
    }
    // The index can lie outside the array, since StartPulsing takes any value; such a step counts
    // as off.
    int step = info->stepIndex;
    bool stepOn = step >= 0 && step < static_cast<int>(steps.size()) && steps[static_cast<std::size_t>(step)];
    if (!clients.empty() && !bypass && stepOn) {
        // With a chance of 0.25, a draw of 0.1 drops the step and a draw of 0.25 lets it through.
        // No number is drawn while the option is off.
        if (!randomBypassStep || Engine::Get().Random().Value() >= stepBypassChance) {
            RaiseClients();
        }
    }
    // Cleared only now, because Advance sets the mark but does not reset it.
    info->pulseDidChange = false;
    --raising;
    Compact();
}

void PulseModule::PulseOneShot(int stepIndex) {
    ++raising;
    // Overwrites the coming step and time, so a running train goes on from here: after a one-shot
    // of step 1 of 4, step 2 follows one period later. The controller and the will-pulse handlers
    // are not called.
    info->nextStepIndex = stepIndex;
    info->nextPulseDspTime = CurrentDspTime() + TWKInfo::PulseLatency();
    info->Advance(period);
    RaiseClients();
    info->pulseDidChange = false;
    --raising;
    Compact();
}

void PulseModule::InitPulseInfo() {
    info->pulseDuration = period;
    // Set by hand: the duration already equals the period, so Advance would find no difference at
    // the first pulse.
    info->pulseDidChange = true;
    info->nbOfSteps = static_cast<int>(steps.size());
}

void PulseModule::Enable() {
    if (enabled) {
        return;
    }
    enabled = true;
    OnEnable();
}

void PulseModule::Disable() {
    if (!enabled) {
        return;
    }
    enabled = false;
    OnDisable();
}

void PulseModule::OnEnable() {
    if (!info) {
        info = std::make_unique<TWKPulseInfo>(this);
    }
}

void PulseModule::Update() {
    if (!enabled) {
        return;
    }
    if (!firstFrameDone) {
        // Stays set through Disable, so enabling again does not repeat the first-frame step.
        firstFrameDone = true;
        OnFirstFrame();
    }
    OnUpdate();
}

} // namespace Tonwerk
