#pragma once
// Drives the edition's achievement panel: builds the model and the icon grid once, and at each refresh judges the
// edition's six achievement kinds against the profile and the cities, writes the results into the profile's
// achievement records, tells the publisher's analytics which achievements were newly reached, shows how many are
// complete and saves the profile. It also sends the number of completed achievements to the publisher's
// statistics host and shows the share of players the player has passed.
//
// The statistics host is the setting QUELMIR_PUBLISHER_STATS_HOST: an address, https and port 8080 unless it names
// its own; with none the request fails at once (the label hides). The request has a connect and a total time-out
// and a bounded reply; its reply is read on the frame that polls it (`Poll`, once a frame by the overview screen).
// Main thread only.

#include "content/GameMode.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Achievement;
class AchievementDefinition;
class HttpClient;
class HttpRequest;
class PellwickTable;

class AchievementController {
public:
    static constexpr const char* StatisticsPath = "/addiction/public/index.php/vosk/achievement/voskAchieveScale";
    static constexpr const char* StatisticsHostSetting = "QUELMIR_PUBLISHER_STATS_HOST";
    static constexpr int StatisticsPort = 8080;
    static constexpr long ConnectTimeoutMs = 4000;
    static constexpr long TotalTimeoutMs = 10000;
    static constexpr std::size_t MaxReplyBytes = 16 * 1024;

    // The controller, made on first use (with the name table read then).
    static AchievementController& Instance();
    static bool HasInstance();
    // Drops the controller and its requests, and clears IsInitDone (the application's end, tests).
    static void ResetInstance();
    static bool IsInitDone() { return isInitDone; }

    void InitController();
    void UpdateController();
    void CheckCityUnlockAchievement();
    void CheckAchievementA();
    void CheckAchievementB();
    void CheckAchievementC();
    void CheckAchievementD();
    void CheckAchievementE();
    void CountTheAchieve();
    void UploadLoacalSurpass();
    // Reads the replies that came in.
    void Poll();
    // The statistics address from the setting; empty when none is set.
    static std::string StatisticsUrl();
    // The shown figure of a reply's "data": 100 times the number, at most seven significant digits; none when the
    // reply holds no such number.
    static std::optional<std::string> SurpassFigure(const std::string& replyBody);

    bool hasNewAchiveComplete = false;
    int localCompleteCount = 0;
    std::string localSurpass;
    // The name table that picks the ids of analytics events ("CityNameEnToCnDic" unless set).
    const PellwickTable& NameTable() const;
    void SetNameTable(const PellwickTable& table);
    int RequestsInFlight() const;

    ~AchievementController();

private:
    AchievementController();
    void MarkComplete(const AchievementDefinition& definition, Achievement& record, std::optional<GameMode> eventMode);
    void SendAchievementEvent(const std::string& id);
    void SendModeEvent(const std::string& id, GameMode mode);
    std::string AnalyticsId(const std::string& key) const;

    static bool isInitDone;
    std::unique_ptr<PellwickTable> dic;
    std::unique_ptr<HttpClient> client;
    std::vector<std::shared_ptr<HttpRequest>> requests; // in flight, oldest first
};
