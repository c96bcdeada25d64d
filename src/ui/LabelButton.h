#pragma once
// The standard text button: an animated button with a coloured rectangle behind a label (or an icon in place of
// the text), an optional leading icon, an optional inline icon after the text and an optional dot marking new
// content, sized from the device's paddings and laid out again when the locale, text, font, anchor or minimum
// width changes. Right-to-left text sits against the right edge. While the button fades (its Alpha), the text
// blends into the background instead of turning transparent.

#include "base/DeviceVariable.h"
#include "content/CircadianColor.h"
#include "engine/TweenHandle.h"
#include "text/ILocalized.h"
#include "text/LocalizedString.h"
#include "text/StringKey.h"
#include "ui/AnimButton.h"
#include "ui/Icon.h"

#include <memory>
#include <optional>

class FInstancedGeoSprite;
class FLabel;
class Font;

class LabelButton : public AnimButton, public ILocalized {
public:
    static const DeviceVariable<float> LabelPadding;
    static const DeviceVariable<float> LabelPaddingTop;
    static const DeviceVariable<float> LabelPaddingBottom;
    static const DeviceVariable<float> LabelPaddingLeft;
    static const DeviceVariable<float> LabelPaddingRight;
    static constexpr float LabelIconPadding = 8.0f;
    static const DeviceVariable<float> NewIndicatorSize;
    static const DeviceVariable<float> NewIndicatorPadding;
    static const DeviceVariable<Vector2> NewIndicatorOffset;
    static const DeviceVariable<float> NewIndicatorFontSize;
    static constexpr float TweenDuration = 0.2f;
    static constexpr float IconScale = 0.9f;
    static const CircadianColor& DisabledLabelColor;
    static const CircadianColor& DisabledBackgroundColor;
    static const CircadianColor& DisabledIconColor;
    static const CircadianColor& DisabledInlineIconColor;

    // A key's text; icons may be null.
    LabelButton(const Theme* theme, StringKey text, Font* font, CircadianColor textColor,
                std::optional<CircadianColor> buttonColor, std::unique_ptr<Icon> icon, float anchorX, float anchorY,
                ButtonContext* context, int layer, std::unique_ptr<Icon> inlineIcon = nullptr);
    // A literal text shown until the next re-layout (which shows the key's text).
    LabelButton(const Theme* theme, StringKey text, const std::string& textLocal, Font* font, int fontSize,
                CircadianColor textColor, std::optional<CircadianColor> buttonColor, std::unique_ptr<Icon> icon,
                float anchorX, float anchorY, ButtonContext* context, int layer,
                std::unique_ptr<Icon> inlineIcon = nullptr);
    // An icon in place of the text.
    LabelButton(const Theme* theme, std::unique_ptr<Icon> primaryIcon, std::optional<CircadianColor> buttonColor,
                std::unique_ptr<Icon> icon, float anchorX, float anchorY, ButtonContext* context, int layer);
    ~LabelButton() override;

    const Rect& Dimensions() const { return dimensions; }
    float MinWidth() const { return minWidth; }
    void SetMinWidth(float value);
    float AnchorX() const { return anchorX; }
    void SetAnchorX(float value);
    const StringKey& GetStringKey() const { return labelKey; }
    void SetStringKey(StringKey value);
    Font* GetFont() const { return font; }
    void SetFont(Font* value);
    Vector2 ContentOffset() const { return contentOffset; }
    void SetContentOffset(Vector2 value);
    int Alpha() const override { return buttonAlpha; }
    void SetAlpha(int value) override;
    const std::optional<CircadianColor>& BackgroundColor() const { return backgroundColor; }
    void SetBackgroundColor(std::optional<CircadianColor> value);
    // The background sprite's current colour; setting it refreshes the text colour (the colour tween drives it).
    Color32 CurrentBackgroundColor() const;
    void SetCurrentBackgroundColor(Color32 value);
    bool IsIconVisible() const;
    void SetIsIconVisible(bool value);
    bool IsPrimaryIconVisible() const;
    void SetIsPrimaryIconVisible(bool value);
    bool IsNewIndicatorVisible() const { return newIndicatorVisible; }
    void SetIsNewIndicatorVisible(bool value);
    LocalizedString LocalizedLabel() const;
    float LeftPadding() const;
    FLabel* GetLabel() const { return label.get(); }
    Icon* GetIcon() const { return icon.get(); }
    Icon* GetInlineIcon() const { return inlineIcon.get(); }
    Icon* GetPrimaryIcon() const { return primaryIcon.get(); }
    FInstancedGeoSprite* Background() const { return background.get(); }
    FInstancedGeoSprite* NewIndicator() const { return newIndicator.get(); }
    Color32 OpaqueLabelColor() const { return opaqueLabelColor; }

    void RecalculateSize();
    void UpdateColors();
    void UpdateLabelColor();
    void SetLabelColor(Color32 value);
    void RepositionNewIndicator();
    float GetScaledValue(float v) const { return indicatorScale * v; }
    void AddtionButtonHide(bool isHide);

    void HandleThemeChanged(const Theme* newTheme) override;
    void HandleEnabledChanged(bool value) override;
    void HandleLocaleChanged(const Locale& newLocale) override;
    virtual void UpdateBackgroundColor(bool tween);
    virtual void SetBackgroundColor(const CircadianColor& color, bool tween);
    virtual float GetExtraWidth(Vector2 size) const {
        (void)size;
        return 0.0f;
    }

    std::string ToString() const override;

protected:
    const Theme* theme = nullptr;
    std::optional<CircadianColor> backgroundColor;
    CircadianColor labelColor;

private:
    void Initialise(Vector2 contentSize, Vector2 buttonSize);
    void SetButtonSize(float w, float h);
    bool IsRightToLeft() const;
    void Relayout();

    StringKey labelKey;
    float anchorX = 0.0f;
    float anchorY = 0.0f;
    FNode* content = nullptr; // the label or the primary icon
    Vector2 contentOrigin;
    Vector2 contentOffset;
    Font* font = nullptr;
    std::unique_ptr<FLabel> label;
    std::unique_ptr<Icon> primaryIcon;
    std::unique_ptr<FInstancedGeoSprite> newIndicator;
    bool newIndicatorVisible = false;
    std::unique_ptr<FInstancedGeoSprite> background;
    std::unique_ptr<Icon> icon;
    std::unique_ptr<Icon> inlineIcon;
    CircadianColor iconColor;
    CircadianColor inlineIconColor;
    int layer = 0;
    Color32 opaqueLabelColor{255, 255, 255, 255};
    TweenHandle backgroundColorTween;
    Rect dimensions;
    float minWidth = 0.0f;
    float indicatorScale = 1.0f;
    int buttonAlpha = 255;
    Vector2 lastSize; // the size the last layout was given
};
