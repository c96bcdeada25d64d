#pragma once
// The headless player's command line: SCRIPT.json [SCRIPT.json...] [--games N] [--weeks N] [--save-at HOUR]
// [--quiet] [--draw-at HOUR[,HOUR...] [--draw-dir DIR] [--draw-size WxH]] [--help].

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct PlayOptions {
    std::string scriptPath;               // the first script
    std::vector<std::string> scriptPaths; // every script, in the order given
    // Games of each script played at once, each on a thread of its own (with the scripts: a batch).
    int games = 1;
    static constexpr int MaxGames = 64;
    int GameCount() const { return static_cast<int>(scriptPaths.size()) * games; }
    std::optional<int> weeks;    // plays this many weeks whatever the script says
    std::optional<int> saveHour; // saves and resumes at the first midnight from this game hour on
    bool isQuiet = false;        // no day lines
    // Game hours at which what the renderer draws is written as PNG (ascending, no repeats; empty: no drawing),
    // into `drawDir` ("." unless given) at drawWidth x drawHeight pixels.
    std::vector<int> drawHours;
    std::string drawDir = ".";
    int drawWidth = 1280;
    int drawHeight = 720;
    static constexpr int MaxDrawHours = 64;
    static constexpr int MinDrawSide = 16;
    static constexpr int MaxDrawSide = 4096;
    // Plays the city's music and records the mix to this WAV file (empty: no music, as the game ran before).
    std::string renderWav;
    bool isHelp = false; // print the usage and stop

    // What --help prints (several lines, ending in a newline).
    static std::string Usage();

    // The options in `args` (the program's name left out), or nothing with `error` saying what is wrong: an
    // unknown option, a missing or malformed value, a value out of range, no script, more than MaxGames games in
    // all, or drawing or recording music in a batch (they take one game).
    static std::optional<PlayOptions> Parse(std::span<const std::string_view> args, std::string& error);
};
