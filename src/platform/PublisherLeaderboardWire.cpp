/*
 * Builds the request addresses for the publisher's leaderboard service and reads its reply texts
 * back into rows or a code. It sends nothing and keeps no state between calls. Text values pass
 * through EscapeQueryValue on the way out, and scores pass through ParseDecimal on the way in.
 * Malformed replies are reported through the return value, with JSON::Error from the integer reads
 * caught here.
 */
#include "platform/PublisherLeaderboardWire.h"

#include "base/JSON.h"
#include "engine/HttpClient.h"

#include <charconv>
#include <limits>

std::string PublisherLeaderboardWire::EscapeQueryValue(std::string_view value) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    for (const char c : value) {
        // Where char is signed, a byte such as 0xC3 would be negative and the shift below would
        // index outside Hex. As unsigned it gives "%C3"; a space gives "%20".
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                                byte == '~';
        if (unreserved) {
            out.push_back(c);
        } else {
            out.push_back('%');
            out.push_back(Hex[byte >> 4]);
            out.push_back(Hex[byte & 0xf]);
        }
    }
    return out;
}

std::string PublisherLeaderboardWire::DownloadAddress(std::string_view baseAddress, std::string_view dailyChallengeId,
                                                      std::string_view deviceId, std::string_view channel) {
    std::string address = HttpClient::Endpoint(baseAddress, DownloadPath);
    address += "?leaderboard=" + EscapeQueryValue(dailyChallengeId);
    address += "&node=" + EscapeQueryValue(deviceId);
    address += "&channel=" + EscapeQueryValue(channel);
    address += "&asc=True&withscores=True&start=0&end=0";
    return address;
}

std::string PublisherLeaderboardWire::UploadAddress(std::string_view baseAddress, std::string_view deviceId,
                                                    std::string_view channel, int score, std::string_view nickname) {
    std::string address = HttpClient::Endpoint(baseAddress, UploadPath);
    address += "?node=" + EscapeQueryValue(deviceId);
    address += "&channel=" + EscapeQueryValue(channel);
    // Needs no escaping: digits and a minus sign are all unreserved.
    address += "&count=" + std::to_string(score);
    address += "&nickname=" + EscapeQueryValue(nickname);
    return address;
}

std::optional<int> PublisherLeaderboardWire::ParseDecimal(std::string_view text) {
    // Sixteen characters always fit in 64 bits, so the int range can be tested after parsing:
    // "2147483648" parses, then is refused.
    if (text.empty() || text.size() > 16) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    auto [at, error] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character it cannot use, so the `at != end` test is what
    // refuses "12x". A leading space or plus sign fails as well.
    if (error != std::errc() || at != end || value < std::numeric_limits<int>::min() ||
        value > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

PublisherLeaderboardWire::DownloadReply PublisherLeaderboardWire::ReadDownloadReply(std::string_view replyText,
                                                                                    std::string_view deviceId) {
    DownloadReply reply;
    std::optional<JSON::Dictionary> root = JSON::ToDictionary(JSON::LoadFromStringQuietly(replyText));
    if (!root) {
        return reply;
    }
    // An object without this key is a complete reply with no board, unlike text that is no JSON
    // object, which returns before `complete` is set. The key must stay spelled as it is here to
    // match.
    if (!root->ContainsKey("leadboard")) {
        reply.complete = true;
        return reply;
    }
    std::optional<JSON::Dictionary> board = root->GetDictionary("leadboard");
    if (!board) {
        return reply;
    }
    reply.hasBoard = true;
    bool readable = true;
    board->ForEach([&](std::string_view key, const JSON::Value& value) {
        // The callback cannot stop the walk, so after the first bad row the remaining ones are
        // skipped. Rows already read stay in the reply, so callers must look at `complete` before
        // relying on them.
        if (!readable) {
            return;
        }
        std::optional<JSON::Dictionary> row = JSON::ToDictionary(value);
        // The score is read as text and the rank as an integer. A row without a usable score
        // spoils the whole reply, while a missing name just becomes empty.
        std::optional<std::string> scoreText = row ? row->GetString("score") : std::nullopt;
        std::optional<int> score = scoreText ? ParseDecimal(*scoreText) : std::nullopt;
        if (!score) {
            readable = false;
            return;
        }
        PlatformLeaderboardRow entry;
        try {
            entry.rank = row->GetInt("rank", 0);
        } catch (const JSON::Error&) {
            readable = false;
            return;
        }
        entry.name = row->GetString("name").value_or(std::string());
        // Rows are keyed by device id, which is how the player's own row is recognised.
        entry.type = key == deviceId ? LeaderboardEntryType::LOCAL : LeaderboardEntryType::GLOBAL;
        entry.score = *score;
        reply.rows.push_back(std::move(entry));
    });
    reply.complete = readable;
    return reply;
}

std::optional<int> PublisherLeaderboardWire::ReadUploadCode(std::string_view replyText) {
    std::optional<JSON::Dictionary> root = JSON::ToDictionary(JSON::LoadFromStringQuietly(replyText));
    if (!root) {
        return std::nullopt;
    }
    try {
        return root->GetInt("code", 0);
    } catch (const JSON::Error&) {
        // A code that cannot be read as an integer gives 0, the same as the default, while nullopt
        // is kept for a reply that is no JSON object.
        return 0;
    }
}
