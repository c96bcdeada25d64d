#pragma once
// The bridge to the publisher's Android activity plug-in (china/PublisherPlugin.h): the distribution channel,
// the device id, the player's nickname (needed for the daily boards), leaving the game, the plug-in's pages and
// pop-up, missions and analytics events. The plug-in answers through engine messages to the scene object named
// "InteractiveManager" (SendMessage), which run the method of that name here.
//
// The plug-in is bound on first use through the installed binder (the publisher activity's "getInstance"); a
// binder that fails passes its error to the caller of Instance and binds nothing, so the next use tries again.
// The nickname is the player preference "playerNikeName"; while none is stored it reads "defaultNameErr".
// The device id and nickname are personal: nothing here logs them. Main thread only.

#include "engine/EnumTable.h"
#include "platform/PublisherIdentity.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class IPublisherPlugin;

enum class StatisticEnum : int {
    D_xinshou_click = 0,
    D_xinshou_exit = 1,
    D_jiaocheng_click = 2,
    zhengchang_mode_select = 3,
    jixian_mode_select = 4,
    kaifang_mode_select = 5,
    chuangyi_mode_select = 6,
    zhengchang_city_start = 7,
    jixian_city_start = 8,
    kaifang_city_start = 9,
    chuangyi_city_start = 10,
    zhengchang_city_end = 11,
    jixian_city_end = 12,
    kaifang_city_end = 13,
    chuangyi_city_end = 14,
    zhengchang_city_exit = 15,
    jixian_city_exit = 16,
    kaifang_city_exit = 17,
    chuangyi_city_exit = 18,
    achieve_complete = 19,
    newAchieve_click = 20,
    achieve_click = 21,
    achieveInfo_click = 22,
    achieveInfo_mode_click = 23,
    dailyChanlenge_start = 24,
    dailyChanlenge_end = 25
};

template <> struct EnumInfo<StatisticEnum> {
    static constexpr bool isFlags = false;
    static constexpr EnumEntry<StatisticEnum> entries[] = {
        {StatisticEnum::D_xinshou_click, "D_xinshou_click"},
        {StatisticEnum::D_xinshou_exit, "D_xinshou_exit"},
        {StatisticEnum::D_jiaocheng_click, "D_jiaocheng_click"},
        {StatisticEnum::zhengchang_mode_select, "zhengchang_mode_select"},
        {StatisticEnum::jixian_mode_select, "jixian_mode_select"},
        {StatisticEnum::kaifang_mode_select, "kaifang_mode_select"},
        {StatisticEnum::chuangyi_mode_select, "chuangyi_mode_select"},
        {StatisticEnum::zhengchang_city_start, "zhengchang_city_start"},
        {StatisticEnum::jixian_city_start, "jixian_city_start"},
        {StatisticEnum::kaifang_city_start, "kaifang_city_start"},
        {StatisticEnum::chuangyi_city_start, "chuangyi_city_start"},
        {StatisticEnum::zhengchang_city_end, "zhengchang_city_end"},
        {StatisticEnum::jixian_city_end, "jixian_city_end"},
        {StatisticEnum::kaifang_city_end, "kaifang_city_end"},
        {StatisticEnum::chuangyi_city_end, "chuangyi_city_end"},
        {StatisticEnum::zhengchang_city_exit, "zhengchang_city_exit"},
        {StatisticEnum::jixian_city_exit, "jixian_city_exit"},
        {StatisticEnum::kaifang_city_exit, "kaifang_city_exit"},
        {StatisticEnum::chuangyi_city_exit, "chuangyi_city_exit"},
        {StatisticEnum::achieve_complete, "achieve_complete"},
        {StatisticEnum::newAchieve_click, "newAchieve_click"},
        {StatisticEnum::achieve_click, "achieve_click"},
        {StatisticEnum::achieveInfo_click, "achieveInfo_click"},
        {StatisticEnum::achieveInfo_mode_click, "achieveInfo_mode_click"},
        {StatisticEnum::dailyChanlenge_start, "dailyChanlenge_start"},
        {StatisticEnum::dailyChanlenge_end, "dailyChanlenge_end"}};
};

class InteractiveManager {
public:
    using Action = std::function<void()>;
    // Hands out the plug-in object; throws when there is none to bind.
    using PluginBinder = std::function<std::shared_ptr<IPublisherPlugin>()>;
    // An analytics payload: pairs in the order they were added.
    using Datas = std::vector<std::pair<std::string, std::string>>;
    // A calendar date and time, read as written (no time zone).
    using DateTime = std::chrono::sys_time<std::chrono::microseconds>;

    static constexpr const char* ObjectName = "InteractiveManager";
    static constexpr const char* NicknamePreference = "playerNikeName";
    static constexpr const char* NoNickname = "defaultNameErr";
    static constexpr const char* DefaultChannel = "sundrel";

    // Puts `binder` in place (empty: none, so binding fails) and answers the one it replaced.
    static PluginBinder InstallPluginBinder(PluginBinder binder);
    // The single bridge, made on first use; binds the plug-in when it is not bound, and passes a failure on
    // (std::runtime_error) with nothing bound.
    static InteractiveManager& Instance();
    static bool IsPluginBound();
    // Drops the bridge and the bound plug-in (the application at its end, tests).
    static void Reset();
    // An engine message from the plug-in to the object "InteractiveManager": runs the reply method of that
    // name with its argument. An unknown method is logged and ignored.
    static void SendMessage(std::string_view method, const std::optional<std::string>& argument = std::nullopt);

    std::string GetChannel();
    std::string GetDeviceID();
    std::string GetNikeName() const;
    void FirstSetPlayerName();
    void ExitGame();
    void OppoMoreGame();
    void PrivacyPolicy();
    void PopUpAndroid(const std::string& title, const std::string& message, const std::optional<std::string>& str1,
                      Action action1, const std::optional<std::string>& str2, Action action2,
                      const std::optional<std::string>& str3, Action action3);
    void StartMission(const std::string& missionId);
    void EndMission(const std::string& missionId, const std::string& reason);
    void TDAction(const std::string& title, const Datas& datas);
    void TriggerStatistic(const std::string& title, const std::string& key, const std::string& value);
    void SplicingCityAndModeStart(const std::string& cityId, const std::string& modeId);
    void SplicingCityAndModeCancel(const std::string& cityId, const std::string& modeId);
    void SplicingCityAndModeEnd(const std::string& cityId, const std::string& modeId);
    void SplicingAchievement(const std::string& achieveId);
    void SplicingAchievementAndMode(const std::string& achieveId, const std::string& modeId);
    // The anniversary period's flag: always 0 (setting it changes nothing).
    float IsTenYear() const { return 0.0f; }
    void SetIsTenYear(float) {}

    // The compact JSON payload of an event: {"eventKey":[keys...],"eventValue":[values...]}.
    static std::string EventPayload(const Datas& datas);
    // Seconds from 1970-01-01 08:00:00 to `dateTime`, rounded to the nearest second (halves to even).
    static std::string GetTimeStamp(DateTime dateTime);
    // 1970-01-01 08:00:00 plus the seconds of the decimal text; none when it is no decimal integer.
    static std::optional<DateTime> TimeStampToDateTime(std::string_view timeStamp);

    // Replies of the plug-in.
    void PlayerNameSucess(const std::string& playerName);
    void PopupActionBack(const std::optional<std::string>& backCode);
    void ExecuteInvokeAction();

    Action InvokeAction;
    // What to do once the plug-in has chosen a nickname (one continuation at a time).
    Action PlayerNikeNameSucess;
    Action popAction1;
    Action popAction2;
    Action popAction3;

private:
    InteractiveManager() = default;
    IPublisherPlugin& Plugin();
};

// The bridge as the Android platform's leaderboard requests see it. A plug-in that cannot be bound gives an
// empty device id (the platform then uses the engine's), "defaultNameErr" and the default channel, logged once
// a call as a warning.
class InteractiveManagerIdentity final : public IPublisherIdentity {
public:
    std::string DeviceId() override;
    std::string Nickname() override;
    std::string Channel() override;
    // The stored nickname at once; without one the bridge's waiting nickname action is replaced by `done` and
    // the plug-in asked (FirstSetPlayerName); its answer calls `done` with the nickname then stored
    // ("defaultNameErr" when none was chosen). A plug-in that cannot be bound answers "defaultNameErr" at once.
    void RequestNickname(std::function<void(const std::string& nickname)> done) override;
};
