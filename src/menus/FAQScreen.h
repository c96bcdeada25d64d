#pragma once
// The help pages of the front end (the options screen's Help button): the help panel stands on the menu city, off
// its edge, where the camera flies from the options screen; its back arrow (or Escape) returns to the options.
// While it shows, touches go to the help city.
//
// The help panel, and with the first one the shared help city and game, is made the first time the screen shows,
// so that a front end whose player never opens the help costs nothing more. Main thread only.

#include "engine/Vector2.h"
#include "ingame/HelpPanelHolder.h"
#include "menus/MenuScreen.h"

class FAQInfoPanel;
class GameLayer;

class FAQScreen : public MenuScreen {
public:
    static constexpr float FAQ_SCALE = 5.0f / 6.0f;
    static constexpr Vector2 FAQ_MAP_POSITION{900.0f, 1300.0f};

    explicit FAQScreen(Menu& menu);
    ~FAQScreen() override;

    void Release() override;
    void Update(const TimeInterval& time) override;
    void HandleTransitionIn(UI::Screen* previousScreen) override;
    void HandleTransitionOut(UI::Screen* nextScreen) override;
    void HandleThemeChanged(const Theme* newTheme) override;
    void OnChangeVisibility(bool visible) override;

    // Null until the screen first shows.
    FAQInfoPanel* InfoPanel() const { return help.Panel(); }
    GameLayer& Layer() const { return help.Layer(); }

private:
    HelpPanelHolder help{FAQ_MAP_POSITION};
    bool released = false;
};
