// Cost of the profile files: saving a full profile (30 cities in every mode, 40 achievements, 14 daily results)
// with its JSON text, cipher and atomic write, and reading it back at start-up.

#include "save/Profile.h"
#include "engine/Engine.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

// Fills the singleton on the first call and returns it as it stands afterwards, so both benchmarks
// work on the same profile whichever runs first.
Profile& FullProfile() {
    static bool ready = false;
    Profile& profile = Profile::Instance();
    if (!ready) {
        ready = true;
        Engine::Get().SetLog(std::make_shared<NullLog>());
        static const std::filesystem::path folder =
            std::filesystem::temp_directory_path() / ("quelmir-bench-profile-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        // Registered after folder was constructed, so the handler runs before that static is
        // destroyed. The error_code overload keeps a failed removal from throwing out of an exit
        // handler, which would end in std::terminate.
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(folder, ec);
        });
        // The folder is set before the loads below, so that they and each later Save work in the
        // temporary directory.
        Engine::Get().GetStorage().SetFolder(folder.string());
        profile.Reset();
        profile.LoadLocal();
        profile.LoadRoaming();
        for (int city = 0; city < 30; ++city) {
            for (GameMode mode : {GameMode::CLASSIC, GameMode::ZEN, GameMode::EXTREME, GameMode::SANDBOX}) {
                profile.ProFileData().RecordGame("city" + std::to_string(city), mode, 500 + city, 80, 20, 900);
            }
        }
        for (int i = 0; i < 40; ++i) {
            profile.GetOrCreateAchievement("ACHIEVEMENT_" + std::to_string(i)).SetComplete(false);
        }
        for (int day = 1; day <= 14; ++day) {
            // 10 + day runs from 11 to 24, so every id is distinct and has two digits.
            profile.AddDailyChallengeResult("daily_2020-03-" + std::to_string(10 + day), 100 + day, day);
        }
    }
    return profile;
}

void BM_SaveProfile(benchmark::State& state) {
    Profile& profile = FullProfile();
    for (auto _ : state) {
        benchmark::DoNotOptimize(profile.Save());
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(profile.RoamingPath()));
}
BENCHMARK(BM_SaveProfile)->Unit(benchmark::kMicrosecond);

void BM_LoadProfile(benchmark::State& state) {
    Profile& profile = FullProfile();
    // Writes the file first, so the loop has something to read even when BM_SaveProfile was
    // filtered out.
    profile.Save();
    for (auto _ : state) {
        std::optional<JSON::Dictionary> json = profile.LoadJSONDictionary(Profile::RoamingFileName);
        std::unique_ptr<ProfileData> record = ProfileData::FromJSON(*json);
        benchmark::DoNotOptimize(record.get());
    }
}
BENCHMARK(BM_LoadProfile)->Unit(benchmark::kMicrosecond);

} // namespace
