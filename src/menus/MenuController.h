#pragma once
// The front end's controller: builds and starts the menu, adds it to the city stage and the touch dispatcher,
// sets the rich presence to the menu. The menu city's theme colours the background: the engine camera's clear
// colour and the application's background clear (when given).

#include "framework/IController.h"

class FClearSprite;
class Game;

class MenuController : public IController {
public:
    // `game`: the game being left, or null. It is the application's and is released once the menu is up, so
    // the menu may look at it while it is built and keeps nothing of it.
    explicit MenuController(Game* game, FClearSprite* clearSprite = nullptr);

    void Release() override;
    void Update(float deltaTime) override;
    void LateUpdate(float) override {}
    void FixedUpdate(float deltaTime) override;
    void HandleThemeChanged() override {}
    void HandleProfileChanged() override {}
    void HandleGameArchivesChanged() override {}
    void HandleOrientationChanged() override {}
    void HandleResolutionChanged(int width, int height) override;
    void HandleApplicationResumed() override {}
    void HandleApplicationPaused() override {}
    void HandleApplicationLostFocus() override {}

    void HandleAaAsyncFunctionStart() {}
    void HandleAaAsyncFunctionEnd() {}
    void HandleNewAaProfileCreate() {}
    void HandleAaProfileLogin() {}
    void HandleAaProfileEdit() {}

    int FramesUpdated() const { return framesUpdated; }
    bool IsReleased() const { return released; }

private:
    int framesUpdated = 0;
    bool released = false;
};
