#pragma once
// The age-notice screen: entering it shows the edition's age-notice canvas (the notice card), leaving it hides
// the canvas one second later, so that the card stays in view while the menu's camera flies away. The hiding is
// done by the canvas's own closing script; a control on the canvas may ask it to close after any delay.

#include "engine/LifeToken.h"
#include "menus/MenuScreen.h"
#include "menus/MenuScreenFactory.h"
#include "text/ILocalized.h"

#include <memory>

class AgeNoticeCard;

// The script on the age-notice canvas: each close waits its delay (one wait, on the frame's tweens) and then
// hides the canvas; closes run side by side, so one asked before a re-entry still hides the canvas when its
// time runs out. A close stops when the script goes first.
class AgeOfRightScript {
public:
    explicit AgeOfRightScript(AgeNoticeCard& canvas);
    ~AgeOfRightScript();
    AgeOfRightScript(const AgeOfRightScript&) = delete;
    AgeOfRightScript& operator=(const AgeOfRightScript&) = delete;

    // The script made last; null once it is gone.
    static AgeOfRightScript* Instance() { return instance; }
    // Hides the canvas after `time` seconds.
    void CloseGameObject(float time);

private:
    void Close(float time);

    static AgeOfRightScript* instance;
    AgeNoticeCard* canvas;
    LifeToken life;
};

class AgeOfRightScreen : public MenuScreen, public ILocalized {
public:
    static constexpr float ScreenScale = 0.65f;
    static const Vector2 ScreenPosition;
    static constexpr float CloseDelay = 1.0f; // seconds the canvas stays after leaving

    explicit AgeOfRightScreen(Menu& menu);
    ~AgeOfRightScreen() override;
    static std::unique_ptr<MenuScreen> Create(Menu& menu, const MenuScreenPlace& place);

    void Release() override;
    void HandleTransitionIn(UI::Screen* previousScreen) override;
    void HandleTransitionOut(UI::Screen* nextScreen) override;
    using MenuScreen::HandleLocaleChanged;
    void HandleLocaleChanged(const Locale& newLocale) override;

    AgeNoticeCard& Canvas() const { return *canvas; }
    bool IsCanvasShown() const;

private:
    std::unique_ptr<AgeNoticeCard> canvas;
    std::unique_ptr<AgeOfRightScript> script;
    bool released = false;
};
