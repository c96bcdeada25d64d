// Fuzzes the reader of the daily challenge document: any text may come back from the challenge-data host. A
// document is taken whole or not at all; a taken one always names a day of the week, a playable mode and seven
// boards, and the reader never crashes, hangs or lets an exception escape.
#include "FuzzSupport.h"
#include "online/DailyChallenge.h"
#include "platform/AndroidPlatform.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::Init();
    static DRMFreePlatform platform; // leaderboards not supported: the state comes from the profile
    static Platform::ScopedInstall installed(platform);
    DailyChallenge& challenge = DailyChallenge::Instance();
    challenge.Reset();
    challenge.SetClock([] { return std::int64_t{1499947200}; });
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const bool taken = challenge.ProcessChallengeString(text, 0);
    if (taken != challenge.IsChallengeLoaded()) {
        std::abort();
    }
    if (taken) {
        if (challenge.DayIndex() < 0 || challenge.DayIndex() >= DailyChallenge::LeaderboardCount ||
            static_cast<int>(challenge.Mode()) >= static_cast<int>(GameMode::PLAYABLE_COUNT)) {
            std::abort();
        }
        for (int i = 0; i < DailyChallenge::LeaderboardCount; ++i) {
            if (challenge.GetLeaderboard(i) == nullptr) {
                std::abort();
            }
        }
    } else if (challenge.State() != DailyChallengeState::Unavailable) {
        std::abort();
    }
    return 0;
}
