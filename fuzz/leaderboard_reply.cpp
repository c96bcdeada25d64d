// Fuzzes the readers of the publisher's leaderboard replies: any text may come back from the network. The
// readers may drop anything, but they never crash, hang or let an exception escape; a reply read whole keeps
// every row, and only the row keyed by the requesting device is the player's own.
#include "FuzzSupport.h"
#include "platform/PublisherLeaderboardWire.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::Init();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const PublisherLeaderboardWire::DownloadReply reply = PublisherLeaderboardWire::ReadDownloadReply(text, "me");
    if (!reply.hasBoard && !reply.rows.empty()) {
        std::abort();
    }
    int local = 0;
    for (const PlatformLeaderboardRow& row : reply.rows) {
        local += row.type == LeaderboardEntryType::LOCAL ? 1 : 0;
    }
    if (local > 1) {
        std::abort();
    }
    (void)PublisherLeaderboardWire::ReadUploadCode(text);
    return 0;
}
