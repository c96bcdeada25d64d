#include "ingame/MessageSystem.h"

#include "ingame/NotificationSystem.h"
#include "online/RemoteApi.h"
#include "save/Profile.h"

MessageSystem& MessageSystem::Instance() {
    static MessageSystem system;
    return system;
}

void MessageSystem::LoadMessages() {
    messages.clear();
    if (api && api->IsEnabled() && !fetching) {
        fetching = true;
    }
}

void MessageSystem::AddMessage(LocalizedString text, float delay) {
    if (messages.empty()) {
        countdown = delay;
    }
    messages.push_back(std::move(text));
}

void MessageSystem::Update(float deltaTime) {
    if (fetching && api && api->IsHandshakeComplete() && api->GetState() != RemoteApi::State::Available) {
        fetching = false; // nothing to fetch from
    }
    if (messages.empty()) {
        return;
    }
    countdown -= deltaTime;
    if (countdown > 0.0f) {
        return;
    }
    NotificationSystem::Instance().AddNotification(messages.front(), NotificationSystem::Position::BOTTOM_LEFT);
    messages.pop_front();
    Profile::Instance().SaveLocal();
}

void MessageSystem::Reset() {
    api = nullptr;
    messages.clear();
    countdown = 0.0f;
    fetching = false;
    hasEnteredGame = false;
}
