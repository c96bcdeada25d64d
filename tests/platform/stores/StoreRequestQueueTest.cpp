// The store platforms' request queue: priority insertion, one request at a time, one load for a board's downloads
// queued back to back, failures and refusals, and boards that go while their requests wait.

#include "platform/stores/StoreRequestQueue.h"
#include "StoreFakes.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// A request with a label and a script: whether the store takes it, how many polls it runs for, its outcome.
struct ScriptedRequest final : StoreRequest {
    std::string label;
    // With this and achievement both false the request counts as a download.
    bool upload = false;
    bool achievement = false;
    bool takes = true;
    // How many times the request answers "not yet": 0 finishes on the first poll, 2 on the third.
    int polls = 0;
    bool succeeds = true;
    bool IsUpload() const override { return upload; }
    bool IsAchievement() const override { return achievement; }
};

// Filled by position, so {'d', "a1", true, true, 2} is a low-priority download of board a that the
// store takes and that finishes on its third poll. Keep the field order when adding to it.
struct Step {
    char kind;          // 'd' download, 'u' upload, 'a' achievement
    const char* label;  // also the board: its first letter
    bool low = false;
    bool takes = true;
    int polls = 0;
    bool succeeds = true;
};

// Stands in for a platform: it plays each request's script and writes every call from the queue
// into the trail. It never calls OnLoad, so any load result a board records comes from the queue
// itself.
class Member final : public StoreRequestQueue::Member {
public:
    bool StartRequest(StoreRequest& request) override {
        // The cast holds because Add puts nothing but ScriptedRequests into the queue.
        auto& r = static_cast<ScriptedRequest&>(request);
        trail.push_back((r.takes ? "start " : "refuse ") + r.label);
        return r.takes;
    }
    bool FinishRequest(StoreRequest& request) override {
        auto& r = static_cast<ScriptedRequest&>(request);
        if (r.polls-- > 0) {
            return false;
        }
        // Set before answering true, since the queue decides by it whether the board's load goes
        // on or fails.
        r.DidSucceed = r.succeeds;
        trail.push_back("finish " + r.label);
        return true;
    }
    void CompleteLeaderboardLoad(PlatformLeaderboard& board) override { trail.push_back("complete " + board.Id()); }
    std::vector<std::string> trail;
};

class StoreRequestQueueTest : public ::testing::Test {
protected:
    // Creates a board the first time its letter is used, so all steps with the same first letter
    // share one board. The map owns it, and erasing the entry destroys the board while requests
    // may still refer to it.
    StoreBoard& Board(char name) {
        auto& slot = boards[name];
        if (!slot) {
            slot = std::make_unique<StoreBoard>(std::string(1, name));
        }
        return *slot;
    }
    void Add(const Step& step) {
        auto request = std::make_unique<ScriptedRequest>();
        request->label = step.label;
        request->upload = step.kind == 'u';
        request->achievement = step.kind == 'a';
        // An achievement belongs to no board, so its label's letter creates none.
        if (step.kind != 'a') {
            request->SetBoard(Board(step.label[0]));
        }
        request->lowPriority = step.low;
        request->takes = step.takes;
        request->polls = step.polls;
        request->succeeds = step.succeeds;
        queue.AddRequest(std::move(request));
    }
    // Lists the waiting requests from front to back; the one under way is not among them.
    std::vector<std::string> Order() const {
        std::vector<std::string> order;
        for (std::size_t i = 0; i < queue.QueuedCount(); ++i) {
            order.push_back(static_cast<const ScriptedRequest&>(queue.Queued(i)).label);
        }
        return order;
    }
    // Pumps until nothing is left, recording "| " between steps.
    void RunToEnd() {
        // The limit of 50 steps makes a queue that never empties show up as a wrong trail instead
        // of a hang.
        for (int step = 0; step < 50 && (queue.Current() || queue.QueuedCount() > 0); ++step) {
            queue.Pump(member, nullptr);
            member.trail.push_back("|");
        }
    }

    StoreRequestQueue queue;
    Member member;
    std::map<char, std::unique_ptr<StoreBoard>> boards;
};

TEST_F(StoreRequestQueueTest, NormalRequestsGoAheadOfWaitingLowPriorityOnesInTheirOwnOrder) {
    struct Case {
        const char* name;
        std::vector<Step> adds;
        std::vector<std::string> order;
    };
    // In the third case b1 and b2 wait as low priority, so x1 goes in behind a1 and c1 behind x1,
    // both ahead of b1, which gives a1, x1, c1, b1, b2.
    const Case cases[] = {
        {"first in, first out", {{'d', "a1"}, {'d', "b1"}, {'u', "c1"}}, {"a1", "b1", "c1"}},
        {"low waits at the end", {{'d', "a1", true}, {'d', "b1"}, {'d', "c1", true}}, {"b1", "a1", "c1"}},
        {"normal behind normal, ahead of low",
         {{'d', "a1"}, {'d', "b1", true}, {'d', "b2", true}, {'a', "x1"}, {'u', "c1"}},
         {"a1", "x1", "c1", "b1", "b2"}},
        {"all low keep their order", {{'d', "a1", true}, {'d', "b1", true}}, {"a1", "b1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreRequestQueue fresh;
        // Gives the case an empty queue; the previous one, with whatever it still holds, is
        // destroyed at the end of this round.
        std::swap(queue, fresh);
        for (const Step& step : c.adds) {
            Add(step);
        }
        EXPECT_EQ(Order(), c.order);
    }
}

TEST_F(StoreRequestQueueTest, TheCurrentRequestIsNeverDisplacedAndTheNextStartsOnTheStepTheLastFinishes) {
    // Low priority and two unfinished polls: a1 is still running when b1 arrives, and b1 would go
    // ahead of it if it were only waiting.
    Add({'d', "a1", true, true, 2});
    queue.Pump(member, nullptr);
    Add({'d', "b1"});
    EXPECT_EQ(static_cast<ScriptedRequest*>(queue.Current())->label, "a1");
    RunToEnd();
    // The first pump was made outside RunToEnd and leaves no mark. The two unfinished polls give
    // the two bare marks, then a1's end, the board's completion and b1's start all fall in one
    // step.
    EXPECT_EQ(member.trail, (std::vector<std::string>{"start a1", "|", "|", "finish a1", "complete a",
                                                       "start b1", "|", "finish b1", "complete b", "|"}));
}

TEST_F(StoreRequestQueueTest, ABoardsDownloadsQueuedBackToBackMakeOneLoad) {
    struct Case {
        const char* name;
        std::vector<Step> adds;
        std::vector<std::string> trail; // the member's, without the step marks
        // What each board should hear through OnLoad; one not listed should hear nothing. Success
        // shows up as "complete" in the trail, so only failures appear here.
        std::map<char, std::vector<bool>> loads;
    };
    // A load stays open while the next request is for the same board, and completes once when it
    // is not. A refusal does not fail a load that has already fetched something: with a1 done and
    // a2 refused, a still completes. Only when a1 and a2 are both refused does a hear a single
    // false.
    const Case cases[] = {
        {"three downloads, one completion",
         {{'d', "a1"}, {'d', "a2"}, {'d', "a3"}},
         {"start a1", "finish a1", "start a2", "finish a2", "start a3", "finish a3", "complete a"},
         {}},
        {"two boards, each completed once",
         {{'d', "a1"}, {'d', "a2"}, {'d', "b1"}},
         {"start a1", "finish a1", "start a2", "finish a2", "complete a", "start b1", "finish b1", "complete b"},
         {}},
        {"a failure drops the board's others and fails once; the next board runs",
         {{'d', "a1", false, true, 0, false}, {'d', "a2"}, {'d', "b1"}},
         {"start a1", "finish a1", "start b1", "finish b1", "complete b"},
         {{'a', {false}}}},
        {"a refused last download completes the load in progress",
         {{'d', "a1"}, {'d', "a2", false, false}},
         {"start a1", "finish a1", "refuse a2", "complete a"},
         {}},
        {"a refused download in the middle is dropped silently",
         {{'d', "a1"}, {'d', "a2", false, false}, {'d', "a3"}},
         {"start a1", "finish a1", "refuse a2", "start a3", "finish a3", "complete a"},
         {}},
        {"a board whose every download is refused is not left loading",
         {{'d', "a1", false, false}, {'d', "a2", false, false}, {'d', "b1"}},
         {"refuse a1", "refuse a2", "start b1", "finish b1", "complete b"},
         {{'a', {false}}}},
        {"an upload completes nothing and reports nothing",
         {{'u', "a1"}, {'u', "b1", false, false}},
         {"start a1", "finish a1", "refuse b1"},
         {}},
        {"an upload between a board's downloads ends the load after it",
         {{'d', "a1"}, {'u', "a2"}, {'d', "b1"}},
         {"start a1", "finish a1", "start a2", "finish a2", "complete a", "start b1", "finish b1", "complete b"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreRequestQueue fresh;
        std::swap(queue, fresh);
        // The member and the boards are shared by all cases, so calls and loads of the previous
        // one have to go first.
        member.trail.clear();
        boards.clear();
        for (const Step& step : c.adds) {
            Add(step);
        }
        RunToEnd();
        std::vector<std::string> trail;
        // The step marks are dropped because these cases are about the order of calls, not the
        // pump they fall on.
        for (const std::string& line : member.trail) {
            if (line != "|") {
                trail.push_back(line);
            }
        }
        EXPECT_EQ(trail, c.trail);
        for (auto& [name, board] : boards) {
            const auto expected = c.loads.find(name);
            EXPECT_EQ(board->loads, expected == c.loads.end() ? std::vector<bool>{} : expected->second) << name;
        }
        // Once everything has run, no board may still count as being loaded, whichever way its
        // requests ended.
        EXPECT_FALSE(queue.IsRequestModifyingLeaderboard());
    }
}

TEST_F(StoreRequestQueueTest, ANormalDownloadReplacesTheBoardsBackgroundDownloads) {
    struct Case {
        const char* name;
        // The single pump starts the first of these, so the steps in "after" meet one request
        // under way and the rest waiting.
        std::vector<Step> before; // added, then one pump
        std::vector<Step> after;
        std::vector<std::string> trail;
    };
    // In the first case aN removes the waiting a1 and a2 but not b1, and aM joins aN's load
    // instead of replacing it. A request already started cannot be removed, so in the second case
    // a1 runs out without completing a. In the last case b1 goes ahead of the low a2 and splits
    // a's downloads, so a completes twice.
    const Case cases[] = {
        {"queued ones are dropped; another board's stay behind",
         {{'u', "x1", false, true, 1}, {'d', "b1", true}, {'d', "a1", true}, {'d', "a2", true}},
         {{'d', "aN"}, {'d', "aM"}},
         {"start x1", "finish x1", "start aN", "finish aN", "start aM", "finish aM", "complete a", "start b1",
          "finish b1", "complete b"}},
        {"one under way ends without completing the board; the fresh load completes it once",
         {{'d', "a1", true, true, 1}, {'d', "a2", true}},
         {{'d', "aN"}, {'d', "aM"}},
         {"start a1", "finish a1", "start aN", "finish aN", "start aM", "finish aM", "complete a"}},
        {"a failed one under way fails nothing",
         {{'d', "a1", true, true, 1, false}},
         {{'d', "aN"}},
         {"start a1", "finish a1", "start aN", "finish aN", "complete a"}},
        {"an upload of the board leaves its background downloads",
         {{'d', "a1", true, true, 1}, {'d', "a2", true}},
         {{'u', "aU"}},
         {"start a1", "finish a1", "start aU", "finish aU", "start a2", "finish a2", "complete a"}},
        {"a normal download of another board leaves them",
         {{'d', "a1", true, true, 1}, {'d', "a2", true}},
         {{'d', "b1"}},
         {"start a1", "finish a1", "complete a", "start b1", "finish b1", "complete b", "start a2", "finish a2",
          "complete a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreRequestQueue fresh;
        std::swap(queue, fresh);
        member.trail.clear();
        boards.clear();
        for (const Step& step : c.before) {
            Add(step);
        }
        queue.Pump(member, nullptr);
        for (const Step& step : c.after) {
            Add(step);
        }
        RunToEnd();
        std::vector<std::string> trail;
        for (const std::string& line : member.trail) {
            if (line != "|") {
                trail.push_back(line);
            }
        }
        EXPECT_EQ(trail, c.trail);
        for (auto& [name, board] : boards) {
            // Covers the failed a1 as well: once replaced, its failure must not reach a board
            // whose fresh load is still to come.
            EXPECT_EQ(board->loads, std::vector<bool>{}) << name << " heard of a superseded download";
        }
    }
}

TEST_F(StoreRequestQueueTest, ABoardIsDownloadingFromItsFirstQueuedRequestToTheEndOfItsLast) {
    Add({'d', "a1", false, true, 1});
    Add({'d', "a2"});
    Add({'d', "b1"});
    std::vector<bool> seen;
    for (int step = 0; step < 4; ++step) {
        // Asked before each pump, so the first answer is for a board whose requests are all still
        // waiting.
        seen.push_back(queue.IsLeaderboardDownloading(Board('a')));
        queue.Pump(member, nullptr);
    }
    seen.push_back(queue.IsLeaderboardDownloading(Board('a')));
    // a1 ends on the third step, when a2 starts; a2 ends on the fourth, when b1 starts.
    EXPECT_EQ(seen, (std::vector<bool>{true, true, true, true, false}));
}

TEST_F(StoreRequestQueueTest, NothingStartsWhileTheStartConditionFails) {
    Add({'d', "a1"});
    bool ready = false;
    // The condition is asked when a request could start, and a1 stays in the queue while it is
    // false. The lambda reads ready by reference, so the second pump sees the change.
    queue.Pump(member, [&] { return ready; });
    EXPECT_EQ(queue.Current(), nullptr);
    ready = true;
    queue.Pump(member, [&] { return ready; });
    EXPECT_EQ(member.trail, std::vector<std::string>{"start a1"});
}

TEST_F(StoreRequestQueueTest, ABoardThatGoesIsNeverTouchedAgain) {
    Add({'d', "a1", false, true, 1});
    Add({'d', "a2"});
    Add({'d', "b1"});
    queue.Pump(member, nullptr);
    // Destroys board a while a1 is under way and a2 still waits, so the queue must notice this
    // before using either request's board.
    boards.erase('a');
    RunToEnd();
    // a1 still finishes with its store; a2 is dropped unstarted; nothing reaches the gone board.
    EXPECT_EQ(member.trail, (std::vector<std::string>{"start a1", "|", "finish a1", "start b1", "|", "finish b1",
                                                       "complete b", "|"}));
}

TEST_F(StoreRequestQueueTest, TheUploadRuleWaitsItsDelayFromTheFirstPollThatFindsTheStoreDone) {
    struct Case {
        double delay;
        std::vector<std::pair<double, bool>> polls; // time, store pending
        int finishedAt;                             // index of the poll that ends it
    };
    // In the first case the store is done at 5.0, so 5.9 is too early and 6.0 ends it. In the
    // third the wait starts at 0.0, and the pending poll at 1.4 holds the upload back without
    // restarting it, so 1.6 ends it. In the last, the polls at 0.1 to 0.3 must not move the start,
    // or 1.5 would come too early.
    const Case cases[] = {
        {1.0, {{0.0, true}, {5.0, false}, {5.9, false}, {6.0, false}}, 3},
        {1.2, {{0.0, false}, {1.1, false}, {1.2, false}}, 2},
        {1.5, {{0.0, false}, {1.4, true}, {1.6, false}}, 2},
        {1.5, {{0.0, false}, {0.1, false}, {0.2, false}, {0.3, false}, {1.5, false}}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delay);
        // A new request for each case, because the start of the wait has to be remembered from one
        // poll to the next.
        ScriptedRequest request;
        int finished = -1;
        // Stops at the first poll that ends the upload, so finished holds its index, or -1 if none
        // did.
        for (std::size_t i = 0; i < c.polls.size() && finished < 0; ++i) {
            // The table gives time before pending, while FinishUpload takes pending first.
            if (FinishUpload(request, c.polls[i].second, c.polls[i].first, c.delay)) {
                finished = static_cast<int>(i);
            }
        }
        EXPECT_EQ(finished, c.finishedAt);
        EXPECT_TRUE(request.DidSucceed);
    }
}

} // namespace
