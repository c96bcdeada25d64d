/*
 * Converts vectors to angles, parses colours and vectors from text, and formats rects and vectors
 * for the log. The parsers report bad input as an empty optional rather than by throwing or
 * asserting. Log methods build the whole line first and send it in one call.
 */
#include "framework/KQUtils.h"

#include "base/Debug.h"
#include "base/Format.h"
#include "framework/KQColor.h"
#include "framework/KQMath.h"
#include "math/Vector2Extensions.h"

#include <charconv>
#include <cmath>

// Negating y turns atan2's counter-clockwise angle into a clockwise one: (0, 1) gives -90 and (1,
// 0) gives 0. Results lie within -180 to 180.
float KQUtils::GetAngle(Vector2 vector) {
    return std::atan2(-vector.y, vector.x) * KQMath::RTOD;
}

float KQUtils::GetRadians(Vector2 vector) {
    return std::atan2(-vector.y, vector.x);
}

// Padding goes on both sides of each axis, hence the doubled amount in the size.
Rect KQUtils::ExpandRect(const Rect& rect, float paddingX, float paddingY) {
    return {rect.x - paddingX, rect.y - paddingY, rect.width + 2 * paddingX, rect.height + 2 * paddingY};
}

Color KQUtils::GetColorFromHex(std::uint32_t hex) {
    return KQColor::GetColorFromHex(hex);
}

std::optional<Color> KQUtils::GetColorFromHex(std::string_view hexString) {
    // Eight hexadecimal digits are the most that fit the 32-bit value. With seven or eight, the
    // digits before the last six are parsed but do not affect the colour.
    if (hexString.empty() || hexString.size() > 8) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    auto [end, error] = std::from_chars(hexString.data(), hexString.data() + hexString.size(), value, 16);
    // Parsing must consume the whole string. "0xFF" is refused because reading stops at the x,
    // while "F" is accepted as the value 15, a very dark blue.
    if (error != std::errc() || end != hexString.data() + hexString.size()) {
        return std::nullopt;
    }
    return KQColor::GetColorFromHex(value);
}

namespace {

// Reads one whole number, allowing spaces and tabs around it. std::from_chars ignores the locale,
// so the decimal separator is always a point.
std::optional<float> ParseFloat(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    // std::from_chars accepts a leading minus but not a plus, so the plus is removed first.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    float value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Trailing characters make the number invalid: "1.5px" gives nothing instead of 1.5.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::string OneDecimal(Vector2 v) {
    return Veldra::FormatV("({0:F1}, {1:F1})", v.x, v.y);
}

// Shared by LogVectors and LogVectorsDetailed, which differ only in how each vector is written; an
// empty list gives "name: []".
std::string JoinVectors(const std::string& name, const std::vector<Vector2>& vectors, bool detailed) {
    std::string line = name + ": [";
    for (std::size_t i = 0; i < vectors.size(); ++i) {
        if (i > 0) {
            line += ",";
        }
        line += detailed ? Vector2Extensions::ToString(vectors[i]) : OneDecimal(vectors[i]);
    }
    return line + "]";
}

} // namespace

std::optional<Vector2> KQUtils::GetVector2FromString(std::string_view input) {
    std::size_t comma = input.find(',');
    if (comma == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view second = input.substr(comma + 1);
    // Cuts at the next comma, or keeps the rest when there is none: "1, 2,3" gives (1, 2).
    second = second.substr(0, second.find(','));
    auto x = ParseFloat(input.substr(0, comma));
    auto y = ParseFloat(second);
    if (!x || !y) {
        return std::nullopt;
    }
    return Vector2(*x, *y);
}

std::string KQUtils::RectToText(const std::string& name, const Rect& rect) {
    return Veldra::FormatV("{0}: ({1},{2},{3},{4})", name, rect.x, rect.y, rect.width, rect.height);
}

void KQUtils::LogRect(const std::string& name, const Rect& rect) {
    // The temporary string lives until the full expression ends, so the view stays valid
    // throughout the call.
    Veldra::Debug::Log(std::string_view(RectToText(name, rect)));
}

void KQUtils::LogVectors(const std::string& name, const std::vector<Vector2>& vectors) {
    Veldra::Debug::Log(std::string_view(JoinVectors(name, vectors, false)));
}

void KQUtils::LogVectorsDetailed(const std::string& name, const std::vector<Vector2>& vectors) {
    Veldra::Debug::Log(std::string_view(JoinVectors(name, vectors, true)));
}

std::string KQUtils::VectorDetailedToString(Vector2 vector) {
    return Vector2Extensions::ToString(vector);
}
