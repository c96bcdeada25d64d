#pragma once
// What the hand-started local server (quelmir-localserver) answers, in the wire forms the game's clients speak,
// so that a game pointed at it by its host settings can be tried by hand without the real services:
//
// - the maker's web API: the handshake's ping "/1/ping/", the news messages "/1/quelmir/messages/" (none, or
//   the document given to the tool) and the newsletter sign-up "/1/newsletter/quelmir/signup/" (a POST with an
//   "email" field; the address is neither kept nor shown);
// - the publisher's leaderboard service: "/Leaderboard/index/getLeadboard" and "/Leaderboard/index/addLeaderboard"
//   with their query keys; every board is kept in memory while the server runs, a player's best score on each,
//   ranked from the highest. An upload names no board: it goes to the board its device last downloaded, else to
//   today's board of the daily challenge;
// - the publisher's challenge-data host: "/Leaderboard/ChallengeData/getChallengeData", today's document as the
//   game's own local generator makes it (or the document given to the tool).
//
// A request it does not know is answered 404, a malformed one 400. Thread-safe (one lock); the clock is injected.

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class LocalServices {
public:
    struct Reply {
        int status = 200;
        std::string body;
    };
    struct Options {
        // Unix seconds now; empty: the system clock.
        std::function<std::int64_t()> now;
        // The day's challenge document for the Unix time given (the tool: the game's local generator, or a file);
        // empty: the challenge-data path is answered 404.
        std::function<std::string(std::int64_t now)> makeChallenge;
        // Served as the news messages; none: no messages.
        std::optional<std::string> messagesDocument;
        // A line per request for the maintainer (method, path and what was done; never an e-mail address).
        std::function<void(const std::string&)> log;
    };

    static constexpr std::size_t MaxNicknameBytes = 256;

    explicit LocalServices(Options options = {});

    // Answers one whole HTTP request (head, blank line, body).
    Reply Handle(const std::string& request);

    // The query of a request target as key/value pairs in their order, percent-decoded ("+" is a space);
    // none when an escape is malformed.
    static std::optional<std::vector<std::pair<std::string, std::string>>> ParseQuery(std::string_view query);

private:
    struct Row {
        std::string name;
        int score = 0;
        std::string channel;
    };

    Reply Download(const std::map<std::string, std::string>& query);
    Reply Upload(const std::map<std::string, std::string>& query);
    // Today's board id: the "leaderboard" entry of today's document at its "day"; "daily" when there is none.
    std::string TodaysBoard();
    void Log(const std::string& line) const;

    Options options;
    std::mutex mutex;
    std::map<std::string, std::map<std::string, Row>> boards; // board id -> device id -> best row
    std::map<std::string, std::string> lastBoardOfDevice;
};
