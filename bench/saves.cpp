// Cost of the saved game: making the record of a London game in progress (forty stations, passengers waiting,
// three lines), writing it to savegame.dat atomically, reading it back and resuming a game from it.

#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"
#include "content/CityDatabase.h"
#include "content/CityDefinition.h"
#include "content/ThemeDatabase.h"
#include "engine/Engine.h"
#include "music/AudioSystem.h"
#include "save/GameArchive.h"
#include "save/Profile.h"
#include "simulation/City.h"
#include "simulation/Game.h"
#include "simulation/Peep.h"
#include "simulation/Randomator.h"
#include "simulation/Station.h"
#include "simulation/common/TimeInterval.h"
#include "simulation/common/TimeScale.h"
#include "simulation/network/Line.h"
#include "simulation/network/Link.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

// State shared by the four benchmarks below, each of which gets it from GameInProgress before its
// timed loop. The game is built with the address of random and with hub itself, so both are
// declared before it and have to stay alive as long as it does. bytes holds the game's record as
// written once at the end of the set-up.
struct Fixture {
    AudioSystem hub;
    Randomator random{17};
    std::unique_ptr<Game> game;
    std::vector<std::uint8_t> bytes;
};

// A London game some weeks in, built once.
Fixture& GameInProgress() {
    // Filled by the first call and never deleted, so the game's destructor does not run during
    // static destruction.
    static Fixture* fixture = nullptr;
    if (fixture) {
        return *fixture;
    }
    Engine::Get().SetLog(std::make_shared<NullLog>());
    // The process id keeps two runs at the same time out of each other's folder. Being static, the
    // path can be used by the exit handler without a capture, and as it is constructed before the
    // handler is registered, it is destroyed only after the handler has run.
    static const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("quelmir-bench-saves-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::atexit([] {
        // With an error code remove_all reports a file system failure without throwing; an
        // exception leaving an exit handler would end the process through std::terminate.
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    });
    Engine::Get().GetStorage().SetFolder(folder.string());
    ThemeDatabase::Instance().Load();
    CityDatabase::Instance().Load(true);
    const CityDefinition* london = CityDatabase::Instance().Item("london");
    if (!london) {
        std::abort();
    }
    fixture = new Fixture();
    fixture->game =
        std::make_unique<Game>(GameMode::CLASSIC, std::make_unique<City>(*london, &fixture->random, 0, false),
                               &fixture->random, false, fixture->hub);
    City& city = fixture->game->GetCity();
    const TimeInterval frame(0.05f, TimeScale::Single);
    // 420 on the city's clock: 21 days of 20, so three game weeks.
    while (city.Clock().Time() < 20.0f * 21.0f) {
        city.Update(frame);
        if (city.StationCount() < 40 && city.HasSpaceForNewStation()) {
            city.ActivateAllStations();
        }
    }
    // Line l takes stations 3l to 3l + 2, so no two lines share one. The last, l = 2, needs nine
    // stations open (6, 7 and 8); with only seven, the loop ends after two lines.
    for (int l = 0; l < 3 && city.StationCount() >= 3 * l + 3; ++l) {
        fixture->game->Assets().AddAsset(AssetType::Line, false);
        Line* line = city.AddLine(city.GetStation(3 * l), -1, false, nullptr);
        Link* link = line->FirstLink();
        // The first link ends at the second station; AppendLink then returns a new link, whose end
        // is set to the third.
        link->End().SetStation(city.GetStation(3 * l + 1));
        link = line->AppendLink(link, LineDirection::FORWARDS, true);
        link->End().SetStation(city.GetStation(3 * l + 2));
        line->Start(LineDirection::FORWARDS, nullptr, false, false, false);
    }
    for (int i = 0; i < city.StationCount(); ++i) {
        Station* station = city.GetStation(i);
        for (int p = 0; p < 4; ++p) {
            // The type wanted always differs from the station's own: STAR everywhere, except
            // CIRCLE at a STAR station.
            const StationType type = station->Type() == StationType::STAR ? StationType::CIRCLE : StationType::STAR;
            station->AddPeep(std::make_unique<Peep>(nullptr, type, city.NextPeepId()));
        }
    }
    BinaryWriter writer;
    fixture->game->CreateArchive(GameArchiveMotive::AppDeactivated)->ToStream(writer);
    fixture->bytes = writer.Take();
    return *fixture;
}

void BM_CreateArchive(benchmark::State& state) {
    Fixture& fixture = GameInProgress();
    for (auto _ : state) {
        // Making the record and writing it to memory are timed together.
        std::unique_ptr<GameArchive> archive = fixture.game->CreateArchive(GameArchiveMotive::AppDeactivated);
        BinaryWriter writer(64 * 1024);
        benchmark::DoNotOptimize(archive->ToStream(writer));
    }
    state.counters["bytes"] = static_cast<double>(fixture.bytes.size());
    state.counters["stations"] = fixture.game->GetCity().StationCount();
}
BENCHMARK(BM_CreateArchive)->Unit(benchmark::kMicrosecond);

void BM_SaveGameToFile(benchmark::State& state) {
    Fixture& fixture = GameInProgress();
    // Made once outside the loop, so that only the saving is timed.
    std::unique_ptr<GameArchive> archive = fixture.game->CreateArchive(GameArchiveMotive::AppDeactivated);
    for (auto _ : state) {
        benchmark::DoNotOptimize(Profile::Instance().SaveGameArchive(*archive));
    }
}
BENCHMARK(BM_SaveGameToFile)->Unit(benchmark::kMicrosecond);

void BM_ReadArchive(benchmark::State& state) {
    Fixture& fixture = GameInProgress();
    for (auto _ : state) {
        // A new reader each time, so that every pass starts at the first byte.
        BinaryReader reader(fixture.bytes);
        benchmark::DoNotOptimize(GameArchive::FromStream(reader));
    }
}
BENCHMARK(BM_ReadArchive)->Unit(benchmark::kMicrosecond);

void BM_ResumeGame(benchmark::State& state) {
    Fixture& fixture = GameInProgress();
    BinaryReader reader(fixture.bytes);
    std::unique_ptr<GameArchive> archive = GameArchive::FromStream(reader);
    for (auto _ : state) {
        // The resumed game is also destroyed within the iteration, so its teardown is part of the
        // time.
        Game resumed(*archive, true, fixture.hub);
        benchmark::DoNotOptimize(resumed.Score());
    }
}
BENCHMARK(BM_ResumeGame)->Unit(benchmark::kMillisecond);

} // namespace
