/*
 * Forwards to one unowned pointer, tested on each call, so an installed object must be replaced or
 * set to null before it is destroyed.
 */
#include "simulation/common/SimulationAudio.h"

namespace {
ISimulationAudio* installed = nullptr;
}

namespace SimulationAudio {

void Install(ISimulationAudio* audio) {
    installed = audio;
}

ISimulationAudio* Installed() {
    return installed;
}

double DspTime() {
    return installed ? installed->DspTime() : 0.0;
}

void ScheduleEvent(const SimulationAudioEvent& event) {
    if (installed) {
        installed->ScheduleEvent(event);
    }
}

} // namespace SimulationAudio
