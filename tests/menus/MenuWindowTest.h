#pragma once
// The front end in a window: the application started at its menu in an 800 x 480 window, walked with SDL's mouse
// and key events (`AppWindowTest`), and the menu it shows.

#include "WindowTestHost.h"
#include "menus/Menu.h"
#include "menus/MenuController.h"
#include "menus/MenuOption.h"
#include "menus/MenuScreen.h"
#include "ui/Frame.h"
#include "save/Profile.h"

class MenuWindowTest : public AppWindowTest {
protected:
    // Starts the application at its menu with the tutorial played; `skipTransitions`: the profile's choice to skip
    // the camera's flights. Skips the test as `StartApp` does.
    void StartMenu(bool skipTransitions) {
        AppWindowOptions options;
        options.height = 480;
        options.city.clear();
        StartApp(options);
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        Profile::Instance().SetIsSkippingTransitions(skipTransitions);
        Profile::Instance().SetHasPlayedTutorial(true);
    }
    // The menu, while the menu's controller runs; null otherwise (in a game).
    Menu* CurrentMenu() const {
        auto* controller = main ? dynamic_cast<MenuController*>(main->Controller()) : nullptr;
        return controller ? controller->GetMenu() : nullptr;
    }
    Menu& GetMenu() const {
        Menu* menu = CurrentMenu();
        EXPECT_NE(menu, nullptr) << "the menu is not running";
        return *menu;
    }
    // The screen of `option` is current and its frame unlocked.
    bool Reached(MenuOption option) const {
        const Menu* menu = CurrentMenu();
        return menu && menu->Option() == option && menu->CurrentScreen() &&
               !menu->CurrentScreen()->GetFrame().IsLocked();
    }
};
