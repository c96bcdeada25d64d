#include "menus/MenuController.h"

#include "base/Debug.h"
#include "content/Theme.h"
#include "content/CityDatabase.h"
#include "framework/Corvane.h"
#include "framework/FClearSprite.h"
#include "ingame/MessageSystem.h"
#include "platform/Platform.h"

MenuController::MenuController(Game*, FClearSprite* clearSprite) {
    Veldra::Debug::Log("MenuController: Starting menu.");
    // The menu city is not built yet; its theme still gives the menu its background.
    const CityDefinition* menuCity = CityDatabase::Instance()["menu"];
    if (const Theme* theme = menuCity ? menuCity->GetTheme() : nullptr) {
        const Color32 background = theme->BackgroundColor().Resolve();
        if (clearSprite) {
            clearSprite->HandleThemeChanged(background, false);
        }
        if (Corvane::instance) {
            Corvane::instance->SetBackgroundColor(background.ToColor());
        }
    }
    Platform::Instance().SetRichPresenceString("Menu", true, "", 0);
    MessageSystem::Instance().OnEnterMenu();
}

void MenuController::Release() {
    released = true;
}

void MenuController::Update(float) {
    ++framesUpdated;
}

void MenuController::FixedUpdate(float) {}

void MenuController::HandleResolutionChanged(int, int) {}
