/*
 * Answers the publisher calls on the desktop, where the channel comes from the environment and the
 * device id from the preferences. The nickname prompt and quitting go to hooks when they are
 * installed; the remaining calls only write to the log. A nickname returns as a message through
 * `InteractiveManager`, not as a return value.
 */
#include "base/Debug.h"
#include "china/InteractiveManager.h"
#include "china/PublisherPlugin.h"
#include "engine/Engine.h"
#include "engine/Preferences.h"
#include "platform/DeviceIdentifier.h"

#include <cstdlib>

DesktopPublisherPlugin::DesktopPublisherPlugin(Hooks h) : hooks(std::move(h)) {}

std::string DesktopPublisherPlugin::getChannelID() {
    // `getenv` gives null for an unset variable, and a string must not be built from null; the
    // channel is then empty.
    const char* configured = std::getenv("QUELMIR_PUBLISHER_CHANNEL");
    return configured ? configured : "";
}

std::string DesktopPublisherPlugin::GetDeviceID() {
    Preferences& prefs = Engine::Get().Prefs();
    std::string id = prefs.GetString(DeviceIdPreference);
    // Accepts exactly 32 lower-case hex digits; anything else, such as an empty or upper-case
    // value, is replaced and saved at once, so later calls return the same id. `MakeRandomId` has
    // to keep to this form, or each call would make a new id.
    if (id.size() != 32 || id.find_first_not_of("0123456789abcdef") != std::string::npos) {
        id = DeviceIdentifier::MakeRandomId();
        prefs.SetString(DeviceIdPreference, id);
        prefs.Save();
    }
    return id;
}

void DesktopPublisherPlugin::FirstSetPlayerName(const std::string&) {
    // Captures nothing, so the prompt may keep it and call it after this method has returned.
    auto answer = [](const std::string& name) {
        InteractiveManager::SendMessage("PlayerNameSucess", name);
    };
    if (!hooks.askNickname) {
        Veldra::Debug::LogWarning("InteractiveManager: No text prompt to ask for a nickname.");
        // Without a prompt the answer is an empty name, so the request still gets its message.
        answer(std::string());
        return;
    }
    hooks.askNickname(answer);
}

void DesktopPublisherPlugin::ExitGame() {
    Veldra::Debug::Log("InteractiveManager: Leaving the game.");
    if (hooks.quit) {
        hooks.quit();
    } else {
        // As the desktop's close of the window: the host ends its loop and the application's quit saves.
        Engine::Get().RequestQuit();
    }
}

void DesktopPublisherPlugin::OppoMoreGame() {
    Veldra::Debug::Log("InteractiveManager: The desktop has no page of further games.");
}

void DesktopPublisherPlugin::PrivacyPolicy() {
    Veldra::Debug::Log("InteractiveManager: The desktop has no privacy page of the publisher's.");
}

// Only the title is used, for the log; no choice is reported back.
void DesktopPublisherPlugin::AndroidActionPopup(const std::string& title, const std::string&, const std::string&,
                                                const std::string&, const std::string&) {
    Veldra::Debug::Log("InteractiveManager: The desktop has no native pop-up for '{0}'.", title);
}

void DesktopPublisherPlugin::StartMission(const std::string& missionId) {
    Veldra::Debug::Log("InteractiveManager: Mission {0} started.", missionId);
}

void DesktopPublisherPlugin::EndMission(const std::string& missionId, const std::string& reason) {
    Veldra::Debug::Log("InteractiveManager: Mission {0} ended ({1}).", missionId, reason);
}

void DesktopPublisherPlugin::TDAction(const std::string& title, const std::string& payload) {
    Veldra::Debug::Log("InteractiveManager: Event {0} {1}", title, payload);
}
