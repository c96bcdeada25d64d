/*
 * Keeps one request in `current` and the rest in a deque with normal requests ahead of
 * low-priority ones. A platform calls Pump on each step: it polls the current request, passes a
 * finished one's outcome to its board, then starts queued requests until one is taken. Consecutive
 * requests for one board share a load, and `isRequestModifyingLeaderboard` carries that state from
 * a started download to the load's completion.
 */
#include "platform/stores/StoreRequestQueue.h"

#include "base/Debug.h"

#include <algorithm>

bool FinishUpload(StoreRequest& request, bool storePending, double now, double delay) {
    if (storePending) {
        return false;
    }
    // A negative time means not yet recorded. With a delay of 1.2, a store first seen done at 10.0
    // records 10.0 and answers false; a poll at 11.0 is still too early, and one at 11.5 succeeds.
    if (request.scoreUploadFinishTime < 0.0) {
        request.scoreUploadFinishTime = now;
    }
    if (now - request.scoreUploadFinishTime >= delay) {
        request.DidSucceed = true;
        return true;
    }
    return false;
}

// `request` must not be null. Low-priority requests go to the back, which keeps them in one block
// behind the normal ones.
void StoreRequestQueue::AddRequest(std::unique_ptr<StoreRequest> request) {
    if (request->lowPriority) {
        requests.push_back(std::move(request));
        return;
    }
    if (request->IsDownload()) {
        if (const PlatformLeaderboard* board = request->Board()) {
            SupersedeBackgroundDownloads(*board);
        }
    }
    // The first low-priority request marks the end of the normal block, so inserting there keeps
    // normal requests in order of arrival. With none waiting this is end(), a plain append.
    auto firstLow = std::find_if(requests.begin(), requests.end(),
                                 [](const std::unique_ptr<StoreRequest>& r) { return r->lowPriority; });
    requests.insert(firstLow, std::move(request));
}

void StoreRequestQueue::SupersedeBackgroundDownloads(const PlatformLeaderboard& leaderboard) {
    std::erase_if(requests, [&](const std::unique_ptr<StoreRequest>& r) {
        return r->lowPriority && r->IsDownload() && r->Board() == &leaderboard;
    });
    // Only the watch is emptied. The request stays current until the store finishes it, but
    // Board() now answers null, so HandleFinishedCurrent passes it by.
    if (current && current->lowPriority && current->IsDownload() && current->Board() == &leaderboard) {
        // Its rows would come on top of the fresh load's: it ends without touching the board.
        current->board = LifeWatch();
    }
}

PlatformLeaderboard* StoreRequestQueue::NextLeaderboard() const {
    return requests.empty() ? nullptr : requests.front()->Board();
}

void StoreRequestQueue::ClearLeaderboardRequests(const PlatformLeaderboard& leaderboard) {
    std::erase_if(requests, [&](const std::unique_ptr<StoreRequest>& r) { return r->Board() == &leaderboard; });
}

bool StoreRequestQueue::HasQueuedRequestFor(const PlatformLeaderboard& leaderboard) const {
    return std::any_of(requests.begin(), requests.end(),
                       [&](const std::unique_ptr<StoreRequest>& r) { return r->Board() == &leaderboard; });
}

void StoreRequestQueue::FinishLeaderboardLoad(Member& member, PlatformLeaderboard& leaderboard) {
    isRequestModifyingLeaderboard = false;
    member.CompleteLeaderboardLoad(leaderboard);
}

bool StoreRequestQueue::IsLeaderboardDownloading(const PlatformLeaderboard& leaderboard) const {
    return (current && current->Board() == &leaderboard) || HasQueuedRequestFor(leaderboard);
}

bool StoreRequestQueue::FinishCurrent(Member& member) {
    if (!current || !member.FinishRequest(*current)) {
        return false;
    }
    HandleFinishedCurrent(member);
    return true;
}

void StoreRequestQueue::HandleFinishedCurrent(Member& member) {
    if (!current) {
        return;
    }
    // The request leaves the queue's hands before its board hears of it, so a board that asks again from its
    // OnLoad finds it gone.
    std::unique_ptr<StoreRequest> done = std::move(current);
    // Null for an achievement request or a board that has gone; the request is then simply
    // destroyed.
    if (PlatformLeaderboard* board = done->Board()) {
        if (!done->DidSucceed) {
            ClearLeaderboardRequests(*board);
            board->OnLoad(false);
        } else if (isRequestModifyingLeaderboard && board != NextLeaderboard()) {
            FinishLeaderboardLoad(member, *board);
        }
    }
}

void StoreRequestQueue::StartNext(Member& member, const std::function<bool()>& canStart) {
    // A started request fills `current` and ends the loop; a refused one leaves it empty, so the
    // next is tried in the same step.
    while (!requests.empty() && !current && (!canStart || canStart())) {
        std::unique_ptr<StoreRequest> next = std::move(requests.front());
        requests.pop_front();
        if (next->HasLeaderboard() && !next->Board()) {
            // Its board went while it waited.
            continue;
        }
        if (member.StartRequest(*next)) {
            member.RequestTaken(*next, true);
            if (next->IsDownload()) {
                isRequestModifyingLeaderboard = true;
            }
            current = std::move(next);
            continue;
        }
        member.RequestTaken(*next, false);
        PlatformLeaderboard* board = next->Board();
        // More requests for the same board follow directly, so the load's end is left to them.
        if (board == nullptr || board == NextLeaderboard()) {
            continue;
        }
        // With the flag up, a refused request completes the load instead of failing it, so rows
        // already fetched still count.
        if (isRequestModifyingLeaderboard) {
            FinishLeaderboardLoad(member, *board);
        } else if (next->IsDownload() && !HasQueuedRequestFor(*board)) {
            board->OnLoad(false);
        }
    }
}

void StoreRequestQueue::Pump(Member& member, const std::function<bool()>& canStart) {
    // Finishing comes first so that a freed slot can be filled in the same step.
    FinishCurrent(member);
    StartNext(member, canStart);
}

void StoreRequestQueue::DropAll(const std::function<void(StoreRequest&)>& report) {
    std::unique_ptr<StoreRequest> dropped = std::move(current);
    std::deque<std::unique_ptr<StoreRequest>> queued = std::move(requests);
    // A moved-from deque has unspecified contents, so it is cleared explicitly. Queue and flag are
    // reset before `report` runs, so a request added from the callback is kept.
    requests.clear();
    isRequestModifyingLeaderboard = false;
    if (report) {
        if (dropped) {
            report(*dropped);
        }
        for (const std::unique_ptr<StoreRequest>& r : queued) {
            report(*r);
        }
    }
}
