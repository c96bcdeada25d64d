#pragma once
// One strip of the in-game toolbar: a panel holding a button per upgrade kind (AssetButton) and/or a button per
// line slot (LineButton). On a touch device the HUD shows two wings at the screen's sides (upgrades west, lines
// east), which are locked up; otherwise one bottom toolbar with both, which has a drag handle to raise and lower
// it and a pin to keep it up.
//
// The toolbar slides between an off-screen and an on-screen position (Show, Hide); inside it a drag container
// moves between a down and an up position, and every button follows its height each frame unless it is raised on
// its own (forced up). Game code does not move buttons directly: it queues actions that play one after the other
// (a line opening raises the line buttons one by one before the new line's button lights up), and drop timers
// bring raised buttons and a raised toolbar down again. Timers hold seconds left, -1 when off. Main thread only.

#include "content/AssetType.h"
#include "engine/Easing.h"
#include "engine/TweenHandle.h"
#include "engine/Vector2.h"
#include "framework/FTouch.h"
#include "math/CardinalDirection.h"
#include "ui/Panel.h"

#include <memory>
#include <vector>

class AnimatedAssetCircle;
class AssetButton;
class AssetToolbarAtom;
class AssetToolbarButton;
class DragHandle;
class Game;
class LineButton;
class TimeInterval;

namespace UI {
class Screen;
}

enum class AssetToolbarContent : int { Asset = 1, Line = 2, Both = 3 };

constexpr bool HasContent(AssetToolbarContent content, AssetToolbarContent flag) {
    return (static_cast<int>(content) & static_cast<int>(flag)) == static_cast<int>(flag);
}

class AssetToolbar final : public Panel, public FSingleTouchableInterface {
public:
    enum class ActionType : int {
        FORCE_LINES_UP_INFO = 0,
        FORCE_LINES_UP_ERROR = 1,
        FORCE_ASSET_UP_INFO = 2,
        FORCE_ASSET_UP_ERROR = 3,
        UNLOCK_LINE = 4,
        OPEN_LINE = 5,
        CLOSE_LINE = 6,
        ALERT_LINES_EMPTY = 7,
        UPDATE_ASSET = 8,
        SNAP_UPDATE_ASSET = 9,
        ALERT_ASSET_EMPTY = 10,
    };

    // A queued change the player must see after the ones before it.
    class Action {
    public:
        explicit Action(ActionType actionType) : type(actionType) {}
        Action(ActionType actionType, int lineIndex) : type(actionType), line(lineIndex) {}
        Action(ActionType actionType, AssetType assetType) : type(actionType), asset(assetType) {}
        ActionType Type() const { return type; }
        int Line() const { return line; }
        AssetType Asset() const { return asset; }

    private:
        ActionType type;
        int line = -1;
        AssetType asset = AssetType::None;
    };

    static constexpr float ASSET_BUTTON_WIDTH = 68.0f;
    static constexpr float BUTTON_WIDTH = 52.0f;
    static constexpr float RUBBER_BAND = 80.0f;
    static constexpr float BUTTON_TWEEN_DELAY = 1.0f / 30.0f;
    static constexpr float TWEEN_DOWN_TIME = 0.25f;
    static constexpr float TWEEN_UP_TIME = 0.6f;
    static constexpr float DefaultSideOffset = 37.0f;
    static constexpr float BottomOffset = 50.0f;
    static constexpr float MANUAL_DROP_DELAY = 8.0f;
    static constexpr float FORCED_DROP_DELAY = 11.0f;
    static constexpr float HOVER_DELAY = 0.5f;
    static constexpr float AUTO_DROP_DELAY = 0.5f;
    static constexpr float ShowDuration = 0.65f;
    static constexpr float HideDuration = 0.45f;

    // `position`: EAST or WEST for a wing, SOUTH for the bottom toolbar.
    AssetToolbar(Game& game, AssetToolbarContent content, CardinalDirection position, bool isLocked);
    ~AssetToolbar() override;

    // The application's aspect delta (1 without an application).
    static float AspectRatioDelta();
    static float SideOffset() { return DefaultSideOffset * AspectRatioDelta(); }

    // ---- Presentation ----
    void Show(bool snap);
    void Hide();
    // The screen took another size: the toolbar's places follow the new edges, and it stands at its own at once.
    void HandleScreenResized();
    bool IsShown() const { return isShown; }
    void Restart();
    void Sync();
    void SnapUp();
    bool IsUp() const { return isUp; }
    void SetIsUp(bool value);
    // Held up by game code, or any button alerting.
    bool IsForcedUp() const;
    void SetIsForcedUp(bool value);
    void ForceUpOnNextLineOpen() { forceUpOnNextLineOpen = true; }
    void UpdateNotchState();
    void SetAdditionalButtonOffset(int value);
    // `isNewScreen`: a screen comes; a drag of the handle ends.
    void HandleScreenTransition(bool isNewScreen);

    // ---- Per frame ----
    void Update(const TimeInterval& time);
    void LateUpdate();

    // ---- Game notifications ----
    void AddAsset(AssetType type, bool snap);
    void UpdateAsset(AssetType type, bool snap);
    void SetAssetAlert(AssetType type, bool isAlerting);
    void SetLineOpen(int lineIndex, bool isOpen);
    void PulseAsset(AssetType type, int startCount, int endCount);
    void Pulse();
    void ScheduleAudioEvents(float latency);
    void HideButtonCounts();
    void ShowButtonCounts();
    void DeselectAllLines();
    // A disc flies from the button to the city point (the button's alert position); the toolbar steps it.
    void FlyToCity(AssetButton& button, Vector2 target);
    const std::vector<std::unique_ptr<AnimatedAssetCircle>>& CityFlights() const { return cityFlights; }

    // ---- Visibility ----
    bool IsHandleVisible() const;
    void SetIsHandleVisible(bool value);
    bool AreLinesVisible() const { return areLinesVisible; }
    void SetAreLinesVisible(bool value);
    bool AreUnavailableLinesVisible() const { return areUnavailableLinesVisible; }
    void SetAreUnavailableLinesVisible(bool value);
    void SetAreAssetsVisible(bool value);
    bool IsAssetVisible(AssetType type) const;
    void SetAssetVisible(AssetType type, bool visible, bool applyImmediately);
    bool IsPauseVisible() const { return isPauseVisible; }
    void SetIsPauseVisible(bool value) { isPauseVisible = value; }

    // ---- Queries ----
    AssetButton* GetButton(AssetType type) const;
    LineButton* GetButton(int lineIndex) const;
    AssetToolbarAtom* GetAtom(int index) const;
    int AtomCount() const { return static_cast<int>(atoms.size()); }
    Vector2 GetGlobalButtonPosition(Vector2 localButtonPosition);
    // While up, the longer of the two drop timers; else -1.
    float DropTimer() const;
    float ManualDropTimer() const { return manualDropTimer; }
    float AutoDropTimer() const { return autoDropTimer; }
    float ActionTimer() const { return actionTimer; }
    float HoverTimer() const { return hoverTimer; }
    std::size_t QueuedActionCount() const { return actions.size(); }
    Vector2 PositionDifference() const { return downPosition - upPosition; }
    float UpY() const { return IsHorizontal() ? upPosition.y : upPosition.x; }
    float DownY() const { return IsHorizontal() ? downPosition.y : downPosition.x; }
    Vector2 UpPosition() const { return upPosition; }
    Vector2 DownPosition() const { return downPosition; }
    Vector2 OnPosition() const { return onPosition; }
    Vector2 OffPosition() const { return offPosition; }
    // The radius of the first upgrade button.
    float Height() const;
    Vector2 Direction() const { return direction; }
    bool IsHorizontal() const { return direction.y != 0.0f; }
    DragHandle* Handle() const { return handle.get(); }
    Game& GetGame() const { return game; }
    AssetToolbarContent Content() const { return content; }
    FContainer& DragContainer() { return dragContainer; }
    FContainer& ButtonContainer() { return buttonContainer; }
    const std::vector<AssetButton*>& AssetButtons() const { return assetButtons; }
    const std::vector<LineButton*>& LineButtons() const { return lineButtons; }
    // The laid-out length of the last layout pass that ran.
    float Length() const { return length; }
    // The room a line button takes along the toolbar.
    float LineButtonDiameter() const { return lineButtonDiameter; }

    // ---- Layout ----
    float RestartAtoms();
    float UpdateAtoms(const TimeInterval* time, bool forceUpdate);

    // ---- Touch ----
    int touchPriority() const override { return 0; }
    bool HandleSingleTouchBegan(const FTouch& touch) override;
    void HandleSingleTouchMoved(const FTouch& touch) override;
    void HandleSingleTouchEnded(const FTouch& touch) override;
    void HandleSingleTouchCanceled(const FTouch& touch) override;
    AssetToolbarButton* ActiveButton() const { return activeButton; }
    void ResetButtonContext();

    // ---- Queue (AssetToolbarActions.cpp) ----
    void AddAction(const Action& action);
    void RemoveAction(ActionType actionType, AssetType assetType);

private:
    // A wing's buttons sized for the screen's aspect ratio delta, and the height of its body: a wing is as tall
    // as its buttons need, at least half the screen.
    float SizeWingButtons();
    // A wing made for another screen: its buttons, their places and its body laid out again for this one.
    void ResizeWing();
    void CreateButtons();
    void CreateAssetButton(AssetType kind, bool isActive);
    void MoveButtons(int steps);
    void TweenDragContainer(Vector2 to, float duration, EaseType ease);
    void ScheduleToolbarEvent(int uiEventType);
    float DoAction(const Action& action);
    bool AreLinesForcedUp() const;
    void SetMinDropTimer(float minDropTimer);
    bool IsPointerOverHandle() const;
    bool IsPointerOverButtons() const;
    void UpdateDropTimers(const TimeInterval& time);

    void OnHandleClick();
    void OnHandleDrag(float dragDelta);
    void OnHandleDragBegun();
    void OnHandleDragEnded();
    void OnAsset(UI::Button* button, const FTouch* touch);
    void OnLine(UI::Button* button);
    void LineButtonSelected(LineButton* button, bool isSelected);
    void LineButtonDelete(LineButton* button);

    Game& game; // owns the HUD that owns the toolbar
    AssetToolbarContent content;
    CardinalDirection side;
    std::unique_ptr<DragHandle> handle;
    FContainer dragContainer;
    FContainer buttonContainer;
    float dragOrigin = 0.0f;
    bool isDragging = false;
    bool isUp = false;
    bool isForcedUp = false;
    bool forceUpOnNextLineOpen = false;
    TweenHandle upTween;
    float manualDropTimer = -1.0f;
    bool suppressHover = false;
    bool ignoreHoverUntilOverLost = false;
    float hoverTimer = -1.0f;
    std::vector<Action> actions;
    float actionTimer = -1.0f;
    float autoDropTimer = -1.0f;
    std::vector<std::unique_ptr<AssetToolbarAtom>> atoms;
    std::vector<std::unique_ptr<AssetToolbarButton>> ownedButtons;
    std::vector<AssetButton*> assetButtons;
    std::vector<LineButton*> lineButtons;
    std::vector<LineButton*> visibleLineButtons;
    bool areLinesVisible = true;
    bool areUnavailableLinesVisible = true;
    std::vector<AssetType> hiddenAssets;
    bool isPauseVisible = true;
    AssetToolbarButton* activeButton = nullptr;
    Vector2 onPosition;
    Vector2 offPosition;
    Vector2 direction;
    float layoutAspect = 1.0f; // the aspect ratio delta the wing's buttons were sized for
    float buttonDiameter = BUTTON_WIDTH;
    float lineButtonDiameter = BUTTON_WIDTH;
    float assetButtonDiameter = ASSET_BUTTON_WIDTH;
    Vector2 downPosition;
    Vector2 upPosition;
    int additionalButtonOffset = 0;
    float length = 0.0f;
    bool isShown = false;
    // The on and off places (and the direction) for the side and the screen's size.
    void PlaceOnScreen();
    // Hide took the buttons' row away (it was showing): Show brings it back.
    bool isRowHiddenByHide = false;
    bool isBodyAttached = true;
    // Seconds the PulseAsset steps still wait (-1: none); the second scales the atom back.
    float pulseAlertTimer = -1.0f;
    float pulseRestoreTimer = -1.0f;
    AssetType pulseType = AssetType::None;
    int pulseEndCount = 0;
    std::vector<std::unique_ptr<AnimatedAssetCircle>> cityFlights;
};
