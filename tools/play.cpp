// Plays a game without a player from a small JSON script, as fast as the machine allows, printing a line per game
// day and a summary. `quelmir-play --help` prints the usage (play/PlayOptions.cpp); README.md describes the script.
// Several scripts or --games N play a batch of games at once on threads. Exit status: 0 when the run ended (game
// over, the weeks played, the scenario complete; in a batch, every run), 1 on a failure, 2 on bad arguments.

#include "engine/BoundedFile.h"
#include "engine/Engine.h"
#include "engine/PngImage.h"
#include "play/PlayDrawing.h"
#include "play/PlayOptions.h"
#include "play/ScriptedGame.h"

#include <chrono>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

// The script at `path` with the command line's weeks and save hour, or nothing (said on stderr).
std::optional<PlayScript> LoadScript(const std::string& path, const PlayOptions& options) {
    std::vector<std::uint8_t> bytes;
    if (BoundedFile::Read(path, PlayScript::MaxScriptBytes, bytes) != FileReadStatus::Read) {
        std::cerr << "quelmir-play: cannot read " << path << " (a regular file of at most "
                  << PlayScript::MaxScriptBytes << " bytes)\n";
        return std::nullopt;
    }
    std::string error;
    std::optional<PlayScript> script =
        PlayScript::Parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error);
    if (!script) {
        std::cerr << "quelmir-play: " << path << ": " << error << "\n";
        return std::nullopt;
    }
    if (options.weeks) {
        script->weeks = *options.weeks;
    }
    if (options.saveHour) {
        script->saveHour = options.saveHour;
    }
    return script;
}

// A batch: every game at once on a thread of its own, each with its own engine context, random sources and
// route search (ScriptedGame), its lines kept and printed when all have ended, game after game.
int PlayBatch(const PlayOptions& options) {
    std::vector<PlayScript> scripts;
    for (const std::string& path : options.scriptPaths) {
        std::optional<PlayScript> script = LoadScript(path, options);
        if (!script) {
            return 1;
        }
        if (script->UsesAchievements()) {
            // Achievements are completed in the process's one profile: games on threads would share it.
            std::cerr << "quelmir-play: " << path << ": a script with achievements plays alone, not in a batch\n";
            return 1;
        }
        scripts.push_back(std::move(*script));
    }
    ScriptedGame::LoadContent();
    struct Run {
        std::size_t script = 0;
        std::string output;
        bool ok = false;
        long long frames = 0;
        double wall = 0.0;
    };
    std::vector<Run> runs(static_cast<std::size_t>(options.GameCount()));
    for (std::size_t i = 0; i < runs.size(); ++i) {
        runs[i].script = i / static_cast<std::size_t>(options.games);
    }
    const bool quiet = options.isQuiet;
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    threads.reserve(runs.size());
    for (Run& run : runs) {
        threads.emplace_back([&run, &scripts, quiet] {
            const auto started = std::chrono::steady_clock::now();
            ScriptedGame player(scripts[run.script], [&run, quiet](const std::string& line) {
                if (!quiet || line.rfind("day ", 0) != 0) {
                    run.output += line;
                    run.output += '\n';
                }
            });
            run.ok = player.Start();
            if (run.ok) {
                while (player.Frame()) {
                }
                run.ok = !player.Failed();
            }
            run.frames = player.FrameCount();
            run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    bool ok = true;
    long long frames = 0;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const Run& run = runs[i];
        std::cout.flush();
        std::fprintf(stderr, "quelmir-play: game %zu of %zu (%s): %s, %lld frames in %.2f s (%.1fx real time)\n",
                     i + 1, runs.size(), options.scriptPaths[run.script].c_str(), run.ok ? "ended" : "failed",
                     run.frames, run.wall,
                     run.wall > 0.0 ? static_cast<double>(run.frames) * ScriptedGame::FrameSeconds / run.wall : 0.0);
        std::cout << run.output;
        ok = ok && run.ok;
        frames += run.frames;
    }
    std::cout.flush();
    const double gameSeconds = static_cast<double>(frames) * ScriptedGame::FrameSeconds;
    std::fprintf(stderr,
                 "quelmir-play: %zu games on %zu threads: %lld frames in %.2f s of wall time (%.0f frames/s, %.1fx "
                 "real time in all)\n",
                 runs.size(), runs.size(), frames, wall, wall > 0.0 ? static_cast<double>(frames) / wall : 0.0,
                 wall > 0.0 ? gameSeconds / wall : 0.0);
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    std::string problem;
    const std::optional<PlayOptions> options = PlayOptions::Parse(args, problem);
    if (!options) {
        const std::string usage = PlayOptions::Usage();
        std::cerr << "quelmir-play: " << problem << "\n"
                  << usage.substr(0, usage.find('\n')) << " (--help says more)\n";
        return 2;
    }
    if (options->isHelp) {
        std::cout << PlayOptions::Usage();
        return 0;
    }
    Engine::Get().SetLog(std::make_shared<NullLog>());
    if (options->GameCount() > 1) {
        return PlayBatch(*options);
    }
    std::optional<PlayScript> script = LoadScript(options->scriptPath, *options);
    if (!script) {
        return 1;
    }
    ScriptedGame::LoadContent();
    if (script->UsesAchievements()) {
        ScriptedGame::LoadAchievements();
    }
    // Made before the game, so that the city's objects find the scene's partitions.
    std::optional<PlayDrawing> drawing;
    if (!options->drawHours.empty()) {
        drawing.emplace(options->drawWidth, options->drawHeight);
        if (!drawing->Ok()) {
            std::cerr << "quelmir-play: cannot draw: " << drawing->Error() << "\n";
            return 1;
        }
    }
    const bool quiet = options->isQuiet;
    ScriptedGame player(*script, [quiet](const std::string& line) {
        if (!quiet || line.rfind("day ", 0) != 0) {
            std::cout << line << '\n';
        }
    });
    if (!options->renderWav.empty()) {
        player.EnableMusic(options->renderWav);
    }
    const auto t0 = std::chrono::steady_clock::now();
    bool ok = player.Start();
    std::size_t nextDraw = 0;
    bool drawFailed = false;
    // Each picture is drawn after the first frame that reaches its hour (the drawing goes to stderr, so that
    // stdout is the run's own).
    auto drawDue = [&] {
        while (ok && drawing && nextDraw < options->drawHours.size() && player.GetGame() &&
               player.Now().hour >= options->drawHours[nextDraw]) {
            const int hour = options->drawHours[nextDraw++];
            PngImage image;
            const std::string path = options->drawDir + "/hour-" + std::to_string(hour) + ".png";
            if (!drawing->Draw(player, image) || !image.Write(path)) {
                std::cerr << "quelmir-play: cannot draw hour " << hour << " to " << path << "\n";
                drawFailed = true;
                continue;
            }
            std::cerr << "quelmir-play: hour " << hour << " drawn to " << path << " (" << drawing->DrawCalls()
                      << " draw calls)\n";
        }
    };
    if (ok) {
        drawDue();
        while (player.Frame()) {
            drawDue();
        }
        drawDue();
        ok = !player.Failed();
    }
    if (drawing && nextDraw < options->drawHours.size()) {
        std::cerr << "quelmir-play: the run ended before hour " << options->drawHours[nextDraw] << " was drawn\n";
        drawFailed = true;
    }
    ok = ok && !drawFailed;
    if (!options->renderWav.empty()) {
        const bool recorded = player.FinishRecording();
        const ScriptedGame::MusicMeter& music = player.Music();
        std::fprintf(stderr, "quelmir-play: %s %s (%lld frames, peak %.3f, %lld clipped values)\n",
                     recorded ? "music recorded to" : "cannot record the music to", options->renderWav.c_str(),
                     music.frames, static_cast<double>(music.peak), music.clipped);
        ok = ok && recorded;
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double gameSeconds = static_cast<double>(player.FrameCount()) * ScriptedGame::FrameSeconds;
    std::cout.flush();
    std::fprintf(stderr, "quelmir-play: %lld frames in %.2f s of wall time (%.0f frames/s, %.1fx real time)\n",
                 player.FrameCount(), wall, wall > 0.0 ? static_cast<double>(player.FrameCount()) / wall : 0.0,
                 wall > 0.0 ? gameSeconds / wall : 0.0);
    return ok ? 0 : 1;
}
