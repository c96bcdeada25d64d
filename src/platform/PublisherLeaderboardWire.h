#pragma once
// The wire form of the publisher's leaderboard service: the two GET addresses and the readers of their replies.
// Every reader is bounded by the reply it is handed (the HTTP layer caps its size) and never throws.

#include "platform/PlatformLeaderboard.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace PublisherLeaderboardWire {

inline constexpr std::string_view DownloadPath = "/Leaderboard/index/getLeadboard";
inline constexpr std::string_view UploadPath = "/Leaderboard/index/addLeaderboard";

// A query value percent-encoded over UTF-8: letters, digits and "-._~" stay, every other byte is "%XX".
std::string EscapeQueryValue(std::string_view value);

std::string DownloadAddress(std::string_view baseAddress, std::string_view dailyChallengeId,
                            std::string_view deviceId, std::string_view channel);
std::string UploadAddress(std::string_view baseAddress, std::string_view deviceId, std::string_view channel,
                          int score, std::string_view nickname);

// A download reply: whether it carried a board ("leadboard"), the rows read from it in document order (the row
// keyed by `deviceId` LOCAL, the others GLOBAL), and whether it read whole. Reading stops at the first row that
// is not an object or whose "score" is not a text holding a decimal integer of 32 bits; the rows before it stay.
struct DownloadReply {
    bool hasBoard = false;
    std::vector<PlatformLeaderboardRow> rows;
    bool complete = false;
};
DownloadReply ReadDownloadReply(std::string_view replyText, std::string_view deviceId);

// An upload reply's integer "code" (0 when missing or not an integer); none when the reply is no JSON object.
std::optional<int> ReadUploadCode(std::string_view replyText);

// A decimal integer text ("-12", "340") as a 32-bit value; none for anything else.
std::optional<int> ParseDecimal(std::string_view text);

} // namespace PublisherLeaderboardWire
