// One passenger pulse of a train standing at a stop: the boarding step (who alights, who boards, the departure
// decision) and the stop step that carries the movements out, with the heap allocations of the boarding step
// counted. A six-car train at an ordinary station (one passenger per pulse) and at an interchange (everyone in
// one pulse); between pulses the station and the train are refilled, untimed.

#include "base/Constants.h"
#include "content/CityDefinition.h"
#include "content/LocomotiveDefinition.h"
#include "content/TrainDefinition.h"
#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "simulation/City.h"
#include "simulation/Peep.h"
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
#include "simulation/routes/PeepRouteFinder.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// Everyone rides on to the train's next stop unless it stands at the station of their shape.
class RideToShape : public IPeepRouteFinder {
public:
    // FindPath answers from the passenger, the station and the train alone, so there is no
    // connectivity to keep up to date.
    void UpdateConnectivity(City&) override {}
    // The goal always counts as reached. Only the hop varies: a square passenger asked about the
    // train at the triangle station is sent on to the train's next station, while a triangle rider
    // there gets no hop, and neither does anyone asked about without a train.
    PeepRouteSearch FindPath(Station& currentStation, Peep& peep, Train* train, Train*) override {
        PeepRouteSearch search;
        search.reachedGoal = true;
        search.hopPickupDepth = 2;
        if (train && peep.Type() != currentStation.Type()) {
            search.hopTrain = train;
            search.hopStation = train->NextStation();
        }
        return search;
    }
};

// Builds a three-station line with one train at its middle station, then plays one pulse per
// iteration. A non-zero argument turns that station into an interchange first.
void BM_BoardingPulse(benchmark::State& state) {
    bool interchange = state.range(0) != 0;
    Engine::Get().SetLog(std::make_shared<NullLog>());
    TrainDefinition trainSet;
    trainSet.SetCapacity(6);
    auto kind = std::make_unique<LocomotiveDefinition>(&trainSet);
    kind->SetSpeed(100.0f);
    kind->SetAcceleration(100.0f);
    kind->SetDeceleration(100.0f);
    kind->SetCapacity(6);
    trainSet.AddLocomotive(std::move(kind));
    CityDefinition definition;
    definition.SetId("bench");
    definition.SetStationCapacity(60);
    definition.SetInterchangeCapacity(60);
    definition.SetLineCount(7);
    definition.SetStartArea(Rect(-100, -100, 200, 200));
    definition.SetTrainDefinition(&trainSet);
    RideToShape routes;
    // The finder is installed globally while `routes` lives on this stack frame, so the earlier
    // one is kept and put back before returning.
    IPeepRouteFinder* previousRoutes = PeepRouteFinder::Installed();
    PeepRouteFinder::Install(&routes);
    // Rules not named here keep their quiet defaults, automatic passenger spawning off among them,
    // so the passengers come from the refill below.
    BenchGame game{BenchRules{.mode = GameMode::CLASSIC,
                              .areSpawnsRestricted = false,
                              .maxStationOverflow = -1,
                              .maxLocomotivesPerRoute = 4}};
    // Just enough stock for one line with one six-car train and one interchange.
    game.assets.AddAsset(AssetType::Line, 1);
    game.assets.AddAsset(AssetType::Locomotive, 1);
    game.assets.AddAsset(AssetType::Carriage, 5);
    game.assets.AddAsset(AssetType::Interchange, 1);
    Randomator random(7u);
    {
        // The inner block destroys the city while the game, the random source, the definition and
        // the route finder it works with still exist.
        City city(definition, &random, 0, false);
        city.SetGame(&game);
        Station* a = city.AddStation(StationType::CIRCLE, 0, {0, 0}, false, -1, false);
        Station* b = city.AddStation(StationType::TRIANGLE, 0, {300, 0}, false, -1, false);
        Station* c = city.AddStation(StationType::SQUARE, 0, {600, 0}, false, -1, false);
        if (interchange) {
            b->ApplyAsset(AssetType::Interchange, true);
        }
        Line* line = city.AddLine(a, -1, false, nullptr);
        Link* first = line->FirstLink();
        first->End().SetStation(b);
        Link* second = line->AppendLink(first, LineDirection::FORWARDS, true);
        second->End().SetStation(c);
        line->Start(LineDirection::FORWARDS, nullptr, false, false, false);
        line->UpdateTrack();
        // The position refers to the second link's first track, so the track is updated
        // beforehand. Offset 0 on that link puts the train at b, the middle station.
        line->ApplyAsset(AssetType::Locomotive, TrackPosition(second->FirstTrack(), 0.0f), LineDirection::FORWARDS,
                         nullptr, false, false, false);
        Train* train = line->GetTrain(0);
        for (int i = 0; i < 5; ++i) {
            line->ApplyAsset(AssetType::Carriage, std::nullopt, LineDirection::FORWARDS, nullptr, false, false, false);
        }
        // Two pulses to the hour; the loop counts on from the pulse the city gives for time 0.
        const float pulseLength = Constants::HOUR_LENGTH / 2.0f;
        int pulse = city.GetLatentPeepPulse(0.0f);
        // An interval of no length lets the line's update carry out the stop step without time
        // passing for the train.
        TimeInterval still(0.0f, TimeScale::Single);
        long long pulses = 0;
        long long boardingAllocations = 0;
        for (auto _ : state) {
            state.PauseTiming();
            // Keep the train standing: three riders per car leave here, the station holds a trainload.
            if (!train->IsAtStop() || train->GetEmbarkationStatus() == Train::EmbarkationStatus::NONE) {
                line->RemoveTrain(train, false);
                line->ApplyAsset(AssetType::Locomotive, TrackPosition(second->FirstTrack(), 0.0f),
                                 LineDirection::FORWARDS, nullptr, false, false, false);
                // The old pointer must not be used after the removal, so the new train is fetched
                // before anything else touches it.
                train = line->GetTrain(0);
                for (int i = 0; i < 5; ++i) {
                    line->ApplyAsset(AssetType::Carriage, std::nullopt, LineDirection::FORWARDS, nullptr, false, false,
                                     false);
                }
                // The new train starts in the alighting phase, so the very next pulse has
                // passengers to move.
                train->SetEmbarkationStatus(Train::EmbarkationStatus::DISEMBARKING);
                // Six cars with three riders each make 18 triangles, all of them at their goal
                // here.
                for (int car = 0; car < train->RailcarCount(); ++car) {
                    while (train->GetRailcar(car)->PeepCount() < 3) {
                        train->GetRailcar(car)->AddPeep(
                            std::make_unique<Peep>(nullptr, StationType::TRIANGLE, city.NextPeepId()), -1);
                    }
                }
                // Topped up to 18 squares, as many as the riders aboard; their shape is c's, so
                // FindPath sends them on with the train.
                while (b->PeepCount() < 18) {
                    b->AddPeep(std::make_unique<Peep>(nullptr, StationType::SQUARE, city.NextPeepId()));
                }
            }
            ++pulse;
            // Each pulse needs its own clock time. Pulse 3, for example, gives one and a half hour
            // lengths plus 0.001, just beyond the pulse's start.
            city.Clock().SetTime(static_cast<float>(pulse) * pulseLength + 0.001f);
            state.ResumeTiming();
            // The counter covers the whole program, so the difference is taken tightly around the
            // boarding step; the line's update after it is timed but its allocations are not
            // counted.
            long long before = allocations.load();
            train->ScheduleAudioEvents(0.0f);
            boardingAllocations += allocations.load() - before;
            line->Update(still);
            ++pulses;
        }
        state.counters["boarding allocs/pulse"] =
            static_cast<double>(boardingAllocations) / static_cast<double>(pulses);
        // The city lets go of the game before it is released, as both are locals of this function.
        city.SetGame(nullptr);
        city.Release();
    }
    PeepRouteFinder::Install(previousRoutes);
}
// Argument 0 runs the ordinary station, 1 the interchange.
BENCHMARK(BM_BoardingPulse)->Arg(0)->Arg(1);

} // namespace
