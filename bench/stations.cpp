// A frame of a city's stations drawn from their state on the recording device: 64 stations of the ten shapes,
// twelve waiting passengers at each (768 passengers), the stations updated and drawn each frame. Frames: nothing
// changes, and every queue moves up (its front passenger leaves and a new one joins at the back). Counters: draw
// calls (all of them, and those of the passenger batches: one a queue) and heap allocations per frame (operator
// new is counted here), which must stay 0 once the stations are on stage.
#include "cityview/CityLayer.h"
#include "content/CityDefinition.h"
#include "content/ThemeDatabase.h"
#include "framework/FBatchedGeo.h"
#include "framework/FStage.h"
#include "simulation/City.h"
#include "simulation/Peep.h"
#include "simulation/Randomator.h"
#include "simulation/Station.h"
#include "simulation/StationAppearance.h"
#include "simulation/common/TimeInterval.h"
#include "simulation/common/TimeScale.h"

#include "BenchFramework.h"
#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <vector>

namespace {

constexpr int StationCount = 64;
constexpr int PassengersPerStation = 12;
constexpr const std::array<StationType, 10>& Shapes = StationTypes::allStationTypes;

class World : public BenchFramework {
public:
    World() {
        ThemeDatabase::Instance().Load();
        definition.SetId("benchcity");
        definition.SetStationCapacity(6);
        definition.SetInterchangeCapacity(18);
        definition.SetLineCount(7);
        definition.SetPassengerSpawnScale(1.0f);
        definition.SetStartArea(Rect(-1000, -1000, 2000, 2000));
        definition.SetTheme(ThemeDatabase::Instance().Item("tube"));
        city = std::make_unique<City>(definition, &random, 0, false);
        city->GetCityLayer().SetContainer(&scene->CityStage());
        city->GetCityLayer().SetScale(0.6f);
        for (int i = 0; i < StationCount; ++i) {
            const Vector2 at(static_cast<float>(i % 8) * 200.0f - 800.0f, static_cast<float>(i / 8) * 110.0f - 440.0f);
            Station* station =
                city->AddStation(Shapes[static_cast<std::size_t>(i) % Shapes.size()], 0, at, false, -1, false);
            for (int k = 0; k < PassengersPerStation; ++k) {
                station->AddPeep(NewPeep(*station, k));
            }
            stations.push_back(station);
        }
        // Past the 8 s after which a station with passengers and no line shows its warning (made on first need).
        for (int f = 0; f < 600; ++f) {
            Step();
        }
    }
    ~World() { city.reset(); }

    std::unique_ptr<Peep> NewPeep(const Station& station, int k) {
        StationType type = Shapes[static_cast<std::size_t>(static_cast<int>(station.TypeIndex()) + k) % Shapes.size()];
        if (type == station.Type()) {
            type = Shapes[(static_cast<std::size_t>(station.TypeIndex()) + 1) % Shapes.size()];
        }
        return std::make_unique<Peep>(definition.GetTheme(), type, city->NextPeepId());
    }
    // The stations' update and a drawn frame. The city's clock stands still, so that no passenger appears or
    // gives up: what is measured is the drawing.
    void Step() {
        const TimeInterval time(1.0f / 60.0f, TimeScale::Single);
        for (Station* station : stations) {
            station->Update(time);
        }
        Frame();
    }
    int PeepDrawCalls() const {
        int n = 0;
        for (const auto& record : device->LastFrame()) {
            for (const Station* station : stations) {
                const FBatchedGeoLayer* batch = station->Appearance()->PeepNode().Batch();
                n += batch && record.object == batch->Object() ? 1 : 0;
            }
        }
        return n;
    }

    CityDefinition definition;
    Randomator random{1u};
    std::unique_ptr<City> city;
    std::vector<Station*> stations;
};

// Runs the benchmark's frames, each `change` then a step of the world, and reports the draw calls and the heap
// allocations a frame.
template <typename Change> void Measure(benchmark::State& state, Change change) {
    World world;
    long long allocated = 0;
    long long frames = 0;
    for (auto _ : state) {
        const long long before = allocations.load(std::memory_order_relaxed);
        change(world, frames);
        world.Step();
        allocated += allocations.load(std::memory_order_relaxed) - before;
        ++frames;
    }
    state.counters["drawCalls"] = world.device->DrawCallCount();
    state.counters["peepDrawCalls"] = world.PeepDrawCalls();
    state.counters["allocationsPerFrame"] = frames ? static_cast<double>(allocated) / static_cast<double>(frames) : 0;
}

void BM_StationsFrameNothingChanges(benchmark::State& state) {
    Measure(state, [](World&, long long) {});
}
BENCHMARK(BM_StationsFrameNothingChanges)->Unit(benchmark::kMicrosecond);

void BM_StationsFrameQueuesMoveUp(benchmark::State& state) {
    Measure(state, [](World& world, long long frame) {
        for (Station* station : world.stations) {
            std::unique_ptr<Peep> front = station->RemovePeep(*station->GetPeep(0));
            front.reset();
            station->AddPeep(world.NewPeep(*station, static_cast<int>(frame)));
        }
    });
}
BENCHMARK(BM_StationsFrameQueuesMoveUp)->Unit(benchmark::kMicrosecond);

} // namespace
