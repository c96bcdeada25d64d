#pragma once
// The colour scheme of one city map: background, water, stations, passengers, line colours, the optional grid,
// and overrides for the interface grey and for colour-blind players. Every colour is a day/night pair. Choices
// that depend on the profile (night mode, colour-blind mode) are made at each call. Immutable once loaded.

#include "base/JSON.h"
#include "content/CircadianColor.h"
#include "engine/Color.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class Locale;

class Theme {
public:
    // A fill with an optional outline, as water and stations have.
    class OutlinedColor {
    public:
        OutlinedColor() = default;
        OutlinedColor(CircadianColor internal, std::optional<CircadianColor> outline, float width,
                      float previewWidth = -1.0f)
            : internalColor(internal), outlineColor(outline), outlineWidth(width), previewOutlineWidth(previewWidth) {}

        // Nothing when the value is not an object.
        static std::optional<OutlinedColor> FromJSON(const JSON::Value& value);

        const CircadianColor& InternalColor() const { return internalColor; }
        const std::optional<CircadianColor>& OutlineColor() const { return outlineColor; }
        float OutlineWidth() const { return outlineWidth; }
        // The outline width unless a preview width above -1 was given.
        float PreviewOutlineWidth() const { return previewOutlineWidth > -1.0f ? previewOutlineWidth : outlineWidth; }
        // "Internal: {0} - Outline: {1}".
        std::string ToString() const;

    private:
        CircadianColor internalColor{Color32(255, 255, 255, 255), true};
        std::optional<CircadianColor> outlineColor;
        float outlineWidth = 0.0f;
        float previewOutlineWidth = -1.0f;
    };

    // The city's background grid.
    class GridDefinition {
    public:
        static constexpr int defaultAlpha = 40;
        static constexpr float defaultThickness = 2.0f;

        CircadianColor Color;
        int Alpha = defaultAlpha; // 0..255
        float Thickness = defaultThickness;
    };

    // A theme from a parsed theme file; nothing when the value is not an object, has no "name", or holds a value
    // the JSON layer refuses (logged).
    static std::unique_ptr<Theme> FromJSON(const JSON::Value& value);
    // A user-made theme named "{ugcId}-{name}"; nothing on any failure (logged).
    static std::unique_ptr<Theme> FromUGC(const JSON::Value& value, const std::string& ugcId);

    const std::string& Name() const { return name; }
    const std::shared_ptr<const Locale>& GetLocale() const { return locale; }
    // Nothing when the city has no grid.
    const GridDefinition* Grid() const { return grid ? &*grid : nullptr; }
    int LineCount() const { return static_cast<int>(lineColors.size()); }
    const OutlinedColor& StationColor() const { return stationColor; }
    // Nothing when neither given nor derivable.
    const std::optional<CircadianColor>& StationPreviewColor() const { return stationPreviewColor; }
    bool HasColorblindBackground() const { return colorblindBackgroundColor.has_value(); }
    bool HasColorblindWater() const { return colorblindWaterColor.has_value(); }
    bool HasOverrideUiGreyColor() const { return overrideUiGreyColor.has_value(); }

    const CircadianColor& BackgroundColor() const;
    const OutlinedColor& WaterColor() const;
    // The override, else the interface palette's GREY.
    CircadianColor UiGreyColor() const;
    // The override, else the interface palette's SANDBOX_MODE_GRID_COLOR.
    CircadianColor SandboxGridColor() const;
    CircadianColor PeepColor() const;
    // The current background (by night mode) has red, green and blue all below 128.
    bool IsDark() const;
    // Of the station's fill and outline, the one that stands out more from the current background.
    Color32 SelectionColor() const;
    static float GetLuminance(Color32 color);

    // The line colour by night mode, or the colour-blind theme's while colour-blind mode is on. An index outside
    // the theme's colours is an error (logged) and wraps around them.
    Color32 GetLineColor(int lineIndex, bool ignoreColorBlindMode) const;
    Color32 GetMothballedLineColor(int lineIndex) const;
    // The palette's BLACK on yellows (hue strictly between 45 and 75 degrees), else its WHITE, by night mode.
    Color32 GetLineTextColor(int lineIndex) const;
    bool HasOverridePeepColor(int lineIndex) const;
    Color32 GetOverridePeepColor(int lineIndex) const;
    // The override, or the (mothballed) line colour turned 10 degrees in hue and lightened or darkened.
    Color GetPeepColor(int lineIndex, bool mothballed) const;

    // The raw pairs, for tools and tests.
    const std::vector<CircadianColor>& LineColors() const { return lineColors; }

private:
    Theme() = default;
    static std::unique_ptr<Theme> Read(const JSON::Dictionary& json, bool userMade, const std::string& ugcId);
    int WrapLineIndex(int lineIndex) const;

    std::string name;
    std::shared_ptr<const Locale> locale;
    CircadianColor backgroundColor{Color32(255, 255, 255, 255), true};
    std::optional<CircadianColor> colorblindBackgroundColor;
    std::optional<CircadianColor> overrideUiGreyColor;
    OutlinedColor waterColor;
    std::optional<OutlinedColor> colorblindWaterColor;
    OutlinedColor stationColor;
    std::optional<CircadianColor> stationPreviewColor;
    std::optional<CircadianColor> peepColor;
    std::vector<CircadianColor> lineColors;
    std::vector<std::optional<CircadianColor>> overridePeepColors; // one slot per line colour
    std::optional<CircadianColor> sandboxGridColorOverride;
    std::optional<GridDefinition> grid;
    float stationOutlineWidth = 0.0f; // part of the record; nothing sets or reads it
};
