// Readers of outside data meeting bad input: a stored area whose triangles are all degenerate (each one trips an
// assertion), and a small user-made city whose areas reach far away (bounded by the grid budget).

#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"
#include "base/Debug.h"
#include "content/CityAreaDefinition.h"
#include "content/CityDefinition.h"
#include "content/ThemeDatabase.h"
#include "engine/Engine.h"
#include "math/Triangle.h"
#include "text/LocaleDatabase.h"

#include <benchmark/benchmark.h>

namespace {

// Called first by each benchmark, so that messages logged on the way go to a NullLog and writing
// them out does not swamp the timing.
void Quiet() {
    Engine::Get().SetLog(std::make_shared<NullLog>());
}

void BM_ReadDegenerateTriangles(benchmark::State& state) {
    Quiet();
    BinaryWriter writer;
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        // All three corners coincide, so the area is zero. The writing happens outside the timed
        // loop; only the reading is measured.
        Triangle(Vector2(1, 1), Vector2(1, 1), Vector2(1, 1)).ToStream(writer);
    }
    const std::vector<std::uint8_t> bytes = writer.Take();
    for (auto _ : state) {
        // A fresh reader starts each pass at the first byte of the same buffer.
        BinaryReader reader(bytes);
        int read = 0;
        for (int i = 0; i < count; ++i) {
            read += Triangle::FromStream(reader) ? 1 : 0;
        }
        benchmark::DoNotOptimize(read);
    }
}
BENCHMARK(BM_ReadDegenerateTriangles)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_FailedAssertion(benchmark::State& state) {
    Quiet();
    // Every pass fails at the same call site, so the figure shows what a repeated failure costs
    // rather than the first one.
    for (auto _ : state) {
        Veldra::Debug::Assert(false, "Bench: the same site fails again");
    }
}
BENCHMARK(BM_FailedAssertion);

void BM_UserMadeCityWithFarAreas(benchmark::State& state) {
    Quiet();
    ThemeDatabase::Instance().Load();
    LocaleDatabase::Instance().Load();
    std::string areas;
    for (int i = 0; i < 12; ++i) {
        // Each path is a sliver: its area is 100 * 40000 / 2 = 2,000,000, but its bounding box
        // covers 40000 * 40000 = 1,600,000,000. The comma goes before every entry but the first,
        // which keeps the array valid JSON.
        areas += std::string(i > 0 ? "," : "") +
                 R"({"stationSpawns": [{"type": "circle"}], "paths": [{"points": [[0,0],[100,0],[40000,40000]]}]})";
    }
    const std::string text = R"({"lineCount": 3, "theme": "tube", "trainDefinition": "default",
        "upgrades": {"unlocks": [[{"type": "Carriage"}]]}, "stationSpawns": {"schedule": [{"types": ["circle"]}]},
        "cityAreas": [)" + areas +
                             "]}";
    for (auto _ : state) {
        // The text is parsed inside the loop, so the figure includes the JSON work as well as
        // building the city.
        auto city =
            CityDefinition::FromUGC(JSON::ToDictionary(JSON::LoadFromString(text)), "far", false, "/nowhere", "H");
        benchmark::DoNotOptimize(city);
    }
}
BENCHMARK(BM_UserMadeCityWithFarAreas)->Unit(benchmark::kMillisecond);

void BM_UserMadeCityWithManySmallPathsBesideALargeOne(benchmark::State& state) {
    // About 13 KB: one area of a large square (over 10,000 grid points) and three hundred small squares.
    Quiet();
    ThemeDatabase::Instance().Load();
    LocaleDatabase::Instance().Load();
    std::string paths = R"({"points": [[-1,-1],[-1,5001],[5001,5001],[5001,-1]]})";
    for (int i = 0; i < 300; ++i) {
        // The small paths stand twenty to a row and 150 apart, giving 15 rows; i = 23 lands at
        // (6450, 150). Starting at x = 6000 keeps them clear of the large square, which ends at
        // 5001.
        const int x = 6000 + 150 * (i % 20), y = 150 * (i / 20);
        paths += ",{\"points\": [[" + std::to_string(x) + "," + std::to_string(y) + "],[" + std::to_string(x) + "," +
                 std::to_string(y + 60) + "],[" + std::to_string(x + 60) + "," + std::to_string(y + 60) + "]]}";
    }
    const std::string text = R"({"lineCount": 3, "theme": "tube", "trainDefinition": "default",
        "upgrades": {"unlocks": [[{"type": "Carriage"}]]}, "stationSpawns": {"schedule": [{"types": ["circle"]}]},
        "cityAreas": [{"stationSpawns": [{"type": "circle"}], "paths": [)" +
                             paths + "]}]}";
    for (auto _ : state) {
        auto city =
            CityDefinition::FromUGC(JSON::ToDictionary(JSON::LoadFromString(text)), "many", false, "/nowhere", "H");
        benchmark::DoNotOptimize(city);
    }
    // The size of the input text, to set the time against.
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_UserMadeCityWithManySmallPathsBesideALargeOne)->Unit(benchmark::kMillisecond);

} // namespace
