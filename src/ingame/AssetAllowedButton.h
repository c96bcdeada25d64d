#pragma once
// A small disc with an upgrade's icon beside a line's toolbar button: in a user-made city each of the five kinds a
// line may take (locomotive, tram, Shinkansen, carriage, crossing) shows while the line's button is selected and
// the map allows the kind on that line. It shows; it does nothing when touched.

#include "content/AssetType.h"
#include "content/CircadianColor.h"
#include "ui/CircleButton.h"

#include <memory>

class Icon;

namespace UI {

class AssetAllowedButton final : public CircleButton {
public:
    // The icon's size when none is given.
    static constexpr float DefaultIconSize = 2.2f;

    // `radius`: its size while active (inactive it has none); `size`: the icon's, within the disc.
    AssetAllowedButton(const Theme* theme, AssetType type, CircadianColor color, CircadianColor secondaryColor,
                       float radius, float size, ButtonContext* context, bool useSmallCircle);
    ~AssetAllowedButton() override;

    AssetType Type() const { return type; }
    ::Icon* GetIcon() const { return icon.get(); }

    std::string ToString() const override { return "[AssetAllowedButton]"; }
    bool IsHighPriority() const override { return true; }
    void HandleThemeChanged(const Theme* newTheme) override;

private:
    void ChooseColor();

    AssetType type;
    std::unique_ptr<::Icon> icon;
    CircadianColor secondaryColor;
};

} // namespace UI
