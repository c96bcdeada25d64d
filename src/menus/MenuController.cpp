/*
 * Owns one Menu at a time and stands between it and the application. CreateMenu builds, attaches
 * and starts a menu and ReleaseMenu detaches and destroys it; construction, release and a
 * resolution change are all put together from these two. After Release the pointer stays null, so
 * the handlers that forward events test it first and then do nothing. The profile signals drive
 * the same menu by switching its screen or starting the tutorial game.
 */
#include "menus/MenuController.h"

#include "base/Debug.h"
#include "cityview/CityLayer.h"
#include "content/Theme.h"
#include "framework/Corvane.h"
#include "framework/FClearSprite.h"
#include "framework/FStage.h"
#include "framework/FTouchManager.h"
#include "framework/PostFx.h"
#include "framework/Scene.h"
#include "content/CityDatabase.h"
#include "content/ScenarioDatabase.h"
#include "menus/IAaProfileSetup.h"
#include "menus/MenuScreen.h"
#include "menus/MenuServices.h"
#include "save/Profile.h"
#include "simulation/City.h"
#include "simulation/Scenario.h"
#include "ingame/MessageSystem.h"
#include "menus/IMenuCity.h"
#include "menus/Menu.h"
#include "music/AudioSystem.h"
#include "platform/Platform.h"
#include "simulation/Game.h"

MenuController::MenuController(std::unique_ptr<Game> game, FClearSprite* clearQuad) : clearSprite(clearQuad) {
    Veldra::Debug::Log("MenuController: Starting menu.");
    if (Platform::HasInstance()) {
        Platform::Instance().SetIsIdleTimerDisabled(false);
    }
    CreateMenu(std::move(game));
    AudioSystem::Active().SetScheduledPulseTimeScale(TimeScale::Single);
    if (Platform::HasInstance()) {
        Platform::Instance().SetRichPresenceString("Menu", true, "", 0);
    }
    MessageSystem::Instance().OnEnterMenu();
}

MenuController::~MenuController() {
    ReleaseMenu();
}

// The Menu constructor only borrows the game; ownership passes in Start, which comes last, once
// the city is on the stage, touches are routed and the background is set. Scene, touch manager and
// theme may each be absent, and that step is then skipped.
void MenuController::CreateMenu(std::unique_ptr<Game> game) {
    menu = std::make_unique<Menu>(game.get());
    if (Scene* scene = Scene::Current()) {
        scene->CityStage().AddChild(&menu->GetCity().GetGameLayer());
    }
    if (Corvane::touchManager) {
        Corvane::touchManager->AddSingleTouchTarget(menu.get());
    }
    if (const Theme* theme = menu->GetTheme()) {
        const Color32 background = theme->BackgroundColor().Resolve();
        // Only the sprite is optional here: the menu gets its background colour either way.
        if (clearSprite) {
            clearSprite->HandleThemeChanged(background, false);
        }
        menu->SetBackgroundColor(background.ToColor());
    }
    menu->Start(std::move(game));
}

// Does nothing without a menu, so the destructor can run it again after Release.
void MenuController::ReleaseMenu() {
    if (!menu) {
        return;
    }
    // The touch manager was given a raw pointer, so the menu must leave it before being destroyed.
    if (Corvane::touchManager) {
        Corvane::touchManager->RemoveSingleTouchTarget(menu.get());
    }
    menu->Release();
    menu.reset();
}

void MenuController::Release() {
    released = true;
    ReleaseMenu();
}

void MenuController::Update(float deltaTime) {
    // Counts frames even when there is no menu to update.
    ++framesUpdated;
    if (menu) {
        menu->Update(deltaTime);
    }
}

void MenuController::FixedUpdate(float deltaTime) {
    if (menu) {
        menu->FixedUpdate(deltaTime);
    }
}

void MenuController::HandleThemeChanged() {
    if (menu) {
        menu->HandleThemeChanged();
    }
}

void MenuController::HandleProfileChanged() {
    if (menu) {
        menu->HandleProfileChanged();
    }
}

void MenuController::HandleGameArchivesChanged() {
    if (menu) {
        menu->HandleGameArchivesChanged();
    }
}

void MenuController::HandleOrientationChanged() {
    if (menu) {
        menu->HandleOrientationChanged();
    }
}

void MenuController::HandleApplicationLostFocus() {
    if (menu) {
        menu->HandleApplicationLostFocus();
    }
}

void MenuController::HandleResolutionChanged(int, int) {
    // Without this test a late resolution event would build a new menu after Release.
    if (released) {
        return;
    }
    ReleaseMenu();
    // The rebuilt menu gets no game, so it has none to fly back from.
    CreateMenu(nullptr);
    menu->SetOption(MenuOption::Options, false, true);
}

void MenuController::HandleAaAsyncFunctionStart() {
    if (PostFx* effects = MenuServices::Effects()) {
        effects->ConfigureBlur(1.0f, PostFx::MaskState::DISABLE, 1.0f, 0.5f, 0.0f);
    }
    // Without a menu the screen is null too, and only the blur changes.
    if (MenuScreen* screen = menu ? menu->CurrentScreen() : nullptr) {
        screen->GetFrame().SetIsLocked(true);
        screen->GlobalFrame().SetIsLocked(true);
    }
}

void MenuController::HandleAaAsyncFunctionEnd() {
    if (PostFx* effects = MenuServices::Effects()) {
        effects->ConfigureBlur(0.0f, PostFx::MaskState::DISABLE, 1.0f, 0.5f, 0.0f);
    }
    if (MenuScreen* screen = menu ? menu->CurrentScreen() : nullptr) {
        screen->GetFrame().SetIsLocked(false);
        screen->GlobalFrame().SetIsLocked(false);
    }
}

void MenuController::HandleNewAaProfileCreate() {
    if (!menu) {
        return;
    }
    // Null both for an empty slot and for a screen that lacks the setup interface; either way the
    // current screen stays.
    auto* setup = dynamic_cast<IAaProfileSetup*>(menu->GetScreen(MenuOption::CreateEditProfile));
    if (setup == nullptr) {
        Veldra::Debug::LogWarning("MenuController: No screen to give the sub-profile its look.");
        return;
    }
    // Set up first, so that the screen is ready when SetOption brings it in.
    setup->SetupForProfile();
    menu->SetOption(MenuOption::CreateEditProfile, true, true);
}

void MenuController::HandleAaProfileLogin() {
    if (!menu) {
        return;
    }
    if (Profile::Instance().HasPlayedTutorial()) {
        Veldra::Debug::Log("MenuController: Moving to the home screen because the player has already played the "
                           "tutorial.");
        menu->SetOption(MenuOption::Home, true, true);
        return;
    }
    const ScenarioDefinition* scenario = ScenarioDatabase::Instance().Item("tutorial");
    const CityDefinition* cityDefinition = CityDatabase::Instance().Item("tutorial");
    // Both definitions are needed to build the game; if either is missing, the player lands on the
    // home screen instead.
    if (!scenario || !cityDefinition) {
        Veldra::Debug::LogWarning("MenuController: No tutorial to start; moving to the home screen.");
        menu->SetOption(MenuOption::Home, true, true);
        return;
    }
    auto city = std::make_unique<City>(*cityDefinition, nullptr, 0, false);
    // Keep this the last statement: starting a game may let the front end go before the call
    // returns.
    menu->StartGame(std::make_unique<Game>(GameMode::CLASSIC, Scenario::Create(*scenario), std::move(city), nullptr,
                                           false, AudioSystem::Active()));
}
