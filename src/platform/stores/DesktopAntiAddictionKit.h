#pragma once
// Our own stand-in for the anti-addiction kit on the desktop, with the native plug-in's answers (login check
// and login). It keeps the real-name registrations of this run in memory, answers on a thread of its own as the
// real kit does, and counts play time from each login: when the limit is set and runs out it answers the time
// limit. Its "real-name window" registers the player at once with a made-up identity code (or fails, when told
// to). Tests script it: the outcome of the registration, registrations made beforehand, and any raw result.

#include "platform/stores/AntiAddiction.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class DesktopAntiAddictionKit final : public AntiAddiction::StandAlone::IAntiAddictionKit {
public:
    using Clock = std::chrono::steady_clock;

    struct Settings {
        // Play time allowed from each login; none: no limit.
        std::optional<std::chrono::milliseconds> playTimeLimit;
        // Whether the real-name window registers the player (1010) or fails (1015).
        bool realNameSucceeds = true;
    };

    DesktopAntiAddictionKit();
    explicit DesktopAntiAddictionKit(Settings settings);
    ~DesktopAntiAddictionKit() override;
    DesktopAntiAddictionKit(const DesktopAntiAddictionKit&) = delete;
    DesktopAntiAddictionKit& operator=(const DesktopAntiAddictionKit&) = delete;

    void init(const AntiAddiction::StandAlone::AntiAddictionHandler& handler) override;
    void resetFunctionConfig(bool useSdkRealName, bool useSdkPaymentLimit, bool useSdkOnlineTimeLimit) override;
    void getFunctionConfig(bool useSdkRealName, bool useSdkPaymentLimit, bool useSdkOnlineTimeLimit,
                           bool showSwitchAccountButton) override;
    void updateUserType(std::int32_t userType) override;
    void logout() override;
    std::int32_t getUserType(const std::string& userId) override;
    void checkPayLimit(std::int32_t price) override;
    void paySuccess(std::int32_t price) override;
    std::int32_t checkCurrentPayLimit(std::int32_t price) override;
    void checkChatLimit() override;
    void openRealName() override;
    void onResume() override;
    void onStop() override;
    void login(const std::string& userId, std::int32_t userType, const std::string& pi) override;
    void checkLogin(const std::string& userId) override;
    void saveBizIdAndSku(const std::string& bizId, const std::string& sku) override;
    void closeCheckID() override;

    // ---- Script (any thread) ----
    void SetRealNameSucceeds(bool value);
    void SetPlayTimeLimit(std::optional<std::chrono::milliseconds> value);
    // The player `userId` is registered under identity code `pi` already.
    void Register(const std::string& userId, const std::string& pi);
    // Delivers a raw result from the kit's thread.
    void Deliver(std::int32_t code, const std::string& message);
    // Waits until every answer due by now has been delivered (at most `limit`); true when none is left due.
    bool WaitIdle(std::chrono::milliseconds limit = std::chrono::milliseconds(2000));

    // What the game asked of the kit, in order (identity codes left out), for tests and the log.
    std::vector<std::string> Calls() const;
    bool IsInitialised() const;
    std::optional<std::string> LoggedInUser() const;
    bool OnlineTimeLimitEnabled() const;

private:
    struct Answer {
        Clock::time_point due;
        std::int32_t code;
        std::string message;
        std::uint64_t session; // 0: always; otherwise dropped once the login session changes
    };

    void Post(std::int32_t code, std::string message, Clock::duration delay = {}, std::uint64_t session = 0);
    void Record(std::string call);
    void Run();
    std::string MakeIdentity();

    Settings settings;
    mutable std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::optional<AntiAddiction::StandAlone::AntiAddictionHandler> handler;
    std::vector<Answer> answers; // sorted by due time, earliest first
    std::map<std::string, std::string> registrations; // user id -> identity code
    std::optional<std::string> checkingUser;          // the user of the last login check
    std::optional<std::string> loggedInUser;
    std::uint64_t session = 0; // bumped by every login and logout
    bool onlineTimeLimit = false;
    // While the application is paused the play time stands still: what was left of the limit.
    std::optional<Clock::duration> pausedRemaining;
    int delivering = 0;
    int identitiesMade = 0;
    std::vector<std::string> calls;
    bool quitting = false;
    std::thread worker;
};
