#include "simulation/GameAudio.h"

#include "music/AudioEvent.h"
#include "music/AudioSystem.h"

double GameAudio::DspTime() const {
    return hub.DspTime();
}

void GameAudio::ScheduleEvent(const SimulationAudioEvent& event) {
    hub.ScheduleEvent(AudioEvent::FromSimulation(event));
}
