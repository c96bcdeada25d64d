#pragma once
// What a city reads of the session that plays it: its two unseeded random sources, the audio hub's seam, the
// passenger route search and the line-editing tools. The application plays one game at a time and leaves these
// null, so the city reads the process's own (the engine's random source, KQRandom's shared generator and the
// seams the application installs for the game being played). A driver that plays several games in one process
// gives each city a set of its own, so that no game draws another's numbers or hears another's touches. None is
// owned; each must outlive the city.

class EngineRandom;
class ILineEditor;
class IPeepRouteFinder;
class ISimulationAudio;
class KQRandomSource;

struct CityServices {
    EngineRandom* engineRandom = nullptr;    // null: Engine::Get().Random()
    KQRandomSource* sharedRandom = nullptr;  // null: KQRandom::Shared()
    ISimulationAudio* audio = nullptr;       // null: SimulationAudio::Installed()
    IPeepRouteFinder* routeFinder = nullptr; // null: PeepRouteFinder::Installed()
    ILineEditor* lineEditor = nullptr;       // null: LineEditing::Installed()
};
