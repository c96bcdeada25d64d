/*
 * Turns a shape or group name into its flag or mask by lowering a copy of the name and searching a
 * small table, whose keys must therefore be lower case.
 */
#include "content/StationType.h"

#include <cctype>
#include <string>

StationType StationTypes::Parse(std::string_view name) {
    static constexpr std::pair<std::string_view, StationType> names[] = {
        {"circle", StationType::CIRCLE}, {"triangle", StationType::TRIANGLE}, {"square", StationType::SQUARE},
        {"cross", StationType::CROSS},   {"diamond", StationType::DIAMOND},   {"egg", StationType::EGG},
        {"gem", StationType::GEM},       {"pentagon", StationType::PENTAGON}, {"star", StationType::STAR},
        {"wedge", StationType::WEDGE},   {"standard", StationType::STANDARD}, {"special", StationType::SPECIAL},
    };
    std::string lower(name);
    for (char& c : lower) {
        // A negative char passed to tolower would be undefined behaviour, hence the unsigned cast.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    for (const auto& [text, type] : names) {
        if (lower == text) {
            return type;
        }
    }
    return StationType::NONE;
}
