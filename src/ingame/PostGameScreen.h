#pragma once
// A screen laid over the city from the pause or game-over screen (photo, replay, statistics): it fades in over the
// blurred city and its back arrow (Escape) returns to the screen that opened it. Its frames live in the city
// layer's menu layer, placed at the game's whole-city view. Main thread only.

#include "content/GameScreen.h"
#include "engine/TweenHandle.h"
#include "ui/Screen.h"

class Game;

class PostGameScreen : public UI::Screen {
public:
    static constexpr float TWEEN_DURATION = 1.0f; // seconds
    static constexpr float TWEEN_DELAY = 1.0f;    // seconds

    explicit PostGameScreen(Game& game);
    ~PostGameScreen() override;

    void HandleTransitionIn(UI::Screen* previousScreen) override;
    void HandleTransitionOut(UI::Screen* nextScreen) override;
    void HandleGameOver() override { PositionScreen(); }
    void HandlePause() override { PositionScreen(); }
    void HandleGameCityChanged() override;
    void OnBack(UI::Button* button, const FTouch* touch) override;

    virtual float TweenOutDuration() const { return TWEEN_DURATION; }
    // At the game's default view: its position, and the reciprocal of its scale.
    void PositionScreen();

    Game& SubjectGame() const { return subject; }
    GameScreen PreviousScreen() const { return previousScreen; }

private:
    Game& subject;
    GameScreen previousScreen = GameScreen::GameOver;
    TweenHandle alphaTween;
};
