#include "menus/MenuController.h"

#include "base/Debug.h"
#include "cityview/CityLayer.h"
#include "content/Theme.h"
#include "framework/Corvane.h"
#include "framework/FClearSprite.h"
#include "framework/FStage.h"
#include "framework/FTouchManager.h"
#include "framework/Scene.h"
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
        if (clearSprite) {
            clearSprite->HandleThemeChanged(background, false);
        }
        menu->SetBackgroundColor(background.ToColor());
    }
    menu->Start(std::move(game));
}

void MenuController::ReleaseMenu() {
    if (!menu) {
        return;
    }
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
    if (released) {
        return;
    }
    ReleaseMenu();
    CreateMenu(nullptr);
    menu->SetOption(MenuOption::Options, false, true);
}
