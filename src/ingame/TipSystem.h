#pragma once
// Decides when the game teaches the player something. Every game has one (made through GameTips), updated once
// per frame from the game's update. It drives three kinds of tip: text tips (one grey sentence at a time at the
// top of the screen; others wait in a queue), one touch tip (the animated finger performing a gesture in the
// city, from its second firing on with two capsule bubbles explaining the start and the end) and single bubbles
// anchored to a station. Gesture timers hold seconds and -1 when off, count only while above 0, and are re-armed
// to their max time when they fire, so a gesture tip repeats until the player performs it; the handlers of the
// player's actions then switch the timer off and mark the tip seen in the profile's "tips" object.
//
// The bubbles at the upgrade toolbar's buttons (place an upgrade, the crossing and line-delete hints) stand at the
// buttons' screen points and follow them while the city moves; while the game has no toolbar (no HUD) they find
// no button and are not shown. Main thread only.

#include "ingame/AnchoredMessage.h"
#include "ingame/Tip.h"
#include "simulation/common/IGameTips.h"

#include <deque>
#include <memory>
#include <vector>

class City;
class FInstancedGeoSprite;
class Game;
class Line;
class Station;
class Terminator;
class Theme;
class UnconnectedStationTip;
class AmbiguousStationTip;
class AssetPanel;

// A city object remembered across frames: null once it has gone.
template <typename T> class Watched {
public:
    Watched() = default;
    Watched(T* value) : object(value), watch(value ? value->AnchorWatch() : LifeWatch()) {} // NOLINT: converts
    T* get() const { return watch ? object : nullptr; }
    explicit operator bool() const { return get() != nullptr; }

private:
    T* object = nullptr;
    LifeWatch watch;
};

class TipSystem : public IGameTips {
public:
    static constexpr float MIN_INTERACTION_DELAY = 2.0f;
    static constexpr int TUTORIAL_TEXT_TIP_REPEATS = 1;
    static constexpr float BUILD_LINK_TIME = 5.0f;
    static constexpr float BUILD_LINK_REPEAT_TIME = 10.0f;
    static constexpr float EXTEND_ROUTE_WAIT_TIME = 5.0f;
    static constexpr float PLACE_ASSET_WAIT_TIME = 5.0f;
    static constexpr float MIDDLE_EDIT_WAIT_TIME = 5.0f;
    static constexpr float UNCONNECTED_STATION_WAIT_TIME = 10.0f;
    static constexpr float CROSSING_ASSET_DELAY_TIME = 3.0f, CROSSING_ASSET_TIP_TIME = 6.0f;
    static constexpr float AMBIGUOUS_STATION_DELAY_TIME = 2.0f, AMBIGUOUS_STATION_TIP_TIME = 6.0f;
    static constexpr float LINE_DELETE_DELAY_TIME = 10.0f, LINE_DELETE_TIP_TIME = 8.0f;
    static constexpr float SANDBOX_EDIT_BUTTON_DELAY_TIME = 8.0f;
    static constexpr float BubbleHideDuration = 0.45f;
    // Seconds between a text tip leaving and the next queued one.
    static constexpr float PendingTipDelay = 1.0f;
    // Overlay height of a text tip (times the aspect scale).
    static constexpr float TextTipHeight = 250.0f;

    // A gesture timer: remaining and max seconds, firings so far.
    struct GestureTimer {
        float remaining = -1.0f;
        float max = -1.0f;
        int repeats = 0;
        bool IsRunning() const { return remaining > 0.0f; }
    };

    explicit TipSystem(Game& game);
    ~TipSystem() override;
    static std::unique_ptr<IGameTips> Create(Game& game);

    // ---- IGameTips ----
    void Update(const TimeInterval& time, bool isOver) override;
    void Reset() override;
    void HandleThemeChanged() override;
    void HandleGameOver() override;
    void HideTips() override;
    void HideTouchTip() override;
    void SetIsTransformLocked(bool value) override;
    void ResetTips() override;
    void SetTipTimer(TipTimer timer, float seconds) override;
    void RestartTipTimer(TipTimer timer) override;
    void PulseAssetTip(AssetType type) override;
    void HandleLineAdded(Line& line) override;
    void HandleLineExtended(Line& line, LinkModifyType kind) override;
    void HandleLinkStateChanged(Link& link, LinkState state) override;
    void HandleAssetApplied(bool isNewAsset) override;
    void HandleLineEditBegan(Link* link, LinkModifyType kind) override;
    void HandleLineEditEnded(Line& line) override;
    void HandleLinkErrorAdded(LinkError& error) override;
    void ShowExtremeTip() override;
    void HandleLineCapacityExceeded() override;
    void HandleCustomLineCapacityExceeded(int lineIndex) override;
    void HandleLineCarriageCapacityExceeded() override;
    void HandleCustomAssetNotAllowed(AssetType type) override;
    void HandleCrossingsNotAllowed() override;
    void HandleAttemptMovePermanentLine() override;
    void HandleAttemptEditPermanentLineTrains() override;
    void ShowSandboxTips() override;
    void ShowEfficiencyTips() override;
    void ShowDailyChallengeTips() override;
    void ShowDailyChallengeScoreTip() override;
    void ShowAchievementModeTips() override;
    void ShowSandboxEditButtonTip() override;
    void HandleSandboxEditButtonToggled() override;
    void HandleSandboxAddStation() override;
    void HandleSandboxEditStation() override;
    void HandleSandboxEditLine() override;
    // The edit mode ended: its tips (shown or waiting) go with it; the next use of the switch offers them again
    // while they are still required.
    void HandleSandboxEditModeLeft();

    // ---- Timers ----
    void SetBuildLinkTimer(float t) { Arm(buildLink, t); }
    void SetExtendLineTimer(float t) { Arm(extendLine, t); }
    void SetMiddleEditTimer(float t) { Arm(middleEdit, t); }
    void SetPlaceAssetTimer(float t) { Arm(placeAsset, t); }
    void ResetBuildLinkTimer();
    void ResetExtendLineTimer();
    void ResetMiddleEditTimer();
    void SetUnconnectedStationTip(float t);
    void ResetUnconnectedStationTip();
    const GestureTimer& BuildLinkTimer() const { return buildLink; }
    const GestureTimer& ExtendLineTimer() const { return extendLine; }
    const GestureTimer& MiddleEditTimer() const { return middleEdit; }
    const GestureTimer& PlaceAssetTimer() const { return placeAsset; }
    float UnconnectedStationWait() const { return unconnectedStationWaitTimeRemaining; }
    float LineDeleteDelay() const { return lineDeleteTipDelayTimeRemaining; }
    float CrossingDelay() const { return crossingAssetTipDelayTimeRemaining; }

    // ---- Text tips ----
    // False when the mode shows no text tips or a text tip already shows.
    bool AddTextTip(std::unique_ptr<TextTip> tip);
    void AddGenericTip(const LocalizedString& text);
    const TextTip* ShownTextTip() const { return textTips.empty() ? nullptr : textTips.front().get(); }
    std::size_t PendingTipCount() const { return pendingTips.size(); }
    // Whether a text tip of `type` shows or waits in the queue.
    bool HasTextTip(std::string_view type) const;
    bool IsTransformLocked() const { return isTransformLocked; }

    // ---- Touch tips and bubbles ----
    TouchTip* CurrentTouchTip() const { return tip.get(); }
    FInstancedGeoSprite& SelectionSprite() { return *selectionSprite; }
    Game& GetGame() { return game; }
    City& GetCity();
    // The container touch tips and bubbles live in: the city's message layer.
    FContainer& MessageLayer();
    // A screen point in the message layer's coordinates.
    Vector2 ScreenToCity(Vector2 screenPoint);
    // The direction in which `message`, anchored at `position`, ends inside the safe visible area: the ideal one,
    // else its opposite, its mirror image, that one's opposite, east or west, never the opposite of `bad`; NONE
    // when none fits.
    CardinalDirection OptimalDirection(Vector2 position, CardinalDirection ideal, CardinalDirection bad,
                                       const AnchoredMessage& message);
    Vector2 MessageEndPoint(Vector2 position, CardinalDirection direction, const AnchoredMessage& message);
    // Whether both bubbles have a direction and their segments stay more than their two cap radii apart.
    bool TipPairIsValid(const AnchoredMessage& a, Vector2 positionA, CardinalDirection directionA,
                        const AnchoredMessage& b, Vector2 positionB, CardinalDirection directionB);

    using BubblePair = Pair<AnchoredMessage*>;
    BubblePair BuildPair() { return {buildLinkTextTips.First.get(), buildLinkTextTips.Second.get()}; }
    BubblePair ExtendPair() { return {extendLineTextTips.First.get(), extendLineTextTips.Second.get()}; }
    BubblePair MiddleEditPair() { return {middleEditTextTips.First.get(), middleEditTextTips.Second.get()}; }
    BubblePair PlaceAssetPair() { return {placeAssetTextTips.First.get(), placeAssetTextTips.Second.get()}; }
    AnchoredMessage* CrossingBubble() { return crossingAssetTextTip.get(); }
    AnchoredMessage* SandboxEditButtonBubble() { return sandboxEditButtonTextTip.get(); }
    AnchoredMessage* LineDeleteBubble() { return lineDeleteTextTip.get(); }
    // The HUD's upgrade toolbar, or null without a HUD.
    AssetPanel* GetAssetPanel() const;
    // The side the toolbar bubbles grow to: NORTHEAST over a horizontal upgrade toolbar, else SOUTHEAST.
    CardinalDirection ToolbarSide() const;
    AnchoredMessage& UnconnectedBubble() { return *unconnectedTextTip; }
    AnchoredMessage& AmbiguousBubble() { return *ambiguousStationTextTip; }

    // The common bubble set: every bubble but the ambiguous-station one.
    void HideAnchoredMessages(float duration = BubbleHideDuration);
    void DisableAnchoredMessages();

private:
    using OwnedPair = Pair<std::unique_ptr<AnchoredMessage>>;

    static void Arm(GestureTimer& timer, float t);
    void ReleaseAnchoredMessages();
    template <typename F> void ForEachCommonBubble(F f);
    std::unique_ptr<AnchoredMessage> MakeBubble(StringId id, CardinalDirection direction, bool hollow,
                                                bool lineBreak = false, bool noAnchorMargin = false) const;
    void ReleaseTouchTip();
    void SetTouchTip(std::unique_ptr<TouchTip> value);
    void HideUnconnectedTip();
    void PositionTextTips();
    // The steps of the frame's update, in order: the text tips shown and fading, the queue of text tips waiting,
    // the sandbox's edit-button bubble, the anchored bubbles' timers (crossing, ambiguous station, line delete),
    // then the gesture timers, of which only the first running one is served.
    void UpdateTextTips(const TimeInterval& time);
    void UpdatePendingTips(const TimeInterval& time);
    void UpdateSandboxEditButtonTip(float dt);
    void UpdateAnchoredTips(float dt);
    void UpdateGestureTips(float dt);
    // One gesture timer each; true when it is running (the timers after it then wait).
    bool UpdateBuildLinkTip(float dt);
    bool UpdateExtendLineTip(float dt, bool dragging);
    bool UpdateMiddleEditTip(float dt, bool dragging);
    // A tip of the catalogue, while `type` is still required (or always when `remembered` is false).
    bool OfferTextTip(std::string_view type, bool remembered, StringKey text, bool pauseIndependent = false,
                      float delay = 0.0f);
    void QueueTextTip(std::string_view type, StringKey text, bool front, bool pauseIndependent = false,
                      float delay = 0.0f, bool requiredWhenShown = false);
    const Theme* CityTheme() const;
    // The line builder or the upgrade drag is dragging.
    bool IsDragging() const;
    bool IsLineDragging() const;
    // Builds the toolbar bubbles anew when the toolbar's side has changed since they were made (the HUD comes
    // after the tip system) and none of them shows.
    void MatchToolbarSide();
    bool IsAvailableUpgrade() const;
    bool ExtendStartStillOnLine(const Line& line) const;
    // Where text tips stand: the HUD's tip panel, else the scene's overlay stage.
    FContainer* TextTipPanel();
    // The remembered line while the city still has it.
    Line* ExtendFromLine() const;

    Game& game;
    std::unique_ptr<FInstancedGeoSprite> selectionSprite;
    std::unique_ptr<TouchTip> tip;
    std::vector<std::unique_ptr<TextTip>> textTips;
    std::vector<std::unique_ptr<TextTip>> fadingTextTips; // released, until their fade has taken them off
    std::deque<std::unique_ptr<TextTip>> pendingTips;
    float pendingTipTimer = 0.0f;
    bool isTransformLocked = false;

    GestureTimer buildLink, extendLine, placeAsset, middleEdit;
    OwnedPair buildLinkTextTips{nullptr, nullptr}, extendLineTextTips{nullptr, nullptr},
        placeAssetTextTips{nullptr, nullptr}, middleEditTextTips{nullptr, nullptr};

    // The end bar and target of the last extend-line tip with bubbles, by its anchored stop.
    Watched<Station> extendLineFromStation;
    Line* extendLineFromLine = nullptr;
    CardinalDirection extendLineFromTerminatorDirection = CardinalDirection::NONE;
    int extendLineFromTerminatorPlatform = -1;
    Watched<Station> extendLineToStation;
    Watched<Link> placeAssetLink;
    Watched<Link> middleEditLink;

    float unconnectedStationWaitTimeRemaining = -1.0f;
    std::unique_ptr<UnconnectedStationTip> unconnectedStationTip;
    std::unique_ptr<AnchoredMessage> unconnectedTextTip;
    float crossingAssetTipDelayTimeRemaining = -1.0f, crossingAssetTipTimeRemaining = -1.0f;
    std::unique_ptr<AnchoredMessage> crossingAssetTextTip;
    float ambiguousStationTipDelayTimeRemaining = -1.0f, ambiguousStationTipTimeRemaining = -1.0f;
    std::unique_ptr<AnchoredMessage> ambiguousStationTextTip;
    std::unique_ptr<AmbiguousStationTip> ambiguousStationTip;
    Watched<Station> ambiguousStation;
    float lineDeleteTipDelayTimeRemaining = -1.0f, lineDeleteTipTimeRemaining = -1.0f;
    std::unique_ptr<AnchoredMessage> lineDeleteTextTip;
    float sandboxEditButtonTipDelayTimeRemaining = -1.0f;
    std::unique_ptr<AnchoredMessage> sandboxEditButtonTextTip;
    CardinalDirection builtToolbarSide = CardinalDirection::NORTHEAST;
};
