/*
 * Builds records in memory, serialises each one with ToStream and writes the bytes as one file per
 * seed, in a folder named after the harness it is meant for. main sets the output folder and
 * prepares the engine and databases first, then takes samples from the loaded cities, then goes on
 * to records put together by hand, from single shapes up to whole saved games. Each record passes
 * through Seed, which drops one that fails to write or grows too large. The hand-made line called
 * open is shared: it is a seed itself and also the line inside two of the saved games.
 */
#include "base/BinaryWriter.h"
#include "content/CircadianColor.h"
#include "content/CityDefinition.h"
#include "content/LineDefinition.h"
#include "content/ObstacleHull.h"
#include "content/ThemeDatabase.h"
#include "content/TransitionDefinition.h"
#include "engine/Engine.h"
#include "framework/FGeo.h"
#include "framework/FPath.h"
#include "framework/KQRandom.h"
#include "geometry/GeoFactory.h"
#include "math/Triangle.h"
#include "music/AudioSystem.h"
#include "save/GameArchive.h"
#include "simulation/City.h"
#include "simulation/Game.h"
#include "simulation/Peep.h"
#include "simulation/Randomator.h"
#include "simulation/Station.h"
#include "simulation/network/Line.h"
#include "simulation/network/Link.h"
#include "text/LocaleDatabase.h"

#include <filesystem>
#include <fstream>
#include <iostream>

// Root of the corpus, set once by main before its first Seed call; Seed puts each file at
// out/harness/name.
static std::filesystem::path out;
// Runs write on a fresh writer and stores what it produced. A write that returns false leaves a
// message and no file, and the remaining seeds are still made. The callable runs before Seed
// returns, which is why callers may capture loop variables and locals by reference.
template <typename F> void Seed(const std::string& harness, const std::string& name, F&& write) {
    BinaryWriter writer(64);
    if (!write(writer)) {
        std::cerr << "no seed " << harness << "/" << name << "\n";
        return;
    }
    // A record of exactly 16384 bytes is still kept; a larger one is left out without a message.
    if (writer.Bytes().size() > 16384) {
        return; // seeds stay small: the fuzzer mutates small inputs faster
    }
    std::filesystem::create_directories(out / harness);
    // Binary mode keeps newline bytes unchanged on platforms that translate text. Opening
    // truncates, so a second run replaces the file, and two seeds of one harness must not share a
    // name.
    std::ofstream(out / harness / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(writer.Bytes().data()), writer.Bytes().size());
}

// Writes the binary record seeds of fuzz/corpus/ from the built-in cities and a few records made in code:
//   build/fuzz/fuzz/quelmir-fuzz-seeds fuzz/corpus
// (the JSON seeds are copies of assets/ files and short texts written by hand).
int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: quelmir-fuzz-seeds <corpus folder>\n";
        return 2;
    }
    out = argv[1];
    Engine::Get().ResetForTests((std::filesystem::temp_directory_path() / "quelmir-fuzz-seeds").string());
    Engine::Get().SetLog(std::make_shared<NullLog>());
    // The same seeds on every run: the games made here draw from fixed random sources, not the clock's.
    Engine::Get().Random().Seed(7);
    KQRandom::Seed(7);
    ThemeDatabase::Instance().Load();
    LocaleDatabase::Instance().Load();
    for (const char* cityName : {"faq", "tutorial"}) {
        auto city = CityDefinition::Load(cityName, false);
        // A missing city costs only its own seeds: the loop moves on and the hand-made records
        // below are still written.
        if (!city) {
            std::cerr << "no city " << cityName << "\n";
            continue;
        }
        std::string c = cityName;
        // At most two records of a kind are taken from a city: with five stations, faq would give
        // faq0 and faq1, and with none it would give no file.
        for (int i = 0; i < std::min(2, city->StationCount()); ++i)
            Seed("station", c + std::to_string(i), [&](BinaryWriter& w) { return city->GetStation(i).ToStream(w); });
        for (int i = 0; i < std::min(2, city->CityAreaCount()); ++i) {
            const CityAreaDefinition& area = city->GetCityArea(i);
            Seed("city_area", c + std::to_string(i), [&](BinaryWriter& w) { return area.ToStream(w); });
            // The template argument is spelled out because the int 2 and the std::size_t from
            // size() would not deduce to one type for std::min. In the file name, faq0_1 is spawn
            // 1 of area 0.
            for (std::size_t j = 0; j < std::min<std::size_t>(2, area.StationSpawns().size()); ++j)
                Seed("station_spawn", c + std::to_string(i) + "_" + std::to_string(j),
                     [&](BinaryWriter& w) { return area.StationSpawns()[j].ToStream(w); });
        }
        for (int i = 0; i < std::min(2, city->ObstacleCount()); ++i)
            Seed("obstacle", c + std::to_string(i), [&](BinaryWriter& w) { return city->GetObstacle(i).ToStream(w); });
        for (std::size_t i = 0; i < std::min<std::size_t>(2, city->StationSpawnSchedules().size()); ++i)
            Seed("schedule", c + std::to_string(i),
                 [&](BinaryWriter& w) { return city->StationSpawnSchedules()[i].ToStream(w); });
        // Each preview line is seeded whole, and its first two stops are seeded again on their own
        // for the link_stop harness.
        for (std::size_t i = 0; i < std::min<std::size_t>(2, city->PreviewLines().size()); ++i) {
            const LineDefinition& line = city->PreviewLines()[i];
            Seed("line", c + std::to_string(i), [&](BinaryWriter& w) { return line.ToStream(w); });
            for (std::size_t j = 0; j < std::min<std::size_t>(2, line.Links().size()); ++j)
                Seed("link_stop", c + std::to_string(i) + "_" + std::to_string(j),
                     [&](BinaryWriter& w) { return line.Links()[j].ToStream(w); });
        }
        for (std::size_t i = 0; i < std::min<std::size_t>(2, city->TransitionGeos().size()); ++i)
            Seed("fgeo", c + std::to_string(i),
                 [&](BinaryWriter& w) { return city->TransitionGeos()[i]->ToStream(w); });
        // The fill shape may be absent, hence the test before the pointer is used. The _preview
        // suffix keeps the name apart from the numbered transition shapes in the same folder.
        if (city->PreviewStationFillGeo())
            Seed("fgeo", c + "_preview", [&](BinaryWriter& w) { return city->PreviewStationFillGeo()->ToStream(w); });
        // Group and index both go into the name, as in faq1_0 for the first upgrade of group 1;
        // with the index alone the groups would overwrite one another's files.
        for (int g = 0; g < CityDefinition::UpgradeGroupCount; ++g)
            for (int i = 0; i < std::min(2, city->GetUnlockableUpgradeCount(g)); ++i)
                Seed("upgrade", c + std::to_string(g) + "_" + std::to_string(i),
                     [&](BinaryWriter& w) { return city->GetUnlockableUpgrade(g, i).ToStream(w); });
        // One hull at most per city, so the city's name alone is enough for the file.
        if (city->GetObstacleHull())
            Seed("obstacle_hull", c, [&](BinaryWriter& w) { return city->GetObstacleHull()->ToStream(w); });
    }
    Seed("triangle", "one", [](BinaryWriter& w) { return Triangle({0, 0}, {10, 0}, {0, 10}).ToStream(w); });
    // The three points lie on one straight line, so this triangle has no area, against 50 for the
    // one above.
    Seed("triangle", "flat", [](BinaryWriter& w) { return Triangle({0, 0}, {1, 1}, {2, 2}).ToStream(w); });
    Seed("circadian_color", "day_night", [](BinaryWriter& w) {
        CircadianColor::ToStream(w, CircadianColor(Color32(10, 20, 30, 255), Color32(200, 210, 220, 255)));
        return true;
    });
    // Null in place of a colour gives the corpus the bytes written when there is none.
    Seed("circadian_color", "none", [](BinaryWriter& w) {
        CircadianColor::ToStream(w, nullptr);
        return true;
    });
    Seed("fpath", "circle", [](BinaryWriter& w) {
        FPath p(true);
        p.AddCircle({10, 20}, 5, 1);
        return p.ToStream(w);
    });
    Seed("fpath", "open", [](BinaryWriter& w) {
        FPath p(false);
        // The two segments share the point (10, 0) and meet there at a right angle.
        p.AddCorner(LineSegment({0, 0}, {10, 0}), LineSegment({10, 0}, {10, 10}), 3);
        return p.ToStream(w);
    });
    Seed("fgeo", "unit_circle", [](BinaryWriter& w) { return GeoFactory::Instance().UnitCircleTiny()->ToStream(w); });
    Seed("fgeo", "unit_circle_small",
         [](BinaryWriter& w) { return GeoFactory::Instance().UnitCircleSmall()->ToStream(w); });
    Seed("link_stop", "tagged", [](BinaryWriter& w) {
        LinkStopDefinition s;
        s.SetTag("a");
        return s.ToStream(w);
    });
    Seed("link_stop", "plain", [](BinaryWriter& w) { return LinkStopDefinition().ToStream(w); });
    Seed("line", "two_stops", [](BinaryWriter& w) {
        LineDefinition line;
        line.SetLineIndex(1);
        LinkStopDefinition a;
        a.SetTag("a");
        LinkStopDefinition b;
        b.SetTag("b");
        line.AddLink(a);
        line.AddLink(b);
        return line.ToStream(w);
    });
    Seed("line", "empty", [](BinaryWriter& w) { return LineDefinition().ToStream(w); });
    Seed("transition", "arc", [](BinaryWriter& w) {
        auto path = std::make_shared<FPath>(false);
        path->AddPoint({0, 0});
        path->AddPoint({50, 20});
        path->AddPoint({100, 0});
        return TransitionDefinition(path, 1.5f, 0.66f).ToStream(w);
    });
    // The path is a single segment, and the two numbers are negative and zero where the arc seed
    // has positive ones, so the corpus holds both kinds.
    Seed("transition", "short", [](BinaryWriter& w) {
        auto path = std::make_shared<FPath>(false);
        path->AddPoint({0, 0});
        path->AddPoint({1, 1});
        return TransitionDefinition(path, -1.0f, 0.0f).ToStream(w);
    });
    // Saved lines over the stations 0 to 3 of the line_archive harness's city.
    auto stop = [](int station, CardinalDirection direction, int platform, int connected) {
        // The connected id names the link that carries the line on from this stop, or is -1 where
        // the line ends.
        LinkStopArchive s;
        s.SetStationId(station);
        s.SetConfiguration(LinkStopConfiguration(direction, platform));
        s.SetConnectedLinkId(connected);
        return s;
    };
    // Stop 0 is the from end and stop 1 the to end; the looping stop index set further down picks
    // between the same two.
    auto link = [&](int id, LinkState state, LinkStopArchive from, LinkStopArchive to) {
        LinkArchive l;
        l.SetId(id);
        l.SetState(state);
        l.SetStop(0, from);
        l.SetStop(1, to);
        return l;
    };
    // Link 1 runs from station 0 to 1 and link 2 from 1 to 3. Where they meet at station 1, each
    // link's stop names the other link, while the outer stops hold -1. Link 2 is mothballed and
    // has platform -1 at station 1, so the seed carries these values beside the ordinary ones.
    LineArchive open;
    open.SetIndex(0);
    open.AddLink(
        link(1, LinkState::ACTIVE, stop(0, CardinalDirection::EAST, 0, -1), stop(1, CardinalDirection::WEST, 0, 2)));
    open.AddLink(link(2, LinkState::MOTHBALLED, stop(1, CardinalDirection::SOUTH, -1, 1),
                      stop(3, CardinalDirection::NORTH, 1, -1)));
    // The train is on link 2, heading backwards, with passenger 5 in car 1. The running_state seed
    // below refers to that passenger and that car by id, so a change of either id here has to be
    // made there too.
    TrainArchive train;
    train.SetId(1);
    train.SetLinkId(2);
    train.SetLinkDirection(LineDirection::BACKWARDS);
    train.SetLinkDistance(40.0f);
    train.SetSpeed(0.5f);
    train.SetAssetType(AssetType::Tram);
    RailcarArchive car;
    car.SetId(1);
    car.AddPeep(PeepArchive(5, StationType::SQUARE, 2, -1.0f));
    train.AddRailcar(car);
    open.AddTrain(train);
    Seed("line_archive", "open", [&](BinaryWriter& w) { return open.ToStream(w); });
    // Links 3, 4 and 5 join stations 0 to 1, 1 to 3 and 3 to 0, and each stop names its neighbour,
    // so no stop holds -1. The loop closes at stop 0 of link 3: it lies at station 0 and names
    // link 5, whose last stop is at station 0 and names link 3.
    LineArchive loop;
    loop.SetIndex(1);
    loop.SetLoopingLinkId(3);
    loop.SetLoopingLinkStopIndex(0);
    loop.AddLink(
        link(3, LinkState::ACTIVE, stop(0, CardinalDirection::EAST, 0, 5), stop(1, CardinalDirection::WEST, 0, 4)));
    loop.AddLink(
        link(4, LinkState::ACTIVE, stop(1, CardinalDirection::SOUTH, 0, 3), stop(3, CardinalDirection::WEST, 0, 5)));
    loop.AddLink(link(5, LinkState::ACTIVE, stop(3, CardinalDirection::NORTHWEST, 0, 4),
                      stop(0, CardinalDirection::SOUTHEAST, 0, 3)));
    Seed("line_archive", "loop", [&](BinaryWriter& w) { return loop.ToStream(w); });
    Seed("line_archive", "empty", [](BinaryWriter& w) { return LineArchive().ToStream(w); });

    // Both passes store a city; the flag decides whether it holds a station, a waiting passenger
    // and the open line. It also switches the mode, the challenge expiry and the achievement id,
    // so the two files differ in more than the city.
    for (bool withCity : {false, true}) {
        Seed("game_archive", withCity ? "one_station" : "empty_city", [&](BinaryWriter& w) {
            GameArchive archive;
            // A fixed time instead of the clock's keeps the bytes the same from run to run.
            archive.SetUtcTimestamp(ProfileTime::FromUnixSeconds(1700000000));
            archive.SetDeviceModel("Seed");
            archive.SetMode(withCity ? GameMode::ZEN : GameMode::CLASSIC);
            // The expiry lies 86400 seconds, one day, after the timestamp above; the other seed
            // stores -1 instead.
            archive.SetDailyChallengeExpiry(withCity ? 1700086400 : -1);
            auto city = std::make_unique<CityArchive>(nullptr, "seed");
            if (withCity) {
                StationArchive station;
                station.SetId(1);
                station.SetOriginalType(StationType::CIRCLE);
                station.AddPeep(PeepArchive(4, StationType::SQUARE, -1, 90.0f));
                city->AddStation(station);
                city->AddLine(open);
            }
            // Ownership moves into the archive and leaves city null, so stations and lines have to
            // be added before this step.
            archive.SetCity(std::move(city));
            archive.SetMovie(std::make_unique<MovieArchive>());
            archive.SetTimedScores({10.0f, 12.0f});
            // The vector has one entry for each asset type, with a count of 1 in each.
            archive.SetTotalAssets(std::vector<std::int32_t>(AssetTypeCount, 1));
            StatisticsArchive statistics;
            statistics.SetStatistics({1.0f, 2.0f});
            archive.SetStatistics(statistics);
            archive.SetRestrictedAssetMinimum(GameArchive::FreshMinimum());
            archive.SetActiveChallengeAchievementId(withCity ? "seed" : "");
            return archive.ToStream(w);
        });
    }
    // A game whose running state holds a journey, a reservation and passengers boarding and leaving a car.
    Seed("game_archive", "running_state", [&](BinaryWriter& w) {
        GameArchive archive;
        archive.SetUtcTimestamp(ProfileTime::FromUnixSeconds(1700000000));
        archive.SetDeviceModel("Seed");
        auto city = std::make_unique<CityArchive>(nullptr, "seed");
        StationArchive station;
        station.SetId(1);
        station.SetOriginalType(StationType::CIRCLE);
        station.AddPeep(PeepArchive(4, StationType::SQUARE, -1, 90.0f));
        city->AddStation(station);
        city->AddLine(open);
        archive.SetCity(std::move(city));
        archive.SetMovie(std::make_unique<MovieArchive>());
        archive.SetTotalAssets(std::vector<std::int32_t>(AssetTypeCount, 1));
        StatisticsArchive statistics;
        statistics.SetStatistics({1.0f});
        archive.SetStatistics(statistics);
        archive.SetRestrictedAssetMinimum(GameArchive::FreshMinimum());
        RunningStateArchive state;
        // The running state refers to objects of the saved city by id; this entry belongs to
        // station 1, added above.
        state.stations = {{1, 2.0f, 0.8f}};
        RunningStateArchive::PassengerState waiting;
        waiting.id = 4;
        waiting.startWaitTime = 80.0f;
        waiting.stops = 2;
        waiting.visitedStations = {0, 1};
        // Passenger 5 is the one riding in car 1 of the open line's train, while passenger 4 waits
        // at station 1.
        RunningStateArchive::PassengerState rider;
        rider.id = 5;
        rider.stops = 1;
        rider.visitedStations = {-1};
        rider.routeReachesGoal = true;
        rider.stationsUntilDestination = 1;
        rider.stationsUntilDisembark = 1;
        state.passengers = {waiting, rider};
        // The times follow one stop in order: passenger 4 has waited since 80, the train stops at
        // 81, passenger 5 is set to leave at 81.25 and passenger 4, who holds the reservation, to
        // board at 81.5.
        RunningStateArchive::TrainState stopped;
        stopped.id = 2;
        stopped.atStop = true;
        stopped.stopTime = 81.0f;
        stopped.embarkationStatus = 2;
        stopped.nextStop = {1, 1};
        stopped.lastCheckedStop = {1, 1};
        stopped.lastVisitedStationId = 1;
        stopped.reservations = {4};
        RunningStateArchive::CarState boarding;
        boarding.id = 1;
        boarding.embarks = {{4, 81.5f}};
        boarding.disembarks = {{5, 81.25f}};
        stopped.cars = {boarding};
        state.trains = {stopped};
        archive.SetRunningState(std::move(state));
        return archive.ToStream(w);
    });
    // A London game in progress: three stations on a line with its train, a waiting passenger and a score.
    Seed("game_archive", "london_line", [](BinaryWriter& w) {
        // Without this city the callable returns false, which Seed reports as a missing seed.
        std::unique_ptr<CityDefinition> london = CityDefinition::Load("london", false);
        if (!london) {
            return false;
        }
        // The hub and the random source are declared before the game that is handed both, so they
        // are destroyed after it.
        AudioSystem hub;
        Randomator random(7);
        Game game(GameMode::CLASSIC, std::make_unique<City>(*london, &random, 0, false), &random, false, hub);
        // The game was given ownership of the city, so the city is reached through the game from
        // here on.
        City& city = game.GetCity();
        // Stations 0, 1 and 2 are used below; a city that starts with fewer cannot give this seed.
        if (city.StationCount() < 3) {
            return false;
        }
        game.Assets().AddAsset(AssetType::Line, false);
        // The line begins at station 0 with one link, whose end is put at station 1; a second link
        // is appended and ended at station 2. Both ends are set before Start is called.
        Line* line = city.AddLine(city.GetStation(0), -1, false, nullptr);
        Link* link = line->FirstLink();
        link->End().SetStation(city.GetStation(1));
        link = line->AppendLink(link, LineDirection::FORWARDS, true);
        link->End().SetStation(city.GetStation(2));
        line->Start(LineDirection::FORWARDS, nullptr, false, false, false);
        city.GetStation(0)->AddPeep(std::make_unique<Peep>(nullptr, StationType::STAR, city.NextPeepId()));
        game.IncreaseScore();
        std::unique_ptr<GameArchive> archive = game.CreateArchive(GameArchiveMotive::AppDeactivated);
        // The time and device model the archive was made with are overwritten, so the file does
        // not depend on when or where the tool ran.
        archive->SetUtcTimestamp(ProfileTime::FromUnixSeconds(1700000000));
        archive->SetDeviceModel("Seed");
        // A few days of statistics keep the seed small.
        StatisticsArchive statistics;
        statistics.SetStatistics({1.0f, 2.0f, 3.0f});
        statistics.SetLength(1);
        archive->SetStatistics(statistics);
        return archive->ToStream(w);
    });
    // A run that gets this far returns 0 even if some seeds were left out.
    return 0;
}
