#include "simulation/GameAudio.h"

#include "music/AudioEvent.h"
#include "music/AudioSystem.h"

double GameAudio::DspTime() const {
    return hub.DspTime();
}

void GameAudio::ScheduleEvent(const SimulationAudioEvent& event) {
    // The event's objects stay with the city: the hub keeps the sound's type, time, place and length.
    hub.ScheduleEvent(AudioEvent::CreateEvent(event.dspTime, event.type, event.pan, event.gain, event.duration));
}
