#include "play/PlayOptions.h"

#include "play/ScriptedGame.h"

#include <charconv>
#include <system_error>

namespace {

// A whole number written in decimal digits only (no sign, no spaces), within [low, high].
std::optional<int> ReadNumber(std::string_view text, int low, int high) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    long long value = 0;
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (status != std::errc() || end != text.data() + text.size() || value < low || value > high) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

} // namespace

std::string PlayOptions::Usage() {
    return "usage: quelmir-play SCRIPT.json [--weeks N] [--save-at HOUR] [--quiet]\n"
           "Plays a game without a player from a JSON script, as fast as the machine allows, printing a line per\n"
           "game day and a summary (README.md describes the script).\n"
           "  --weeks N       plays N weeks (1 to " +
           std::to_string(PlayScript::MaxWeeks) +
           ") whatever the script says\n"
           "  --save-at HOUR  saves the game at the first midnight from game hour HOUR on (0 to " +
           std::to_string(PlayScript::MaxWeeks * PlayScript::HoursPerWeek) +
           ") and plays on\n"
           "                  from the resumed record\n"
           "  --quiet         prints only the events and the summary, not the day lines\n"
           "  --help          prints this text\n"
           "Exit status: 0 when the run ended (game over, the weeks played, the scenario complete), 1 when it\n"
           "failed, 2 on bad arguments.\n";
}

std::optional<PlayOptions> PlayOptions::Parse(std::span<const std::string_view> args, std::string& error) {
    error.clear();
    PlayOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg == "--help" || arg == "-h") {
            options.isHelp = true;
            return options;
        }
        if (arg == "--quiet") {
            options.isQuiet = true;
            continue;
        }
        if (arg == "--weeks" || arg == "--save-at") {
            const bool isWeeks = arg == "--weeks";
            const int low = isWeeks ? 1 : 0;
            const int high = isWeeks ? PlayScript::MaxWeeks : PlayScript::MaxWeeks * PlayScript::HoursPerWeek;
            const std::string range = std::to_string(low) + " to " + std::to_string(high);
            if (i + 1 >= args.size()) {
                error = std::string(arg) + " needs a whole number (" + range + ")";
                return std::nullopt;
            }
            const std::string_view text = args[++i];
            const std::optional<int> value = ReadNumber(text, low, high);
            if (!value) {
                error =
                    std::string(arg) + " takes a whole number from " + range + ", not \"" + std::string(text) + "\"";
                return std::nullopt;
            }
            (isWeeks ? options.weeks : options.saveHour) = *value;
            continue;
        }
        if (arg.size() > 1 && arg[0] == '-') {
            error = "unknown option " + std::string(arg);
            return std::nullopt;
        }
        if (arg.empty() || !options.scriptPath.empty()) {
            error = arg.empty() ? "the script's path is empty"
                                : "one script only (" + options.scriptPath + " and " + std::string(arg) + ")";
            return std::nullopt;
        }
        options.scriptPath = arg;
    }
    if (options.scriptPath.empty()) {
        error = "no script given";
        return std::nullopt;
    }
    return options;
}
