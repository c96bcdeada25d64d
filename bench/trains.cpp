// A frame of train movement on a busy line of the built-in London map: seven stations zig-zagging across the
// city, one train per link with three carriages each, every train deciding whether to stop, running, handing
// over, turning at the ends and hanging its cars on the curved tracks. Boarding is not part of the frame:
// a train that has arrived leaves again at once. Heap allocations are counted per frame.

#include "cityview/ThemeDatabase.h"
#include "content/CityDefinition.h"
#include "editing/AssetDatabase.h"
#include "editing/IAssetGame.h"
#include "engine/Engine.h"
#include "network/Line.h"
#include "network/Link.h"
#include "network/LinkStop.h"
#include "network/Train.h"
#include "simulation/City.h"
#include "simulation/ICityGame.h"
#include "simulation/Station.h"
#include "simulation/TimeInterval.h"
#include "simulation/TimeScale.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

// Counting replacements of the global allocation functions; GCC cannot see that they pair up.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace {
std::atomic<long long> allocations{0};
} // namespace

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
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

// A game with crossings in stock, never paused.
class BenchGame : public ICityGame, public IAssetGame {
public:
    BenchGame() : assets(*this) {}
    Veldra::AssetDatabase assets;
    bool HasInfiniteAssets() const override { return false; }
    IAssetPanel* GetAssetPanel() override { return nullptr; }
    GameMode Mode() const override { return GameMode::ZEN; }
    bool IsOver() const override { return false; }
    bool IsPaused() const override { return false; }
    const TimeScale& CurrentTimeScale() const override { return TimeScale::Single; }
    bool IsAudioSynced() const override { return true; }
    bool IsAudioMuted() const override { return false; }
    bool IsSchedulingAudioEvents() const override { return true; }
    bool DoStationsOvercrowd() const override { return false; }
    bool DoPeepsExpire() const override { return false; }
    bool AreSpawnsRestricted() const override { return true; }
    bool IsStationCapacityLimited() const override { return false; }
    int MaxStationOverflow() const override { return 2; }
    bool DoCarriagesEmbarkInParallel() const override { return false; }
    bool ArePeepsVerbose() const override { return false; }
    bool DoesServiceAffectPeepSpawns() const override { return false; }
    bool DoesPeepPickupAffectService() const override { return false; }
    int MaxLocomotivesPerRoute() const override { return 8; }
    float StationSpawnPreviewTime() const override { return 0.0f; }
    bool SpawnNewStations() const override { return false; }
    bool IsAutoPassengerSpawningEnabled() const override { return false; }
    float PassengerSpawnBoost() const override { return 0.0f; }
    bool DoesPeepSpawnScale() const override { return false; }
    bool IsPlayableAreaLimited() const override { return false; }
    float GetZoomAtTime(float) const override { return 1.0f; }
    float ZoomEndTime() const override { return 0.0f; }
    Veldra::AssetDatabase& Assets() override { return assets; }
    void IncreaseScore() override {}
    void HandleStationOverflowStart(Station&) override {}
    void HandleStationOverflowEnd(Station&) override {}
    void HandleLineOpened(Line&) override {}
    void HandleLineClosed(Line&) override {}
    void HandleLineMothballed(Line&) override {}
};

void Frame(Line& line, const TimeInterval& frame) {
    line.UpdateTrainLogic(frame);
    line.Update(frame);
    for (int t = 0; t < line.TrainCount(); ++t) {
        if (line.GetTrain(t)->IsAtStop()) {
            line.GetTrain(t)->LeaveStop();
        }
    }
}

void BM_TrainFrame(benchmark::State& state) {
    Engine::Get().SetLog(std::make_shared<NullLog>());
    ThemeDatabase::Instance().Load();
    auto london = CityDefinition::Load("london", false);
    BenchGame game;
    Randomator random(20240601u);
    City city(*london, &random, 0, false);
    city.SetGame(&game);
    game.assets.AddAsset(AssetType::Crossing, 16);
    const Vector2 stops[] = {{-560, -200}, {-380, 120}, {-160, -200}, {40, 120}, {240, -200}, {440, 120}, {640, -200}};
    Line* line = nullptr;
    Link* link = nullptr;
    for (const Vector2& at : stops) {
        Station* station = city.AddStation(StationType::CIRCLE, 0, at, false, -1, false);
        if (!station) {
            continue;
        }
        if (!line) {
            line = city.AddLine(station, 0, false, nullptr);
            link = line->FirstLink();
        } else {
            if (link->End().GetStation()) {
                link = line->AppendLink(link, LineDirection::FORWARDS, true);
            }
            link->End().SetStation(station);
        }
    }
    if (link && !link->End().GetStation()) {
        line->RemoveLink(link, false); // the last station was refused
    }
    line->Start(LineDirection::FORWARDS, nullptr, false, false, false);
    line->UpdateTrack();
    int cars = 0;
    for (int i = 0; i < line->Count(); ++i) {
        Link* on = line->GetItem(i);
        if (on->State() != LinkState::ACTIVE || !on->FirstTrack()) {
            continue;
        }
        Train& train = line->AppendTrain(
            std::make_unique<Train>(city.NextTrainId(), Train::GetLocomotiveDefinition(city, AssetType::Locomotive)));
        train.SetIndex(line->TrainCount() - 1);
        train.Start(TrackPosition(on->FirstTrack(), 0.0f), LineDirection::FORWARDS, false, 0.0f, nullptr);
        for (int c = 0; c < 3; ++c) {
            train.AddCarriage(false, 0.0f, nullptr);
        }
        cars += train.RailcarCount();
    }
    TimeInterval frame(1.0f / 60.0f, TimeScale::Single);
    // A minute of running: every shared scratch list has grown to its size.
    for (int i = 0; i < 60 * 60; ++i) {
        Frame(*line, frame);
    }
    long long frames = 0;
    long long before = allocations.load();
    for (auto _ : state) {
        Frame(*line, frame);
        benchmark::DoNotOptimize(line->GetTrain(0)->Distance());
        ++frames;
    }
    long long total = allocations.load() - before;
    state.counters["allocs/frame"] = static_cast<double>(total) / static_cast<double>(frames);
    state.counters["trains"] = line->TrainCount();
    state.counters["cars"] = cars;
    state.counters["links"] = line->LiveLinkCount();
    city.SetGame(nullptr);
    city.Release();
}
BENCHMARK(BM_TrainFrame);

} // namespace
