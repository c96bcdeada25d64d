#pragma once
// The game's bookkeeping of the audio pulses that drive its clock: the pulses heard and not yet taken by a frame
// (their DSP time and running step count, oldest first, always added and removed in pairs), the game hour the next
// pulse stands for, the drift correction, the clock's sync state and the speed waiting for a pulse. The audio
// hub raises its pulse signal during its per-frame update, before the game's update takes the pulses, so the
// queue needs no lock. Main thread only.

#include "simulation/AudioSync.h"
#include "simulation/common/TimeScale.h"

#include <cstddef>
#include <vector>

class PulseBook {
public:
    // Pulses held before a frame takes them; a stalled frame drops the oldest beyond this.
    static constexpr std::size_t MaxQueuedPulses = 64;

    // The clock syncs to the pulses of `music`.
    explicit PulseBook(IGameMusic& music) : sync(music) {}

    void Queue(double pulseTime, int pulseCount) {
        if (pulseTimes.size() >= MaxQueuedPulses) {
            // Nothing took the queue for many hours (a stalled or unattached game): the oldest go.
            pulseTimes.erase(pulseTimes.begin());
            pulseSteps.erase(pulseSteps.begin());
        }
        pulseTimes.push_back(pulseTime);
        pulseSteps.push_back(pulseCount);
    }

    // Takes the pulses due by `dspTime`: their number, and the time and step of the last one taken (left as they
    // were when none is due).
    void TakeDue(double dspTime, int& count, double& lastTime, int& lastStep) {
        std::size_t taken = 0;
        while (taken < pulseTimes.size() && dspTime >= pulseTimes[taken]) {
            lastTime = pulseTimes[taken];
            lastStep = pulseSteps[taken];
            ++taken;
        }
        pulseTimes.erase(pulseTimes.begin(), pulseTimes.begin() + static_cast<std::ptrdiff_t>(taken));
        pulseSteps.erase(pulseSteps.begin(), pulseSteps.begin() + static_cast<std::ptrdiff_t>(taken));
        count = static_cast<int>(taken);
    }

    AudioSync sync;
    std::vector<double> pulseTimes;
    std::vector<int> pulseSteps;
    int nextPulseHour = -1;
    bool hasPulsedSinceUnpause = false;
    float audioTimeScale = 1.0f;
    const TimeScale* scheduledTimeScale = &TimeScale::Single;
};
