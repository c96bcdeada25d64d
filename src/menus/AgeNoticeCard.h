#pragma once
// The edition's age notice: a heading, a paragraph and a tick that dismisses it, over a card in the text's
// opposite colour so that it reads over the blurred menu by day and by night. The texts are always the "zh_CN"
// ones, whatever the current locale. The home screen, the profile select screen and the age-notice screen show it.

#include "engine/Vector2.h"

#include <functional>
#include <memory>

class FInstancedGeoSprite;
class Font;
namespace UI {
class Frame;
}
class Panel;
class Theme;
class TickButton;

class AgeNoticeCard {
public:
    struct Layout {
        float width = 0.0f;
        Font* headingFont = nullptr;
        Font* noticeFont = nullptr;
        float headingY = 0.0f;
        float noticeY = 0.0f;
        float tickY = 0.0f;
        float tickSize = 70.0f;
        float backdropMargin = 40.0f;
    };

    AgeNoticeCard(const Theme* theme, const Layout& layout, std::function<void()> onDismiss);
    ~AgeNoticeCard();
    AgeNoticeCard(const AgeNoticeCard&) = delete;
    AgeNoticeCard& operator=(const AgeNoticeCard&) = delete;

    // Puts the card and its text into the frame, centred on `position`.
    void AttachTo(UI::Frame& frame, Vector2 position = Vector2(0.0f, 0.0f));
    // Colours the card for the theme (slightly see-through white) before it shows.
    void UpdateCardColor(const Theme* theme);
    void SetIsVisible(bool visible);
    bool IsVisible() const;
    Panel& GetPanel() const { return *panel; }
    TickButton* Tick() const { return tick; }
    void Release();

private:
    std::unique_ptr<Panel> panel;
    std::unique_ptr<FInstancedGeoSprite> backdrop;
    TickButton* tick = nullptr; // owned by the panel
    bool released = false;
};
