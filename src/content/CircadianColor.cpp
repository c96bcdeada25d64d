/*
 * Turns stored colours into day/night pairs and back, and picks the half to draw. JSON reading
 * falls back to white or to the inverse of day instead of failing, while the binary form fails as
 * a whole if it is cut short. Both LerpInto forms go through LerpColor32 for each half.
 */
#include "content/CircadianColor.h"

#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"
#include "base/Format.h"
#include "content/DisplayModes.h"
#include "content/Theme.h"
#include "engine/Mathf.h"

namespace {

// A colour entry that the JSON layer cannot read as bytes (an integer beyond 32 bits) reads as white, as any
// other unreadable colour does.
Color32 ReadColor(const JSON::Dictionary& dictionary, std::string_view key) {
    try {
        return dictionary.GetColor(key);
    } catch (const JSON::Error&) {
        return Color32(255, 255, 255, 255);
    }
}

} // namespace

CircadianColor::operator Color32() const {
    return DisplayModes::IsNightModeOn() ? night : day;
}

// A theme overrides the profile setting altogether: a dark theme gives night even while night mode
// is off.
Color32 CircadianColor::GetColor(const Theme* theme) const {
    if (theme == nullptr) {
        return Resolve();
    }
    return theme->IsDark() ? night : day;
}

Color32 CircadianColor::LerpColor32(Color32 a, Color32 b, float t) {
    // Past 0..1 a channel could leave 0..255 and wrap in the byte cast.
    t = Mathf::Clamp01(t);
    auto channel = [t](std::uint8_t from, std::uint8_t to) {
        float value = static_cast<float>(from) + (static_cast<float>(to) - static_cast<float>(from)) * t;
        // Truncates: 10 to 20 at t 0.25 is 12.5 and gives 12.
        return static_cast<std::uint8_t>(static_cast<int>(value));
    };
    return {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), channel(a.a, b.a)};
}

void CircadianColor::LerpInto(const CircadianColor& rhs, float t) {
    day = LerpColor32(day, rhs.day, t);
    night = LerpColor32(night, rhs.night, t);
}

// `result` may be the same object as `lhs` or `rhs`, because each half is written after its own
// inputs are read.
CircadianColor& CircadianColor::LerpInto(CircadianColor& result, const CircadianColor& lhs, const CircadianColor& rhs,
                                         float t) {
    result.day = LerpColor32(lhs.day, rhs.day, t);
    result.night = LerpColor32(lhs.night, rhs.night, t);
    return result;
}

CircadianColor CircadianColor::FromJSON(const JSON::Value& jsonColor, bool autoInvert) {
    std::optional<JSON::Dictionary> dictionary = JSON::ToDictionary(jsonColor);
    const Color32 white(255, 255, 255, 255);
    if (!dictionary) {
        return CircadianColor(white, autoInvert ? Color32(0, 0, 0, 255) : white);
    }
    const Color32 dayColor = ReadColor(*dictionary, "day");
    // An absent night derives from day, so day 10, 20, 30 with autoInvert gives 245, 235, 225; a
    // night that is present but unreadable is white.
    if (!dictionary->Item("night").IsNull()) {
        return CircadianColor(dayColor, ReadColor(*dictionary, "night"));
    }
    return CircadianColor(dayColor, autoInvert);
}

std::optional<CircadianColor> CircadianColor::FromStream(BinaryReader& reader) {
    std::uint8_t bytes[RecordBytes];
    for (std::uint8_t& b : bytes) {
        b = reader.ReadByte();
    }
    if (!reader.Ok()) {
        return std::nullopt;
    }
    return CircadianColor(Color32(bytes[0], bytes[1], bytes[2], 255), Color32(bytes[3], bytes[4], bytes[5], 255));
}

// No colour still fills the record so that later fields keep their place; FromStream reads it back
// as opaque black, not as nothing.
void CircadianColor::ToStream(BinaryWriter& writer, const CircadianColor* color) {
    if (color == nullptr) {
        for (std::size_t i = 0; i < RecordBytes; ++i) {
            writer.WriteByte(0);
        }
        return;
    }
    for (Color32 c : {color->day, color->night}) {
        writer.WriteByte(c.r);
        writer.WriteByte(c.g);
        writer.WriteByte(c.b);
    }
}

std::string CircadianColor::ToString() const {
    return Veldra::FormatV("Day: [{0}, {1}, {2}] - Night: [{3}, {4}, {5}]", int(day.r), int(day.g), int(day.b),
                           int(night.r), int(night.g), int(night.b));
}
