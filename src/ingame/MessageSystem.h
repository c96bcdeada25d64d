#pragma once
// Short news messages from the maker's web service, shown at most one per run as a bottom-left notification a
// few seconds after the player first returns to the menus from an ordinary game. Each message is shown once per
// player: its id is recorded in the profile. Created on first use; the application loads the messages at start-up
// and updates the system once per frame. Main thread only.
//
// The request itself waits for the engine's HTTP client: until it exists no request is sent, and the messages
// come only from replies handed to `ProcessReply`.

#include "base/JSON.h"
#include "simulation/GameEntry.h"
#include "text/ILocalized.h"
#include "text/LocalizedString.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class RemoteApi;

class MessageSystem : public ILocalized, public IGameEntryListener {
public:
    struct Message {
        int Id = -1;
        LocalizedString Text;
        bool IsUrgent = false; // stored; nothing depends on it
        std::string Link;      // empty for none

        // The message of one reply element, or none when a rule drops it: no id (or -1) or an id already viewed,
        // before its "start" or after its "end" (Unix seconds, compared with `now`; both inclusive), a
        // "platforms" list without the platform's id, no "text", or no text in the current locale nor in the
        // platform's locale.
        static std::optional<Message> FromJSON(const JSON::Dictionary& json, std::int64_t now);
    };

    // Seconds from the first return to the menus to the message.
    static constexpr float MessageDelay = 3.0f;
    // The messages endpoint on the maker's web-service host.
    static constexpr const char* Path = "/1/quelmir/messages/";

    static MessageSystem& Instance();

    void SetRemoteApi(const RemoteApi* value) { api = value; }
    // Empties the list; with the web API enabled a request would start here (see above).
    void LoadMessages();
    // Reads a reply of the messages endpoint: every element of its "messages" array that is an object and that
    // Message::FromJSON accepts joins the list, in reply order. Anything malformed adds nothing.
    void ProcessReply(std::string_view replyText, std::int64_t now);

    // A game without a scenario has been started this run (the game controller tells the installed listener).
    void OnEnterGame() override { enteredGame = true; }
    // The menus started. Only the first call after a game was entered counts: when messages are waiting, the
    // countdown starts.
    void OnEnterMenu();
    // Counts the countdown down; at its end the first message becomes a notification, is recorded as viewed and
    // leaves the list. The countdown is not re-armed: one message at most per run.
    void Update(float deltaTime);

    // The texts depend on the locale: the messages are loaded again.
    void HandleLocaleChanged(const Locale& newLocale) override;

    bool IsWaitingOnFetch() const { return waitingOnFetch; }
    bool HasEnteredGame() const { return enteredGame; }
    bool HasEnteredMenu() const { return enteredMenu; }
    // Seconds to the message; -1 while off.
    float TimeTillMessage() const { return timeTillMessage; }
    const std::vector<Message>& Messages() const { return messages; }
    // Back to a fresh system (tests).
    void Reset();

private:
    // Registers with the locale database and listens for games entered (GameEntry).
    MessageSystem();
    ~MessageSystem() override;

    const RemoteApi* api = nullptr; // owned by the application
    std::vector<Message> messages;
    bool waitingOnFetch = false;
    bool enteredGame = false;
    bool enteredMenu = false;
    float timeTillMessage = -1.0f;
};
