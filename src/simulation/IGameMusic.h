#pragma once
// What a game needs of the music that drives its clock: the audio clock, the pulse (one pulse is one game hour)
// and the speed it runs at, and a way to raise its own sounds. The procedural-audio hub implements it; a game is
// given one when it is made, and it must outlive the game. Main thread only.

#include "engine/Signal.h"

struct SimulationAudioEvent;
class TimeScale;

class IGameMusic {
public:
    // Seconds on the audio clock.
    virtual double DspTime() const = 0;
    // Seconds of the running pulse.
    virtual double PulsePeriod() const = 0;
    // Seconds ahead of the audio clock at which sounds are scheduled.
    virtual float PulseLatency() const = 0;
    // The speed the pulse runs at now; lags the scheduled speed until the next pulse.
    virtual const TimeScale& ActivePulseTimeScale() const = 0;
    virtual const TimeScale& ScheduledPulseTimeScale() const = 0;
    virtual void SetScheduledPulseTimeScale(const TimeScale& value) = 0;
    // Every pulse: (its audio-clock time, step 0..11, running pulse number).
    virtual Signal<double, int, int>& Pulses() = 0;
    // One of the game's sounds (the music copies what it keeps).
    virtual void ScheduleSimulationEvent(const SimulationAudioEvent& event) = 0;
    // The pulse's speed changed now, with the game paused or not.
    virtual void ScheduleTimeScaleChange(const TimeScale& value, bool isPaused) = 0;

protected:
    ~IGameMusic() = default;
};

namespace GameMusic {

// The music a game is made on when it is given none: the application's own hub. The music sets where it comes
// from when its hub's code is linked in (a function, so that the hub is made only when a game first needs it).
using Source = IGameMusic& (*)();
void SetDefaultSource(Source source);
// Throws std::logic_error when no source is set (a program without the music).
IGameMusic& Default();

} // namespace GameMusic
