#pragma once
// StringId: the key of a text in every locale's string table. Locale files name keys by these names; built-in city
// files store a city's name, country and description as the key's 32-bit value, so the numbers are fixed. The
// names and numbers come from the one list in StringIds.def.

#include "engine/EnumTable.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

enum class StringId : std::int32_t {
#define QUELMIR_STRING_ID_AT(name, value) name = value,
#define QUELMIR_STRING_ID(name) name,
#include "text/StringIds.def"
#undef QUELMIR_STRING_ID
#undef QUELMIR_STRING_ID_AT
};

template <> struct EnumInfo<StringId> {
    static constexpr bool isFlags = false;
    static constexpr EnumEntry<StringId> entries[] = {
#define QUELMIR_STRING_ID_AT(name, value) {StringId::name, #name},
#define QUELMIR_STRING_ID(name) {StringId::name, #name},
#include "text/StringIds.def"
#undef QUELMIR_STRING_ID
#undef QUELMIR_STRING_ID_AT
    };
};

// Number of names, NONE included.
inline constexpr std::size_t StringIdCount = std::size(EnumInfo<StringId>::entries);

// The name of a key ("GAME_OVER"), or an empty view for a number that names no key. Faster than EnumName.
std::string_view StringIdName(StringId id);
// The key of a name, matched exactly; none for anything else. Hashed, for reading string tables.
std::optional<StringId> ParseStringId(std::string_view name);

// Keys that code computes with (a mode's name is CLASSIC + mode, a weekday's MONDAY + index).
constexpr StringId StringIdOffset(StringId first, int offset) {
    return static_cast<StringId>(static_cast<std::int32_t>(first) + offset);
}
