#pragma once
// The queue of leaderboard and achievement requests that each store platform keeps for a store service that
// takes one request at a time and answers later.
//
// A normal request goes ahead of every waiting low-priority one and behind the normal ones queued before it; the
// current request is never displaced. The pump works on at most one request: it polls the current one's
// `Finish` once per platform step, then starts queued ones while the platform's start condition holds, dropping
// any that the store refuses. A board's downloads queued back to back form one load, completed once
// (`OnLoad(true)` and the score synchronisation) when the last of them ends; a failed download drops the board's
// remaining requests and reports `OnLoad(false)` once. A download refused while no load of its board is under
// way, as the last of its board's requests, reports `OnLoad(false)`, so that a board the store does not know is
// never left loading.
//
// A normal-priority download of a board replaces the board's low-priority (background) downloads: the queued
// ones are dropped and one under way ends without touching the board, so that the player's load is not kept
// waiting behind the background loads and the board gets each row once.
//
// A board may go while its requests wait: they are then dropped when reached, and a current one finishes without
// touching it. Main thread only.

#include "engine/LifeToken.h"
#include "platform/PlatformLeaderboard.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>

// The core of every store's request; each platform derives its own with its type enumeration.
struct StoreRequest {
    virtual ~StoreRequest() = default;

    PlatformLeaderboard* leaderboard = nullptr; // not owned; touched only while `board` sees it alive
    LifeWatch board;
    std::string achievementId;                  // the id of the achievement record to complete
    int score = 0;
    bool lowPriority = false;
    // Real time (s) at which the store was first seen done with an upload; -1 until then.
    double scoreUploadFinishTime = -1.0;
    bool DidSucceed = false;

    bool HasLeaderboard() const { return leaderboard != nullptr; }
    // The board while it lives; null for achievement requests and once it has gone.
    PlatformLeaderboard* Board() const { return board ? leaderboard : nullptr; }
    void SetBoard(PlatformLeaderboard& value) {
        leaderboard = &value;
        board = value.Watch();
    }
    virtual bool IsUpload() const = 0;
    virtual bool IsAchievement() const = 0;
    bool IsDownload() const { return HasLeaderboard() && !IsUpload(); }
};

// The rule every store shares for an upload's end: once the store is done with it, the first poll records the
// time and the request ends at the first poll `delay` seconds or more after that. Answers whether it ended.
bool FinishUpload(StoreRequest& request, bool storePending, double now, double delay);

class StoreRequestQueue {
public:
    // The platform that owns the queue: how its store starts and finishes a request, and how a board's load ends
    // (its count from the store, `OnLoad(true)`, the score synchronisation).
    class Member {
    public:
        virtual ~Member() = default;
        virtual bool StartRequest(StoreRequest& request) = 0;
        virtual bool FinishRequest(StoreRequest& request) = 0;
        virtual void CompleteLeaderboardLoad(PlatformLeaderboard& leaderboard) = 0;
        // Told of each request taken off the queue: started or refused.
        virtual void RequestTaken(StoreRequest& request, bool started) {
            (void)request;
            (void)started;
        }
    };

    void AddRequest(std::unique_ptr<StoreRequest> request);
    // The board of the first queued request; null when the queue is empty, the first is an achievement request or
    // its board has gone.
    PlatformLeaderboard* NextLeaderboard() const;
    // Drops the queued requests of one board; the current request is untouched.
    void ClearLeaderboardRequests(const PlatformLeaderboard& leaderboard);
    // Ends a board's load: the flag falls, and the member completes it.
    void FinishLeaderboardLoad(Member& member, PlatformLeaderboard& leaderboard);
    bool IsLeaderboardDownloading(const PlatformLeaderboard& leaderboard) const;

    // Step 1 of the pump: polls the current request and, when it has finished, hands its outcome on. True when
    // a request finished.
    bool FinishCurrent(Member& member);
    // The outcome of a current request already found finished (for platforms that poll it themselves).
    void HandleFinishedCurrent(Member& member);
    // Step 2: starts queued requests while none is current and `canStart` holds.
    void StartNext(Member& member, const std::function<bool()>& canStart);
    // Both steps.
    void Pump(Member& member, const std::function<bool()>& canStart);

    // Drops every request (the current one too) without a word; `report` hears each dropped one first, current
    // first, then the queue in order.
    void DropAll(const std::function<void(StoreRequest&)>& report);

    StoreRequest* Current() const { return current.get(); }
    std::size_t QueuedCount() const { return requests.size(); }
    const StoreRequest& Queued(std::size_t index) const { return *requests.at(index); }
    bool IsRequestModifyingLeaderboard() const { return isRequestModifyingLeaderboard; }

private:
    void SupersedeBackgroundDownloads(const PlatformLeaderboard& leaderboard);
    bool HasQueuedRequestFor(const PlatformLeaderboard& leaderboard) const;

    std::deque<std::unique_ptr<StoreRequest>> requests;
    std::unique_ptr<StoreRequest> current;
    bool isRequestModifyingLeaderboard = false;
};
