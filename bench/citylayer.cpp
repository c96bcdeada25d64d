// A frame of a city drawn through its city layer with instanced sprites, on the recording device: 128 two-colour
// stations, twelve waiting passengers at each (1,536 passenger sprites) and 96 railcars, as a game late in its
// run would show. Frames: the camera pans (every sprite's placement is written), every passenger recolours,
// and nothing changes. Counters: draw calls and heap allocations per frame (operator new is counted here),
// which must stay 0 once the sprites are on stage.
#include "cityview/CityLayer.h"
#include "content/ThemeDatabase.h"
#include "engine/Engine.h"
#include "framework/FInstancedGeoSprite.h"
#include "framework/FStage.h"
#include "framework/FStationSprite.h"
#include "geometry/GeoFactory.h"

#include "BenchFramework.h"
#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Times frames of a populated city layer under three loads. World builds the whole scene in its
// constructor and keeps it alive; each benchmark makes its own World before its loop, so setup is
// neither timed nor counted. Inside the loop the allocation counter is read before the change and
// again after Frame(), and the differences are summed. Report then turns the sums into the
// counters.
constexpr int StationCount = 128;
constexpr int PassengersPerStation = 12;
constexpr int RailcarCount = 96;
constexpr std::array<StationType, 10> Shapes = {
    StationType::CIRCLE, StationType::TRIANGLE, StationType::SQUARE,   StationType::CROSS, StationType::DIAMOND,
    StationType::EGG,    StationType::GEM,      StationType::PENTAGON, StationType::STAR,  StationType::WEDGE};

class World : public BenchFramework {
public:
    World() {
        ThemeDatabase::Instance().Load();
        const Theme* theme = ThemeDatabase::Instance().Item("tube");
        city = std::make_unique<CityLayer>();
        // The layer joins the city stage before it gets any sprites, so the sprites added below go
        // into a layer that already has its container and scale.
        city->SetContainer(&scene->CityStage());
        city->SetScale(0.6f);
        GeoFactory& factory = GeoFactory::Instance();
        for (int i = 0; i < StationCount; ++i) {
            // Sixteen columns and eight rows, 110 units apart: station 17 is column 1, row 1, at
            // (-770, -330).
            const Vector2 at(static_cast<float>(i % 16) * 110.0f - 880.0f,
                             static_cast<float>(i / 16) * 110.0f - 440.0f);
            const StationType type = Shapes[static_cast<std::size_t>(i) % Shapes.size()];
            // Without the theme no station sprites are made, but passengers and railcars still
            // are, so the draw call figure then describes a smaller scene.
            if (theme) {
                std::unique_ptr<FStationSprite> station = factory.GetStationSprite(*theme, type, 0, false);
                station->SetPosition(at);
                // The layer gets a raw pointer; the vector keeps the ownership, so the sprite must
                // stay in it while the layer is in use.
                city->StationLayer().AddChild(station.get());
                stations.push_back(std::move(station));
            }
            for (int k = 0; k < PassengersPerStation; ++k) {
                // The offset of one starts the queue on the shape after the station's own: station
                // 0 is a circle and its first passenger a triangle. Twelve passengers run through
                // all ten shapes and repeat two.
                auto peep = factory.GetPeepSprite(Shapes[static_cast<std::size_t>(i + k + 1) % Shapes.size()],
                                                  Color32(54, 50, 55, 255), scene->PeepPartitionId(), 0);
                // Two rows of six, 8 units above and below the station's centre: passenger 7
                // stands at x + 41, y - 8. A row ends at x + 85, short of the next station at x +
                // 110.
                peep->SetPosition(at.x + 30.0f + static_cast<float>(k % 6) * 11.0f, at.y + (k < 6 ? 8.0f : -8.0f));
                city->DynamicStationLayer().AddChild(peep.get());
                passengers.push_back(std::move(peep));
            }
        }
        for (int i = 0; i < RailcarCount; ++i) {
            // Every fourth car is a locomotive, giving 24 locomotives and 72 carriages.
            auto car = factory.GetRailcarSprite(Color32(200, 40, 40, 255),
                                                i % 4 == 0 ? AssetType::Locomotive : AssetType::Carriage, 6, i % 4 == 0,
                                                scene->TrainPartitionId(), 0);
            car->SetPosition(static_cast<float>(i % 12) * 140.0f - 800.0f,
                             static_cast<float>(i / 12) * 110.0f - 385.0f);
            car->SetRotation(90.0f);
            city->TrainLayer().AddChild(car.get());
            railcars.push_back(std::move(car));
        }
        // These frames run before any benchmark reads the allocation counter, so what the first
        // draws allocate stays out of the results.
        Frame();
        Frame();
    }

    // Declared before the sprite vectors so that it is destroyed after them.
    std::unique_ptr<CityLayer> city;
    std::vector<std::unique_ptr<FStationSprite>> stations;
    std::vector<std::unique_ptr<FInstancedGeoSprite>> passengers;
    std::vector<std::unique_ptr<FInstancedGeoSprite>> railcars;
};

void Report(benchmark::State& state, const World& world, long long allocated, long long frames) {
    state.counters["drawCalls"] = world.device->DrawCallCount();
    // A loop that ran no frames reports 0 instead of dividing by zero.
    state.counters["allocationsPerFrame"] = frames ? static_cast<double>(allocated) / static_cast<double>(frames) : 0;
}

void BM_CityLayerFrameCameraPans(benchmark::State& state) {
    World world;
    long long allocated = 0;
    long long frames = 0;
    float dx = 1.0f;
    for (auto _ : state) {
        const long long before = allocations.load(std::memory_order_relaxed);
        const Vector2 p = world.city->GetPosition();
        world.city->SetPosition(p.x + dx, p.y);
        world.Frame();
        allocated += allocations.load(std::memory_order_relaxed) - before;
        ++frames;
        // Alternating +1 and -1 moves the layer every frame without letting it drift away over a
        // long run.
        dx = -dx;
    }
    Report(state, world, allocated, frames);
}
BENCHMARK(BM_CityLayerFrameCameraPans)->Unit(benchmark::kMicrosecond);

void BM_CityLayerFramePassengersRecolour(benchmark::State& state) {
    World world;
    long long allocated = 0;
    long long frames = 0;
    std::uint8_t shade = 0;
    for (auto _ : state) {
        const long long before = allocations.load(std::memory_order_relaxed);
        // Wraps from 255 to 0, so each frame's colour differs from the last one's and no
        // recolouring repeats the current value.
        shade = static_cast<std::uint8_t>(shade + 1);
        for (auto& peep : world.passengers) {
            peep->SetColor(Color32(shade, 50, 55, 255));
        }
        world.Frame();
        allocated += allocations.load(std::memory_order_relaxed) - before;
        ++frames;
    }
    Report(state, world, allocated, frames);
}
BENCHMARK(BM_CityLayerFramePassengersRecolour)->Unit(benchmark::kMicrosecond);

void BM_CityLayerFrameNothingChanges(benchmark::State& state) {
    World world;
    long long allocated = 0;
    long long frames = 0;
    for (auto _ : state) {
        // Read anew each iteration, so allocations made between iterations are not charged to the
        // frame.
        const long long before = allocations.load(std::memory_order_relaxed);
        world.Frame();
        allocated += allocations.load(std::memory_order_relaxed) - before;
        ++frames;
    }
    Report(state, world, allocated, frames);
}
BENCHMARK(BM_CityLayerFrameNothingChanges)->Unit(benchmark::kMicrosecond);

} // namespace
