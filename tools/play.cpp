// Plays a game without a player from a small JSON script, as fast as the machine allows, printing a line per game
// day and a summary. Usage: quelmir-play SCRIPT.json [--weeks N] [--quiet]
//   --weeks N  plays N weeks whatever the script says (a long soak: --weeks 100)
//   --quiet    prints only the events and the summary, not the day lines
//   --save-at H  saves the game at the first midnight from game hour H on and plays on from the resumed record
// Exit status: 0 when the run ended (game over or the weeks played), 1 on a failure, 2 on bad arguments.

#include "play/ScriptedGame.h"
#include "engine/BoundedFile.h"
#include "engine/Engine.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

int main(int argc, char** argv) {
    std::string path;
    int weeks = 0;
    bool quiet = false;
    std::optional<int> saveAt;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--weeks" && i + 1 < argc) {
            char* end = nullptr;
            const long value = std::strtol(argv[++i], &end, 10);
            if (!end || *end != '\0' || value < 1 || value > PlayScript::MaxWeeks) {
                std::cerr << "quelmir-play: --weeks takes 1 to " << PlayScript::MaxWeeks << "\n";
                return 2;
            }
            weeks = static_cast<int>(value);
        } else if (arg == "--save-at" && i + 1 < argc) {
            char* end = nullptr;
            const long value = std::strtol(argv[++i], &end, 10);
            if (!end || *end != '\0' || value < 0 || value > PlayScript::MaxWeeks * PlayScript::HoursPerWeek) {
                std::cerr << "quelmir-play: --save-at takes a game hour\n";
                return 2;
            }
            saveAt = static_cast<int>(value);
        } else if (arg == "--quiet") {
            quiet = true;
        } else if (path.empty() && !arg.empty() && arg[0] != '-') {
            path = arg;
        } else {
            std::cerr << "usage: quelmir-play SCRIPT.json [--weeks N] [--save-at HOUR] [--quiet]\n";
            return 2;
        }
    }
    if (path.empty()) {
        std::cerr << "usage: quelmir-play SCRIPT.json [--weeks N] [--save-at HOUR] [--quiet]\n";
        return 2;
    }
    Engine::Get().SetLog(std::make_shared<NullLog>());
    std::vector<std::uint8_t> bytes;
    if (BoundedFile::Read(path, PlayScript::MaxScriptBytes, bytes) != FileReadStatus::Read) {
        std::cerr << "quelmir-play: cannot read " << path << " (a regular file of at most "
                  << PlayScript::MaxScriptBytes << " bytes)\n";
        return 1;
    }
    std::string error;
    std::optional<PlayScript> script =
        PlayScript::Parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error);
    if (!script) {
        std::cerr << "quelmir-play: " << path << ": " << error << "\n";
        return 1;
    }
    if (weeks > 0) {
        script->weeks = weeks;
    }
    if (saveAt) {
        script->saveHour = saveAt;
    }
    ScriptedGame::LoadContent();
    ScriptedGame player(*script, [quiet](const std::string& line) {
        if (!quiet || line.rfind("day ", 0) != 0) {
            std::cout << line << '\n';
        }
    });
    const auto t0 = std::chrono::steady_clock::now();
    const bool ok = player.Run();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double gameSeconds = static_cast<double>(player.FrameCount()) * ScriptedGame::FrameSeconds;
    std::cout.flush();
    std::fprintf(stderr, "quelmir-play: %lld frames in %.2f s of wall time (%.0f frames/s, %.1fx real time)\n",
                 player.FrameCount(), wall, wall > 0.0 ? static_cast<double>(player.FrameCount()) / wall : 0.0,
                 wall > 0.0 ? gameSeconds / wall : 0.0);
    return ok ? 0 : 1;
}
