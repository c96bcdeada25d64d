#pragma once
// The sandbox's hand editor of the city, used while the game's edit mode is on: a tap on empty ground places
// a station on the 50-unit grid and opens the create menu for its shape; a tap on a station opens its edit menu
// (spawn rate, change of shape, deletion), and on a line its line menu (colour, deletion, removal of trains).
// The editor keeps the rules and which menu is open; the radial menus that show them are drawn above
// (`StationEditor::MenuView`, installed by the interface), and call back the `Choose...`/`Press...` actions.
// The game owns one editor. Main thread only.

#include "content/StationType.h"
#include "engine/Vector2.h"
#include "simulation/common/IStationEditor.h"

#include <memory>

class BusterSprite;
class Game;
class Line;
class Link;
class Station;

class StationEditor : public IStationEditor {
public:
    enum class Menu { Edit, Mutate, Create, Line };

    // What the drawn menus are told. Positions are screen positions (y up).
    class MenuView {
    public:
        virtual ~MenuView() = default;
        virtual void Show(Menu menu, Vector2 screenPosition, float delay) = 0;
        virtual void Hide(Menu menu) = 0;
        // Each frame while open, and the anchor a closing menu folds away at.
        virtual void Place(Menu menu, Vector2 screenPosition) = 0;
        // The state of the edit menu's spawn toggle and of the line menu's buttons changed.
        virtual void Refresh() {}
    };

    static constexpr float RADIAL_SIZE = 80.0f;
    static constexpr float BUTTON_SCALE = 1.0f;
    static constexpr float GRID = 50.0f;
    static constexpr float OBSTACLE_RADIUS = 20.0f;
    // Mobile edition: the denied marker's size.
    static constexpr float DeniedSpriteScale = 2.5f;

    explicit StationEditor(Game& game);
    ~StationEditor() override;
    StationEditor(const StationEditor&) = delete;
    StationEditor& operator=(const StationEditor&) = delete;

    // Not owned; null: nothing drawn (the rules run the same).
    void SetMenuView(MenuView* value) { menuView = value; }
    MenuView* GetMenuView() const { return menuView; }

    // ---- IStationEditor ----
    bool IsEditing() const override;
    void Update(float deltaTime) override;
    bool HandleEmptyTap(Vector2 screenPosition) override;
    void HandleStationTouchBegan(Station& station, Vector2 screenPosition) override;
    void HandleLinkTouchBegan(Link& link) override;
    void HandleTouchCanceled() override;
    void HandleTouchEnded() override { HandleTouchCanceled(); }

    // ---- State ----
    bool IsOpen(Menu menu) const { return open[static_cast<int>(menu)]; }
    bool IsZoomedIn() const { return isZoomedIn; }
    Station* StationPreview() const { return stationPreview; }
    Station* CurrentStation() const { return currentStation; }
    Link* CurrentLink() const { return currentLink; }
    void SetCurrentLink(Link* value);
    // 0 suppressed, 1 normal, 2 boosted.
    int SpawnRateState() const { return spawnRateState; }
    // 0 at rest, 1 armed (the next press acts).
    int LineDeleteState() const { return lineDeleteState; }
    int TrainRemovalState() const { return trainRemovalState; }
    // The line menu's colour buttons: one per line slot of the city; the current link's line colour, or -1.
    int LineSlotCount() const;
    int CurrentLineColor() const;
    // The denied marker: its scale and alpha now (alpha 0 at rest), and where it last flashed (city).
    const BusterSprite* DeniedSprite() const { return deniedSprite.get(); }
    float DeniedScale() const;
    Vector2 DeniedPosition() const { return deniedPosition; }
    bool IsDeniedShowing() const { return deniedTime >= 0.0f; }

    // The city point a tap at `cityPoint` places a station at, and whether one may stand there now.
    static Vector2 Snap(Vector2 cityPoint);
    bool CanPlaceStationAt(Vector2 snappedCityPoint) const;
    // Where the camera looks to show `cityPoint` (points near the middle are pulled towards it).
    Vector2 FocusPosition(Vector2 cityPoint) const;

    // ---- Menu actions (the drawn buttons call these) ----
    void ChooseCreateShape(StationType type);
    void PressSpawnRate();
    void PressMutate();
    void ChooseMutateShape(StationType type);
    void PressDeleteStation();
    void ChooseLineColor(int colorIndex);
    void PressLineDelete();
    void PressTrainRemoval();

    void RemoveStationPreview();

private:
    void SetOpen(Menu menu, bool value, Vector2 at, float delay);
    void HidePanels();
    void FlashDenied(Vector2 cityPoint);
    void TopUp(Station& station, int limit);
    void Haptic() const;
    Vector2 LinkMidpoint(const Link& link) const;
    Vector2 AnchorPosition() const;
    bool HasAnchor() const { return anchorStation || anchorLink; }

    Game& game;
    MenuView* menuView = nullptr;
    bool open[4] = {false, false, false, false};
    Station* stationPreview = nullptr; // owned by the city
    Station* currentStation = nullptr; // owned by the city
    Link* currentLink = nullptr;       // owned by its line
    Station* anchorStation = nullptr;  // where closing menus fold away; one of the two at most
    Link* anchorLink = nullptr;
    bool isZoomedIn = false;
    int spawnRateState = 1;
    int lineDeleteState = 0;
    int trainRemovalState = 0;
    std::unique_ptr<BusterSprite> deniedSprite;
    Vector2 deniedPosition;
    float deniedTime = -1.0f; // seconds since the marker flashed; negative at rest
};
