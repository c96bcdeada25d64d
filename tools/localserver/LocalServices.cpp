#include "localserver/LocalServices.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <utility>

namespace {

// Gives 0 to 15 for a hex digit of either case and -1 for any other character, so callers can test
// for a negative result.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Undoes form encoding: '+' becomes a space and %XX one byte, so "%4a" gives 4 * 16 + 10 = 74, the
// letter J. An escape that is cut short or has a non-hex digit makes the whole text fail with
// nullopt. The bytes are not checked to be valid UTF-8.
std::optional<std::string> Decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%') {
            const int high = i + 1 < text.size() ? HexDigit(text[i + 1]) : -1;
            const int low = i + 2 < text.size() ? HexDigit(text[i + 2]) : -1;
            if (high < 0 || low < 0) {
                return std::nullopt;
            }
            out += static_cast<char>(high * 16 + low);
            // Skips the two digits; the loop's own step moves past the '%'.
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Accepts a whole int and nothing else. "-5" passes, while "12a", "+5", " 5", an empty text and a
// number too large for int give nullopt, because from_chars must succeed and stop exactly at the
// end.
std::optional<int> Decimal(std::string_view text) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

LocalServices::Reply Json(const nlohmann::ordered_json& value) {
    return {200, value.dump()};
}

} // namespace

LocalServices::LocalServices(Options given) : options(std::move(given)) {
    // Without a clock from the caller, the time is whole seconds since the Unix epoch.
    if (!options.now) {
        options.now = [] {
            return static_cast<std::int64_t>(
                std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
                    .count());
        };
    }
}

void LocalServices::Log(const std::string& line) const {
    if (options.log) {
        options.log(line);
    }
}

// Keeps the order and the repeats of the pairs. "a=1&&b" gives (a, 1) and (b, empty), as empty
// items are skipped; one bad escape rejects the whole query.
std::optional<std::vector<std::pair<std::string, std::string>>> LocalServices::ParseQuery(std::string_view query) {
    std::vector<std::pair<std::string, std::string>> pairs;
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view item = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        if (item.empty()) {
            continue;
        }
        // Splitting comes before decoding, so an encoded %26 or %3D stays part of a key or value.
        // The first '=' divides the item: "a=b=c" has the value "b=c".
        const std::size_t equals = item.find('=');
        std::optional<std::string> key = Decode(item.substr(0, equals));
        std::optional<std::string> value =
            Decode(equals == std::string_view::npos ? std::string_view() : item.substr(equals + 1));
        if (!key || !value) {
            return std::nullopt;
        }
        pairs.emplace_back(std::move(*key), std::move(*value));
    }
    return pairs;
}

LocalServices::Reply LocalServices::Handle(const std::string& request) {
    const std::size_t lineEnd = request.find("\r\n");
    const std::string line = request.substr(0, lineEnd);
    const std::size_t space = line.find(' ');
    // Both spaces are required: in "GET /1/ping/ HTTP/1.1" they are at 3 and 12, and the target is
    // the 8 characters between them. What follows the second space is not checked.
    const std::size_t secondSpace = space == std::string::npos ? std::string::npos : line.find(' ', space + 1);
    if (secondSpace == std::string::npos) {
        Log("400 (no request line)");
        return {400, "{}"};
    }
    const std::string method = line.substr(0, space);
    const std::string target = line.substr(space + 1, secondSpace - space - 1);
    const std::size_t question = target.find('?');
    const std::string path = target.substr(0, question);
    std::optional<std::vector<std::pair<std::string, std::string>>> pairs =
        ParseQuery(question == std::string::npos ? std::string_view() : std::string_view(target).substr(question + 1));
    if (!pairs) {
        Log("400 " + method + " " + path + " (a malformed query)");
        return {400, "{}"};
    }
    std::map<std::string, std::string> query;
    for (auto& [key, value] : *pairs) {
        query.emplace(key, value); // the first of a repeated key counts
    }

    // Held until the reply is built, as the handlers below read and change the shared maps. The
    // callbacks in options also run under it from here on, so they must not call Handle on this
    // object: std::mutex is not recursive.
    std::lock_guard<std::mutex> lock(mutex);
    if (method == "GET" && path == "/1/ping/") {
        Log("200 GET /1/ping/");
        return {200, "{}"};
    }
    if (method == "GET" && path == "/1/quelmir/messages/") {
        Log("200 GET /1/quelmir/messages/");
        return {200, options.messagesDocument.value_or(R"({"messages":[]})")};
    }
    if (method == "POST" && path == "/1/newsletter/quelmir/signup/") {
        // Looks for the quoted field name as a multipart form writes it, anywhere in the request;
        // the address itself is never read.
        const bool hasAddress = request.find("name=\"email\"") != std::string::npos;
        Log(std::string(hasAddress ? "200" : "400") + " POST /1/newsletter/quelmir/signup/" +
            (hasAddress ? " (an address signed up; not kept)" : " (no email field)"));
        return hasAddress ? Reply{200, "{}"} : Reply{400, "{}"};
    }
    // Without makeChallenge this path falls through to the 404.
    if (method == "GET" && path == "/Leaderboard/ChallengeData/getChallengeData" && options.makeChallenge) {
        Log("200 GET /Leaderboard/ChallengeData/getChallengeData");
        return {200, options.makeChallenge(options.now())};
    }
    if (method == "GET" && path == "/Leaderboard/index/getLeadboard") {
        return Download(query);
    }
    if (method == "GET" && path == "/Leaderboard/index/addLeaderboard") {
        return Upload(query);
    }
    Log("404 " + method + " " + path);
    return {404, "{}"};
}

// Picks the entry of the challenge's "leaderboard" array at index "day", so day 2 means the third
// name. Parsing is told not to throw; a broken document, a day out of range or an entry that is
// not a string ends in "daily".
std::string LocalServices::TodaysBoard() {
    if (options.makeChallenge) {
        const nlohmann::ordered_json document =
            nlohmann::ordered_json::parse(options.makeChallenge(options.now()), nullptr, false);
        if (document.is_object() && document.contains("day") && document.at("day").is_number_integer() &&
            document.contains("leaderboard") && document.at("leaderboard").is_array()) {
            const auto day = document.at("day").get<std::int64_t>();
            const nlohmann::ordered_json& week = document.at("leaderboard");
            if (day >= 0 && static_cast<std::size_t>(day) < week.size() &&
                week.at(static_cast<std::size_t>(day)).is_string()) {
                return week.at(static_cast<std::size_t>(day)).get<std::string>();
            }
        }
    }
    return "daily";
}

LocalServices::Reply LocalServices::Download(const std::map<std::string, std::string>& query) {
    auto board = query.find("leaderboard");
    auto node = query.find("node");
    if (board == query.end() || node == query.end() || board->second.empty() || node->second.empty()) {
        Log("400 GET /Leaderboard/index/getLeadboard (no leaderboard or node)");
        return {400, "{}"};
    }
    // Upload reads this to find the device's board, so it is set even when the board has no rows
    // yet.
    lastBoardOfDevice[node->second] = board->second;
    const std::map<std::string, Row>& rows = boards[board->second];
    std::vector<std::pair<std::string, const Row*>> ranked;
    for (const auto& [device, row] : rows) {
        ranked.emplace_back(device, &row);
    }
    // Highest score first; equal scores keep the map's order by device. They still get separate
    // ranks: 90, 90, 50 become 1, 2, 3.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.second->score > b.second->score; });
    nlohmann::ordered_json reply;
    nlohmann::ordered_json& list = reply["leadboard"] = nlohmann::ordered_json::object();
    int rank = 0;
    for (const auto& [device, row] : ranked) {
        ++rank;
        list[device] = {{"name", row->name}, {"score", std::to_string(row->score)}, {"rank", rank}};
        // The asking device's own row is repeated under "rank"; a device with no score on this
        // board gets no such key.
        if (device == node->second) {
            reply["rank"] = {{"rank", rank},
                             {"score", std::to_string(row->score)},
                             {"name", row->name},
                             {"addition", ""},
                             {"channel", row->channel}};
        }
    }
    Log("200 GET /Leaderboard/index/getLeadboard: board " + board->second + ", " + std::to_string(ranked.size()) +
        " row(s)");
    return Json(reply);
}

LocalServices::Reply LocalServices::Upload(const std::map<std::string, std::string>& query) {
    auto node = query.find("node");
    auto count = query.find("count");
    auto nickname = query.find("nickname");
    auto channel = query.find("channel");
    // A missing count and an unreadable one both end as nullopt and are refused below with code 0,
    // under HTTP status 200.
    std::optional<int> score = count == query.end() ? std::nullopt : Decimal(count->second);
    if (node == query.end() || node->second.empty() || !score || nickname == query.end() ||
        nickname->second.size() > MaxNicknameBytes) {
        Log("200 GET /Leaderboard/index/addLeaderboard: refused (code 0)");
        return Json({{"code", 0}});
    }
    auto last = lastBoardOfDevice.find(node->second);
    const std::string board = last != lastBoardOfDevice.end() ? last->second : TodaysBoard();
    Row& row = boards[board][node->second];
    // A row just created here has an empty name, so a first score counts whatever its value.
    const bool better = row.name.empty() || *score > row.score;
    if (better) {
        row.score = *score;
    }
    // Name and channel follow the latest upload even when the score does not: after 120, an upload
    // of 90 keeps 120 but changes the name.
    row.name = nickname->second;
    row.channel = channel == query.end() ? std::string() : channel->second;
    Log("200 GET /Leaderboard/index/addLeaderboard: board " + board + ", score " + std::to_string(*score) +
        (better ? " (best)" : " (below the best, not kept)"));
    return Json({{"code", 1}});
}
