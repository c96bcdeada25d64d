// Fuzzes the start-up path of a user-made content folder: the input is cut at "\n--8<--\n" into city.json,
// trains.json and theme.json, written to <scratch>/mod/fuzzmap/, then read as the game reads it at start-up
// (ThemeDatabase, TrainDatabase and CityDatabase LoadUgc). No exception may escape and nothing may crash.
#include "content/CityDatabase.h"
#include "content/ThemeDatabase.h"
#include "content/TrainDatabase.h"

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::Init(true);
    const std::filesystem::path folder = Fuzz::ScratchFolder() / "mod" / "fuzzmap";
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    const std::vector<std::string_view> parts = Fuzz::Split(data, size, "\n--8<--\n", 3);
    const char* names[] = {"city.json", "trains.json", "theme.json"};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        Fuzz::WriteFile(folder / names[i], parts[i]);
    }
    const std::vector<std::string> paths = {folder.string()};
    ThemeDatabase::Instance().LoadUgc(paths);
    TrainDatabase::InstantiateWithUgc(paths);
    CityDatabase::Instance().LoadUgc(paths);
    CityDatabase::ReleaseInstance();
    TrainDatabase::ReleaseInstance();
    ThemeDatabase::Instance().UnloadUgc();
    return 0;
}
