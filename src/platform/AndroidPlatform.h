#pragma once
// The Android platform object, constructed over the desktop bridge in this build. Its Android plug-in objects
// (locale list, haptic engine, share sheet; platform/AndroidPluginObjects.h) are the desktop versions in the
// running game (a desktop has no haptic engine) and fakes in tests; without them (not on Android) the locale is the edition's default, haptics
// do nothing and pictures are not shared.
//
// The daily boards travel over the publisher's leaderboard web service, one request at a time: `Update` (every
// fixed step) finishes the current request and starts the next on the same step. A download ends when its reply
// has been read or its request failed (every request has a connect and a total time-out, so a server that hangs
// frees the queue too); an upload ends 1.2 s of real time after its first poll, its reply only logged when it
// comes. Replies are read on the same steps, after the queue. The device id and nickname sent are personal and
// never reach a log. Main thread only.

#include "engine/HttpClient.h"
#include "engine/LifeToken.h"
#include "platform/AndroidPluginObjects.h"
#include "platform/Platform.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class IPublisherIdentity;

class AndroidPlatform : public Platform {
public:
    // What a failed download (transfer error or unreadable reply) tells its board. `AsFailure` (the default):
    // the board's load failed, so it shows that it could not connect. `AsLoaded`: the board is told it loaded,
    // with whatever rows it then holds, as the edition's phones do.
    enum class FailedDownloadReport { AsFailure, AsLoaded };

    struct Services {
        // Makes the plug-in objects; empty: not on Android, none are made.
        std::function<AndroidPluginObjects()> makePluginObjects;
        // The publisher's bridge (not owned); null: the engine's device identifier, no nickname
        // ("defaultNameErr") and the default channel ("sundrel").
        IPublisherIdentity* publisher = nullptr;
        // Whether the player allows haptics (the profile's setting); empty: allowed.
        std::function<bool()> hapticsEnabled;
        // Seconds of real time since start-up; empty: the engine's.
        std::function<double()> realtime;
        // The device's unique identifier as the engine reports it; empty: DeviceIdentifier::Get.
        std::function<std::string()> deviceUniqueIdentifier;
        // The publisher's leaderboard service, scheme included ("http://host:port"); empty: every request fails
        // at once.
        std::string leaderboardBaseAddress;
        HttpClient::Options requestOptions{4000, 10000, 256 * 1024};
        FailedDownloadReport failedDownloads = FailedDownloadReport::AsFailure;
    };

    // The running game's: the desktop plug-in objects and the leaderboard host of the setting
    // QUELMIR_LEADERBOARD_HOST.
    AndroidPlatform();
    explicit AndroidPlatform(Services services);
    ~AndroidPlatform() override;

    // The setting QUELMIR_LEADERBOARD_HOST: the publisher's leaderboard service with its scheme (plain HTTP is
    // taken when it names none); empty when unset.
    static std::string ConfiguredLeaderboardBaseAddress();

    bool Start() override;
    void Update() override;
    std::string LocaleId() override;
    float GetMaximumAspectRatio() const override { return 1.7777778f; }
    bool HasSocialLeaderboard() const override { return false; }
    bool HasPersistentLeaderboard() const override { return false; }
    // True where the plug-in has a haptic object (every phone); the desktop bridge has none.
    bool HasHapticEngine() const override { return plugin.hapticEngine != nullptr; }
    void TriggerHapticEvent(HapticEventType type) override;
    // The stored flag; keeping the screen awake waits for the engine's screen-sleep control.
    bool IsIdleTimerDisabled() const override { return idleTimerDisabled; }
    void SetIsIdleTimerDisabled(bool value) override { idleTimerDisabled = value; }

    // Queues an upload of a daily board's score; a city board is refused ("[UploadScore] isn't challange").
    bool UploadScore(PlatformLeaderboard& leaderboard, int score, int dayCount, bool force) override;
    // Queues a download of a daily board. The service keeps no city boards: one is answered on the next step,
    // as a failed load, and never sent.
    bool DownloadScores(PlatformLeaderboard& leaderboard, bool lowPriority) override;

    // Written through the share object and offered on the share sheet; false without one.
    bool SaveScreenshot(const PngImage& picture, const CityDefinition* city, const std::string& tag) override;
    bool SaveGIF(std::span<const std::uint8_t> gifData, const std::string& tag) override;
    // The share sheet tells the player itself, so no "saved" text is shown after a photo or a replay.
    LocalizedString GIFMessage() const override;
    LocalizedString ScreenshotMessage() const override;

    // Writes the bytes to the path and offers the file on the share sheet; false (logged) when it fails.
    bool ShareFile(std::span<const std::uint8_t> fileData, const std::string& filepath, const std::string& mimetype);

    struct PlatformRequest {
        enum class Type { UploadScore = 0, DownloadLocalScore = 1, DownloadScores = 2, SetAchievement = 3 };
        Type type = Type::DownloadScores;
        PlatformLeaderboard* leaderboard = nullptr; // not owned; touched only while `board` sees it alive
        LifeWatch board;
        int score = 0;
        bool lowPriority = false;
        double scoreUploadFinishTime = -1.0; // real time of an upload's first poll
        bool DidSucceed = false;             // the done mark, whatever the outcome
        bool loadSucceeded = false;          // a download read whole
        std::shared_ptr<HttpRequest> web;    // the request in flight, until its reply has been handled
        std::string deviceId;                // the device id a download asked with (finds the LOCAL row)
        std::string nickname;                // kept from logs
    };
    static std::unique_ptr<PlatformRequest> UploadScoreRequest(PlatformLeaderboard& leaderboard, int score);
    static std::unique_ptr<PlatformRequest> DownloadScoresRequest(PlatformLeaderboard& leaderboard, bool lowPriority);
    // Queues a request: a low-priority one at the end, any other before the first low-priority one.
    void AddRequest(std::unique_ptr<PlatformRequest> request);

    // For tests and the changelog's status: the waiting requests, the one in progress.
    std::size_t QueuedRequestCount() const { return requests.size(); }
    const PlatformRequest* CurrentRequest() const { return currentRequest.get(); }
    // Requests whose web reply is still awaited (the current one, uploads that already ended).
    std::size_t AwaitedReplyCount() const;

    bool HasPluginObjects() const { return plugin.locale || plugin.hapticEngine || plugin.shareTool; }

private:
    void StartRequest(PlatformRequest& request);
    bool FinishRequest(PlatformRequest& request);
    void StartUpload(PlatformRequest& request);
    void StartDownload(PlatformRequest& request);
    // Reads the replies that came in: for the current request and for uploads that already ended.
    void ResumeRoutines();
    void EndUpload(PlatformRequest& request);
    void EndDownload(PlatformRequest& request);
    std::string DeviceId();
    double Now() const;
    HttpClient& Http();
    // `text` with the device id and nickname put out of sight, cut to one line of at most 512 bytes.
    std::string ForLog(std::string text, const PlatformRequest& request) const;

    Services services;
    AndroidPluginObjects plugin;
    // Made with the first request, so that a platform that never asks starts no HTTP library.
    std::unique_ptr<HttpClient> http;
    bool idleTimerDisabled = false;
    std::deque<std::unique_ptr<PlatformRequest>> requests;
    std::unique_ptr<PlatformRequest> currentRequest;
    // Uploads that ended while their reply was still on its way.
    std::vector<std::unique_ptr<PlatformRequest>> finishedUploads;
    // City boards to answer on the next step.
    std::vector<std::pair<PlatformLeaderboard*, LifeWatch>> refusedDownloads;
};

// The service-less platform and the desktop store variants stand in their own header.
#include "platform/DRMFreePlatform.h"
