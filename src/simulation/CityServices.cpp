// The city's reads of its session's services (CityServices.h): its own where given, else the process's.

#include "engine/Engine.h"
#include "framework/KQRandom.h"
#include "simulation/City.h"
#include "simulation/common/SimulationAudio.h"
#include "simulation/network/LineEditing.h"
#include "simulation/routes/PeepRouteFinder.h"

// The choice is made at every call, and the engine is reached only when the city has no source of
// its own.
EngineRandom& City::EngineRandomSource() const {
    return services.engineRandom ? *services.engineRandom : Engine::Get().Random();
}

KQRandomSource& City::SharedRandom() const {
    return services.sharedRandom ? *services.sharedRandom : KQRandom::Shared();
}

// Can be null when the city has no audio and none is installed, so callers test the result as the
// two methods below do.
ISimulationAudio* City::Audio() const {
    return services.audio ? services.audio : SimulationAudio::Installed();
}

// Without audio the time reads 0.0, which a caller cannot tell from a clock standing at zero.
double City::AudioDspTime() const {
    const ISimulationAudio* audio = Audio();
    return audio ? audio->DspTime() : 0.0;
}

void City::ScheduleAudioEvent(const SimulationAudioEvent& event) const {
    if (ISimulationAudio* audio = Audio()) {
        audio->ScheduleEvent(event);
    }
}

IPeepRouteFinder* City::RouteFinder() const {
    return services.routeFinder ? services.routeFinder : PeepRouteFinder::Installed();
}

ILineEditor* City::LineEditor() const {
    return services.lineEditor ? services.lineEditor : LineEditing::Installed();
}
