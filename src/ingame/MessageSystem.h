#pragma once
// Short news messages from the maker's web service, shown at most one per run as a bottom-left notification a
// few seconds after the player first returns to the menus from an ordinary game. Each message is shown once per
// player: its id is recorded in the profile. Created on first use; the application loads the messages at start-up
// and updates the system once per frame. Main thread only.
//
// The messages are fetched with one HTTP GET of the messages endpoint on the web API's base address, polled from
// `Update` so that the frame never waits. With no base address set, nothing is fetched and nothing waits. A
// request that fails (no connection, a time-out, an HTTP error, a reply that is too large or no messages list)
// logs one line and leaves the list empty; the reply is read through the bounded JSON layer and never trusted.

#include "base/JSON.h"
#include "simulation/GameEntry.h"
#include "text/ILocalized.h"
#include "text/LocalizedString.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class HttpClient;
class HttpRequest;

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

    // Seconds a request may take: to connect, and in all.
    static constexpr long ConnectTimeoutMs = 4000;
    static constexpr long TotalTimeoutMs = 10000;
    // The largest reply read; a longer one fails the request.
    static constexpr std::size_t MaxReplyBytes = 256 * 1024;

    // The web API's base address ("https://host" or "http://host:port"); empty: the web API is off and nothing is
    // fetched.
    void SetBaseAddress(std::string value) { baseAddress = std::move(value); }
    const std::string& BaseAddress() const { return baseAddress; }
    // The endpoint's address, empty while the web API is off.
    std::string Url() const;
    // Tests shorten the request's time-outs.
    void SetTimeouts(long connectMs, long totalMs);
    // Empties the list and, with the web API on and no request running, starts fetching the messages.
    void LoadMessages();
    // Reads a reply of the messages endpoint: every element of its "messages" array that is an object and that
    // Message::FromJSON accepts joins the list, in reply order. Anything malformed adds nothing. False when the
    // reply is no object with a "messages" array.
    bool ProcessReply(std::string_view replyText, std::int64_t now);

    // A game without a scenario has been started this run (the game controller tells the installed listener).
    void OnEnterGame() override { enteredGame = true; }
    // The menus started. Only the first call after a game was entered counts: when messages are waiting, the
    // countdown starts.
    void OnEnterMenu();
    // Polls a running request (its reply is read here); counts the countdown down, and at its end the first
    // message becomes a notification, is recorded as viewed and leaves the list. The countdown is not re-armed:
    // one message at most per run.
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
    void PollRequest();

    std::string baseAddress;
    long connectTimeoutMs = ConnectTimeoutMs;
    long totalTimeoutMs = TotalTimeoutMs;
    std::unique_ptr<HttpClient> client; // made with the first request
    std::shared_ptr<HttpRequest> request;
    std::vector<Message> messages;
    bool waitingOnFetch = false;
    bool enteredGame = false;
    bool enteredMenu = false;
    float timeTillMessage = -1.0f;
};
