/*
 * Holds a day's rows and drives their download through a small state machine. DownloadScores
 * either asks the platform or leaves the board Waiting, and OnPlatformConnectionChange picks a
 * waiting board up again. The platform answers by filling the rows and calling OnLoad, which
 * settles the state and signals it. AddEntry and AddLocalScore both keep the rows ordered by
 * score, highest first.
 */
#include "online/DailyBoard.h"

#include "base/Debug.h"
#include "platform/Platform.h"

#include <utility>

DailyBoard::DailyBoard(std::string platformId, std::string dailyChallengeId)
    : id(std::move(platformId)), challengeId(std::move(dailyChallengeId)) {
    if (Platform::HasInstance()) {
        platformConnection =
            Platform::Instance().SignalConnectionChange.Connect([this](Platform& p) { OnPlatformConnectionChange(p); });
    }
}

DailyBoard::~DailyBoard() {
    // The connected handler captures `this`, so it must not outlive the board.
    platformConnection.Disconnect();
}

void DailyBoard::AddEntry(PlatformLeaderboardRow row) {
    const auto ranked = [](const PlatformLeaderboardRow& r) { return r.rank >= 0; };
    if (row.type == LeaderboardEntryType::LOCAL) {
        for (auto it = rows.begin(); it != rows.end(); ++it) {
            if (it->type != LeaderboardEntryType::LOCAL) {
                continue;
            }
            if (!ranked(row) && ranked(*it)) {
                return; // a ranked row of ours already stands
            }
            rows.erase(it);
            break;
        }
    }
    auto at = rows.begin();
    for (; at != rows.end(); ++at) {
        if (at->score < row.score) {
            break;
        }
        // Among equal scores the lower rank goes first and an unranked row goes last. With 40 at
        // rank 3 and an unranked 40 present, a new 40 at rank 4 lands between them.
        if (at->score == row.score && ranked(row) && (!ranked(*at) || at->rank > row.rank)) {
            break;
        }
    }
    rows.insert(at, std::move(row));
}

void DailyBoard::OnLoad(bool success) {
    if (success) {
        state = DailyBoardState::Ready;
    } else {
        state = DailyBoardState::Error;
        count = -1;
    }
    SignalChange.Raise(*this);
}

bool DailyBoard::DownloadScores(bool lowPriority) {
    if (state != DailyBoardState::NotReady && state != DailyBoardState::OutOfDate && state != DailyBoardState::Error) {
        return true;
    }
    if (Platform::HasInstance() && Platform::Instance().LeaderboardState() == PlatformLeaderboardState::Available) {
        // Loading before the platform is asked: a platform that answers at once leaves its answer standing.
        state = DailyBoardState::Loading;
        return Platform::Instance().DownloadScores(*this, lowPriority);
    }
    state = DailyBoardState::Waiting;
    // Kept for the download that OnPlatformConnectionChange starts later.
    isWaitingRequestLowPriority = lowPriority;
    return false;
}

bool DailyBoard::UploadScore(int score, int dayCount, bool force) {
    if (state == DailyBoardState::Ready) {
        // DownloadScores does nothing for a Ready board, so this is what lets the next call fetch
        // the rows again.
        state = DailyBoardState::OutOfDate;
    }
    return Platform::HasInstance() && Platform::Instance().UploadScore(*this, score, dayCount, force);
}

const PlatformLeaderboardRow* DailyBoard::GetLocalEntry() const {
    for (const PlatformLeaderboardRow& row : rows) {
        if (row.type == LeaderboardEntryType::LOCAL) {
            return &row;
        }
    }
    return nullptr;
}

void DailyBoard::AddLocalScore(int localScore, const std::string& name) {
    for (auto it = rows.begin(); it != rows.end(); ++it) {
        if (it->type != LeaderboardEntryType::LOCAL) {
            continue;
        }
        if (it->score >= localScore) {
            return;
        }
        // Closes the gap the old row leaves, since the insertion below opens a new one. With
        // scores 90, 70, 50 (LOCAL) and 40 at ranks 1 to 4, a local 80 first moves the 40 up to
        // rank 3; then 80 takes rank 2, and 70 and 40 become 3 and 4.
        for (auto later = rows.erase(it); later != rows.end(); ++later) {
            if (later->rank >= 1) {
                --later->rank;
            }
        }
        break;
    }
    auto at = rows.begin();
    while (at != rows.end() && at->score >= localScore) {
        ++at;
    }
    // Read before the loop below raises it. At the end of the list there is no row to take a rank
    // from, so the new row stays unranked.
    const int rank = at == rows.end() ? -1 : at->rank;
    for (auto later = at; later != rows.end(); ++later) {
        if (later->rank >= 1) {
            ++later->rank;
        }
    }
    rows.insert(at, PlatformLeaderboardRow{name, LeaderboardEntryType::LOCAL, localScore, rank});
}

void DailyBoard::OnPlatformConnectionChange(Platform& platform) {
    if (platform.LeaderboardState() == PlatformLeaderboardState::Available) {
        if (state == DailyBoardState::Waiting || state == DailyBoardState::OutOfDate || state == DailyBoardState::Error) {
            // DownloadScores ignores a Waiting board, so the state has to be reset before the
            // call.
            state = DailyBoardState::NotReady;
            DownloadScores(isWaitingRequestLowPriority);
            SignalChange.Raise(*this);
        }
        return;
    }
    if (state != DailyBoardState::NotReady && state != DailyBoardState::Waiting) {
        // Marks a board that was loading or loaded, so that it downloads again once the
        // leaderboards return. The rows stay until then.
        state = DailyBoardState::Waiting;
    }
    SignalChange.Raise(*this);
}
