#pragma once
// The card the custom-city carousel shows when no user-made city can be played: a title, a short text on where
// maps come from and a download disc. The card and its disc do the same: a release of either raises the card's
// SignalRelease, which the screen answers by opening the maps' landing page.
//
// It stands where a city card would: its origin is the carousel location, its face is drawn `faceOffset` away
// (the screen's offset from its host station), so that a docked card fills the screen's highlight.

#include "base/DeviceVariable.h"
#include "content/CircadianColor.h"
#include "engine/Vector2.h"
#include "text/ILocalized.h"
#include "ui/HitboxButton.h"

#include <memory>

class FInstancedGeoSprite;
class IconCircleButton;
class Label;
class Theme;

class UgcHelpButton : public HitboxButton, public ILocalized {
public:
    static const DeviceVariable<Vector2> HelpTextPosition;
    static constexpr float IconY = -82.0f;
    static constexpr float IconSize = 3.25f;

    // `faceSize`: the card's full width and height.
    UgcHelpButton(const Theme* theme, ButtonContext* context, Vector2 faceOffset, Vector2 faceSize);
    ~UgcHelpButton() override;

    void PositionElements();
    void HandleThemeChanged(const Theme* theme) override;
    void HandleLocaleChanged(const Locale& newLocale) override;
    void Release() override;
    // The disc's release: the card is clicked.
    void OnHelp();

    Label& Title() const { return *title; }
    Label& Description() const { return *description; }
    IconCircleButton& HelpIcon() const { return *icon; }

private:
    const Theme* theme;
    Vector2 faceOffset;
    Vector2 faceSize;
    CircadianColor textColor;
    CircadianColor backgroundColor;
    std::unique_ptr<FInstancedGeoSprite> face;
    std::unique_ptr<Label> title;
    std::unique_ptr<Label> description;
    std::unique_ptr<IconCircleButton> icon;
};
