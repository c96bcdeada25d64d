/*
 * Passes clock reads and simulation events straight through to the audio hub.
 */
#include "simulation/GameAudio.h"

#include "simulation/IGameMusic.h"

double GameAudio::DspTime() const {
    return hub.DspTime();
}

void GameAudio::ScheduleEvent(const SimulationAudioEvent& event) {
    hub.ScheduleSimulationEvent(event);
}
