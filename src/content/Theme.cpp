/*
 * Builds themes from JSON and answers colour questions about them for the current display state.
 * FromJSON and FromUGC both go through Read, which reports failure either by returning null after
 * a log line or by throwing; the two wrappers turn exceptions into null as well. Built-in themes
 * tolerate missing colour blocks with a warning, while user-made ones are refused. The getters
 * choose between a theme's own colours, its optional overrides and the colour-blind variants, then
 * resolve day and night pairs where a plain colour is needed.
 */
#include "content/Theme.h"

#include "base/Debug.h"
#include "base/Format.h"
#include "content/DisplayModes.h"
#include "content/ThemeDatabase.h"
#include "content/UIConstants.h"
#include "framework/HSLColor.h"
#include "text/LocaleDatabase.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace {

// A theme value that makes the whole theme unreadable.
class ThemeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A key that holds an explicit null counts as not present, so OptionalPair leaves that colour
// unset.
bool Present(const JSON::Dictionary& json, std::string_view key) {
    return !json.Item(key).IsNull();
}

std::optional<CircadianColor> OptionalPair(const JSON::Dictionary& json, std::string_view key, bool autoInvert) {
    if (!Present(json, key)) {
        return std::nullopt;
    }
    return CircadianColor::FromJSON(json.Item(key), autoInvert);
}

// A number, or 0 for a value that is no number.
float NumberOrZero(const JSON::Dictionary& json, std::string_view key) {
    try {
        float value = json.GetFloat(key, 0.0f);
        // NaN and infinity count as no number too, so a width taken from here is finite.
        return std::isfinite(value) ? value : 0.0f;
    } catch (const JSON::Error&) {
        return 0.0f;
    }
}

// Picks whichever colour lies further from the background in luminance. On a white background
// (255), a grey of 200 differs by 55 and black by 255, so black wins. A tie goes to the outline.
Color32 PickByContrast(Color32 background, Color32 internal, Color32 outline) {
    const float b = Theme::GetLuminance(background);
    const float internalDifference = std::fabs(b - Theme::GetLuminance(internal));
    const float outlineDifference = std::fabs(b - Theme::GetLuminance(outline));
    return internalDifference > outlineDifference ? internal : outline;
}

} // namespace

// --- OutlinedColor --------------------------------------------------------------------------------------------

std::optional<Theme::OutlinedColor> Theme::OutlinedColor::FromJSON(const JSON::Value& value) {
    // Returns nothing when the value is no object, which lets Read tell a missing block from one
    // with odd contents.
    std::optional<JSON::Dictionary> json = JSON::ToDictionary(value);
    if (!json) {
        return std::nullopt;
    }
    OutlinedColor color;
    color.internalColor = CircadianColor::FromJSON(json->Item("internal"), true);
    // The outline stays unset without its key. Other code depends on that difference: PeepColor,
    // SelectionColor and the preview colour in Read all test for an outline.
    if (json->ContainsKey("outline")) {
        color.outlineColor = CircadianColor::FromJSON(json->Item("outline"), true);
    }
    // A missing key leaves the member's own default, whereas a key with a bad value sets the width
    // to 0.
    if (json->ContainsKey("outlineWidth")) {
        color.outlineWidth = NumberOrZero(*json, "outlineWidth");
    }
    if (json->ContainsKey("previewOutlineWidth")) {
        color.previewOutlineWidth = NumberOrZero(*json, "previewOutlineWidth");
    }
    return color;
}

std::string Theme::OutlinedColor::ToString() const {
    return Veldra::FormatV("Internal: {0} - Outline: {1}", internalColor.ToString(),
                           outlineColor ? outlineColor->ToString() : std::string());
}

// --- Reading --------------------------------------------------------------------------------------------------

std::unique_ptr<Theme> Theme::FromJSON(const JSON::Value& value) {
    std::optional<JSON::Dictionary> json = JSON::ToDictionary(value);
    if (!json) {
        return nullptr;
    }
    try {
        return Read(*json, false, std::string());
    } catch (const std::exception& e) {
        Veldra::Debug::LogWarning("Theme.FromJSON: Failed to read theme: {0}", std::string(e.what()));
        return nullptr;
    }
}

// A null result has three sources: a value that is no object, a missing block that Read has
// already logged, and an exception logged here with its stack trace.
std::unique_ptr<Theme> Theme::FromUGC(const JSON::Value& value, const std::string& ugcId) {
    std::optional<JSON::Dictionary> json = JSON::ToDictionary(value);
    if (!json) {
        return nullptr;
    }
    try {
        return Read(*json, true, ugcId);
    } catch (const std::exception& e) {
        Veldra::Debug::Log("Theme.FromUGC: Encountered an unexpected error loading UGC theme:");
        Veldra::Debug::Log(std::string_view(e.what()));
        Veldra::Debug::Log(std::string_view(Veldra::Debug::StackTrace()));
        return nullptr;
    }
}

std::unique_ptr<Theme> Theme::Read(const JSON::Dictionary& json, bool userMade, const std::string& ugcId) {
    std::unique_ptr<Theme> theme(new Theme());
    std::optional<std::string> jsonName = json.GetString("name");
    // The name is checked first because the log lines further down print it.
    if (!jsonName) {
        throw ThemeError("the theme has no \"name\"");
    }
    const std::string& displayName = *jsonName;
    theme->name = *jsonName;
    // User-made themes get the en_US locale whatever their JSON says; a "localeId" is honoured
    // only in built-in ones.
    if (userMade) {
        theme->locale = LocaleDatabase::Instance().GetLocale("en_US");
    } else if (std::optional<std::string> localeId = json.GetString("localeId")) {
        theme->locale = LocaleDatabase::Instance().GetLocale(*localeId);
    }

    theme->backgroundColor = CircadianColor::FromJSON(json.Item("backgroundColor"), true);
    theme->colorblindBackgroundColor = OptionalPair(json, "colorblindBackgroundColor", true);
    theme->overrideUiGreyColor = OptionalPair(json, "overrideUiGreyColor", true);

    std::optional<OutlinedColor> water = OutlinedColor::FromJSON(json.Item("waterColor"));
    theme->colorblindWaterColor = OutlinedColor::FromJSON(json.Item("colorblindWaterColor"));
    // A missing block ends the load of a user-made theme. A built-in one goes on with the default
    // waterColor and a warning; the station and line colours below follow the same pattern.
    if (!water) {
        if (userMade) {
            Veldra::Debug::Log("Theme.FromUGC: Failed to load \"waterColor\" dictionary in theme {0}. Make sure "
                               "you've defined an \"internal\" and \"external\" colour.",
                               displayName);
            return nullptr;
        }
        Veldra::Debug::LogWarning("Theme: '{0}' has no \"waterColor\".", displayName);
    } else {
        theme->waterColor = *water;
    }

    std::optional<OutlinedColor> station = OutlinedColor::FromJSON(json.Item("stationColor"));
    theme->peepColor = OptionalPair(json, "peepColor", true);
    if (!station) {
        if (userMade) {
            Veldra::Debug::Log("Theme.FromUGC: Failed to load \"stationColor\" dictionary in theme {0}. Make sure "
                               "you've defined an \"internal\" and \"external\" colour.",
                               displayName);
            return nullptr;
        }
        Veldra::Debug::LogWarning("Theme: '{0}' has no \"stationColor\".", displayName);
    } else {
        theme->stationColor = *station;
    }

    std::optional<JSON::Array> lines = json.GetArray("lineColors");
    if (!lines) {
        if (userMade) {
            Veldra::Debug::Log("Theme.FromUGC: Failed to load \"lineColors\" array in theme {0}. Make sure you've "
                               "defined each line colour with a dictionary in this array.",
                               displayName);
            return nullptr;
        }
        Veldra::Debug::LogWarning("Theme: '{0}' has no \"lineColors\".", displayName);
    } else {
        theme->lineColors.reserve(static_cast<std::size_t>(lines->Count()));
        for (int i = 0; i < lines->Count(); ++i) {
            // Line colours are read with autoInvert off, unlike the background and the other theme
            // pairs; the passenger colour overrides below do the same.
            theme->lineColors.push_back(CircadianColor::FromJSON(lines->Item(i), false));
        }
    }
    const int lineCount = theme->LineCount();
    // One slot per line colour, so this has to come after the line colours are loaded. The
    // overrides below are stored by line index, and an empty slot means the line has none.
    theme->overridePeepColors.assign(static_cast<std::size_t>(lineCount), std::nullopt);
    if (std::optional<JSON::Array> overrides = json.GetArray("overridePeepColors")) {
        for (int i = 0; i < overrides->Count(); ++i) {
            std::optional<JSON::Dictionary> entry = overrides->GetDictionary(i);
            if (!entry) {
                throw ThemeError(Veldra::FormatV("entry {0} of \"overridePeepColors\" is not an object", i));
            }
            const int lineIndex = entry->GetInt("lineIndex", 0);
            // With 7 line colours, indexes 0 to 6 are accepted and 7 throws, which rejects the
            // whole theme. When two entries name the same line, the later one wins.
            if (lineIndex < 0 || lineIndex >= lineCount) {
                throw ThemeError(Veldra::FormatV("\"lineIndex\" {0} lies outside the theme's {1} line colours",
                                                 lineIndex, lineCount));
            }
            theme->overridePeepColors[static_cast<std::size_t>(lineIndex)] =
                CircadianColor::FromJSON(entry->Item("color"), false);
        }
    }

    // The "grid" block is not read for user-made themes, so their grid stays as constructed.
    if (!userMade) {
        if (std::optional<JSON::Dictionary> gridJson = json.GetDictionary("grid")) {
            GridDefinition definition;
            definition.Color = CircadianColor::FromJSON(gridJson->Item("color"), true);
            // An alpha of 300 becomes 255 and -5 becomes 0, while a bad thickness returns to its
            // default instead of being clamped. A thickness of 0 is kept.
            definition.Alpha = std::clamp(gridJson->GetInt("alpha", GridDefinition::defaultAlpha), 0, 255);
            definition.Thickness = gridJson->GetFloat("thickness", GridDefinition::defaultThickness);
            if (!std::isfinite(definition.Thickness) || definition.Thickness < 0.0f) {
                definition.Thickness = GridDefinition::defaultThickness;
            }
            theme->grid = definition;
        }
    }
    theme->sandboxGridColorOverride = OptionalPair(json, "sandboxGrid", true);

    theme->stationPreviewColor = OptionalPair(json, "stationPreviewColor", true);
    // Without an explicit preview colour, one is derived from the station's own two colours. This
    // needs the background and station colours, so it must stay below their reading.
    if (!theme->stationPreviewColor) {
        const std::optional<CircadianColor>& outline = theme->stationColor.OutlineColor();
        if (station && outline) {
            const CircadianColor& background = theme->backgroundColor;
            const CircadianColor& internal = theme->stationColor.InternalColor();
            // Day and night are decided separately, so the preview may use the interior colour by
            // day and the outline by night.
            theme->stationPreviewColor =
                CircadianColor(PickByContrast(background.DayColor(), internal.DayColor(), outline->DayColor()),
                               PickByContrast(background.NightColor(), internal.NightColor(), outline->NightColor()));
        } else if (userMade) {
            throw ThemeError("the station colour has no outline to derive the station preview colour from");
        }
    }

    // The id in front keeps themes with the same title from different user content apart: id "42"
    // and name "Dusk" give "42-Dusk".
    if (userMade) {
        theme->name = Veldra::FormatV("{0}-{1}", ugcId, *jsonName);
    }
    return theme;
}

// --- Colours --------------------------------------------------------------------------------------------------

const CircadianColor& Theme::BackgroundColor() const {
    // The variant is used only if the theme defines one; otherwise the normal background serves in
    // colour-blind mode too. The result refers to a member and is valid only as long as the theme.
    if (colorblindBackgroundColor && DisplayModes::IsColorblindModeOn()) {
        return *colorblindBackgroundColor;
    }
    return backgroundColor;
}

const Theme::OutlinedColor& Theme::WaterColor() const {
    if (colorblindWaterColor && DisplayModes::IsColorblindModeOn()) {
        return *colorblindWaterColor;
    }
    return waterColor;
}

CircadianColor Theme::UiGreyColor() const {
    return overrideUiGreyColor ? *overrideUiGreyColor : UI::Constants::GREY;
}

CircadianColor Theme::SandboxGridColor() const {
    return sandboxGridColorOverride ? *sandboxGridColorOverride : UI::Constants::SANDBOX_MODE_GRID_COLOR;
}

// Falls back in steps: the theme's own passenger colour, then the station outline, then the
// station interior.
CircadianColor Theme::PeepColor() const {
    if (peepColor) {
        return *peepColor;
    }
    return stationColor.OutlineColor() ? *stationColor.OutlineColor() : stationColor.InternalColor();
}

bool Theme::IsDark() const {
    const Color32 c = BackgroundColor().Resolve();
    // All three channels must be below 128. (20, 30, 127) is dark, but (0, 0, 200) is not,
    // although its luminance is only about 14.
    return c.r < 128 && c.g < 128 && c.b < 128;
}

float Theme::GetLuminance(Color32 color) {
    // Rec. 709 weights applied directly to the stored channel values, without undoing gamma. The
    // weights add up to 1, so the result runs from 0 to 255 and a grey yields its own channel
    // value.
    return 0.2126f * static_cast<float>(color.r) + 0.7152f * static_cast<float>(color.g) +
           0.0722f * static_cast<float>(color.b);
}

Color32 Theme::SelectionColor() const {
    const Color32 internal = stationColor.InternalColor().Resolve();
    if (!stationColor.OutlineColor()) {
        return internal;
    }
    const Color32 outline = stationColor.OutlineColor()->Resolve();
    const float background = GetLuminance(BackgroundColor().Resolve());
    const float internalDifference = std::fabs(background - GetLuminance(internal));
    const float outlineDifference = std::fabs(background - GetLuminance(outline));
    // Works like PickByContrast but on the currently resolved colours, and a tie goes to the
    // interior instead of the outline.
    return outlineDifference > internalDifference ? outline : internal;
}

// Needs at least one line colour, since the remainder by zero is undefined; GetLineColor tests for
// an empty list before calling.
int Theme::WrapLineIndex(int lineIndex) const {
    const int count = LineCount();
    if (lineIndex >= 0 && lineIndex < count) {
        return lineIndex;
    }
    Veldra::Debug::Assert(false, "Theme: line index {0} lies outside the {1} line colours of '{2}'.", lineIndex, count,
                          name);
    // Adding count before the second remainder brings negative indexes into range: with 7 colours,
    // -1 gives 6 and 9 gives 2.
    return ((lineIndex % count) + count) % count;
}

Color32 Theme::GetLineColor(int lineIndex, bool ignoreColorBlindMode) const {
    if (lineColors.empty()) {
        Veldra::Debug::Assert(false, "Theme: '{0}' has no line colours.", name);
        return Color32(255, 255, 255, 255);
    }
    const int index = WrapLineIndex(lineIndex);
    if (!ignoreColorBlindMode && DisplayModes::IsColorblindModeOn()) {
        const Theme* colorblind = ThemeDatabase::Instance().ColorblindTheme();
        // The theme's own colour is used when there is no colour-blind theme, when this is that
        // theme, or when it has too few lines. Reading its lineColors directly avoids going
        // through this method again.
        if (colorblind != nullptr && colorblind != this && index < colorblind->LineCount()) {
            return colorblind->lineColors[static_cast<std::size_t>(index)].Resolve();
        }
    }
    return lineColors[static_cast<std::size_t>(index)].Resolve();
}

Color32 Theme::GetMothballedLineColor(int lineIndex) const {
    // Halfway between the line colour and the background, so a mothballed line looks faded in any
    // theme.
    return CircadianColor::LerpColor32(GetLineColor(lineIndex, false), BackgroundColor().Resolve(), 0.5f);
}

Color32 Theme::GetLineTextColor(int lineIndex) const {
    const float hue = HSLColor::FromRGBA(GetLineColor(lineIndex, false).ToColor()).h;
    // Yellow hues are too bright for white text: pure yellow at 60 degrees gets black, orange at
    // 30 gets white. Both bounds are exclusive.
    return (hue > 45.0f && hue < 75.0f) ? UI::Constants::BLACK.Resolve() : UI::Constants::WHITE.Resolve();
}

bool Theme::HasOverridePeepColor(int lineIndex) const {
    // Indexes out of range simply have no override; they are not wrapped as in GetLineColor.
    return lineIndex >= 0 && lineIndex < static_cast<int>(overridePeepColors.size()) &&
           overridePeepColors[static_cast<std::size_t>(lineIndex)].has_value();
}

Color32 Theme::GetOverridePeepColor(int lineIndex) const {
    if (!HasOverridePeepColor(lineIndex)) {
        Veldra::Debug::Assert(false, "Theme: no passenger colour override for line {0} in '{1}'.", lineIndex, name);
        return GetLineColor(lineIndex, false);
    }
    return overridePeepColors[static_cast<std::size_t>(lineIndex)]->Resolve();
}

Color Theme::GetPeepColor(int lineIndex, bool mothballed) const {
    // Mothballed lines skip the override, so their passengers take a shade of the faded line
    // colour.
    if (!mothballed && HasOverridePeepColor(lineIndex)) {
        return GetOverridePeepColor(lineIndex).ToColor();
    }
    const Color32 line = mothballed ? GetMothballedLineColor(lineIndex) : GetLineColor(lineIndex, false);
    HSLColor hsl = HSLColor::FromRGBA(line.ToColor());
    const float hue = hsl.h;
    // The shift wraps round the colour circle, 355 becoming 5. The hue saved above keeps the green
    // test below on the unshifted value.
    hsl.h = std::fmod(hsl.h + 10.0f, 360.0f);
    // Light colours are darkened and the rest lightened, so passengers stand out from their line:
    // 0.8 becomes 0.6 and 0.5 becomes 0.8. Greens get a smaller step, 0.5 to 0.62. As only values
    // below 0.7 are raised, by 0.3 at most, lightness does not pass 1.
    if (hsl.l >= 0.7f) {
        hsl.l -= 0.2f;
    } else if (hue > 90.0f && hue < 150.0f) {
        hsl.l += 0.12f;
    } else {
        hsl.l += 0.3f;
    }
    return hsl.ToRGBA();
}
