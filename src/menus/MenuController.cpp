#include "menus/MenuController.h"

#include "base/Debug.h"
#include "ingame/MessageSystem.h"
#include "platform/Platform.h"

MenuController::MenuController(Game*) {
    Veldra::Debug::Log("MenuController: Starting menu.");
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
