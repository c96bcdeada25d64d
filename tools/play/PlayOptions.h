#pragma once
// The headless player's command line: SCRIPT.json [--weeks N] [--save-at HOUR] [--quiet] [--help].

#include <optional>
#include <span>
#include <string>
#include <string_view>

struct PlayOptions {
    std::string scriptPath;
    std::optional<int> weeks;    // plays this many weeks whatever the script says
    std::optional<int> saveHour; // saves and resumes at the first midnight from this game hour on
    bool isQuiet = false;        // no day lines
    bool isHelp = false;         // print the usage and stop

    // What --help prints (several lines, ending in a newline).
    static std::string Usage();

    // The options in `args` (the program's name left out), or nothing with `error` saying what is wrong: an
    // unknown option, a missing or malformed value, a value out of range, no script or two of them.
    static std::optional<PlayOptions> Parse(std::span<const std::string_view> args, std::string& error);
};
