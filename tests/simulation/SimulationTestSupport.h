/*
 * Gives the simulation tests the surroundings a city needs without the real game. MakeDefinition
 * fills a definition, and FakeGame answers the two game interfaces from public fields that a test
 * sets directly, while counting or storing some of the calls that come back. RecordingAudio,
 * DeviceScope and RouteFinderScope each replace a global in the constructor and put the earlier
 * one back in the destructor, so nested ones must end in reverse order. Step makes the time slices
 * that drive updates.
 */
#pragma once
// Shared fixtures of the simulation tests: a small city definition, a scriptable game and scope guards that put
// the global seams back.

#include "content/CityDefinition.h"
#include "simulation/DeviceClass.h"
#include "simulation/common/IAssetGame.h"
#include "simulation/common/ICityGame.h"
#include "simulation/common/SimulationAudio.h"
#include "simulation/common/TimeInterval.h"
#include "simulation/common/TimeScale.h"
#include "simulation/network/AssetDatabase.h"
#include "simulation/routes/PeepRouteFinder.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace SimTest {

// A plain city: capacity 6 (18 for interchanges), seven lines, no water.
inline std::unique_ptr<CityDefinition> MakeDefinition() {
    auto definition = std::make_unique<CityDefinition>();
    definition->SetId("testcity");
    definition->SetStationCapacity(6);
    definition->SetInterchangeCapacity(18);
    definition->SetLineCount(7);
    definition->SetPassengerSpawnScale(1.0f);
    definition->SetStartArea(Rect(-100, -100, 200, 200));
    return definition;
}

// The answers are worked out at each call, so a test may change a field midway and the next
// question sees it. Several of them hang on `mode` together: changing it from CLASSIC to ZEN turns
// off overcrowding and verbose passengers and turns on expiry, restricted spawns and the effect of
// service on spawns.
class FakeGame : public ICityGame, public IAssetGame {
public:
    FakeGame() : assets(*this) {}

    GameMode mode = GameMode::CLASSIC;
    bool over = false;
    bool paused = false;
    bool audioSynced = true;
    float previewTime = 0.0f;
    bool spawnNewStations = true;
    bool autoPassengerSpawning = true;
    bool playableAreaLimited = false;
    // The automatic zoom: from zoomStart at clock 0 linearly to zoomEnd at zoomEndTime.
    float zoomStart = 1.0f;
    float zoomEnd = 1.0f;
    float zoomEndTime = 0.0f;
    // Set: the overflowing station goes to this handler (the game's breach control).
    std::function<void(Station&)> onOverflowStart;
    int score = 0;
    int overflowStarts = 0;
    int overflowEnds = 0;
    Veldra::AssetDatabase assets;

    bool HasInfiniteAssets() const override { return false; }
    IAssetPanel* GetAssetPanel() override { return nullptr; }

    GameMode Mode() const override { return mode; }
    bool IsOver() const override { return over; }
    bool IsPaused() const override { return paused; }
    const TimeScale& CurrentTimeScale() const override { return TimeScale::Single; }
    bool IsAudioSynced() const override { return audioSynced; }
    bool IsAudioMuted() const override { return false; }
    bool IsSchedulingAudioEvents() const override { return true; }
    bool DoStationsOvercrowd() const override { return mode == GameMode::CLASSIC || mode == GameMode::EXTREME; }
    bool DoStationsDoWarnings() const override { return mode != GameMode::FAQ; }
    bool DoPeepsExpire() const override { return mode == GameMode::ZEN || mode == GameMode::SANDBOX; }
    bool AreSpawnsRestricted() const override { return mode == GameMode::ZEN; }
    bool IsStationCapacityLimited() const override { return false; }
    // Follows DoPeepsExpire: 2 in ZEN and SANDBOX, -1 in the other modes.
    int MaxStationOverflow() const override { return DoPeepsExpire() ? 2 : -1; }
    bool DoCarriagesEmbarkInParallel() const override { return false; }
    bool ArePeepsVerbose() const override { return DoStationsOvercrowd(); }
    bool DoesServiceAffectPeepSpawns() const override { return DoPeepsExpire(); }
    bool DoesPeepPickupAffectService() const override { return true; }
    int MaxLocomotivesPerRoute() const override { return 4; }
    float StationSpawnPreviewTime() const override { return previewTime; }
    bool SpawnNewStations() const override { return spawnNewStations; }
    bool IsAutoPassengerSpawningEnabled() const override { return autoPassengerSpawning; }
    float PassengerSpawnBoost() const override { return mode == GameMode::ZEN ? 0.01f : 0.05f; }
    bool DoesPeepSpawnScale() const override { return spawnNewStations && mode != GameMode::SANDBOX; }
    bool IsPlayableAreaLimited() const override { return playableAreaLimited; }
    // With zoomStart 2, zoomEnd 1 and zoomEndTime 100, time 25 gives 2 + (1 - 2) * 0.25 = 1.75.
    // The clamp holds the zoom at zoomStart before time 0 and at zoomEnd after the end time.
    float GetZoomAtTime(float time) const override {
        // Without an end time there is nothing to divide by, and the zoom is zoomEnd throughout.
        if (zoomEndTime <= 0.0f) {
            return zoomEnd;
        }
        float p = std::clamp(time / zoomEndTime, 0.0f, 1.0f);
        return zoomStart + (zoomEnd - zoomStart) * p;
    }
    float ZoomEndTime() const override { return zoomEndTime; }
    Veldra::AssetDatabase& Assets() override { return assets; }
    void IncreaseScore() override { ++score; }
    void HandleStationOverflowStart(Station& station) override {
        // Counted even without a handler and after the game is over. The handler is called only
        // while `over` is false, so one that sets `over` hears of no further station.
        ++overflowStarts;
        if (onOverflowStart && !over) {
            onOverflowStart(station);
        }
    }
    void HandleStationOverflowEnd(Station&) override { ++overflowEnds; }
    void HandleLineOpened(Line&) override {}
    void HandleLineClosed(Line&) override {}
    void HandleLineMothballed(Line&) override {}
    void SetAssetAlert(AssetType type, bool isAlerting) override { alerts.emplace_back(type, isAlerting); }
    // The toolbar alerts asked for, in order.
    std::vector<std::pair<AssetType, bool>> alerts;
};

// Records the simulation's audio events while it lives.
class RecordingAudio : public ISimulationAudio {
public:
    // The member initializer reads the installed audio before the body replaces it; the other way
    // round `previous` would point at this object.
    RecordingAudio() : previous(SimulationAudio::Installed()) { SimulationAudio::Install(this); }
    ~RecordingAudio() override { SimulationAudio::Install(previous); }
    // A fixed time, so whatever is worked out from it is the same on every run.
    double DspTime() const override { return 3.0; }
    void ScheduleEvent(const SimulationAudioEvent& event) override {
        // Both vectors grow together: pans[i] belongs to events[i].
        events.push_back(event.type);
        pans.push_back(event.pan);
    }
    int Count(AudioEventType type) const {
        int n = 0;
        for (AudioEventType t : events) {
            n += t == type ? 1 : 0;
        }
        return n;
    }
    std::vector<AudioEventType> events;
    std::vector<float> pans; // by event

private:
    ISimulationAudio* previous;
};

// Sets the device class for the scope.
class DeviceScope {
public:
    explicit DeviceScope(bool phone) : previous(SimulationDevice::IsPhone()) { SimulationDevice::SetIsPhone(phone); }
    ~DeviceScope() { SimulationDevice::SetIsPhone(previous); }

private:
    bool previous;
};

// Installs a route finder for the scope.
class RouteFinderScope {
public:
    // The finder is borrowed, not owned, and must live as long as the scope. The earlier one is
    // read before the new one is installed.
    explicit RouteFinderScope(IPeepRouteFinder* finder) : previous(PeepRouteFinder::Installed()) {
        PeepRouteFinder::Install(finder);
    }
    ~RouteFinderScope() { PeepRouteFinder::Install(previous); }

private:
    IPeepRouteFinder* previous;
};

// Uses the same scale that FakeGame reports as the current one. A step of 0 seconds is used by
// tests to start something without letting time pass.
inline TimeInterval Step(float seconds) {
    return TimeInterval(seconds, TimeScale::Single);
}

} // namespace SimTest
