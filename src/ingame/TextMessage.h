#pragma once
// The grey box with centred white text that text tips and notifications show: a label wrapped to the screen's
// width less a margin, on a rectangle grown by MARGIN on every side. With no theme its grey follows the
// profile's night mode. Main thread only.

#include "base/DeviceVariable.h"
#include "engine/Rect.h"
#include "framework/FContainer.h"
#include "text/LocalizedString.h"

#include <memory>
#include <string>

class FGeoSprite;
class Font;
class Label;
class Theme;

class TextMessage : public FContainer {
public:
    static constexpr float MARGIN = 5.0f;
    static const DeviceVariable<float> MessageMargin; // {100, 250}
    // The label's font: Helvetica22 when the font database uses big fonts, else Helvetica18 (desktop) or
    // Helvetica28 (mobile).
    static Font* MessageFont();

    // `theme` may be null (see above).
    TextMessage(const LocalizedString& message, const Theme* theme, int layer);
    ~TextMessage() override;

    // Fades in from alpha 0 over 1 s and schedules the TextMessageShown sound.
    void Show();
    // The box in the message's own coordinates (the label's text rectangle grown by MARGIN).
    const Rect& Dimensions() const { return dimensions; }
    const std::string& Text() const;
    void HandleThemeChanged(const Theme* theme);

private:
    std::unique_ptr<Label> label;
    std::unique_ptr<FGeoSprite> background;
    Rect dimensions;
};
