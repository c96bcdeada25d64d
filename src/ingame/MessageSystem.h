#pragma once
// Remote messages from the maker's web service, shown as notifications. Messages are fetched once the web API's
// handshake says it is reachable; until then (or without it) there are none.

#include "text/LocalizedString.h"

#include <deque>

class RemoteApi;

class MessageSystem {
public:
    static MessageSystem& Instance();

    void SetRemoteApi(const RemoteApi* value) { api = value; }
    // Clears the messages and, when the web API is enabled and no fetch is running, starts fetching them.
    void LoadMessages();
    void Update(float deltaTime);
    void OnEnterGame() { hasEnteredGame = true; }

    bool IsFetching() const { return fetching; }
    bool HasEnteredGame() const { return hasEnteredGame; }
    std::size_t MessageCount() const { return messages.size(); }
    // A fetched message, ready to show after `delay` seconds.
    void AddMessage(LocalizedString text, float delay);
    void Reset();

private:
    const RemoteApi* api = nullptr;
    std::deque<LocalizedString> messages;
    float countdown = 0.0f;
    bool fetching = false;
    bool hasEnteredGame = false;
};
