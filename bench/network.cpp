// A frame of a running network drawn through its city's layers on the recording device: seven lines of seven
// stations across the London map, six trains of two cars on each (42 trains, 84 cars), every train running,
// turning at the ends and hanging its cars on the curved tracks while the framework redraws what moved.
// Counters: draw calls and heap allocations per frame (the frame must allocate nothing once running), trains,
// cars and the link strokes drawn.

#include "cityview/CityLayer.h"
#include "content/CityDefinition.h"
#include "content/ThemeDatabase.h"
#include "framework/FStage.h"
#include "simulation/City.h"
#include "simulation/Station.h"
#include "simulation/common/TimeInterval.h"
#include "simulation/network/Line.h"
#include "simulation/network/Link.h"
#include "simulation/network/LinkSprite.h"
#include "simulation/network/Train.h"

#include "BenchFramework.h"
#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Stations and trains are asked for per line; the constructor skips whatever the city refuses, so
// the counters report what was really built.
constexpr int LineCount = 7;
constexpr int StationsPerLine = 7;
constexpr int TrainsPerLine = 6;

// Builds the whole city in its constructor; Step then advances it by a sixtieth of a second and
// draws it, while Trains, Cars and Strokes count what is there without changing it. One object has
// to last through warm-up and timing, or the lists would start small again.
class Network : public BenchFramework {
public:
    Network() {
        ThemeDatabase::Instance().Load();
        london = CityDefinition::Load("london", false);
        city = std::make_unique<City>(*london, &random, 0, false);
        city->SetGame(&game);
        game.assets.AddAsset(AssetType::Line, LineCount);
        game.assets.AddAsset(AssetType::Crossing, 64);
        CityLayer& layers = city->GetCityLayer();
        layers.SetContainer(&scene->CityStage());
        layers.SetScale(0.5f);
        for (int k = 0; k < LineCount; ++k) {
            Line* line = nullptr;
            Link* link = nullptr;
            for (int s = 0; s < StationsPerLine; ++s) {
                const Vector2 at(-600.0f + 200.0f * static_cast<float>(s),
                                 -330.0f + 110.0f * static_cast<float>(k) + (s % 2 == 0 ? 0.0f : 40.0f));
                Station* station = city->AddStation(StationType::CIRCLE, 0, at, false, -1, false);
                if (!station) {
                    continue;
                }
                // The first station accepted opens the line. Its first link still lacks an end,
                // which the next accepted station fills.
                if (!line) {
                    line = city->AddLine(station, k, false, nullptr);
                    link = line->FirstLink();
                    continue;
                }
                // A new link is appended only once the current one has its end, so at most one
                // open link hangs at the tail. If SetStation left the end empty, the next station
                // is tried on the same link.
                if (link->End().GetStation()) {
                    link = line->AppendLink(link, LineDirection::FORWARDS, true);
                }
                link->End().SetStation(station);
            }
            if (!line) {
                continue;
            }
            if (link && !link->End().GetStation()) {
                line->RemoveLink(link, false); // the last station was refused
            }
            // The line is started and its track updated before trains are placed, since the loop
            // below needs each link's FirstTrack.
            line->Start(LineDirection::FORWARDS, nullptr, false, false, false);
            line->UpdateTrack();
            lines.push_back(line);
            for (int t = 0; t < TrainsPerLine; ++t) {
                // Seven stations give six links, so trains 0 to 5 each get their own; on a shorter
                // line the modulo wraps and links are shared.
                Link* on = line->GetItem(t % line->Count());
                if (!on->FirstTrack()) {
                    continue;
                }
                Train& train = line->AppendTrain(std::make_unique<Train>(
                    city->NextTrainId(), Train::GetLocomotiveDefinition(*city, AssetType::Locomotive)));
                // The index is the train's place in the line, known once AppendTrain has raised
                // TrainCount.
                train.SetIndex(line->TrainCount() - 1);
                train.Start(TrackPosition(on->FirstTrack(), 0.0f), LineDirection::FORWARDS, false, 0.0f, nullptr);
                train.AddCarriage(false, 0.0f, nullptr);
            }
        }
    }
    ~Network() {
        // The container and the game are detached before Release, while the scene and game still
        // exist.
        city->GetCityLayer().SetContainer(nullptr);
        city->SetGame(nullptr);
        city->Release();
    }

    void Step() {
        const TimeInterval time(1.0f / 60.0f, TimeScale::Single);
        // Logic runs for all lines before the first line's Update, so no line's logic sees
        // another's update from the same step.
        for (Line* line : lines) {
            line->UpdateTrainLogic(time);
        }
        for (Line* line : lines) {
            line->Update(time);
            for (int t = 0; t < line->TrainCount(); ++t) {
                // A train found at a stop is sent off at once, which keeps the load on running
                // trains.
                if (line->GetTrain(t)->IsAtStop()) {
                    line->GetTrain(t)->LeaveStop();
                }
            }
        }
        Frame();
    }
    int Trains() const {
        int n = 0;
        for (const Line* line : lines) {
            n += line->TrainCount();
        }
        return n;
    }
    int Cars() const {
        int n = 0;
        for (const Line* line : lines) {
            for (int t = 0; t < line->TrainCount(); ++t) {
                n += line->GetTrain(t)->RailcarCount();
            }
        }
        return n;
    }
    int Strokes() const {
        int n = 0;
        for (const Line* line : lines) {
            for (int i = 0; i < line->Count(); ++i) {
                n += line->GetItem(i)->Sprite() ? line->GetItem(i)->Sprite()->SpriteCount() : 0;
            }
        }
        return n;
    }

    // Members are destroyed in reverse order, so city goes before the definition, game and
    // generator it was given. Keep it declared after them.
    std::unique_ptr<CityDefinition> london;
    BenchGame game;
    Randomator random{7u};
    std::unique_ptr<City> city;
    std::vector<Line*> lines;
};

void BM_NetworkDrawnFrame(benchmark::State& state) {
    Engine::Get().SetLog(std::make_shared<NullLog>());
    Network world;
    // Ten seconds of running: every train has left its first stop and every list has its room.
    for (int i = 0; i < 600; ++i) {
        world.Step();
    }
    long long frames = 0;
    long long drawCalls = 0;
    const long long before = allocations.load();
    for (auto _ : state) {
        world.Step();
        drawCalls += world.device->DrawCallCount();
        ++frames;
    }
    // Read before the counters are filled, because inserting into their map allocates too and
    // would be charged to the frames.
    const long long total = allocations.load() - before;
    state.counters["allocs/frame"] = static_cast<double>(total) / static_cast<double>(frames);
    state.counters["draws/frame"] = static_cast<double>(drawCalls) / static_cast<double>(frames);
    state.counters["lines"] = static_cast<double>(world.lines.size());
    state.counters["trains"] = world.Trains();
    state.counters["cars"] = world.Cars();
    state.counters["strokes"] = world.Strokes();
}
BENCHMARK(BM_NetworkDrawnFrame);

} // namespace
