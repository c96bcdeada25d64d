// A frame of the 2D framework with 2,000 facet nodes (fringed vector squares) spread over ten partitions of the
// city stage and two of the overlay, drawn through the recording device: building the scene and its first frame,
// a frame in which every node moves (every facet rewritten and uploaded), and a frame that changes nothing.
// Counters: draw calls of the frame and heap allocations per frame (operator new is counted here).
#include "engine/Engine.h"
#include "framework/FGeoSprite.h"
#include "framework/FStage.h"
#include "geometry/GeoFactory.h"

#include "BenchFramework.h"
#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int NodeCount = 2000;

class World : public BenchFramework {
public:
    World() {
        const int cityPartitions[] = {scene->ObstaclePartitionId(),       scene->GridPartitionId(),
                                      scene->StaticLinePartitionId(),     scene->TrainPartitionId(),
                                      scene->TimerPartitionId(),          scene->StationWarningPartitionId(),
                                      scene->PeepPartitionId(),           scene->StationPartitionId(),
                                      scene->MenuBackgroundPartitionId(), scene->PointerPartitionId()};
        const int overlayPartitions[] = {scene->MenuGeoPartitionId(), scene->MenuDetailPartitionId()};
        auto square = GeoFactory::Instance().UnitSquare();
        for (int i = 0; i < NodeCount; ++i) {
            const bool onOverlay = i % 10 == 9;
            const int partition = onOverlay ? overlayPartitions[(i / 10) % 2] : cityPartitions[i % 10];
            auto sprite = std::make_unique<FGeoSprite>(square, partition, onOverlay ? 1 : 0);
            sprite->SetPosition(static_cast<float>(i % 50) * 20.0f - 500.0f, static_cast<float>(i / 50) * 10.0f);
            sprite->SetScale(8.0f);
            (onOverlay ? scene->OverlayStage() : scene->CityStage()).AddChild(sprite.get());
            sprites.push_back(std::move(sprite));
        }
        Frame();
    }
    void MoveAll(float dx) {
        for (auto& s : sprites) {
            s->SetX(s->x() + dx);
        }
    }

    std::vector<std::unique_ptr<FGeoSprite>> sprites;
};

void BM_BuildSceneAndFirstFrame(benchmark::State& state) {
    int drawCalls = 0;
    for (auto _ : state) {
        auto world = std::make_unique<World>();
        drawCalls = world->device->DrawCallCount();
        // The teardown is not part of the figure.
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
    state.counters["drawCalls"] = drawCalls;
}
BENCHMARK(BM_BuildSceneAndFirstFrame)->Unit(benchmark::kMillisecond);

void BM_FrameEveryNodeMoves(benchmark::State& state) {
    World world;
    long long allocated = 0;
    long long frames = 0;
    float dx = 1.0f;
    for (auto _ : state) {
        const long long before = allocations.load(std::memory_order_relaxed);
        world.MoveAll(dx);
        world.Frame();
        allocated += allocations.load(std::memory_order_relaxed) - before;
        ++frames;
        dx = -dx;
    }
    state.counters["drawCalls"] = world.device->DrawCallCount();
    state.counters["allocationsPerFrame"] = frames ? static_cast<double>(allocated) / static_cast<double>(frames) : 0;
}
BENCHMARK(BM_FrameEveryNodeMoves)->Unit(benchmark::kMicrosecond);

void BM_FrameNothingChanges(benchmark::State& state) {
    World world;
    world.Frame();
    long long allocated = 0;
    long long frames = 0;
    for (auto _ : state) {
        const long long before = allocations.load(std::memory_order_relaxed);
        world.Frame();
        allocated += allocations.load(std::memory_order_relaxed) - before;
        ++frames;
    }
    state.counters["drawCalls"] = world.device->DrawCallCount();
    state.counters["allocationsPerFrame"] = frames ? static_cast<double>(allocated) / static_cast<double>(frames) : 0;
}
BENCHMARK(BM_FrameNothingChanges)->Unit(benchmark::kMicrosecond);

} // namespace
