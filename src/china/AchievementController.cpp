/*
 * Judges achievements from unlock counts, the tutorial state and best trip counts, and passes the
 * outcome to the records, the panel and analytics. UpdateController is the hub: it rebuilds the
 * model's tables, runs the checks in turn, counts the results and saves once at the end. The
 * checks share the model's counts, send newly reached achievements through MarkComplete, and edit
 * only copies of the panel texts so that the loaded ones stay as read. Uploading runs apart from
 * this: UploadLoacalSurpass posts the count left by the last CountTheAchieve, and a later Poll
 * turns the reply into the shown figure.
 */
#include "china/AchievementController.h"

#include "base/Debug.h"
#include "base/JSON.h"
#include "china/AchievementModel.h"
#include "china/AchievementView.h"
#include "china/InteractiveManager.h"
#include "china/PellwickTool.h"
#include "content/AchievementDatabase.h"
#include "content/CityDefinition.h"
#include "content/CityProfile.h"
#include "content/CityStatistics.h"
#include "engine/EnumTable.h"
#include "engine/HttpClient.h"
#include "save/Achievement.h"
#include "save/Profile.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

// Static, so it outlives the controller object: ResetInstance has to clear it too, or
// UpdateController would skip InitController for the next controller.
bool AchievementController::isInitDone = false;

namespace {

// The pointer is a local static, so it exists from the first call on, whatever order other files'
// globals are built in.
std::unique_ptr<AchievementController>& Stored() {
    static std::unique_ptr<AchievementController> controller;
    return controller;
}

// Ids that CheckAchievementE handles by an extra rule: once reached and visible they are not
// judged again, and otherwise they depend on the event switch.
const char* const EventAchievements[] = {"10周年限定", "劳动新干线", "龙舟之王"};

bool IsEventAchievement(const std::string& id) {
    for (const char* event : EventAchievements) {
        if (id == event) {
            return true;
        }
    }
    return false;
}

// Not yet awarded: the overall flag clear, or hidden on this device.
bool NotYetAwarded(const Achievement& record) {
    // A record that is complete but hidden counts as not awarded, so meeting its condition runs
    // MarkComplete again, which also unhides it.
    return !record.IsCompleteFlag() || record.IsHiddenLocally();
}

// The analytics bridge, or none (logged) when the publisher's plug-in cannot be bound.
InteractiveManager* Bridge() {
    try {
        return &InteractiveManager::Instance();
    } catch (const std::exception& error) {
        Veldra::Debug::LogWarning("AchievementController: No publisher bridge for analytics: {0}", error.what());
        return nullptr;
    }
}

// Without a bridge the answer is 0, which CheckAchievementE reads as the event being off.
float IsTenYear() {
    InteractiveManager* bridge = Bridge();
    return bridge ? bridge->IsTenYear() : 0.0f;
}

} // namespace

// A reference from here dies with ResetInstance, so fetch the controller again instead of keeping
// it.
AchievementController& AchievementController::Instance() {
    std::unique_ptr<AchievementController>& controller = Stored();
    if (!controller) {
        // The constructor is private, so std::make_unique cannot call it; the object is created
        // here and handed to the pointer at once.
        controller.reset(new AchievementController());
    }
    return *controller;
}

bool AchievementController::HasInstance() {
    return Stored() != nullptr;
}

void AchievementController::ResetInstance() {
    Stored().reset();
    isInitDone = false;
}

// The table starts empty and is replaced only when a stored one loads. It therefore always exists,
// and a failed load just makes each lookup in AnalyticsId fall back to its default.
AchievementController::AchievementController() : dic(std::make_unique<PellwickTable>()) {
    Veldra::Debug::Log("AchievementController: created.");
    if (std::optional<PellwickTable> table = PellwickTool::LoadLocalNameDic()) {
        *dic = std::move(*table);
    }
}

// Defined here because the header only forward-declares the table and client classes, and
// std::unique_ptr needs the complete types to delete them.
AchievementController::~AchievementController() = default;

const PellwickTable& AchievementController::NameTable() const {
    return *dic;
}

void AchievementController::SetNameTable(const PellwickTable& table) {
    *dic = table;
}

// The flag is set last, so an exception from either step leaves it false and the next
// UpdateController starts the set-up again.
void AchievementController::InitController() {
    AchievementModel::Instance().InitModel();
    AchievementView::Instance().InitView();
    Veldra::Debug::Log("<color=red>成就初始化完成</color>");
    isInitDone = true;
}

void AchievementController::UpdateController() {
    if (!isInitDone) {
        Veldra::Debug::Log("成就信息初始化未完成！");
        InitController();
    }
    // Cleared on each pass, so afterwards it tells whether this refresh, not an earlier one,
    // reached something new.
    hasNewAchiveComplete = false;
    AchievementModel& model = AchievementModel::Instance();
    // The counts come first because GenerateAchModeObjectDic compares them with the targets, and
    // the checks below read them as well.
    model.GenerateUnlockDic();
    model.GenerateAchModeObjectDic();
    CheckCityUnlockAchievement();
    CheckAchievementA();
    CheckAchievementB();
    CheckAchievementC();
    CheckAchievementD();
    CheckAchievementE();
    // Runs after the six checks, since they can both set and withdraw the flags it counts; saving
    // follows so that one write holds all of it.
    CountTheAchieve();
    Profile::Instance().Save();
}

// An unknown key gives the text "null", not an empty string, so an event is still sent for an
// achievement or mode that the table lacks.
std::string AchievementController::AnalyticsId(const std::string& key) const {
    const std::string* value = dic->Find(key);
    return value ? *value : std::string("null");
}

void AchievementController::SendAchievementEvent(const std::string& id) {
    if (InteractiveManager* bridge = Bridge()) {
        bridge->SplicingAchievement(AnalyticsId(id));
    }
}

// The mode's enum name goes through the same table as the achievement's id, so the table needs
// entries for both.
void AchievementController::SendModeEvent(const std::string& id, GameMode mode) {
    if (InteractiveManager* bridge = Bridge()) {
        bridge->SplicingAchievementAndMode(AnalyticsId(id), AnalyticsId(EnumName(mode)));
    }
}

// Does not test whether the achievement was already reached: each call sends an event, so callers
// must check first. With a mode the event names that mode, without one it names the achievement
// alone. Per-mode flags are left to the caller.
void AchievementController::MarkComplete(const AchievementDefinition& definition, Achievement& record,
                                         std::optional<GameMode> eventMode) {
    record.SetIsCompleteFlag(true);
    record.SetIsHiddenLocally(false);
    hasNewAchiveComplete = true;
    AchievementView::Instance().UpdateViewOnlyIcon(definition.Id(), true);
    Veldra::Debug::Log("AchievementController: {0} is complete.", definition.Id());
    if (eventMode) {
        SendModeEvent(definition.Id(), *eventMode);
    } else {
        SendAchievementEvent(definition.Id());
    }
}

// Judges each achievement once per counted mode and keeps the result per mode. A reached mode is
// latched: with a target of 5, a count of 4 only logs, 5 awards it, and a later drop to 4 changes
// nothing because the first branch no longer looks at the count.
void AchievementController::CheckCityUnlockAchievement() {
    AchievementModel& model = AchievementModel::Instance();
    AchievementView& view = AchievementView::Instance();
    Profile& profile = Profile::Instance();
    for (GameMode mode : AchievementModel::CountedModes) {
        const int u = model.UnlockCount(mode);
        for (const AchievementDefinition* d : AchievementDatabase::Instance().UnlockCityAchievements()) {
            const auto& counts = d->UnlockCountDic();
            auto target = counts.find(mode);
            // No target for this mode means the achievement does not concern it, so its record is
            // neither created nor changed here.
            if (target == counts.end()) {
                continue;
            }
            Achievement& r = profile.GetOrCreateAchievement(d->Id());
            if (r.IsModeComplete(mode)) {
                view.UpdateViewByMode(d->Id(), mode);
                view.UpdateViewByMsg(d->Id());
            } else if (u < target->second) {
                view.UpdateViewByMsg(d->Id());
                Veldra::Debug::Log("AchievementController: {0} has {1} of {2} cities in {3}.", d->Id(), u,
                                   target->second, mode);
            } else {
                // MarkComplete sets only the overall flag, which the first mode reached already
                // turns on. The mode's own flag is set next; without it the following refresh
                // would award the same mode and send its event again.
                MarkComplete(*d, r, mode);
                r.SetModeComplete(mode, true);
                view.UpdateViewByMode(d->Id(), mode);
            }
            // FAQ stands for "all modes" in the view and in the event. The stored flag is tested
            // first, so the all-modes event goes out only on the pass where the fourth mode joins
            // the other three; later passes just redraw.
            if (r.IsAllModeComplete()) {
                view.UpdateViewByMode(d->Id(), GameMode::FAQ);
            } else if (r.IsModeComplete(GameMode::CLASSIC) && r.IsModeComplete(GameMode::ZEN) &&
                       r.IsModeComplete(GameMode::EXTREME) && r.IsModeComplete(GameMode::SANDBOX)) {
                r.SetIsAllModeComplete(true);
                hasNewAchiveComplete = true;
                SendModeEvent(d->Id(), GameMode::FAQ);
                view.UpdateViewByMode(d->Id(), GameMode::FAQ);
            }
        }
        std::string cities;
        auto list = model.UnlockCityNameModeDic().find(mode);
        if (list != model.UnlockCityNameModeDic().end()) {
            for (const std::string& id : list->second) {
                cities += cities.empty() ? id : "," + id;
            }
        }
        Veldra::Debug::Log("AchievementController: Cities unlocked in {0}: {1}", mode, cities);
    }
}

// Compares one city's locks with an exact pattern: a mode whose target is false or absent must be
// locked, not merely ignored. With CLASSIC and ZEN wanted, a city open in CLASSIC, ZEN and EXTREME
// fails on EXTREME, though its progress text reads "3/4", since n counts open modes and not
// matches.
void AchievementController::CheckAchievementA() {
    AchievementModel& model = AchievementModel::Instance();
    AchievementView& view = AchievementView::Instance();
    for (const AchievementDefinition* d : AchievementDatabase::Instance().UnlockAnyCityAllModeAchievements()) {
        const CityDefinition* city = AchievementModel::FindCityById(d->CityId());
        Achievement& r = Profile::Instance().GetOrCreateAchievement(d->Id());
        std::array<bool, 4> f{};
        int n = 0;
        bool matches = true;
        for (std::size_t i = 0; i < f.size(); ++i) {
            const GameMode mode = AchievementModel::CountedModes[i];
            // A city that cannot be found reads as locked in each mode.
            f[i] = city != nullptr && city->IsUnlocked(mode);
            n += f[i] ? 1 : 0;
            auto target = d->TargetModeDic().find(mode);
            const bool wanted = target != d->TargetModeDic().end() && target->second;
            matches = matches && f[i] == wanted;
        }
        if (matches) {
            if (NotYetAwarded(r)) {
                MarkComplete(*d, r, std::nullopt);
            }
            view.UpdateViewByMode(d->Id(), GameMode::CLASSIC);
        } else {
            // The award follows the present state, so it is withdrawn once the pattern breaks. If
            // the pattern returns, that counts as new and is announced again.
            r.SetIsCompleteFlag(false);
            Veldra::Debug::Log("AchievementController: {0} does not hold.", d->Id());
        }
        AchieveInfoPanelMessage copy = model.GetDeepCopyAchMsg(d->Id());
        copy.progressText = std::to_string(n) + "/4";
        for (int line = 0; line < 4; ++line) {
            copy.ProgressImage(line) = f[static_cast<std::size_t>(line)];
        }
        view.UpdateViewByPassMsg(d->Id(), copy);
    }
}

// One mode that reaches its target is enough. The loop still visits the other modes, because each
// fills its own line and tick in the panel. Nothing here clears the flag, so a later drop in the
// counts keeps the award.
void AchievementController::CheckAchievementB() {
    AchievementModel& model = AchievementModel::Instance();
    AchievementView& view = AchievementView::Instance();
    for (const AchievementDefinition* d : AchievementDatabase::Instance().UnlockAllCityAnyModeAchievements()) {
        Achievement& r = Profile::Instance().GetOrCreateAchievement(d->Id());
        AchieveInfoPanelMessage copy = model.GetDeepCopyAchMsg(d->Id());
        for (int line = 0; line < 4; ++line) {
            const GameMode mode = AchievementModel::CountedModes[static_cast<std::size_t>(line)];
            const int u = model.UnlockCount(mode);
            auto target = d->UnlockCountDic().find(mode);
            const int t = target == d->UnlockCountDic().end() ? 0 : target->second;
            if (u < t) {
                Veldra::Debug::Log("AchievementController: {0} has {1} cities in {2}.", d->Id(), u, mode);
            } else {
                copy.ProgressImage(line) = true;
                // Once the first mode has been awarded this is false for the rest, so only one
                // event is sent. It names the earliest mode in CountedModes order that met its
                // target.
                if (NotYetAwarded(r)) {
                    MarkComplete(*d, r, mode);
                }
                view.UpdateViewByMode(d->Id(), GameMode::CLASSIC);
            }
            // Appends to the loaded label, for example " 4/10" for 4 cities of 10. This has to
            // happen on the copy: on the stored text the suffixes would pile up with each refresh.
            copy.ProgressLine(line) += " " + std::to_string(u) + "/" + std::to_string(t);
        }
        view.UpdateViewByPassMsg(d->Id(), copy);
    }
}

// The ticks and the award use different measures: a line is ticked when its mode reaches the
// definition's target, while the award looks at the sum over the modes and the number of counted
// cities.
void AchievementController::CheckAchievementC() {
    AchievementModel& model = AchievementModel::Instance();
    AchievementView& view = AchievementView::Instance();
    for (const AchievementDefinition* d : AchievementDatabase::Instance().UnlockAllCityAllModeAchievements()) {
        Achievement& r = Profile::Instance().GetOrCreateAchievement(d->Id());
        AchieveInfoPanelMessage copy = model.GetDeepCopyAchMsg(d->Id());
        int s = 0;
        for (int line = 0; line < 4; ++line) {
            const GameMode mode = AchievementModel::CountedModes[static_cast<std::size_t>(line)];
            const int u = model.UnlockCount(mode);
            auto target = d->UnlockCountDic().find(mode);
            const int t = target == d->UnlockCountDic().end() ? 0 : target->second;
            if (u >= t) {
                copy.ProgressImage(line) = true;
            } else {
                Veldra::Debug::Log("AchievementController: {0} has {1} cities in {2}.", d->Id(), u, mode);
            }
            s += u;
            copy.ProgressLine(line) += " " + std::to_string(u) + "/" + std::to_string(t);
        }
        // A mode's count cannot exceed the number of city names, as each name adds at most one, so
        // the sum gets there only when each mode is full. With 12 cities it takes 48: 12 + 12 + 12
        // + 11 = 47 is not enough.
        if (s >= 4 * static_cast<int>(model.CityNames().size())) {
            if (NotYetAwarded(r)) {
                MarkComplete(*d, r, std::nullopt);
            }
            view.UpdateViewByMode(d->Id(), GameMode::CLASSIC);
        }
        view.UpdateViewByPassMsg(d->Id(), copy);
    }
}

// Has a single yes-or-no condition, so the progress text is replaced by a sentence and no lines
// are ticked.
void AchievementController::CheckAchievementD() {
    AchievementModel& model = AchievementModel::Instance();
    AchievementView& view = AchievementView::Instance();
    for (const AchievementDefinition* d : AchievementDatabase::Instance().FinishMessionAchievements()) {
        Achievement& r = Profile::Instance().GetOrCreateAchievement(d->Id());
        AchieveInfoPanelMessage copy = model.GetDeepCopyAchMsg(d->Id());
        if (model.GetTutorialIsDone()) {
            if (NotYetAwarded(r)) {
                MarkComplete(*d, r, std::nullopt);
            }
            view.UpdateViewByMode(d->Id(), GameMode::CLASSIC);
            copy.progressText = "新手引导已经完成！";
        } else {
            // Follows the profile: if the tutorial no longer counts as played, the award goes too.
            r.SetIsCompleteFlag(false);
            Veldra::Debug::Log("AchievementController: {0}: the tutorial is not played yet.", d->Id());
            copy.progressText = "新手引导还未完成！";
        }
        view.UpdateViewByPassMsg(d->Id(), copy);
    }
}

// Needs a CLASSIC best above the required score in each listed city. The comparison is strict: for
// a score of 1000, a best of 1000 fails and 1001 passes. Ordinary achievements are judged afresh
// on each refresh and can be lost again; event ones cannot once they are shown as complete.
void AchievementController::CheckAchievementE() {
    AchievementModel& model = AchievementModel::Instance();
    AchievementView& view = AchievementView::Instance();
    Profile& profile = Profile::Instance();
    for (const AchievementDefinition* d : AchievementDatabase::Instance().ScoreLimitAchievements()) {
        Achievement& r = profile.GetOrCreateAchievement(d->Id());
        if (IsEventAchievement(d->Id())) {
            // Keeps an event award after its event ends: it is redrawn and the judging below,
            // which could clear the flag, is skipped. A hidden one goes on to the tests below.
            if (r.IsCompleteFlag() && !r.IsHiddenLocally()) {
                view.UpdateViewByMode(d->Id(), GameMode::CLASSIC);
                AchieveInfoPanelMessage copy = model.GetDeepCopyAchMsg(d->Id());
                if (!copy.progressText01.empty()) {
                    copy.progressImage01 = true;
                }
                view.UpdateViewByPassMsg(d->Id(), copy);
                continue;
            }
            // The first event id is never awarded by this pass, whatever the switch says; the
            // other two go on only when the switch is exactly 1. Skipping leaves both the record
            // and the panel as they were.
            if (IsTenYear() != 1.0f || d->Id() == "10周年限定") {
                Veldra::Debug::Log("AchievementController: {0} is judged only in its event.", d->Id());
                continue;
            }
        }
        const std::vector<std::string>& cities = d->CityIdList();
        const std::vector<int>& scores = d->ScoreList();
        int p = 0;
        for (std::size_t i = 0; i < cities.size(); ++i) {
            const int best = profile.GetCityProfile(cities[i]).GetStatistics(GameMode::CLASSIC).MaxTrips();
            // A list of scores shorter than the cities' (a faulty definition) lets the extra cities pass nothing.
            if (i < scores.size() && best > scores[i]) {
                ++p;
            } else {
                Veldra::Debug::Log("{0} 还未解锁！", cities[i]);
            }
        }
        if (p == static_cast<int>(cities.size())) {
            if (NotYetAwarded(r)) {
                MarkComplete(*d, r, std::nullopt);
            }
            view.UpdateViewByMode(d->Id(), GameMode::CLASSIC);
        } else {
            r.SetIsCompleteFlag(false);
            Veldra::Debug::Log("AchievementController: {0} has {1} of {2} cities.", d->Id(), p, cities.size());
        }
        AchieveInfoPanelMessage copy = model.GetDeepCopyAchMsg(d->Id());
        // The ticks are a tally and not tied to particular cities: with p = 2 the first two lines
        // are ticked, whichever two cities passed. A line without text is unused and keeps the
        // value it was loaded with.
        if (!copy.progressText01.empty()) {
            copy.progressImage01 = p >= 1;
        }
        if (!copy.progressText02.empty()) {
            copy.progressImage02 = p >= 2;
        }
        if (!copy.progressText03.empty()) {
            copy.progressImage03 = p >= 3;
        }
        if (!copy.progressText04.empty()) {
            copy.progressImage04 = false;
        }
        view.UpdateViewByPassMsg(d->Id(), copy);
    }
}

// Counts complete records that are not hidden, by the model's titles. Each title is listed once
// and has one entry in the message table, so the first number of the text cannot exceed the
// second.
void AchievementController::CountTheAchieve() {
    const AchievementModel& model = AchievementModel::Instance();
    Profile& profile = Profile::Instance();
    int count = 0;
    for (const std::string& title : model.Titles()) {
        const Achievement& record = profile.GetOrCreateAchievement(title);
        if (record.IsCompleteFlag() && !record.IsHiddenLocally()) {
            ++count;
        }
    }
    AchievementView::Instance().achievementGetText =
        std::to_string(count) + "/" + std::to_string(model.AchieveMessageDic().size());
    // Kept for UploadLoacalSurpass, which sends this number without counting again.
    localCompleteCount = count;
}

std::string AchievementController::StatisticsUrl() {
    const char* configured = std::getenv(StatisticsHostSetting);
    // The null test must come first, as getenv gives null for an unset variable. Unset and empty
    // are treated alike.
    if (!configured || !*configured) {
        return {};
    }
    std::string base = configured;
    if (base.find("://") == std::string::npos) {
        base = "https://" + base;
    }
    // The port the service listens on, unless the setting names one.
    const std::size_t hostStart = base.find("://") + 3;
    // The authority ends at the first slash after the scheme, or at the end of the text. The port
    // has to go exactly there: "host/base" becomes "host:8080/base", not "host/base:8080".
    const std::size_t hostEnd = base.find('/', hostStart);
    const std::string authority = base.substr(hostStart, hostEnd == std::string::npos ? std::string::npos
                                                                                      : hostEnd - hostStart);
    // A bracketed IPv6 host has colons of its own, so a colon counts as a port mark only after the
    // closing bracket: "[a::b]" gets the default port, "[a::b]:9000" keeps its own.
    const std::size_t closing = authority.rfind(']');
    const std::size_t colon = authority.rfind(':');
    if (colon == std::string::npos || (closing != std::string::npos && colon < closing)) {
        base.insert(hostEnd == std::string::npos ? base.size() : hostEnd, ":" + std::to_string(StatisticsPort));
    }
    return HttpClient::Endpoint(base, StatisticsPath);
}

// Posts the last count and returns without waiting for the answer. Calls may overlap, as each adds
// its own request to the list that Poll works through.
void AchievementController::UploadLoacalSurpass() {
    InteractiveManager* bridge = Bridge();
    nlohmann::ordered_json body;
    // Without a bridge the request still goes out, with an empty user id and the default channel.
    body["userId"] = bridge ? bridge->GetDeviceID() : std::string();
    body["channelId"] = bridge ? bridge->GetChannel() : std::string(InteractiveManager::DefaultChannel);
    body["achieveNum"] = localCompleteCount;
    // The text to send is fixed before the copy for the log is made, so the mark put into that
    // copy cannot reach the request.
    const std::string text = body.dump();
    // The device id is personal: the logged body carries a mark in its place.
    nlohmann::ordered_json logged = body;
    logged["userId"] = "[device id]";
    Veldra::Debug::Log("<color=red>{0}</color>", logged.dump());
    // Made at the first upload and then reused; until then Poll sees no client and returns at
    // once.
    if (!client) {
        client = std::make_unique<HttpClient>();
    }
    HttpClient::Options options;
    options.connectTimeoutMs = ConnectTimeoutMs;
    options.totalTimeoutMs = TotalTimeoutMs;
    options.maxReplyBytes = MaxReplyBytes;
    const std::string url = StatisticsUrl();
    // With no host set, a bare scheme is passed on, so the failure comes back as a request and
    // Poll handles it like other errors.
    requests.push_back(client->PostBody(url.empty() ? std::string("https://") : url, "application/json", text,
                                        options));
    // Picks up a request that has already finished, without waiting for the next frame.
    Poll();
}

int AchievementController::RequestsInFlight() const {
    return static_cast<int>(requests.size());
}

std::optional<std::string> AchievementController::SurpassFigure(const std::string& replyBody) {
    // The last argument turns exceptions off: malformed text gives a discarded value, which is no
    // object and so ends in the "none" branch.
    nlohmann::json reply = nlohmann::json::parse(replyBody, nullptr, false);
    if (!reply.is_object() || !reply.contains("data")) {
        return std::nullopt;
    }
    const nlohmann::json& data = reply["data"];
    float value = 0.0f;
    if (data.is_number()) {
        value = data.get<float>();
    } else if (data.is_string()) {
        const std::string& text = data.get_ref<const std::string&>();
        char* end = nullptr;
        const double parsed = std::strtod(text.c_str(), &end);
        // The whole text must be a number, so "12abc" is refused. The empty text needs its own
        // test, because strtod then stops at the start, which is also the end, and it would pass
        // as 0.
        if (text.empty() || end != text.c_str() + text.size()) {
            return std::nullopt;
        }
        value = static_cast<float>(parsed);
    } else {
        return std::nullopt;
    }
    // The reply holds a fraction and the view shows a percentage: 0.125 gives "12.5" and 0.5 gives
    // "50", as %g drops trailing zeros.
    const float product = value * 100.0f;
    // strtod accepts "nan" and "inf", and a value such as 1e37 overflows a float when multiplied
    // by 100; none of these may reach the label.
    if (!std::isfinite(product)) {
        return std::nullopt;
    }
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.7g", static_cast<double>(product));
    return std::string(buffer);
}

// Moves the client on, then handles and removes the finished requests; unfinished ones stay for a
// later call. Order matters: when two replies are ready together the newer is handled last, so its
// figure stays on show.
void AchievementController::Poll() {
    if (!client) {
        return;
    }
    client->Poll();
    AchievementView& view = AchievementView::Instance();
    for (auto it = requests.begin(); it != requests.end();) {
        const std::shared_ptr<HttpRequest>& request = *it;
        if (!request->IsDone()) {
            ++it;
            continue;
        }
        // A reply of any status is read; only a request that got none is a transport error.
        const bool gotReply = request->GetState() == HttpRequest::State::Done || request->Status() != 0;
        if (!gotReply) {
            Veldra::Debug::LogWarning("AchievementController: {0}", request->Error());
            view.SurpassByWebLockState(false);
        } else {
            view.SurpassByWebLockState(true);
            // A reply without a usable figure leaves localSurpass and the shown number as they
            // were, though the lock state has already been set.
            if (std::optional<std::string> figure = SurpassFigure(request->Text())) {
                localSurpass = *figure;
                view.UpdateSurpass(localSurpass);
                Veldra::Debug::Log("<color=red>{0}</color>", localSurpass);
            }
        }
        // Erasing gives the next position, so the loop must not advance as well. The reference
        // `request` points into the vector and must not be used after this.
        it = requests.erase(it);
    }
}
