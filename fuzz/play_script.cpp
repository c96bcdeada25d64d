// Fuzzes the headless player's script reader PlayScript::Parse: any text gives a script or an error, never an
// exception; a script it accepts keeps within its bounds, and a refusal always says why.
#include "play/ScriptedGame.h"

#include "FuzzSupport.h"

#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::Init();
    std::string error;
    std::optional<PlayScript> script =
        PlayScript::Parse(std::string_view(reinterpret_cast<const char*>(data), size), error);
    if (!script) {
        if (error.empty()) {
            std::abort();
        }
        return 0;
    }
    if (!error.empty() || script->weeks < 1 || script->weeks > PlayScript::MaxWeeks || script->city.empty() ||
        script->lines.size() > static_cast<std::size_t>(PlayScript::MaxLines) ||
        script->speeds.size() > static_cast<std::size_t>(PlayScript::MaxSpeedChanges)) {
        std::abort();
    }
    int previousHour = 0;
    for (const PlayScript::LineStep& line : script->lines) {
        if (line.hour < previousHour || line.stations.size() < 2 ||
            line.stations.size() > static_cast<std::size_t>(PlayScript::MaxStationsPerLine)) {
            std::abort();
        }
        previousHour = line.hour;
        for (const PlayScript::StationRef& ref : line.stations) {
            if (ref.tag.empty() && ref.id < 0) {
                std::abort();
            }
        }
    }
    return 0;
}
