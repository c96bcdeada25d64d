#pragma once
// The edition's credits screen: the maker's rolling credits, and beside them the publisher's own column
// (china/SundrelCreditsCreate.h), which starts scrolling at its start position each time the screen is entered,
// stops once the player drags it, and is hidden when the screen is left. Main thread only.

#include "engine/Vector2.h"
#include "menus/CreditsScreen.h"
#include "menus/MenuScreenFactory.h"

#include <memory>

class FNode;
class SundrelCreditsCreate;
class SundrelCreditsView;

class EditionCreditsScreen : public CreditsScreen {
public:
    // Screen points per unit of the column's parent, and where the parent's origin stands on the screen.
    static constexpr float ColumnUnit = 2.0f;
    static const Vector2 ColumnOrigin;

    static std::unique_ptr<MenuScreen> Create(Menu& menu, const MenuScreenPlace& place);

    EditionCreditsScreen(Menu& menu, Vector2 homePosition, float homeScale);
    ~EditionCreditsScreen() override;

    void Release() override;
    void Update(const TimeInterval& time) override;
    void HandleTransitionIn(UI::Screen* previousScreen) override;
    void HandleTransitionOut(UI::Screen* nextScreen) override;
    void HandleThemeChanged(const Theme* newTheme) override;

    SundrelCreditsCreate& Column() const { return column; }
    // The node that holds the column's lines (its origin is the parent space's, its x from the start position).
    FNode& ColumnNode() const;
    // A point of the column's parent space in the screen's own points, and back.
    static Vector2 ParentToScreen(Vector2 parentPoint);
    static Vector2 ScreenToParent(Vector2 screenPoint);

private:
    class Grip;
    SundrelCreditsCreate& column;
    std::unique_ptr<Grip> grip;
    std::unique_ptr<SundrelCreditsView> view;
    bool released = false;
};
