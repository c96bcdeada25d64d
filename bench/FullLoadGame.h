#pragma once
// The benchmarks' full-load game: a scripted ZEN game on the benchmark's own map (bench/data/fullload, read by
// the game's reader of user-made maps), with seven lines planned around the middle station by angle, played
// until every station slot is taken, the lines run six trains each and the stations fill up. Include it from a
// program's one source file, after BenchSupport.h; that source needs QUELMIR_BENCH_DATA_DIR (bench/CMakeLists.txt).

#include "base/JSON.h"
#include "content/CityDefinition.h"
#include "engine/BoundedFile.h"
#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "play/ScriptedGame.h"
#include "simulation/City.h"
#include "simulation/Clock.h"
#include "simulation/Game.h"
#include "simulation/Station.h"
#include "simulation/network/Line.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// The map's folder; QUELMIR_BENCH_DATA_DIR is set on this source alone (bench/CMakeLists.txt).
const std::filesystem::path CityFolder = std::filesystem::path(QUELMIR_BENCH_DATA_DIR) / "fullload";

constexpr std::uint32_t Seed = 20260101;
constexpr int LineCount = 7;
// What full load means here; the warm-up fails with the figures it reached below these.
constexpr int MinStations = 120;
constexpr int MinTrains = 40;
constexpr int MinPassengers = 2000;
// Game hours played after the last line opens, so that its trains spread out and its stations fill up.
constexpr int SettleHours = 168;

using Clock = std::chrono::steady_clock;

// The benchmark's map, read as the game reads a user-made city.json; null with the reason in `error`.
std::unique_ptr<CityDefinition> LoadCity(std::string& error) {
    const std::string file = (CityFolder / "city.json").string();
    std::optional<std::string> text = BoundedFile::ReadText(file, FileKind::UgcCity, "bench_simulation");
    if (!text) {
        error = "cannot read " + file;
        return nullptr;
    }
    std::unique_ptr<CityDefinition> city = CityDefinition::FromUGC(JSON::ToDictionary(JSON::LoadFromString(*text)),
                                                                   "bench", false, CityFolder.string(), "bench");
    if (!city) {
        error = file + " is not a playable city";
    }
    return city;
}

PlayScript BaseScript() {
    PlayScript script;
    script.mode = GameMode::ZEN; // never ends, so the measured weeks run at the load the warm-up reached
    script.seed = Seed;
    script.weeks = PlayScript::MaxWeeks;
    script.offerPreference = {AssetType::Carriage, AssetType::Locomotive, AssetType::Interchange, AssetType::Line};
    return script;
}

// Seven lines as a player would lay them once the map is full: each from the hub (the open station nearest the
// middle of the map) out through one seventh of the map by angle, joining its stations nearest first, drawn in
// the hour its last station opens. The planner places every station of the game when it starts (stations wait
// inactive until their hour), so the plan is read from a started game; the same seed places them alike.
std::vector<PlayScript::LineStep> PlanLines(const City& city) {
    struct Planned {
        int id;
        Vector2 position;
        int hour;
    };
    std::vector<Planned> planned;
    Vector2 middle;
    for (int slot = 0; slot < City::MAX_STATION_COUNT; ++slot) {
        if (const Station* station = city.GetSlot(slot)) {
            planned.push_back({station->Id(), station->Position(), station->ActiveHour()});
            middle = middle + station->Position();
        }
    }
    if (planned.empty()) {
        return {};
    }
    middle = middle * (1.0f / static_cast<float>(planned.size()));
    const Planned hub = *std::min_element(planned.begin(), planned.end(), [&](const Planned& a, const Planned& b) {
        const float da = Vector2::Distance(a.position, middle) + (a.hour > 0 ? 1e6f : 0.0f);
        const float db = Vector2::Distance(b.position, middle) + (b.hour > 0 ? 1e6f : 0.0f);
        return da < db;
    });
    // Around the hub by angle, cut into seven runs of (nearly) equal counts.
    std::vector<std::pair<float, Planned>> around;
    for (const Planned& p : planned) {
        if (p.id != hub.id) {
            const Vector2 d = p.position - hub.position;
            around.emplace_back(std::atan2(d.y, d.x), p);
        }
    }
    std::sort(around.begin(), around.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::vector<Planned>> sectors(LineCount);
    for (std::size_t i = 0; i < around.size(); ++i) {
        sectors[i * LineCount / around.size()].push_back(around[i].second);
    }
    std::vector<PlayScript::LineStep> steps;
    for (std::vector<Planned>& left : sectors) {
        PlayScript::LineStep step;
        step.stations.push_back({hub.id, ""});
        Vector2 at = hub.position;
        while (!left.empty() && static_cast<int>(step.stations.size()) < PlayScript::MaxStationsPerLine) {
            auto next = std::min_element(left.begin(), left.end(), [&](const Planned& a, const Planned& b) {
                return Vector2::Distance(a.position, at) < Vector2::Distance(b.position, at);
            });
            step.stations.push_back({next->id, ""});
            step.hour = std::max(step.hour, next->hour);
            at = next->position;
            left.erase(next);
        }
        if (step.stations.size() >= 2) {
            steps.push_back(std::move(step));
        }
    }
    // The driver draws its steps in order, each once all its stations are open.
    std::stable_sort(steps.begin(), steps.end(),
                     [](const PlayScript::LineStep& a, const PlayScript::LineStep& b) { return a.hour < b.hour; });
    return steps;
}

struct Load {
    int stations = 0;
    int lines = 0;
    int trains = 0;
    int passengers = 0; // waiting and riding
    int riding = 0;
};

Load Measure(const ScriptedGame& player) {
    const City& city = player.GetGame()->GetCity();
    Load load;
    load.stations = city.StationCount();
    load.passengers = city.PeepCount();
    for (int i = 0; i < city.LineCount(); ++i) {
        const Line* line = city.GetLine(i);
        if (line && line->LiveLinkCount() > 0) {
            ++load.lines;
            load.trains += line->TrainCount();
            load.riding += line->PeepCount();
        }
    }
    return load;
}

void AddCounters(benchmark::State& state, const Load& load) {
    state.counters["stations"] = load.stations;
    state.counters["lines"] = load.lines;
    state.counters["trains"] = load.trains;
    state.counters["passengers"] = load.passengers;
    state.counters["riding"] = load.riding;
}

// A driver started on the benchmark's map with `script`; null with the reason in `error`.
std::unique_ptr<ScriptedGame> StartGame(const PlayScript& script, std::string& error) {
    std::unique_ptr<CityDefinition> city = LoadCity(error);
    if (!city) {
        return nullptr;
    }
    auto player = std::make_unique<ScriptedGame>(script, nullptr);
    player->UseCity(std::move(city));
    if (!player->Start()) {
        error = player->Error();
        return nullptr;
    }
    return player;
}

std::unique_ptr<ScriptedGame> WarmUp(std::string& error) {
    Engine::Get().SetLog(std::make_shared<NullLog>());
    ScriptedGame::LoadContent();
    PlayScript script = BaseScript();
    {
        std::unique_ptr<ScriptedGame> survey = StartGame(script, error);
        if (!survey) {
            return nullptr;
        }
        script.lines = PlanLines(survey->GetGame()->GetCity());
    }
    if (static_cast<int>(script.lines.size()) < LineCount) {
        error = "the map has room for " + std::to_string(script.lines.size()) + " lines only";
        return nullptr;
    }
    const int until = script.lines.back().hour + SettleHours;
    std::unique_ptr<ScriptedGame> player = StartGame(script, error);
    if (!player) {
        return nullptr;
    }
    const auto wallBefore = Clock::now();
    while (player->Now().hour < until && player->Frame()) {
    }
    if (player->Failed()) {
        error = player->Error();
        return nullptr;
    }
    const Load load = Measure(*player);
    if (load.stations < MinStations || load.lines < LineCount || load.trains < MinTrains ||
        load.passengers < MinPassengers) {
        error = "full load not reached by hour " + std::to_string(until) + ": " + std::to_string(load.stations) +
                " stations, " + std::to_string(load.lines) + " lines, " + std::to_string(load.trains) + " trains, " +
                std::to_string(load.passengers) + " passengers";
        return nullptr;
    }
    std::fprintf(stderr, "warmed to hour %d in %.2f s: %d stations, %d lines, %d trains, %d passengers (%d riding)\n",
                 player->Now().hour, std::chrono::duration<double>(Clock::now() - wallBefore).count(), load.stations,
                 load.lines, load.trains, load.passengers, load.riding);
    return player;
}

// The hour from which a held game's frames are measured: well past the week in which the clock's tension (which
// scales every station's spawns) stops rising, so that each station's list of coming spawns has had the time to
// grow to the room its busiest rate wants (a list grows, to that room, only once its rate outgrows it).
constexpr int HeldFromHour = (::Clock::TENSION_MAX_WEEK + 16) * PlayScript::HoursPerWeek;

// A full-load game whose load is then held: with every station slot taken, a ZEN game's spawn rate still rises
// with the time since its last station opened (CityPlanner::PeepSpawnScale), so its stations' lists of coming
// passengers keep growing. Turning automatic station spawning off, as a scenario's event does, stops that rise.
// The clock's tension rises too, week by week until ::Clock::TENSION_MAX_WEEK; once past it, the game plays on at a
// load that holds (about 2,600 passengers): the steady state in which a frame allocates nothing.
[[maybe_unused]] std::unique_ptr<ScriptedGame> WarmUpHeld(std::string& error) {
    std::unique_ptr<ScriptedGame> player = WarmUp(error);
    if (!player) {
        return nullptr;
    }
    player->GetGame()->IsAutoStationSpawningEnabled = false;
    while (player->Now().hour < HeldFromHour && player->Frame()) {
    }
    if (player->Failed()) {
        error = player->Error();
        return nullptr;
    }
    return player;
}

} // namespace
