#pragma once
// The simulation's sounds on the procedural-audio hub: each event the city raises goes to the hub (which copies
// what it keeps), and the simulation reads the hub's clock. The application installs one for
// AudioSystem::Instance() while it runs. Main thread only.

#include "simulation/common/SimulationAudio.h"

class IGameMusic;

class GameAudio final : public ISimulationAudio {
public:
    // `hub` must outlive this.
    explicit GameAudio(IGameMusic& audioHub) : hub(audioHub) {}

    double DspTime() const override;
    void ScheduleEvent(const SimulationAudioEvent& event) override;

private:
    IGameMusic& hub;
};

// Installs a GameAudio for the scope and puts the previous seam back afterwards.
class GameAudioScope {
public:
    explicit GameAudioScope(IGameMusic& hub) : audio(hub), previous(SimulationAudio::Installed()) {
        SimulationAudio::Install(&audio);
    }
    ~GameAudioScope() {
        if (SimulationAudio::Installed() == &audio) {
            SimulationAudio::Install(previous);
        }
    }
    GameAudioScope(const GameAudioScope&) = delete;
    GameAudioScope& operator=(const GameAudioScope&) = delete;

private:
    GameAudio audio;
    ISimulationAudio* previous;
};
