// The sandbox editor as the player reaches it: the HUD's switch turns the edit mode on, a click on empty
// ground places a station and pops the create menu, whose buttons give it its shape; a click on the station
// opens its edit menu. The pointer is the engine's mouse, through the framework's touch dispatch.

#include "ingame/StationEditorMenus.h"
#include "HudTestSupport.h"
#include "editing/StationEditor.h"
#include "ingame/radial/RadialOption.h"
#include "ingame/radial/RadialPanel.h"
#include "simulation/CityView.h"
#include "simulation/Station.h"
#include "ui/SliderCheckbox.h"

#include <gtest/gtest.h>

namespace {

class StationEditorMenusTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        previous = StationEditing::InstalledFactory();
        StationEditing::InstallFactory(StationEditorMenus::Factory());
    }
    void TearDown() override {
        if (game) {
            game->SetIsTouchTarget(false);
            game->Release();
            game.reset();
        }
        StationEditing::InstallFactory(previous);
        HudTest::TearDown();
    }
    StationEditor& Editor() { return *static_cast<StationEditor*>(game->GetStationEditor()); }
    Vector2 OnScreen(Vector2 cityPoint) { return game->View().CityToScreen(cityPoint); }
    Station* StationAt(Vector2 p) {
        for (const auto& s : game->GetCity().StationSlots()) {
            if (s && Vector2::Distance(s->Position(), p) < 0.5f) {
                return s.get();
            }
        }
        return nullptr;
    }

    StationEditing::Factory previous;
};

TEST_F(StationEditorMenusTest, TheSwitchTapAndCreateMenuPlaceAShapedStation) {
    StartGame(GameMode::SANDBOX);
    RunGame(0.3f);
    Checkbox* toggle = Hud().EditModeToggle();
    ASSERT_NE(toggle, nullptr);
    TapInGame(toggle->LocalToGlobal(Vector2()));
    ASSERT_TRUE(game->IsEditModeActive());
    EXPECT_TRUE(game->IsPaused());

    TapInGame(OnScreen({-290, 260}));
    Station* placed = StationAt({-300, 250});
    ASSERT_NE(placed, nullptr);
    ASSERT_TRUE(Editor().IsOpen(StationEditor::Menu::Create));
    RunGame(1.2f);
    // The create menu holds a button per shape in flag order, CIRCLE on top; the third is SQUARE.
    auto* menus = dynamic_cast<StationEditorMenus*>(Editor().GetMenuView());
    ASSERT_NE(menus, nullptr);
    RadialPanel& create = menus->Panel(StationEditor::Menu::Create);
    ASSERT_TRUE(create.IsOpen());
    ASSERT_EQ(create.Count(), 10);
    TapInGame(create[2].LocalToGlobal(Vector2()));
    EXPECT_EQ(placed->ScheduledType(), StationType::SQUARE);
    EXPECT_FALSE(Editor().IsOpen(StationEditor::Menu::Create));
    RunGame(0.6f);
    EXPECT_FALSE(create.IsOpen());

    // A click on the new station opens its edit menu: spawn rate, reshape, delete.
    TapInGame(OnScreen(placed->Position()));
    ASSERT_TRUE(Editor().IsOpen(StationEditor::Menu::Edit));
    RadialPanel& edit = menus->Panel(StationEditor::Menu::Edit);
    EXPECT_TRUE(edit.IsOpen());
    RunGame(1.2f);
    TapInGame(edit[2].LocalToGlobal(Vector2()));
    EXPECT_EQ(StationAt({-300, 250}), nullptr); // gone at the next frame, with no line to wait for

    // The switch again: the game runs on.
    TapInGame(toggle->LocalToGlobal(Vector2()));
    EXPECT_FALSE(game->IsEditModeActive());
    EXPECT_FALSE(game->IsPaused());
}

TEST_F(StationEditorMenusTest, OtherModesHaveNoSwitch) {
    StartGame(GameMode::CLASSIC);
    EXPECT_EQ(Hud().EditModeToggle(), nullptr);
    game->SetIsEditModeActive(true);
    EXPECT_FALSE(game->IsEditModeActive());
}

} // namespace
