/*
 * Answers calls from plain public fields and keeps a record of what was asked, so a test sets a
 * field, runs the code and reads the record. The leaderboard and the identity each hold their own
 * state. The three Android objects hold only a reference to one shared AndroidCalls, which carries
 * their answers, their failure switch and one call list, so the order between haptics and sharing
 * can be checked too. That AndroidCalls has to outlive the objects made from it.
 */
#pragma once
// Recording fakes of what stands under and beside the platform object: a score board, the publisher's
// identity, and the three Android plug-in objects. Tests script their answers and failures and read back what
// was asked, in order.

#include "platform/AndroidPluginObjects.h"
#include "platform/PlatformLeaderboard.h"
#include "platform/PublisherIdentity.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class FakeLeaderboard : public PlatformLeaderboard {
public:
    explicit FakeLeaderboard(std::string boardId, std::optional<std::string> challengeId = std::nullopt)
        : id(std::move(boardId)), dailyChallengeId(std::move(challengeId)) {}

    const std::string& Id() const override { return id; }
    const std::optional<std::string>& DailyChallengeId() const override { return dailyChallengeId; }
    int EntryCount() const override { return static_cast<int>(rows.size()); }
    void Clear() override {
        // Only the rows go; `count` and `loads` keep their values. `clears` tells an emptied board
        // from one that was never cleared.
        rows.clear();
        ++clears;
    }
    void AddEntry(PlatformLeaderboardRow row) override { rows.push_back(std::move(row)); }
    void SetCount(int value) override { count = value; }
    void OnLoad(bool success) override { loads.push_back(success); }

    std::string id;
    std::optional<std::string> dailyChallengeId;
    std::vector<PlatformLeaderboardRow> rows;
    int count = -2;
    int clears = 0;
    std::vector<bool> loads;
};

struct FakePublisherIdentity : IPublisherIdentity {
    std::string deviceId = "device 7";
    std::string nickname = "defaultNameErr";
    std::string channel = "sundrel";
    std::string DeviceId() override { return deviceId; }
    std::string Nickname() override { return nickname; }
    std::string Channel() override { return channel; }
    // As the bridge: the stored nickname at once; otherwise the request waits in `pendingNickname` (a later one
    // replaces it) until the test answers it.
    std::function<void(const std::string&)> pendingNickname;
    int nicknameRequests = 0;
    void RequestNickname(std::function<void(const std::string&)> done) override {
        ++nicknameRequests;
        // The text "defaultNameErr" means that no nickname is stored. With another name `done`
        // runs before this method returns; otherwise nothing is called until the test does so.
        // `nicknameRequests` goes up in both cases.
        if (nickname != "defaultNameErr") {
            done(nickname);
        } else {
            pendingNickname = std::move(done);
        }
    }
};

// What the fake plug-in objects were asked, in order ("positive", "light", "negative", "share <path> <mime>
// <title>", ...).
struct AndroidCalls {
    std::vector<std::string> calls;
    std::vector<std::string> locales;
    bool fail = false; // every call raises AndroidException
    std::string photoPath;
    std::string moviePath;
};

class FakeAndroidLocale : public IAndroidLocale {
public:
    explicit FakeAndroidLocale(AndroidCalls& c) : calls(c) {}
    int getLocaleCount() override {
        Check();
        return static_cast<int>(calls.locales.size());
    }
    std::string getLocale(int index) override {
        Check();
        // An index outside the list raises std::out_of_range, not AndroidException; a negative one
        // becomes a huge size and ends the same way.
        return calls.locales.at(static_cast<std::size_t>(index));
    }

private:
    void Check() {
        if (calls.fail) {
            throw AndroidException("java.lang.IllegalStateException: no locales");
        }
    }
    AndroidCalls& calls;
};

class FakeAndroidHaptics : public IAndroidHapticEngine {
public:
    explicit FakeAndroidHaptics(AndroidCalls& c) : calls(c) {}
    void performPositiveFeedback() override { Record("positive"); }
    void performLightFeedback() override { Record("light"); }
    void performNegativeFeedback() override { Record("negative"); }

private:
    void Record(const char* what) {
        // The throw comes before the record, so a failed call leaves nothing in `calls`.
        if (calls.fail) {
            throw AndroidException("java.lang.SecurityException: no vibrate permission");
        }
        calls.calls.push_back(what);
    }
    AndroidCalls& calls;
};

class FakeAndroidShareTool : public IAndroidShareTool {
public:
    explicit FakeAndroidShareTool(AndroidCalls& c) : calls(c) {}
    // The two paths are answered even while `fail` is set; of this class's methods, shareFile is
    // the one that raises.
    std::string getPhotoPath() override { return calls.photoPath; }
    std::string getMoviePath() override { return calls.moviePath; }
    void shareFile(const std::string& path, const std::string& mimeType, const std::string& title) override {
        if (calls.fail) {
            throw AndroidException("android.content.ActivityNotFoundException: no share target");
        }
        // Joined with single spaces: path a.gif, type image/gif and title Replay give "share a.gif
        // image/gif Replay".
        calls.calls.push_back("share " + path + " " + mimeType + " " + title);
    }

private:
    AndroidCalls& calls;
};

// The three objects refer to the caller's `calls`, so settings changed after this function returns
// still take effect.
inline AndroidPluginObjects FakeAndroidPluginObjects(AndroidCalls& calls) {
    AndroidPluginObjects objects;
    objects.locale = std::make_unique<FakeAndroidLocale>(calls);
    objects.hapticEngine = std::make_unique<FakeAndroidHaptics>(calls);
    objects.shareTool = std::make_unique<FakeAndroidShareTool>(calls);
    return objects;
}
