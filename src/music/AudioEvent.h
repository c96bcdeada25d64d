#pragma once
// Something the player may hear: what happened (a type flag), when it is to sound (a DSP time on the hub's
// clock, often slightly ahead), where (pan and distance gain), the game day and week it happened on and the game
// objects it concerns (station, passenger, train car, line, widget). The hub's event list owns events; modules
// keep a reference while they play one. Events are not changed after they have been scheduled. Main thread only.
//
// An event outlives a frame and may outlive the objects it names (a delivered passenger is gone at once). So it
// copies, when it is made, every value that filters, note timings and logs read (ids, shapes, the train's slot,
// the line's index and counts); the object pointers it keeps are identities for the modules that play the
// objects while their city runs, and are compared, never followed, once the frame that made the event is over.

#include "audio/AudioEventType.h"
#include "audio/LineChangeType.h"
#include "content/GameScreen.h"
#include "content/StationType.h"
#include "music/UIEventType.h"
#include "simulation/common/TimeScale.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class City;
class Clock;
class Line;
class Peep;
class Railcar;
class Station;
struct SimulationAudioEvent;

// A station of a line event's list: its place in travel order (0, 1, ...), or -1 for a station of a mothballed
// link listed after the walk.
struct StationAudioData {
    const Station* station = nullptr;
    int stationId = -1;
    StationType stationType = StationType::NONE;
    int order = -1;
};

class AudioSystem;

class AudioEvent {
public:
    // A fresh event of `type` at `dspTime` (seconds on the hub's clock); gains and pans lie in 0..1, `duration`
    // is seconds or -1 for none. Day and week come from `clock` when one is given, else stay -1.
    static std::shared_ptr<AudioEvent> CreateEvent(double atDspTime, AudioEventType eventType, const Clock* clock,
                                                   float eventPan, float eventGain, const Line* line,
                                                   float eventDuration);
    static std::shared_ptr<AudioEvent> CreateEvent(double atDspTime, AudioEventType eventType, float eventPan,
                                                   float eventGain, float eventDuration) {
        return CreateEvent(atDspTime, eventType, nullptr, eventPan, eventGain, nullptr, eventDuration);
    }
    // A TimeScaleChanged event at `hub`'s current DSP time (the hub it is for).
    static std::shared_ptr<AudioEvent> CreateTimeScaleEvent(const AudioSystem& hub, const ::TimeScale& scale,
                                                            bool paused);
    // A station's event: its clock's day and week, the station, `overrideType` (a mutation's new shape, NONE for
    // the station's own), and the pan, gain, over-capacity and interchange flags the station gives.
    static std::shared_ptr<AudioEvent> CreateStationEvent(double atDspTime, AudioEventType eventType,
                                                          const Station& station, StationType overrideType,
                                                          float stationPan, float stationGain);
    // A passenger's event; the line is `line`, or the line of the car's train when only a car is given.
    static std::shared_ptr<AudioEvent> CreatePassengerEvent(double atDspTime, AudioEventType eventType,
                                                            const City* city, const Peep& peep, const Station* station,
                                                            const Railcar* railcar, const Line* line, bool isTransfer,
                                                            float eventPan, float eventGain);
    // A LineChanged event with the line's link counts and its stations in travel order.
    static std::shared_ptr<AudioEvent> CreateLineEvent(double atDspTime, LineChangeType changeType, const Line& line,
                                                       const Station* station, float eventPan);
    // A train car's event; nothing for a car without a train. `trainIndex` is the train's slot on its line as
    // the sound counts it (-1: none).
    static std::shared_ptr<AudioEvent> CreateRailcarEvent(double atDspTime, AudioEventType eventType,
                                                          const Railcar* railcar, const Station* station,
                                                          bool arePeepsTransferring, int trainIndex, float eventPan,
                                                          float eventGain);
    // A widget's event at the hub's current DSP time; `profile` is the widget's sound profile.
    static std::shared_ptr<AudioEvent> CreateUIEvent(UIEventType uiType, UIAudioProfile profile, const Clock* clock,
                                                     float eventDuration, ::GameScreen screen, bool nextScreen);
    // The event a simulation report stands for, made by the factory of its kind.
    static std::shared_ptr<AudioEvent> FromSimulation(const SimulationAudioEvent& report);

    // Gives an event that nobody refers to any more back for reuse, so that steady play allocates no events. The
    // pool is the calling thread's (a game and its hub live on one thread).
    static void Recycle(std::shared_ptr<AudioEvent>&& audioEvent);
    static std::size_t PooledCount();
    // Makes spare events until `count` are pooled (at most MaxPooledEvents). A hub fills the pool with as many
    // as it can store, so that no burst of sounds takes an event from the heap.
    static void ReserveSpares(std::size_t count);
    // Largest number of spare events kept for reuse: a full hub's store (AudioSystem::MaxStoredEvents) and the
    // event being scheduled into it.
    static constexpr std::size_t MaxPooledEvents = 4097;

    int Id() const { return id; }
    AudioEventType Type() const { return type; }
    double DspTime() const { return dspTime; }
    float Gain() const { return gain; }
    float Pan() const { return pan; }
    int Day() const { return day; }
    int Week() const { return week; }
    const ::TimeScale& TimeScale() const { return *timeScale; }
    bool IsPaused() const { return isPaused; }
    float Duration() const { return duration; }
    int LineIndex() const { return lineIndex; }

    ::UIEventType UIEventType() const { return uiEventType; }
    ::UIAudioProfile UIAudioProfile() const { return uiAudioProfile; }
    ::GameScreen GameScreen() const { return gameScreen; }
    bool NextScreen() const { return nextScreen; }

    // The override shape when set, else the station's shape, else NONE.
    ::StationType StationType() const { return stationType; }
    int StationId() const { return stationId; }
    bool IsStationOvercrowded() const { return isStationOvercrowded; }
    bool IsStationInterchange() const { return isStationInterchange; }
    int PeepId() const { return peepId; }
    ::StationType PeepType() const { return peepType; }
    int VisitedStationsCount() const { return visitedStationsCount; }
    int StationsUntilDisembarkCount() const { return 0; }
    int StationsUntilDestinationCount() const { return 0; }
    bool IsTransfer() const { return isTransfer; }

    ::LineChangeType LineChangeType() const { return lineChangeType; }
    int DanglingLinkCount() const { return danglingLinkCount; }
    int LiveLinkCount() const { return liveLinkCount; }
    int MothballedLinkCount() const { return mothballedLinkCount; }
    bool IsLineLooping() const { return isLineLooping; }
    bool IsLineBeingEdited() const { return isLineBeingEdited; }
    bool IsLineActive() const { return danglingLinkCount + liveLinkCount > 0; }
    bool IsLineMothballed() const { return danglingLinkCount + liveLinkCount < 1; }
    bool IsLineDead() const { return IsLineMothballed() && mothballedLinkCount == 0; }
    // Entries of the line's station list, or -1 without one (every event but a line's, and a released line's).
    int StationCount() const { return hasStations ? static_cast<int>(stations.size()) : -1; }
    const StationAudioData& GetStation(int stationIndex) const;

    int RailcarId() const { return railcarId; }
    int TrainIndex() const { return trainIndex; }
    bool ArePeepsTransferring() const { return arePeepsTransferring; }

    // Identities of the objects concerned (see the file's comment).
    const Station* GetStationObject() const { return station; }
    const Peep* GetPeepObject() const { return peep; }
    const Railcar* GetRailcarObject() const { return railcar; }
    const Line* GetLineObject() const { return line; }
    // The city the event belongs to: the line's, else the car's train's line's, else the station's; null for
    // events of no city (the interface, the clock-less hub events).
    const ::City* City() const { return city; }

    std::string ToString() const;

    // Use the factories; public only for the pool's make_shared.
    AudioEvent() = default;

private:
    static std::shared_ptr<AudioEvent> Fresh(double atDspTime, AudioEventType eventType);
    void SetClock(const Clock* clock);
    void SetLine(const Line* value);
    void SetStation(const Station* value, bool withPanAndGain);

    static thread_local int nextId; // the thread's (a game lives on one), from 1, never reset

    std::vector<StationAudioData> stations; // line events only (hasStations)
    bool hasStations = false;
    const Line* line = nullptr;
    int lineIndex = -1;
    int id = 0;
    AudioEventType type = AudioEventType::None;
    double dspTime = 0.0;
    float gain = 1.0f;
    float pan = 0.5f;
    int day = -1;
    int week = -1;
    const ::TimeScale* timeScale = &::TimeScale::Single;
    bool isPaused = false;
    ::UIEventType uiEventType = ::UIEventType::None;
    ::UIAudioProfile uiAudioProfile = ::UIAudioProfile::None;
    ::GameScreen gameScreen = ::GameScreen::None;
    bool nextScreen = false;
    float duration = -1.0f;
    const Station* station = nullptr;
    int stationId = -1;
    ::StationType stationType = ::StationType::NONE;
    bool isStationOvercrowded = false;
    bool isStationInterchange = false;
    const Peep* peep = nullptr;
    int peepId = -1;
    ::StationType peepType = ::StationType::NONE;
    int visitedStationsCount = 0;
    bool isTransfer = false;
    int danglingLinkCount = -1;
    int liveLinkCount = -1;
    int mothballedLinkCount = -1;
    bool isLineLooping = false;
    bool isLineBeingEdited = false;
    ::LineChangeType lineChangeType = ::LineChangeType::None;
    const Railcar* railcar = nullptr;
    int railcarId = -1;
    int trainIndex = -1;
    bool arePeepsTransferring = false;
    const ::City* city = nullptr;
};
