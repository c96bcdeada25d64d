#pragma once
// What the benchmark programs share: a count of heap allocations (every program that includes this header
// replaces the global allocation functions, so include it from the program's one source file only) and a game
// session for a city driven without the rest of the game, with the rules a benchmark picks.

#include "simulation/common/IAssetGame.h"
#include "simulation/common/ICityGame.h"
#include "simulation/common/TimeScale.h"
#include "simulation/network/AssetDatabase.h"

#include <atomic>
#include <cstdlib>
#include <new>

// Counting replacements of the global allocation functions; GCC cannot see that they pair up.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace {
// Calls of operator new since the program started.
std::atomic<long long> allocations{0};
// Called with every allocation's size while set (a program that looks for where its frames allocate).
void (*allocationHook)(std::size_t) = nullptr;
} // namespace

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (allocationHook) {
        allocationHook(size);
    }
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

// The rules of the session a benchmark plays; the defaults are a quiet city: no spawning, nothing expires,
// no zoom.
struct BenchRules {
    GameMode mode = GameMode::ZEN;
    bool doPeepsExpire = false;
    bool areSpawnsRestricted = true;
    int maxStationOverflow = 2;
    bool doesServiceAffectSpawns = false;
    int maxLocomotivesPerRoute = 8;
    bool spawnNewStations = false;
    bool isAutoPassengerSpawningEnabled = false;
    float passengerSpawnBoost = 0.0f;
    bool doesPeepSpawnScale = false;
    // The zoom shrinks linearly from `zoomStart` to `zoomEnd` over `zoomEndTime` seconds (none at 0).
    float zoomStart = 1.0f;
    float zoomEnd = 1.0f;
    float zoomEndTime = 0.0f;
};

class BenchGame : public ICityGame, public IAssetGame {
public:
    explicit BenchGame(BenchRules gameRules = {}) : assets(*this), rules(gameRules) {}
    Veldra::AssetDatabase assets;
    BenchRules rules;
    bool HasInfiniteAssets() const override { return false; }
    IAssetPanel* GetAssetPanel() override { return nullptr; }
    GameMode Mode() const override { return rules.mode; }
    bool IsOver() const override { return false; }
    bool IsPaused() const override { return false; }
    const TimeScale& CurrentTimeScale() const override { return TimeScale::Single; }
    bool IsAudioSynced() const override { return true; }
    bool IsAudioMuted() const override { return false; }
    bool IsSchedulingAudioEvents() const override { return true; }
    bool DoStationsOvercrowd() const override { return false; }
    bool DoStationsDoWarnings() const override { return true; }
    bool DoPeepsExpire() const override { return rules.doPeepsExpire; }
    bool AreSpawnsRestricted() const override { return rules.areSpawnsRestricted; }
    bool IsStationCapacityLimited() const override { return false; }
    int MaxStationOverflow() const override { return rules.maxStationOverflow; }
    bool DoCarriagesEmbarkInParallel() const override { return false; }
    bool ArePeepsVerbose() const override { return false; }
    bool DoesServiceAffectPeepSpawns() const override { return rules.doesServiceAffectSpawns; }
    bool DoesPeepPickupAffectService() const override { return rules.doesServiceAffectSpawns; }
    int MaxLocomotivesPerRoute() const override { return rules.maxLocomotivesPerRoute; }
    float StationSpawnPreviewTime() const override { return 0.0f; }
    bool SpawnNewStations() const override { return rules.spawnNewStations; }
    bool IsAutoPassengerSpawningEnabled() const override { return rules.isAutoPassengerSpawningEnabled; }
    float PassengerSpawnBoost() const override { return rules.passengerSpawnBoost; }
    bool DoesPeepSpawnScale() const override { return rules.doesPeepSpawnScale; }
    bool IsPlayableAreaLimited() const override { return false; }
    float GetZoomAtTime(float time) const override {
        if (rules.zoomEndTime <= 0.0f || time >= rules.zoomEndTime) {
            return rules.zoomEndTime <= 0.0f ? rules.zoomStart : rules.zoomEnd;
        }
        return rules.zoomStart - time / rules.zoomEndTime * (rules.zoomStart - rules.zoomEnd);
    }
    float ZoomEndTime() const override { return rules.zoomEndTime; }
    Veldra::AssetDatabase& Assets() override { return assets; }
    void IncreaseScore() override {}
    void HandleStationOverflowStart(Station&) override {}
    void HandleStationOverflowEnd(Station&) override {}
    void HandleLineOpened(Line&) override {}
    void HandleLineClosed(Line&) override {}
    void HandleLineMothballed(Line&) override {}
};

} // namespace
