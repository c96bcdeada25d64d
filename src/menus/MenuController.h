#pragma once
// The front end's controller: makes the menu, puts the menu city on the scene's city stage and the menu among
// the touch targets, colours the background by the menu city's theme, starts the menu (after the game being
// left, when there is one) and forwards the application's events to it.

#include "framework/IController.h"

#include <memory>

class FClearSprite;
class Game;
class Menu;

class MenuController : public IController {
public:
    // `game`: the game being left (over), or null. The menu takes it: its city flies back from it and lets it go.
    explicit MenuController(std::unique_ptr<Game> game, FClearSprite* clearSprite = nullptr);
    ~MenuController() override;

    void Release() override;
    void Update(float deltaTime) override;
    void LateUpdate(float) override {}
    void FixedUpdate(float deltaTime) override;
    void HandleThemeChanged() override;
    void HandleProfileChanged() override;
    void HandleGameArchivesChanged() override;
    void HandleOrientationChanged() override;
    // Rebuilds the front end from scratch and lands on the options screen.
    void HandleResolutionChanged(int width, int height) override;
    void HandleApplicationResumed() override {}
    void HandleApplicationPaused() override {}
    void HandleApplicationLostFocus() override;

    // The anti-addiction sub-profiles' signals. While the kit works the menu is blurred and the current
    // screen's frames are locked; a created or edited sub-profile opens its look screen; a login goes home, or
    // to the tutorial when it was never played.
    void HandleAaAsyncFunctionStart();
    void HandleAaAsyncFunctionEnd();
    void HandleNewAaProfileCreate();
    void HandleAaProfileLogin();
    void HandleAaProfileEdit() { HandleNewAaProfileCreate(); }

    // Null once released.
    Menu* GetMenu() const { return menu.get(); }
    int FramesUpdated() const { return framesUpdated; }
    bool IsReleased() const { return released; }

private:
    void CreateMenu(std::unique_ptr<Game> game);
    void ReleaseMenu();

    FClearSprite* clearSprite;
    std::unique_ptr<Menu> menu;
    int framesUpdated = 0;
    bool released = false;
};
