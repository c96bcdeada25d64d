/*
 * Adds a second, draggable credits column to the credits screen. The column holds the state
 * (position, visibility, colours), the view shows that state through nodes under the grip, and the
 * grip turns touches into presses and drags on the column. After a step that changes the column,
 * view->Sync() brings the nodes up to date. Both are built in the constructor and dropped in
 * Release, while the column is only referenced here and is put away with HanderOut.
 */
#include "china/EditionCreditsScreen.h"

#include "china/SundrelCreditsCreate.h"
#include "content/Theme.h"
#include "framework/FContainer.h"
#include "framework/FTouch.h"
#include "simulation/common/TimeInterval.h"
#include "ui/Frame.h"

const Vector2 EditionCreditsScreen::ColumnOrigin(330.0f, -20.0f);

// The column's parent: holds its labels and takes the presses that land on its collider, for the drag.
class EditionCreditsScreen::Grip : public FContainer, public FSingleTouchableInterface {
public:
    explicit Grip(SundrelCreditsCreate& panel) : column(panel) { EnableSingleTouch(); }
    ~Grip() override { DisableSingleTouch(); }

    // Above the menu's own drag and the credits' scroll panel.
    int touchPriority() const override { return 50; }
    // A hidden column refuses the touch, so it can go to whatever handles touches beneath. Press
    // decides whether the point lands on the collider.
    bool HandleSingleTouchBegan(const FTouch& touch) override {
        return isVisible() && column.Press(ParentPoint(touch));
    }
    void HandleSingleTouchMoved(const FTouch& touch) override { column.Drag(ParentPoint(touch)); }
    void HandleSingleTouchEnded(const FTouch& touch) override {
        // The end point is applied before letting go, so movement since the last move event still
        // counts.
        column.Drag(ParentPoint(touch));
        column.Release();
    }
    void HandleSingleTouchCanceled(const FTouch&) override { column.Release(); }

private:
    // The touch in the parent's space: this node's points over the column's unit, its x from the start position.
    Vector2 ParentPoint(const FTouch& touch) {
        // With ColumnUnit 2, a touch at local (20, 10) becomes (panelDefaultPos.x + 10, 5) in the
        // parent's space.
        const Vector2 local = GetLocalTouchPosition(touch);
        return Vector2(local.x / ColumnUnit + SundrelCreditsCreate::panelDefaultPos.x, local.y / ColumnUnit);
    }
    SundrelCreditsCreate& column;
};

std::unique_ptr<MenuScreen> EditionCreditsScreen::Create(Menu& menu, const MenuScreenPlace& place) {
    return std::make_unique<EditionCreditsScreen>(menu, place.position, place.scale);
}

EditionCreditsScreen::EditionCreditsScreen(Menu& menu, Vector2 homePosition, float homeScale)
    : CreditsScreen(menu, homePosition, homeScale), column(SundrelCreditsCreate::InitCreator()) {
    // The grip must exist and hang in the frame before the view is built, because the view is
    // given it as the parent for its nodes.
    grip = std::make_unique<Grip>(column);
    grip->SetPosition(ColumnOrigin.x, ColumnOrigin.y);
    GetFrame().AddChild(grip.get());
    view = std::make_unique<SundrelCreditsView>(column, *grip, ColumnUnit);
    column.RefreshThem(theme ? std::optional<bool>(theme->IsDark()) : std::nullopt);
    view->Sync();
}

EditionCreditsScreen::~EditionCreditsScreen() {
    Release();
}

// Runs once however often it is called; the destructor calls it again for a screen that was never
// released explicitly.
void EditionCreditsScreen::Release() {
    if (released) {
        return;
    }
    released = true;
    // The view goes first because it was built on the grip, and the grip leaves its container
    // before it is destroyed so the frame keeps no pointer to it.
    view.reset();
    if (grip) {
        grip->RemoveFromContainer();
        grip.reset();
    }
    column.HanderOut();
    CreditsScreen::Release();
}

FNode& EditionCreditsScreen::ColumnNode() const {
    return *grip;
}

// A parent point (panelDefaultPos.x + 10, 5) gives the screen point (330 + 20, -20 + 10) = (350,
// -10). ScreenToParent is the exact inverse, so both must change together.
Vector2 EditionCreditsScreen::ParentToScreen(Vector2 parentPoint) {
    return Vector2(ColumnOrigin.x + (parentPoint.x - SundrelCreditsCreate::panelDefaultPos.x) * ColumnUnit,
                   ColumnOrigin.y + parentPoint.y * ColumnUnit);
}

Vector2 EditionCreditsScreen::ScreenToParent(Vector2 screenPoint) {
    return Vector2((screenPoint.x - ColumnOrigin.x) / ColumnUnit + SundrelCreditsCreate::panelDefaultPos.x,
                   (screenPoint.y - ColumnOrigin.y) / ColumnUnit);
}

void EditionCreditsScreen::Update(const TimeInterval& time) {
    CreditsScreen::Update(time);
    // Checked after the base update, so a Release made before or during that call keeps the null
    // view and grip from being used.
    if (released) {
        return;
    }
    column.Update(time.Delta());
    view->Sync();
    grip->SetIsVisible(column.shown);
}

void EditionCreditsScreen::HandleTransitionIn(UI::Screen* previousScreen) {
    CreditsScreen::HandleTransitionIn(previousScreen);
    column.RefreshThem(theme ? std::optional<bool>(theme->IsDark()) : std::nullopt);
    column.HanderIn();
    view->Sync();
}

void EditionCreditsScreen::HandleTransitionOut(UI::Screen* nextScreen) {
    CreditsScreen::HandleTransitionOut(nextScreen);
    column.Release();
    column.HanderOut();
    view->Sync();
}

// Uses the theme passed in rather than the member, and passes nullopt when there is none.
void EditionCreditsScreen::HandleThemeChanged(const Theme* newTheme) {
    CreditsScreen::HandleThemeChanged(newTheme);
    column.RefreshThem(newTheme ? std::optional<bool>(newTheme->IsDark()) : std::nullopt);
    // Null after Release; a later theme change then reaches the column only.
    if (view) {
        view->Sync();
    }
}
