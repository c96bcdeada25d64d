// A frame of train movement on a busy line of the built-in London map: seven stations zig-zagging across the
// city, one train per link with three carriages each, every train deciding whether to stop, running, handing
// over, turning at the ends and hanging its cars on the curved tracks. Boarding is not part of the frame:
// a train that has arrived leaves again at once. Heap allocations are counted per frame.

#include "content/CityDefinition.h"
#include "content/ThemeDatabase.h"
#include "engine/Engine.h"
#include "simulation/City.h"
#include "simulation/Station.h"
#include "simulation/common/IAssetGame.h"
#include "simulation/common/ICityGame.h"
#include "simulation/common/TimeInterval.h"
#include "simulation/common/TimeScale.h"
#include "simulation/network/AssetDatabase.h"
#include "simulation/network/Line.h"
#include "simulation/network/Link.h"
#include "simulation/network/LinkStop.h"
#include "simulation/network/Train.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// A game with crossings in stock, never paused.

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
