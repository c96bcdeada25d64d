/*
 * Turns one JSON step object into a ScenarioEvent by way of tables. FromJSON resolves "type",
 * ReadersOf picks that kind's table, and each reader in it copies its key into the event. A
 * reader's false result rejects the step only where the table marks the key as required, so one
 * reader can serve kinds with different needs. Bad enumeration names do not take that path: they
 * raise ContentError, even for an optional key.
 */
#include "content/ScenarioEvent.h"

#include "content/ContentParse.h"

#include <array>
#include <span>

namespace {

using Reader = bool (*)(ScenarioEvent&, const JSON::Dictionary&);

// One row of a kind's table. When `required` is false the result of `read` is ignored, but
// whatever the reader wrote, such as a -1 for an absent key, stays in the event.
struct KeyReader {
    Reader read;
    bool required;
};

// A present key read as an integer: its value, or 0 when it holds no integer; nothing when absent.
std::optional<int> PresentInt(const JSON::Dictionary& d, std::string_view key) {
    // Presence is tested apart from the value so that callers can tell the two cases apart:
    // without "week" ReadWeek stores -1, while a "week" holding a text gives 0 and counts as
    // given.
    if (!d.ContainsKey(key)) {
        return std::nullopt;
    }
    return d.GetInt(key, 0);
}

// The text of an enumeration key: nothing when absent; ContentError when present and no text.
std::optional<std::string> EnumText(const JSON::Dictionary& d, std::string_view key) {
    JSON::Value value = d.Item(key);
    if (!value) {
        return std::nullopt;
    }
    auto text = JSON::ToString(value);
    if (!text) {
        throw ContentError("ScenarioEvent: \"" + std::string(key) + "\" is not a text.");
    }
    return text;
}

// Returns the raw 64-bit number instead of an E, so that callers can check its range before a cast
// that could narrow it.
template <typename E> std::int64_t EnumValueOrThrow(const std::string& text, std::string_view key) {
    auto value = ContentParse::EnumValue<E>(text);
    if (!value) {
        throw ContentError("ScenarioEvent: '" + text + "' is not a valid \"" + std::string(key) + "\".");
    }
    return *value;
}

// Two checks in turn: the text must resolve as an AssetType, then IsValidAssetType must accept the
// number. ReadAsset and ReadAssets both rely on this before they store a kind.
AssetType AssetOrThrow(const std::string& text, std::string_view key) {
    std::int64_t raw = EnumValueOrThrow<AssetType>(text, key);
    if (!IsValidAssetType(raw)) {
        throw ContentError("ScenarioEvent: '" + text + "' is not an upgrade kind.");
    }
    return static_cast<AssetType>(raw);
}

bool IsNumber(const JSON::Value& value) {
    JSON::Kind kind = value.GetKind();
    return kind == JSON::Kind::Integer || kind == JSON::Kind::Float;
}

using E = ScenarioEvent;
using T = ScenarioEventType;

// "value" is optional, yet its reader still runs: without the key the event holds -1, not the
// field's initial 0.
constexpr KeyReader analytics[] = {
    {E::ReadLabel, false}, {E::ReadValue, false}, {E::ReadCategory, true}, {E::ReadAction, true}};
constexpr KeyReader position[] = {{E::ReadPosition, true}};
constexpr KeyReader zoom[] = {{E::ReadZoom, false}};
// Only "time" can reject this step; without "zoom" the target becomes 0.
constexpr KeyReader zoomTarget[] = {{E::ReadZoom, false}, {E::ReadTime, true}};
constexpr KeyReader visibility[] = {{E::ReadVisibility, false}};
constexpr KeyReader timer[] = {{E::ReadTime, true}};
constexpr KeyReader clock[] = {{E::ReadIsPaused, false}};
constexpr KeyReader enabled[] = {{E::ReadEnabled, false}};
// ReadAssets is optional here but required for FORCE_UPGRADES: a missing list leaves Assets()
// without a value in this kind and drops the step in the other.
constexpr KeyReader hudAssets[] = {{E::ReadAssets, false}, {E::ReadImmediate, false}, {E::ReadVisibility, false}};
constexpr KeyReader forceUpgrades[] = {{E::ReadAssets, true}};
constexpr KeyReader pulseAsset[] = {{E::ReadAsset, true}, {E::ReadCounts, true}};
constexpr KeyReader spawnStation[] = {
    {E::ReadStationId, false}, {E::ReadStationType, true}, {E::ReadPosition, true}, {E::ReadShowAlert, false}};
constexpr KeyReader spawnPassenger[] = {
    {E::ReadStationId, false}, {E::ReadStationType, true}, {E::ReadComplaining, false}};
// No key is required, so a WAIT step that names no condition is still accepted. Absent counts,
// week, score and time end as -1 and an absent screen as None, but an absent zoom ends as 0.
constexpr KeyReader wait[] = {{E::ReadRelativity, false},
                              {E::ReadTime, false},
                              {E::ReadWeek, false},
                              {E::ReadScore, false},
                              {E::ReadActiveLineCount, false},
                              {E::ReadZoom, false},
                              {E::ReadConnectedStationCount, false},
                              {E::ReadCrossingsOnActiveLinks, false},
                              {E::ReadLocomotiveCount, false},
                              {E::ReadGameScreen, false}};
constexpr KeyReader restart[] = {{E::ReadMap, false}, {E::ReadScenario, false}};

// The tables have static storage, so the returned span outlives the call. A new kind needs a case
// here; without one it gets the empty span and none of its keys are read.
std::span<const KeyReader> ReadersOf(T type) {
    switch (type) {
    case T::ANALYTICS_EVENT:
        return analytics;
    case T::SET_ORIGIN:
    case T::SET_CITY_CENTRE:
    case T::SET_SCORE_POSITION:
        return position;
    case T::SET_ZOOM:
        return zoom;
    case T::SET_ZOOM_TARGET:
        return zoomTarget;
    case T::SET_BACK_VISIBILITY:
    case T::SET_CLOCK_VISIBILITY:
    case T::SET_VCR_CONTROLS_VISIBILITY:
    case T::SET_SCORE_VISIBILITY:
    case T::SET_HUD_HANDLE_VISIBILITY:
    case T::SET_HUD_LINES_VISIBILITY:
    case T::SET_HUD_UNAVAILABLE_LINES_VISIBILITY:
    case T::SET_HUD_PAUSE_VISIBILITY:
        return visibility;
    case T::SET_BUILD_TIP_TIMER:
    case T::SET_EXTEND_LINE_TIP_TIMER:
    case T::SET_MIDDLE_EDIT_TIP_TIMER:
    case T::SET_PLACE_ASSET_TIP_TIMER:
        return timer;
    case T::SET_CLOCK:
        return clock;
    case T::SET_ASSET_PANEL_LOCKED:
    case T::SET_AUTOMATIC_STATION_SPAWNING:
    case T::SET_AUTOMATIC_PASSENGER_SPAWNING:
    case T::SET_OVERCROWDING_ENABLED:
        return enabled;
    case T::SET_HUD_ASSETS_VISIBILITY:
        return hudAssets;
    case T::FORCE_UPGRADES:
        return forceUpgrades;
    case T::PULSE_ASSET:
        return pulseAsset;
    case T::SPAWN_STATION:
        return spawnStation;
    case T::SPAWN_PASSENGER:
        return spawnPassenger;
    case T::WAIT:
        return wait;
    case T::SET_SCENARIO_ON_RESTART:
        return restart;
    // These kinds take no parameters; the empty span makes the loop in FromJSON do nothing, and
    // the step is accepted on its type alone.
    case T::RESET_TIPS:
    case T::RESET_CHOSEN_ASSETS:
    case T::FORCE_HUD_DOWN:
    case T::FORCE_HUD_UP_ON_NEXT_LINE_OPEN:
    case T::SKIP_TO_END_OF_WEEK:
    case T::TUTORIAL_COMPLETE:
        break;
    }
    return {};
}

} // namespace

std::optional<ScenarioEvent> ScenarioEvent::FromJSON(const JSON::Dictionary& dictionary) {
    auto typeText = dictionary.GetString("type");
    if (!typeText) {
        return std::nullopt;
    }
    std::int64_t rawType = EnumValueOrThrow<ScenarioEventType>(*typeText, "type");
    // Checked before the cast. TUTORIAL_COMPLETE serves as the upper bound, so a kind with a
    // larger value would be dropped here until the bound is moved.
    if (rawType < 0 || rawType > static_cast<std::int64_t>(ScenarioEventType::TUTORIAL_COMPLETE)) {
        return std::nullopt;
    }
    ScenarioEvent event;
    event.type = static_cast<ScenarioEventType>(rawType);
    // Readers run in table order and the first missing required key ends the loop, discarding the
    // half-filled local event. Order also decides which failure shows: a SPAWN_STATION step with a
    // bad "stationType" and no "position" throws, because the type is read first.
    for (const KeyReader& reader : ReadersOf(event.type)) {
        if (!reader.read(event, dictionary) && reader.required) {
            return std::nullopt;
        }
    }
    return event;
}

bool ScenarioEvent::ReadLabel(ScenarioEvent& e, const JSON::Dictionary& d) {
    // An absent label becomes an empty string, so Label() has a value after this reader; for kinds
    // that do not read it, it stays without one.
    e.label = d.GetString("label").value_or("");
    return true;
}

bool ScenarioEvent::ReadValue(ScenarioEvent& e, const JSON::Dictionary& d) {
    auto v = PresentInt(d, "value");
    e.value = v.value_or(-1);
    return v.has_value();
}

bool ScenarioEvent::ReadCategory(ScenarioEvent& e, const JSON::Dictionary& d) {
    e.category = d.GetString("category");
    return e.category.has_value();
}

bool ScenarioEvent::ReadAction(ScenarioEvent& e, const JSON::Dictionary& d) {
    e.action = d.GetString("action");
    return e.action.has_value();
}

bool ScenarioEvent::ReadPosition(ScenarioEvent& e, const JSON::Dictionary& d) {
    auto array = d.GetArray("position");
    // The count is tested first, so both elements exist when their kinds are checked. [10, 20.5]
    // gives (10, 20.5), while [1, 2, 3] or a text element fails, which drops the step in every
    // table that lists this reader.
    if (!array || array->Count() != 2 || !IsNumber(array->Item(0)) || !IsNumber(array->Item(1))) {
        return false;
    }
    e.position = Vector2(array->GetFloat(0), array->GetFloat(1));
    return true;
}

bool ScenarioEvent::ReadZoom(ScenarioEvent& e, const JSON::Dictionary& d) {
    // An absent key overwrites the initial -1 with 0, so -1 remains only in kinds that never read
    // the zoom.
    e.zoom = d.GetFloat("zoom", 0.0f);
    return true;
}

bool ScenarioEvent::ReadTime(ScenarioEvent& e, const JSON::Dictionary& d) {
    // Presence alone decides the result; the value is not checked. An absent key leaves the
    // initial -1, which matters for WAIT, where the time is optional.
    if (!d.ContainsKey("time")) {
        return false;
    }
    e.time = d.GetFloat("time", -1.0f);
    return true;
}

bool ScenarioEvent::ReadVisibility(ScenarioEvent& e, const JSON::Dictionary& d) {
    e.isVisible = d.GetBool("isVisible");
    return true;
}

bool ScenarioEvent::ReadAsset(ScenarioEvent& e, const JSON::Dictionary& d) {
    auto text = EnumText(d, "asset");
    if (!text) {
        return false;
    }
    e.asset = AssetOrThrow(*text, "asset");
    return true;
}

bool ScenarioEvent::ReadCounts(ScenarioEvent& e, const JSON::Dictionary& d) {
    // Both counts are needed together, and neither field is written unless both keys are present.
    // A present count that holds no integer is taken as 0.
    auto start = PresentInt(d, "startCount");
    auto end = PresentInt(d, "endCount");
    if (!start || !end) {
        return false;
    }
    e.startCount = *start;
    e.endCount = *end;
    return true;
}

bool ScenarioEvent::ReadAssets(ScenarioEvent& e, const JSON::Dictionary& d) {
    JSON::Value value = d.Item("assets");
    if (!value) {
        return false;
    }
    auto array = JSON::ToArray(value);
    if (!array) {
        throw ContentError("ScenarioEvent: \"assets\" is not an array.");
    }
    // Rejects an oversized list before any element is converted.
    if (array->Count() > MaxAssets) {
        throw ContentError("ScenarioEvent: \"assets\" lists too many upgrades.");
    }
    // Collected in a local list and moved in only at the end, so an exception midway leaves
    // e.assets untouched. An empty array yields a present but empty list, which satisfies a
    // required key; repeated kinds are kept in file order.
    std::vector<AssetType> list;
    for (int i = 0; i < array->Count(); ++i) {
        auto text = array->GetString(i);
        if (!text) {
            throw ContentError("ScenarioEvent: An element of \"assets\" is not a text.");
        }
        list.push_back(AssetOrThrow(*text, "assets"));
    }
    e.assets = std::move(list);
    return true;
}

bool ScenarioEvent::ReadImmediate(ScenarioEvent& e, const JSON::Dictionary& d) {
    // Absent means true here although the field starts as false, so only steps whose kind reads
    // this key get the true default.
    e.isImmediate = d.ContainsKey("isImmediate") ? d.GetBool("isImmediate") : true;
    return true;
}

bool ScenarioEvent::ReadIsPaused(ScenarioEvent& e, const JSON::Dictionary& d) {
    e.isPaused = d.GetBool("isPaused");
    return true;
}

bool ScenarioEvent::ReadEnabled(ScenarioEvent& e, const JSON::Dictionary& d) {
    e.isEnabled = d.GetBool("isEnabled");
    return true;
}

bool ScenarioEvent::ReadStationId(ScenarioEvent& e, const JSON::Dictionary& d) {
    e.stationId = d.GetInt("stationId", 0);
    return true;
}

bool ScenarioEvent::ReadStationType(ScenarioEvent& e, const JSON::Dictionary& d) {
    // Uses GetString, not EnumText, so the "is not a text" error of "asset" and "screen" is not
    // raised for this key.
    auto text = d.GetString("stationType");
    if (!text) {
        return false;
    }
    std::int64_t raw = EnumValueOrThrow<StationType>(*text, "stationType");
    if (!IsValidStationTypeMask(raw)) {
        throw ContentError("ScenarioEvent: '" + *text + "' is not a station type.");
    }
    e.stationType = static_cast<StationType>(raw);
    return true;
}

bool ScenarioEvent::ReadShowAlert(ScenarioEvent& e, const JSON::Dictionary& d) {
    e.showAlert = d.GetBool("showAlert");
    return true;
}

bool ScenarioEvent::ReadComplaining(ScenarioEvent& e, const JSON::Dictionary& d) {
    e.isComplaining = d.GetBool("isComplaining");
    return true;
}

bool ScenarioEvent::ReadRelativity(ScenarioEvent& e, const JSON::Dictionary& d) {
    e.isRelative = d.GetBool("isRelative");
    return true;
}

bool ScenarioEvent::ReadWeek(ScenarioEvent& e, const JSON::Dictionary& d) {
    auto v = PresentInt(d, "week");
    e.week = v.value_or(-1);
    return v.has_value();
}

bool ScenarioEvent::ReadScore(ScenarioEvent& e, const JSON::Dictionary& d) {
    auto v = PresentInt(d, "score");
    // Read as an integer and stored as a float, which is exact up to 16777216; 16777217 would be
    // rounded to 16777216. The three float counts below work the same way.
    e.score = static_cast<float>(v.value_or(-1));
    return v.has_value();
}

bool ScenarioEvent::ReadActiveLineCount(ScenarioEvent& e, const JSON::Dictionary& d) {
    auto v = PresentInt(d, "activeLineCount");
    e.activeLineCount = static_cast<float>(v.value_or(-1));
    return v.has_value();
}

bool ScenarioEvent::ReadConnectedStationCount(ScenarioEvent& e, const JSON::Dictionary& d) {
    auto v = PresentInt(d, "connectedStationCount");
    e.connectedStationCount = static_cast<float>(v.value_or(-1));
    return v.has_value();
}

bool ScenarioEvent::ReadCrossingsOnActiveLinks(ScenarioEvent& e, const JSON::Dictionary& d) {
    auto v = PresentInt(d, "crossingsOnActiveLinks");
    e.crossingsOnActiveLinks = static_cast<float>(v.value_or(-1));
    return v.has_value();
}

bool ScenarioEvent::ReadLocomotiveCount(ScenarioEvent& e, const JSON::Dictionary& d) {
    auto v = PresentInt(d, "locomotiveCount");
    // Stays an int, unlike the neighbouring counts; -1 again marks an absent key, so a given 0 can
    // be told from no condition.
    e.locomotiveCount = v.value_or(-1);
    return v.has_value();
}

bool ScenarioEvent::ReadGameScreen(ScenarioEvent& e, const JSON::Dictionary& d) {
    auto text = EnumText(d, "screen");
    if (!text) {
        e.gameScreen = GameScreen::None;
        return false;
    }
    // The order of the tests below matters: the 64-bit value must be known to fit 32 bits before
    // EnumIsDefined receives the cast. Otherwise 4294967296 would narrow to 0 and be judged as
    // that value.
    std::int64_t raw = EnumValueOrThrow<GameScreen>(*text, "screen");
    // Count names no screen: only the slots themselves (and None) are accepted.
    if (raw < INT32_MIN || raw >= static_cast<std::int64_t>(GameScreen::Count) ||
        !EnumIsDefined<GameScreen>(static_cast<std::int32_t>(raw))) {
        throw ContentError("ScenarioEvent: '" + *text + "' is not a game screen.");
    }
    e.gameScreen = static_cast<GameScreen>(raw);
    return true;
}

bool ScenarioEvent::ReadMap(ScenarioEvent& e, const JSON::Dictionary& d) {
    // Both readers of the restart step are optional, so a step may give a map, a scenario, both or
    // neither; an absent key leaves its id without a value.
    e.mapId = d.GetString("mapId");
    return e.mapId.has_value();
}

bool ScenarioEvent::ReadScenario(ScenarioEvent& e, const JSON::Dictionary& d) {
    e.scenarioId = d.GetString("scenarioId");
    return e.scenarioId.has_value();
}
