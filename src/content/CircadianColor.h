#pragma once
// A day/night colour pair, resolved to one RGBA byte colour when drawn: by the profile's night mode, or by
// whether a theme's current background is dark. A plain value: copying it is Clone.
//
// JSON form: {"day": [r, g, b(, a)], "night": [...]}; a colour that is not an array of 3 or 4 integers reads as
// opaque white. Binary form (city files): six bytes, day r, g, b then night r, g, b; alphas read as 255.

#include "base/JSON.h"
#include "engine/Color.h"

#include <optional>
#include <string>

class BinaryReader;
class BinaryWriter;
class Theme;

class CircadianColor {
public:
    static constexpr std::size_t RecordBytes = 6;

    // White by day and by night.
    constexpr CircadianColor() = default;
    // Night is the RGB inverse of day (alpha 255) with autoInvert, else the same as day.
    constexpr CircadianColor(Color32 dayColor, bool autoInvert)
        : day(dayColor), night(autoInvert ? Invert(dayColor) : dayColor) {}
    constexpr CircadianColor(Color32 dayColor, Color32 nightColor) : day(dayColor), night(nightColor) {}

    constexpr Color32 DayColor() const { return day; }
    constexpr Color32 NightColor() const { return night; }
    void SetDayColor(Color32 value) { day = value; }
    void SetNightColor(Color32 value) { night = value; }

    // The night colour while the profile's night mode is on, else the day colour.
    operator Color32() const;
    Color32 Resolve() const { return static_cast<Color32>(*this); }
    // With a theme: the night colour when the theme is dark; without one, as the conversion.
    Color32 GetColor(const Theme* theme) const;

    // Blends this pair towards rhs (day with day, night with night), t clamped to 0..1, channels truncated.
    void LerpInto(const CircadianColor& rhs, float t);
    static CircadianColor& LerpInto(CircadianColor& result, const CircadianColor& lhs, const CircadianColor& rhs,
                                    float t);
    CircadianColor Clone() const { return *this; }

    // Never fails: a value that is not an object gives white by day and black (autoInvert) or white by night.
    static CircadianColor FromJSON(const JSON::Value& jsonColor, bool autoInvert);
    // Nothing when fewer than six bytes are left (the reader is then failed).
    static std::optional<CircadianColor> FromStream(BinaryReader& reader);
    // Six zero bytes for no colour.
    static void ToStream(BinaryWriter& writer, const CircadianColor* color);
    static void ToStream(BinaryWriter& writer, const std::optional<CircadianColor>& color) {
        ToStream(writer, color ? &*color : nullptr);
    }

    // "Day: [r, g, b] - Night: [r, g, b]".
    std::string ToString() const;

    constexpr bool operator==(const CircadianColor& other) const { return day == other.day && night == other.night; }

    static constexpr Color32 Invert(Color32 color) {
        return {static_cast<std::uint8_t>(255 - color.r), static_cast<std::uint8_t>(255 - color.g),
                static_cast<std::uint8_t>(255 - color.b), 255};
    }
    // Per channel a + (b - a) x t truncated, t clamped to 0..1.
    static Color32 LerpColor32(Color32 a, Color32 b, float t);

private:
    Color32 day{255, 255, 255, 255};
    Color32 night{255, 255, 255, 255};
};
