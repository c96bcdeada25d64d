#pragma once
// File-name and text helpers shared by the storable type handlers.

#include "base/JSON.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

class StorableUtilities {
public:
    // The most bytes LoadJson decodes; longer data is refused unread.
    static constexpr std::size_t MaxJsonBytes = 16u * 1024 * 1024;

    // prefix + playerId + extension.
    static std::string GenerateFilename(std::string_view prefix, std::string_view extension, std::string_view playerId);
    // prefix + deviceId + "_" + playerId + extension (the device comes first).
    static std::string GenerateFilename(std::string_view prefix, std::string_view extension, std::string_view playerId,
                                        std::string_view deviceId);

    // A name that may stand as one file in a folder: not empty, no "/", "\" or NUL, and no "..". Names come from the
    // cloud, so one that could reach outside the cache folder is never taken as a record's file.
    static bool IsSafeFilename(std::string_view filename);

    // "prefix<player>extension": the player id, or nothing when the name does not match, the id is empty or the name
    // is not safe.
    static bool TryParseFilename(std::string_view filename, std::string_view prefix, std::string_view extension,
                                 std::optional<std::string>& playerId);
    // "prefix<device>_<player>extension": exactly one "_" in a middle of at least 3 characters (an empty device id is
    // allowed); nothing for other names and names that are not safe.
    static bool TryParseFilename(std::string_view filename, std::string_view prefix, std::string_view extension,
                                 std::optional<std::string>& playerId, std::optional<std::string>& deviceId);

    // The JSON object stored in `data`: UTF-16 (either order) or UTF-8 after a byte-order mark; without one, UTF-16
    // little-endian when the second byte is 0, else UTF-8. Nothing for fewer than 2 bytes, text that does not parse,
    // or a root that is not an object. Bad code units decode as U+FFFD.
    static std::optional<JSON::Dictionary> LoadJson(std::span<const std::uint8_t> data);
};
