#pragma once
// The simulation's one seam to the procedural-audio hub: it raises events and reads the audio clock through
// ISimulationAudio, which the hub implements and the application installs. With none installed the city is
// silent: events are dropped and the audio clock reads 0. Main thread only.

#include "audio/AudioEventType.h"
#include "audio/LineChangeType.h"
#include "content/StationType.h"

class Clock;
class Line;
class Peep;
class Railcar;
class Station;

// One event as the simulation raises it. Pointers are to objects of the raising city and are valid only
// during ScheduleEvent (the hub copies what it keeps).
struct SimulationAudioEvent {
    AudioEventType type = AudioEventType::None;
    double dspTime = 0.0;   // audio-clock seconds at which it sounds
    float clockTime = 0.0f; // the game clock's time when it was raised
    const Clock* clock = nullptr; // the raising clock's, for events of no station, line, passenger or car
    float pan = 0.5f;       // 0 left .. 1 right
    float gain = 1.0f;
    const Station* station = nullptr;
    const Peep* peep = nullptr;
    const Line* line = nullptr;
    StationType overrideType = StationType::NONE;
    bool isOverCapacity = false;
    bool isInterchange = false;
    float duration = -1.0f;
    // What changed, for a LineChanged event of `line` (None otherwise).
    LineChangeType lineChangeType = LineChangeType::None;
    // Events of a train: the car that sounds (the locomotive for the train's own events), its train's slot on
    // the line, and whether anyone gets on or off at the station.
    const Railcar* railcar = nullptr;
    int trainIndex = -1;
    bool arePeepsTransferring = false;
    // Passenger events: the passenger changes trains here (alighting) or has changed before (boarding).
    bool isTransfer = false;
};

class ISimulationAudio {
public:
    virtual ~ISimulationAudio() = default;
    // The audio clock's current time in seconds.
    virtual double DspTime() const = 0;
    virtual void ScheduleEvent(const SimulationAudioEvent& event) = 0;
};

namespace SimulationAudio {
// Installed by the application (and by tests, which put the previous one back); not owned. Null: silent.
void Install(ISimulationAudio* audio);
ISimulationAudio* Installed();
double DspTime();
void ScheduleEvent(const SimulationAudioEvent& event);
} // namespace SimulationAudio
