/*
 * Connects the game to the publisher's plug-in in both directions. Outgoing calls go through
 * Instance, which binds the plug-in on demand, and then Plugin, which forwards to the bound
 * object. Replies come back by name through SendMessage and run an action that the caller stored
 * beforehand, so an action has to be in its slot before the plug-in is asked. The identity class
 * at the end wraps the bridge for callers that need an answer even when binding fails. Binder,
 * plug-in and bridge share one static state.
 */
#include "china/InteractiveManager.h"

#include "base/Debug.h"
#include "china/PublisherPlugin.h"
#include "engine/Engine.h"
#include "engine/Preferences.h"
#include "platform/DeviceIdentifier.h"

#include <charconv>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace {

// The binder outlives Reset, while the plug-in and the bridge are dropped by it and made again by
// the next Instance call.
struct BridgeState {
    InteractiveManager::PluginBinder binder;
    std::shared_ptr<IPublisherPlugin> plugin;
    std::unique_ptr<InteractiveManager> instance;
};

BridgeState& State() {
    static BridgeState state;
    return state;
}

// Runs a stored action once taken out of its slot, so that the action may set the slot again.
void RunAndClear(InteractiveManager::Action& slot) {
    // A moved-from std::function has an unspecified value, hence the explicit nullptr. Clearing
    // after the call instead would wipe an action that the running one had just stored.
    if (InteractiveManager::Action action = std::move(slot)) {
        slot = nullptr;
        action();
    }
}

constexpr std::int64_t MicrosPerSecond = 1000000;

// This is the Unix epoch as a clock at UTC+8 shows it, so a date written in that zone yields
// ordinary Unix seconds. For example, 1970-01-01 08:01:00 gives 60.
InteractiveManager::DateTime TimeStampBase() {
    using namespace std::chrono;
    return sys_days(year(1970) / January / 1) + hours(8);
}

} // namespace

// A plug-in that is already bound stays in use; the new binder is first asked when Instance finds
// none bound, for instance after Reset.
InteractiveManager::PluginBinder InteractiveManager::InstallPluginBinder(PluginBinder binder) {
    PluginBinder previous = std::move(State().binder);
    State().binder = std::move(binder);
    return previous;
}

InteractiveManager& InteractiveManager::Instance() {
    BridgeState& state = State();
    if (!state.instance) {
        // The constructor is private, which rules out std::make_unique. The bridge object stays
        // even if the binding below fails; only the plug-in is then missing.
        state.instance.reset(new InteractiveManager());
    }
    if (!state.plugin) {
        if (!state.binder) {
            throw std::runtime_error("InteractiveManager: the publisher's activity class is not available");
        }
        // A failure leaves nothing bound, so the next use tries again.
        std::shared_ptr<IPublisherPlugin> bound = state.binder();
        // A null result counts as a failure just like a throwing binder, so a bound plug-in is
        // never null.
        if (!bound) {
            throw std::runtime_error("InteractiveManager: getInstance gave no plug-in");
        }
        state.plugin = std::move(bound);
    }
    return *state.instance;
}

bool InteractiveManager::IsPluginBound() {
    return State().plugin != nullptr;
}

// References obtained from Instance earlier dangle after this.
void InteractiveManager::Reset() {
    State().instance.reset();
    State().plugin.reset();
}

void InteractiveManager::SendMessage(std::string_view method, const std::optional<std::string>& argument) {
    // Fetched before the name is compared, so even an unknown message binds the plug-in and can
    // throw if that fails.
    InteractiveManager& bridge = Instance();
    if (method == "PlayerNameSucess") {
        // A missing argument becomes an empty name, which stores nothing but still runs the
        // waiting action.
        bridge.PlayerNameSucess(argument.value_or(std::string()));
    } else if (method == "PopupActionBack") {
        bridge.PopupActionBack(argument);
    } else if (method == "ExecuteInvokeAction") {
        bridge.ExecuteInvokeAction();
    } else {
        Veldra::Debug::LogWarning("InteractiveManager: No method {0} to receive a message.", std::string(method));
    }
}

// Unlike Instance this never binds; it throws when nothing is bound.
IPublisherPlugin& InteractiveManager::Plugin() {
    if (!State().plugin) {
        throw std::runtime_error("InteractiveManager: no publisher plug-in is bound");
    }
    return *State().plugin;
}

std::string InteractiveManager::GetChannel() {
    std::string channel = Plugin().getChannelID();
    return channel.empty() ? DefaultChannel : channel;
}

std::string InteractiveManager::GetDeviceID() {
    return Plugin().GetDeviceID();
}

// Reads only the preferences and needs no plug-in, though callers usually reach it through
// Instance, which does.
std::string InteractiveManager::GetNikeName() const {
    const Preferences& prefs = Engine::Get().Prefs();
    return prefs.HasKey(NicknamePreference) ? prefs.GetString(NicknamePreference, NoNickname) : NoNickname;
}

void InteractiveManager::FirstSetPlayerName() {
    Plugin().FirstSetPlayerName(DeviceIdentifier::Get());
}

void InteractiveManager::ExitGame() {
    Plugin().ExitGame();
}

void InteractiveManager::OppoMoreGame() {
    Plugin().OppoMoreGame();
}

void InteractiveManager::PrivacyPolicy() {
    Plugin().PrivacyPolicy();
}

// Labels and actions pair up by position, and PopupActionBack picks the action by the number sent
// back. Each call replaces all three actions, so an empty one also clears what an earlier pop-up
// left.
void InteractiveManager::PopUpAndroid(const std::string& title, const std::string& message,
                                      const std::optional<std::string>& str1, Action action1,
                                      const std::optional<std::string>& str2, Action action2,
                                      const std::optional<std::string>& str3, Action action3) {
    // Stored before the plug-in is called, so that an answer arriving during the call finds the
    // new actions.
    popAction1 = std::move(action1);
    popAction2 = std::move(action2);
    popAction3 = std::move(action3);
    auto orNil = [](const std::optional<std::string>& text) {
        return text && !text->empty() ? *text : std::string("nil");
    };
    // Absent and empty labels are treated alike, but the first is sent as an empty string and the
    // others as "nil": labels "OK", none and "" go out as "OK", "nil", "nil".
    Plugin().AndroidActionPopup(title, message, str1.value_or(std::string()), orNil(str2), orNil(str3));
}

void InteractiveManager::StartMission(const std::string& missionId) {
    Plugin().StartMission(missionId);
}

void InteractiveManager::EndMission(const std::string& missionId, const std::string& reason) {
    Plugin().EndMission(missionId, reason);
}

// Keys and values travel in two parallel arrays matched by index, so repeated keys survive. The
// pairs (a, 1) and (b, 2) give {"eventKey":["a","b"],"eventValue":["1","2"]}.
std::string InteractiveManager::EventPayload(const Datas& datas) {
    nlohmann::ordered_json keys = nlohmann::ordered_json::array();
    nlohmann::ordered_json values = nlohmann::ordered_json::array();
    for (const auto& [key, value] : datas) {
        keys.push_back(key);
        values.push_back(value);
    }
    nlohmann::ordered_json payload = nlohmann::ordered_json::object();
    payload["eventKey"] = std::move(keys);
    payload["eventValue"] = std::move(values);
    // An indent of -1 keeps the text on one line. The replace handler substitutes U+FFFD for
    // invalid UTF-8, where the default handler would throw.
    return payload.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void InteractiveManager::TDAction(const std::string& title, const Datas& datas) {
    Plugin().TDAction(title, EventPayload(datas));
}

void InteractiveManager::TriggerStatistic(const std::string& title, const std::string& key, const std::string& value) {
    TDAction(title, Datas{{key, value}});
}

// The title carries the information and the pair is constant. The mode comes first despite the
// parameter order: city "c" and mode "m" give "m_c_start".
void InteractiveManager::SplicingCityAndModeStart(const std::string& cityId, const std::string& modeId) {
    TriggerStatistic(modeId + "_" + cityId + "_start", "1", "1");
}

void InteractiveManager::SplicingCityAndModeCancel(const std::string& cityId, const std::string& modeId) {
    TriggerStatistic(modeId + "_" + cityId + "_cancel", "1", "1");
}

void InteractiveManager::SplicingCityAndModeEnd(const std::string& cityId, const std::string& modeId) {
    TriggerStatistic(modeId + "_" + cityId + "_end", "1", "1");
}

void InteractiveManager::SplicingAchievement(const std::string& achieveId) {
    TriggerStatistic(achieveId + "_complete", "1", "1");
}

// Here the achievement comes before the mode: "a" and "m" give "a_m_complete".
void InteractiveManager::SplicingAchievementAndMode(const std::string& achieveId, const std::string& modeId) {
    TriggerStatistic(achieveId + "_" + modeId + "_complete", "1", "1");
}

std::string InteractiveManager::GetTimeStamp(DateTime dateTime) {
    const std::int64_t micros = (dateTime - TimeStampBase()).count();
    std::int64_t seconds = micros / MicrosPerSecond;
    std::int64_t rest = micros % MicrosPerSecond;
    // Division truncates toward zero, so a time before the base leaves a negative remainder.
    // Moving it into 0 to 999999 turns the quotient into a floor: -1.5 s is first -1 and -500000,
    // then -2 and 500000.
    if (rest < 0) {
        rest += MicrosPerSecond;
        --seconds;
    }
    // An exact half goes up only from an odd second: 2.5 s stays 2, 3.5 s becomes 4, and -1.5 s,
    // held as -2 and a half, stays -2. The test against 0 also works for negative odd seconds,
    // whose remainder is -1.
    if (rest > MicrosPerSecond / 2 || (rest == MicrosPerSecond / 2 && seconds % 2 != 0)) {
        ++seconds;
    }
    return std::to_string(seconds);
}

std::optional<InteractiveManager::DateTime> InteractiveManager::TimeStampToDateTime(std::string_view timeStamp) {
    std::int64_t seconds = 0;
    const char* end = timeStamp.data() + timeStamp.size();
    // from_chars accepts a leading minus but neither a plus sign nor spaces. Text left over, as in
    // "12a", shows up as at != end and is refused below.
    auto [at, error] = std::from_chars(timeStamp.data(), end, seconds);
    // Far enough either way for any calendar date, and never an overflow of the microseconds.
    constexpr std::int64_t Limit = 300000ll * 366 * 86400;
    if (timeStamp.empty() || error != std::errc() || at != end || seconds > Limit || seconds < -Limit) {
        return std::nullopt;
    }
    return TimeStampBase() + std::chrono::seconds(seconds);
}

// The name is saved before the action runs, because the action reads it back from the preferences.
// An empty name keeps the stored one, and the action still runs so that its requester is not left
// waiting.
void InteractiveManager::PlayerNameSucess(const std::string& playerName) {
    if (!playerName.empty()) {
        Preferences& prefs = Engine::Get().Prefs();
        prefs.SetString(NicknamePreference, playerName);
        prefs.Save();
    }
    RunAndClear(PlayerNikeNameSucess);
}

void InteractiveManager::PopupActionBack(const std::optional<std::string>& backCode) {
    Veldra::Debug::Log("PopupActionBack-" + backCode.value_or(std::string()));
    Action* actions[] = {&popAction1, &popAction2, &popAction3};
    for (int i = 0; i < 3; ++i) {
        // Codes are "1" to "3", one above the array index. An absent code equals none of them, so
        // it falls through and nothing runs, as does any other text.
        if (backCode == std::to_string(i + 1)) {
            if (*actions[i]) {
                // A copy runs, so that the stored action stays for the next press.
                Action action = *actions[i];
                // The action may open another pop-up and so overwrite its own slot; the copy keeps
                // the running callable alive.
                action();
            }
            return;
        }
    }
}

void InteractiveManager::ExecuteInvokeAction() {
    // Taken out of its slot, so a second message runs nothing unless the action was set again.
    RunAndClear(InvokeAction);
}

// ---- The identity the Android platform asks for ----

namespace {

// Both the binding and the question sit inside the try, so a std::exception from either gives the
// fallback.
template <typename F> std::string AskBridge(F ask, const char* fallback, const char* what) {
    try {
        return ask(InteractiveManager::Instance());
    } catch (const std::exception& e) {
        Veldra::Debug::LogWarning("InteractiveManager: No {0} from the publisher's plug-in: {1}", what,
                                  std::string(e.what()));
        return fallback;
    }
}

} // namespace

std::string InteractiveManagerIdentity::DeviceId() {
    return AskBridge([](InteractiveManager& bridge) { return bridge.GetDeviceID(); }, "", "device id");
}

std::string InteractiveManagerIdentity::Nickname() {
    return AskBridge([](InteractiveManager& bridge) { return bridge.GetNikeName(); }, InteractiveManager::NoNickname,
                     "nickname");
}

std::string InteractiveManagerIdentity::Channel() {
    return AskBridge([](InteractiveManager& bridge) { return bridge.GetChannel(); },
                     InteractiveManager::DefaultChannel, "channel");
}

void InteractiveManagerIdentity::RequestNickname(std::function<void(const std::string& nickname)> done) {
    auto answer = [done](const std::string& nickname) {
        if (done) {
            done(nickname);
        }
    };
    // Declared outside the try so that the handler can tell whether the bridge was reached and has
    // an action to withdraw.
    InteractiveManager* bridge = nullptr;
    try {
        bridge = &InteractiveManager::Instance();
        const std::string stored = bridge->GetNikeName();
        if (stored != InteractiveManager::NoNickname) {
            answer(stored);
            return;
        }
        // Set before the plug-in is asked, since the reply may come during that call. The action
        // takes no argument, so it reads the name that PlayerNameSucess has just saved.
        bridge->PlayerNikeNameSucess = [answer] {
            answer(Engine::Get().Prefs().GetString(InteractiveManager::NicknamePreference,
                                                   InteractiveManager::NoNickname));
        };
        bridge->FirstSetPlayerName();
    } catch (const std::exception& e) {
        Veldra::Debug::LogWarning("InteractiveManager: No nickname from the publisher's plug-in: {0}",
                                  std::string(e.what()));
        // Withdraws the waiting action, so that a late reply does not call `done` a second time.
        if (bridge) {
            bridge->PlayerNikeNameSucess = nullptr;
        }
        answer(InteractiveManager::NoNickname);
    }
}
