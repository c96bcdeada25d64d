/*
 * Turns the command line into a PlayOptions value, and builds the help text from the same limit
 * constants that the parsing checks. Parse walks the arguments once from left to right, passing
 * number values to ReadNumber and hour lists to ReadHours, both of which answer with an empty
 * optional instead of a message. Parse words the error itself and stops at the first problem.
 * Rules that involve several options wait until the walk is over, because options and scripts may
 * come in any order.
 */
#include "play/PlayOptions.h"

#include "play/ScriptedGame.h"

#include <algorithm>
#include <charconv>
#include <system_error>

namespace {

// A whole number written in decimal digits only (no sign, no spaces), within [low, high].
std::optional<int> ReadNumber(std::string_view text, int low, int high) {
    // from_chars would take a leading minus, so without the digit test "-0" would pass as 0
    // wherever low is 0.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    // Twenty nines overflow even long long. from_chars then reports an error and leaves value at
    // 0, which can lie within the range, so the status has to be tested along with the bounds.
    long long value = 0;
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (status != std::errc() || end != text.data() + text.size() || value < low || value > high) {
        return std::nullopt;
    }
    // The cast loses nothing, since value now lies between two int bounds.
    return static_cast<int>(value);
}

// "H[,H...]": at most `maxCount` hours in [0, high], put in ascending order without repeats.
std::optional<std::vector<int>> ReadHours(std::string_view text, int high, std::size_t maxCount) {
    std::vector<int> hours;
    while (true) {
        const std::size_t comma = text.find(',');
        // With no comma left, substr(0, npos) takes the whole rest as the last hour. An empty
        // piece fails in ReadNumber, so "12,,24" is refused.
        const std::optional<int> hour = ReadNumber(text.substr(0, comma), 0, high);
        // The count is checked before repeats are dropped, so maxCount limits the hours as
        // written, not the distinct ones.
        if (!hour || hours.size() >= maxCount) {
            return std::nullopt;
        }
        hours.push_back(*hour);
        if (comma == std::string_view::npos) {
            break;
        }
        // After a trailing comma, as in "12,", this leaves an empty text. The next round then
        // refuses it, so the list must end in a number.
        text.remove_prefix(comma + 1);
    }
    // unique drops only neighbouring repeats, so the sort must come first: "48,24,48" becomes 24,
    // 48, 48 and then 24, 48.
    std::sort(hours.begin(), hours.end());
    hours.erase(std::unique(hours.begin(), hours.end()), hours.end());
    return hours;
}

} // namespace

// The limits are spliced in from the constants, so they follow a change there. The default picture
// size is written out in the text and must be changed by hand together with drawWidth and
// drawHeight.
std::string PlayOptions::Usage() {
    return "usage: quelmir-play SCRIPT.json [SCRIPT.json...] [--games N] [--weeks N] [--save-at HOUR] [--quiet]\n"
           "       [--draw-at HOUR[,HOUR...]] [--draw-dir DIR] [--draw-size WxH] [--render-wav FILE]\n"
           "Plays a game without a player from a JSON script, as fast as the machine allows, printing a line per\n"
           "game day and a summary (README.md describes the script).\n"
           "Several scripts, or --games N, play a batch: every game at once on a thread of its own; each game's\n"
           "lines are printed when all have ended, game after game, as each prints them played alone.\n"
           "  --games N       plays N games of each script (1 to " +
           std::to_string(MaxGames) +
           " games in all)\n"
           "  --weeks N       plays N weeks (1 to " +
           std::to_string(PlayScript::MaxWeeks) +
           ") whatever the script says\n"
           "  --save-at HOUR  saves the game at the first midnight from game hour HOUR on (0 to " +
           std::to_string(PlayScript::MaxWeeks * PlayScript::HoursPerWeek) +
           ") and plays on\n"
           "                  from the resumed record\n"
           "  --quiet         prints only the events and the summary, not the day lines\n"
           "  --draw-at HOURS writes what the game draws at these game hours (comma-separated, at most " +
           std::to_string(MaxDrawHours) +
           ")\n"
           "                  as DIR/hour-H.png, drawn offscreen with OpenGL ES 3; the run plays as without it\n"
           "  --draw-dir DIR  the folder of the pictures (default: the current folder; it must exist)\n"
           "  --draw-size WxH the pictures' size in pixels (default 1280x720; each side " +
           std::to_string(MinDrawSide) + " to " + std::to_string(MaxDrawSide) +
           ")\n"
           "  --render-wav FILE plays the city's music on the offline audio clock and records the mix to FILE\n"
           "                  (16-bit stereo WAV, 24 kHz); the game's clock starts one audio buffer later\n"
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
            // Returns before the checks after the loop, so --help needs no script. A bad argument
            // standing before it has already ended the parse with an error.
            options.isHelp = true;
            return options;
        }
        if (arg == "--quiet") {
            options.isQuiet = true;
            continue;
        }
        if (arg == "--games") {
            // The bounds test guards args[i + 1]. A missing value and a malformed one both end up
            // as an empty optional and share one message.
            const std::optional<int> value =
                i + 1 < args.size() ? ReadNumber(args[i + 1], 1, MaxGames) : std::optional<int>();
            if (!value) {
                error = "--games takes a whole number from 1 to " + std::to_string(MaxGames);
                return std::nullopt;
            }
            options.games = *value;
            // Steps over the value, which the next round would otherwise take for a script's path.
            ++i;
            continue;
        }
        if (arg == "--weeks" || arg == "--save-at") {
            const bool isWeeks = arg == "--weeks";
            // Hour 0 is a valid moment to save from, while a run needs at least one week.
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
        if (arg == "--render-wav") {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                error = "--render-wav needs a file";
                return std::nullopt;
            }
            // The value is taken as it stands, even when it starts with a dash. Whether the file
            // can be written is not tested here.
            options.renderWav = args[++i];
            continue;
        }
        if (arg == "--draw-at" || arg == "--draw-dir" || arg == "--draw-size") {
            if (i + 1 >= args.size()) {
                error = std::string(arg) + " needs a value";
                return std::nullopt;
            }
            const std::string_view text = args[++i];
            if (arg == "--draw-dir") {
                if (text.empty()) {
                    error = "--draw-dir needs a folder";
                    return std::nullopt;
                }
                // Copies the characters, so the options do not depend on the argument views
                // afterwards.
                options.drawDir = text;
            } else if (arg == "--draw-at") {
                std::optional<std::vector<int>> hours =
                    ReadHours(text, PlayScript::MaxWeeks * PlayScript::HoursPerWeek, MaxDrawHours);
                if (!hours) {
                    error = "--draw-at takes up to " + std::to_string(MaxDrawHours) +
                            " game hours separated by commas (0 to " +
                            std::to_string(PlayScript::MaxWeeks * PlayScript::HoursPerWeek) + "), not \"" +
                            std::string(text) + "\"";
                    return std::nullopt;
                }
                // A second --draw-at replaces the first list and does not add to it.
                options.drawHours = std::move(*hours);
            } else {
                const std::size_t x = text.find('x');
                // npos has to be ruled out first: npos + 1 wraps to 0, so a plain "720" would be
                // read whole for both sides and pass as 720x720. In "1280x720x2" the height piece
                // is "720x2", which the digit test refuses.
                const std::optional<int> w = x == std::string_view::npos
                                                 ? std::nullopt
                                                 : ReadNumber(text.substr(0, x), MinDrawSide, MaxDrawSide);
                const std::optional<int> h = x == std::string_view::npos
                                                 ? std::nullopt
                                                 : ReadNumber(text.substr(x + 1), MinDrawSide, MaxDrawSide);
                if (!w || !h) {
                    error = "--draw-size takes WIDTHxHEIGHT, each " + std::to_string(MinDrawSide) + " to " +
                            std::to_string(MaxDrawSide) + ", not \"" + std::string(text) + "\"";
                    return std::nullopt;
                }
                options.drawWidth = *w;
                options.drawHeight = *h;
            }
            continue;
        }
        // Known options have all been handled above, so a leading dash here means an unknown one.
        // A lone "-" counts as a script's path.
        if (arg.size() > 1 && arg[0] == '-') {
            error = "unknown option " + std::string(arg);
            return std::nullopt;
        }
        if (arg.empty()) {
            error = "the script's path is empty";
            return std::nullopt;
        }
        // Must run before the path is appended below, since the list is empty only for the first
        // script.
        if (options.scriptPaths.empty()) {
            options.scriptPath = arg;
        }
        options.scriptPaths.emplace_back(arg);
    }
    if (options.scriptPaths.empty()) {
        error = "no script given";
        return std::nullopt;
    }
    // Three scripts with --games 22 make 66 games and are refused, while --games 21 makes 63 and
    // passes. Multiplying as size_t before GameCount() is used keeps its narrowing to int within
    // MaxGames.
    if (options.scriptPaths.size() * static_cast<std::size_t>(options.games) > static_cast<std::size_t>(MaxGames)) {
        error = "at most " + std::to_string(MaxGames) + " games in a batch";
        return std::nullopt;
    }
    // Only the hours and the WAV path count here: --draw-dir or --draw-size without --draw-at
    // draws nothing, so a batch accepts them.
    if (options.GameCount() > 1 && (!options.drawHours.empty() || !options.renderWav.empty())) {
        error = "--draw-at and --render-wav play one game only, not a batch";
        return std::nullopt;
    }
    return options;
}
