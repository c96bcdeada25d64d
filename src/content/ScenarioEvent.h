#pragma once
// One step of a scenario: its kind and the parameters that kind reads. What each step does when it runs
// belongs to the scenario runtime.

#include "base/JSON.h"
#include "content/AssetType.h"
#include "content/GameScreen.h"
#include "content/ScenarioEventType.h"
#include "content/StationType.h"
#include "engine/Vector2.h"

#include <optional>
#include <string>
#include <vector>

class ScenarioEvent {
public:
    // Bounds the "assets" list of one step.
    static constexpr int MaxAssets = 64;

    ScenarioEvent() = default;

    ScenarioEventType Type() const { return type; }
    void SetType(ScenarioEventType v) { type = v; }
    Vector2 Position() const { return position; }
    void SetPosition(Vector2 v) { position = v; }
    float Zoom() const { return zoom; }
    void SetZoom(float v) { zoom = v; }
    bool IsPaused() const { return isPaused; }
    void SetIsPaused(bool v) { isPaused = v; }
    int StationId() const { return stationId; }
    void SetStationId(int v) { stationId = v; }
    StationType GetStationType() const { return stationType; }
    void SetStationType(StationType v) { stationType = v; }
    bool ShowAlert() const { return showAlert; }
    void SetShowAlert(bool v) { showAlert = v; }
    bool IsComplaining() const { return isComplaining; }
    void SetIsComplaining(bool v) { isComplaining = v; }
    bool IsVisible() const { return isVisible; }
    void SetIsVisible(bool v) { isVisible = v; }
    bool IsEnabled() const { return isEnabled; }
    void SetIsEnabled(bool v) { isEnabled = v; }
    bool IsImmediate() const { return isImmediate; }
    void SetIsImmediate(bool v) { isImmediate = v; }
    bool IsRelative() const { return isRelative; }
    void SetIsRelative(bool v) { isRelative = v; }
    // Clock seconds; -1 when not given.
    float Time() const { return time; }
    void SetTime(float v) { time = v; }
    int Week() const { return week; }
    void SetWeek(int v) { week = v; }
    float Score() const { return score; }
    void SetScore(float v) { score = v; }
    float ActiveLineCount() const { return activeLineCount; }
    void SetActiveLineCount(float v) { activeLineCount = v; }
    float ConnectedStationCount() const { return connectedStationCount; }
    void SetConnectedStationCount(float v) { connectedStationCount = v; }
    float CrossingsOnActiveLinks() const { return crossingsOnActiveLinks; }
    void SetCrossingsOnActiveLinks(float v) { crossingsOnActiveLinks = v; }
    int LocomotiveCount() const { return locomotiveCount; }
    void SetLocomotiveCount(int v) { locomotiveCount = v; }
    int StartCount() const { return startCount; }
    void SetStartCount(int v) { startCount = v; }
    int EndCount() const { return endCount; }
    void SetEndCount(int v) { endCount = v; }
    // Always a real kind (None..Bridge).
    AssetType Asset() const { return asset; }
    void SetAsset(AssetType v) { asset = v; }
    // Absent: no list (for the toolbar step: all kinds).
    const std::optional<std::vector<AssetType>>& Assets() const { return assets; }
    void SetAssets(std::optional<std::vector<AssetType>> v) { assets = std::move(v); }
    const std::optional<std::string>& Category() const { return category; }
    const std::optional<std::string>& Action() const { return action; }
    const std::optional<std::string>& Label() const { return label; }
    int Value() const { return value; }
    void SetValue(int v) { value = v; }
    const std::optional<std::string>& MapId() const { return mapId; }
    const std::optional<std::string>& ScenarioId() const { return scenarioId; }
    GameScreen GetGameScreen() const { return gameScreen; }
    void SetGameScreen(GameScreen v) { gameScreen = v; }

    // A step object: nothing when it has no "type" text, its type lies outside the known kinds, or a key its
    // kind requires is missing. A name that is no value of its enumeration (or an upgrade kind outside
    // None..Bridge) raises ContentError, as do an "asset" or "screen" that is no text and "assets" that is no
    // array.
    static std::optional<ScenarioEvent> FromJSON(const JSON::Dictionary& dictionary);

    // One reader per key: fills its property and tells whether the key gave a value. The readers of keys
    // with a default always succeed.
    static bool ReadLabel(ScenarioEvent& e, const JSON::Dictionary& d);
    static bool ReadValue(ScenarioEvent& e, const JSON::Dictionary& d);
    static bool ReadCategory(ScenarioEvent& e, const JSON::Dictionary& d);
    static bool ReadAction(ScenarioEvent& e, const JSON::Dictionary& d);
    static bool ReadPosition(ScenarioEvent& e, const JSON::Dictionary& d);
    static bool ReadZoom(ScenarioEvent& e, const JSON::Dictionary& d);
    static bool ReadTime(ScenarioEvent& e, const JSON::Dictionary& d);
    static bool ReadVisibility(ScenarioEvent& e, const JSON::Dictionary& d);
    static bool ReadAsset(ScenarioEvent& e, const JSON::Dictionary& d);
    static bool ReadCounts(ScenarioEvent& e, const JSON::Dictionary& d);
    static bool ReadAssets(ScenarioEvent& e, const JSON::Dictionary& d);
    static bool ReadImmediate(ScenarioEvent& e, const JSON::Dictionary& d);
    static bool ReadIsPaused(ScenarioEvent& e, const JSON::Dictionary& d);
    static bool ReadEnabled(ScenarioEvent& e, const JSON::Dictionary& d);
    static bool ReadStationId(ScenarioEvent& e, const JSON::Dictionary& d);
    static bool ReadStationType(ScenarioEvent& e, const JSON::Dictionary& d);
    static bool ReadShowAlert(ScenarioEvent& e, const JSON::Dictionary& d);
    static bool ReadComplaining(ScenarioEvent& e, const JSON::Dictionary& d);
    static bool ReadRelativity(ScenarioEvent& e, const JSON::Dictionary& d);
    static bool ReadWeek(ScenarioEvent& e, const JSON::Dictionary& d);
    static bool ReadScore(ScenarioEvent& e, const JSON::Dictionary& d);
    static bool ReadActiveLineCount(ScenarioEvent& e, const JSON::Dictionary& d);
    static bool ReadConnectedStationCount(ScenarioEvent& e, const JSON::Dictionary& d);
    static bool ReadCrossingsOnActiveLinks(ScenarioEvent& e, const JSON::Dictionary& d);
    static bool ReadLocomotiveCount(ScenarioEvent& e, const JSON::Dictionary& d);
    static bool ReadGameScreen(ScenarioEvent& e, const JSON::Dictionary& d);
    static bool ReadMap(ScenarioEvent& e, const JSON::Dictionary& d);
    static bool ReadScenario(ScenarioEvent& e, const JSON::Dictionary& d);

private:
    ScenarioEventType type = ScenarioEventType::ANALYTICS_EVENT;
    Vector2 position;
    float zoom = -1.0f;
    bool isPaused = false;
    int stationId = 0;
    StationType stationType = StationType::NONE;
    bool showAlert = false;
    bool isComplaining = false;
    bool isVisible = false;
    bool isEnabled = false;
    bool isImmediate = false;
    bool isRelative = false;
    float time = -1.0f;
    int week = -1;
    float score = -1.0f;
    float activeLineCount = -1.0f;
    float connectedStationCount = -1.0f;
    float crossingsOnActiveLinks = -1.0f;
    int locomotiveCount = -1;
    int startCount = 0;
    int endCount = 0;
    AssetType asset = AssetType::None;
    std::optional<std::vector<AssetType>> assets;
    std::optional<std::string> category;
    std::optional<std::string> action;
    std::optional<std::string> label;
    int value = 0;
    std::optional<std::string> mapId;
    std::optional<std::string> scenarioId;
    GameScreen gameScreen = GameScreen::None;
};
