#pragma once
// Small conversions and debug output of the framework.

#include "engine/Color.h"
#include "engine/Rect.h"
#include "engine/Vector2.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class KQUtils {
public:
    // Degrees clockwise from the x axis (the sense of a node's rotation).
    static float GetAngle(Vector2 vector);
    static float GetRadians(Vector2 vector);
    static Rect ExpandRect(const Rect& rect, float paddingX, float paddingY);
    // 0xRRGGBB, alpha 1.
    static Color GetColorFromHex(std::uint32_t hex);
    // Hexadecimal digits only (1 to 8); nothing for anything else.
    static std::optional<Color> GetColorFromHex(std::string_view hexString);
    // "x,y" (further parts ignored); nothing when there are fewer than two parts or they are not numbers.
    static std::optional<Vector2> GetVector2FromString(std::string_view input);

    // "name: (x,y,width,height)".
    static std::string RectToText(const std::string& name, const Rect& rect);
    static void LogRect(const std::string& name, const Rect& rect);
    // "name: [(x, y),...]", one decimal.
    static void LogVectors(const std::string& name, const std::vector<Vector2>& vectors);
    // As LogVectors with every float in its shortest round-trip form.
    static void LogVectorsDetailed(const std::string& name, const std::vector<Vector2>& vectors);
    static std::string VectorDetailedToString(Vector2 vector);
};
