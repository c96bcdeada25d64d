#pragma once
// The help during a game (the game's FAQ slot, opened from the pause screen's help button): the help panel stands
// off the game city's corner, where the pause screen's camera flies to; while it shows, the game city's water and
// background fade away and the background takes the help city's colour, and touches go to the help city. Its
// back button (or Escape) returns to the screen it came from, the pause screen.
//
// The help panel, and with the first one the shared help city and game, is made the first time the screen shows,
// so that a game whose player never opens the help costs nothing more. Main thread only.

#include "engine/TweenHandle.h"
#include "engine/Vector2.h"
#include "ingame/HelpPanelHolder.h"
#include "simulation/GameScreens.h"
#include "ui/Screen.h"

#include <memory>

class FAQInfoPanel;
class GameLayer;

class InGameFAQScreen : public UI::Screen {
public:
    static constexpr Vector2 FAQ_MAP_POSITION{1000.0f, 1200.0f};
    static constexpr float FAQ_SCALE = 5.0f / 6.0f;
    static constexpr float TWEEN_DURATION = 2.0f;      // seconds, the frame's fade and the background's
    static constexpr float CITY_TWEEN_DURATION = 1.0f; // seconds, the game city's water and background

    explicit InGameFAQScreen(Game& game);
    ~InGameFAQScreen() override;

    void Release() override;
    void Update(const TimeInterval& time) override;
    void HandleTransitionIn(UI::Screen* previousScreen) override;
    void HandleTransitionOut(UI::Screen* nextScreen) override;
    void HandleThemeChanged(const Theme* newTheme) override;
    void HandlePause() override;
    void HandleOrientationChanged() override;
    void HandleGameCityChanged() override;
    void OnChangeVisibility(bool visible) override;
    void OnBack(UI::Button* button, const FTouch* touch) override;
    Vector2 BackPosition() const override;

    void PositionScreen();
    GameScreen PreviousScreen() const { return previousScreen; }
    // Null until the screen first shows.
    FAQInfoPanel* InfoPanel() const { return help.Panel(); }
    GameLayer& Layer() const { return help.Layer(); }

private:
    void FadeCityLayers(int alpha, float duration);
    void TweenBackgroundTo(const Theme* target, float duration);

    Game& game;
    HelpPanelHolder help{FAQ_MAP_POSITION};
    GameScreen previousScreen = GameScreen::Pause;
    TweenHandle alphaTween;
    TweenHandle cityTween;
    TweenHandle backgroundTween;
    LifeToken life;
    bool released = false;
};
