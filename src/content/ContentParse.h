#pragma once
// Name parsing shared by the content readers.

#include "base/JSON.h"
#include "base/JSONPoint.h"
#include "content/ContentError.h"
#include "engine/EnumTable.h"
#include "engine/Vector2.h"

#include <cctype>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace ContentParse {

// A point entry of a JSON "points" array (base/JSONPoint.h).
inline std::optional<Vector2> ReadPoint(const JSON::Array& points, int index) {
    return ReadJSONPoint(points, index);
}

// The string at `key`, or ContentError with `message` when there is none.
inline std::string RequireString(const JSON::Dictionary& dictionary, const char* key, const char* message) {
    std::optional<std::string> text = dictionary.GetString(key);
    if (!text) {
        throw ContentError(message);
    }
    return *text;
}

// An exact (case-sensitive) enumeration name, or ContentError naming `what`.
template <typename E> E EnumExact(std::string_view text, std::string_view what) {
    if (auto value = EnumParse<E>(text)) {
        return *value;
    }
    throw ContentError(std::string(what) + ": '" + std::string(text) + "' is not a valid name");
}

// The raw value of an enumeration text as scenario files write it: names matched exactly, a decimal number
// taken as the value, and parts joined by commas OR-ed together. Nothing when a part is neither.
template <typename E> std::optional<std::int64_t> EnumValue(std::string_view text) {
    std::int64_t result = 0;
    bool any = false;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t comma = text.find(',', start);
        std::string_view part =
            text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        while (!part.empty() && std::isspace(static_cast<unsigned char>(part.front()))) {
            part.remove_prefix(1);
        }
        while (!part.empty() && std::isspace(static_cast<unsigned char>(part.back()))) {
            part.remove_suffix(1);
        }
        if (part.empty()) {
            return std::nullopt;
        }
        std::int64_t partValue = 0;
        char first = part.front();
        if (std::isdigit(static_cast<unsigned char>(first)) || first == '-' || first == '+') {
            std::string_view digits = first == '+' ? part.substr(1) : part;
            auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), partValue);
            if (error != std::errc() || end != digits.data() + digits.size() || partValue < INT32_MIN ||
                partValue > INT32_MAX) {
                return std::nullopt;
            }
        } else if (auto named = EnumParse<E>(part)) {
            partValue = static_cast<std::int64_t>(static_cast<std::underlying_type_t<E>>(*named));
        } else {
            return std::nullopt;
        }
        result |= partValue;
        any = true;
        if (comma == std::string_view::npos) {
            break;
        }
        start = comma + 1;
    }
    if (!any) {
        return std::nullopt;
    }
    return result;
}

} // namespace ContentParse
