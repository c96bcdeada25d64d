// The sandbox's editor in the application's own london sandbox game, in the real host (SDL's offscreen driver,
// its GL window), driven with mouse events pushed into SDL's queue as a desktop sends them: the HUD's switch
// turns the edit mode on and shows the 50-unit grid (drawn on land, cut away over the river), a click on empty ground
// places a station and pops the create menu, a click on a station its edit menu and on a line its line menu, and their
// buttons reshape, delete and recolour. The open menus and the grid are compared with tests/data/station_editor_*.png.

#include "ImageCompare.h"
#include "LeakCheckPause.h"
#include "TestSupport.h"
#include "WindowTestHost.h"
#include "app/Main.h"
#include "cityview/CityGrid.h"
#include "editing/StationEditor.h"
#include "engine/Engine.h"
#include "engine/EngineRandom.h"
#include "engine/Host.h"
#include "framework/Corvane.h"
#include "framework/FFacetRenderLayer.h"
#include "framework/FGeo.h"
#include "framework/FGeoSprite.h"
#include "framework/FScreen.h"
#include "framework/FSprite.h"
#include "framework/FrameCapture.h"
#include "framework/KQRandom.h"
#include "ingame/HudScreen.h"
#include "ingame/StationEditorMenus.h"
#include "ingame/radial/RadialPanel.h"
#include "save/Profile.h"
#include "simulation/City.h"
#include "simulation/CityView.h"
#include "simulation/Game.h"
#include "simulation/Station.h"
#include "simulation/network/Line.h"
#include "simulation/network/Link.h"
#include "simulation/network/LinkStop.h"
#include "ui/Panel.h"
#include "ui/SliderCheckbox.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using EditorMenu = StationEditor::Menu;

class StationEditorWindowTest : public AppWindowTest {
protected:
    void SetUp() override {
        savedEngineRandom = Engine::Get().Random();
        Engine::Get().Random().Seed(12345);
        savedRandom = KQRandom::State();
        KQRandom::Seed(7);
        StartSandboxGame();
        if (!host || HasFatalFailure()) {
            return;
        }
        ASSERT_NE(game->GetStationEditor(), nullptr);
    }
    void TearDown() override {
        AppWindowTest::TearDown();
        KQRandom::SetState(savedRandom);
        Engine::Get().Random() = savedEngineRandom;
    }

    SDL_Point OnCity(Vector2 cityPoint) const { return Window(cityPoint); }
    static SDL_Point On(FNode& node) { return Of(node); }
    void Click(SDL_Point at) { AppWindowTest::Click(at, 2, 2); }
    // Pressed at the first point, moved through the others, lifted at the last.
    void DragThrough(const std::vector<SDL_Point>& points) {
        Motion(points.front());
        Frames(2);
        Button(true, points.front());
        Frames(2);
        for (std::size_t k = 1; k < points.size(); ++k) {
            DragTo(points[k - 1], points[k], 8);
        }
        Button(false, points.back());
        Frames(2);
    }

    // The frame as drawn now against tests/data/<name>.png; QUELMIR_UPDATE_IMAGES=1 rewrites it and goes on, so
    // that one run makes every picture of a test.
    void ExpectStoredImage(const std::string& name) {
        const PngImage picture = Capture();
        if (std::getenv("QUELMIR_UPDATE_IMAGES")) {
            EXPECT_TRUE(picture.Write((TestSourceRoot() / "tests" / "data" / (name + ".png")).string()));
            return;
        }
        EXPECT_MATCHES_STORED_IMAGE(picture, name);
    }

    HudScreen& Hud() { return *HudScreen::Of(*game); }
    StationEditor& Editor() { return *static_cast<StationEditor*>(game->GetStationEditor()); }
    RadialPanel& Panel(EditorMenu menu) {
        return static_cast<StationEditorMenus*>(Editor().GetMenuView())->Panel(menu);
    }
    Station* StationAt(Vector2 p) {
        for (const auto& s : game->GetCity().StationSlots()) {
            if (s && Vector2::Distance(s->Position(), p) < 0.5f) {
                return s.get();
            }
        }
        return nullptr;
    }
    // The switch in, then clicked on: the game pauses and the grid fades in.
    void EnterEditMode() {
        Frames(60);
        SliderCheckbox* toggle = Hud().EditModeToggle();
        ASSERT_NE(toggle, nullptr);
        Click(On(*toggle));
        ASSERT_TRUE(game->IsEditModeActive());
        Frames(30);
    }
    // A station placed with a click and given its shape from the create menu.
    Station* Place(Vector2 cityPoint, int shapeButton) {
        Click(OnCity(cityPoint));
        Station* placed = Editor().StationPreview();
        EXPECT_NE(placed, nullptr);
        Frames(75);
        Click(On(Panel(EditorMenu::Create)[shapeButton]));
        Frames(30);
        return placed;
    }

    std::mt19937_64 savedRandom;
    EngineRandom savedEngineRandom{1u};
};

} // namespace

TEST_F(StationEditorWindowTest, TheSwitchShowsTheGridAndAClickPlacesAStationWhoseMenusPopAndFold) {
    EnterEditMode();
    EXPECT_TRUE(game->IsPaused());
    CityGrid* grid = game->EditModeGrid();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GridSize(), 50.0f);
    EXPECT_TRUE(grid->IsMaskEnabled());
    EXPECT_FALSE(grid->CircleSprites().empty()); // cut away around the city's first stations
    ExpectStoredImage("station_editor_grid");

    // Empty ground: a station on the grid, and the create menu pops out around it.
    const int before = game->GetCity().NumStations();
    Click(OnCity({-290, 260}));
    Station* placed = Editor().StationPreview();
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->Position(), Vector2(-300, 250));
    EXPECT_EQ(game->GetCity().NumStations(), before + 1);
    RadialPanel& create = Panel(EditorMenu::Create);
    EXPECT_TRUE(create.IsOpen());
    Frames(75);
    EXPECT_FLOAT_EQ(create.BackgroundLength(), RadialPanel::TwoPi);
    ExpectStoredImage("station_editor_create_menu");

    // The third shape is SQUARE; the menu folds away and the station stays, its circle cut into the grid.
    const std::size_t circles = grid->CircleSprites().size();
    Click(On(create[2]));
    EXPECT_EQ(placed->ScheduledType(), StationType::SQUARE);
    EXPECT_TRUE(placed->CanBeConnected());
    EXPECT_TRUE(create.IsHiding());
    Frames(30);
    EXPECT_FALSE(create.IsOpen());
    EXPECT_EQ(create.Background(), nullptr);
    EXPECT_GE(grid->CircleSprites().size(), circles);

    // Its edit menu: spawn rate, reshape, delete.
    Click(OnCity(placed->Position()));
    RadialPanel& edit = Panel(EditorMenu::Edit);
    ASSERT_TRUE(edit.IsOpen());
    Frames(75);
    ExpectStoredImage("station_editor_edit_menu");
    Click(On(edit[1]));
    RadialPanel& mutate = Panel(EditorMenu::Mutate);
    EXPECT_TRUE(mutate.IsOpen());
    EXPECT_TRUE(edit.IsHiding());
    Frames(75);
    ExpectStoredImage("station_editor_mutate_menu");
    Click(On(mutate[8])); // STAR
    EXPECT_EQ(placed->ScheduledType(), StationType::STAR);
    EXPECT_FALSE(Editor().IsEditing());

    // A click beside an open menu only closes it, placing nothing.
    Click(OnCity(placed->Position()));
    ASSERT_TRUE(edit.IsOpen());
    Click(OnCity({-300, 450}));
    EXPECT_FALSE(Editor().IsEditing());
    EXPECT_EQ(Editor().StationPreview(), nullptr);
    EXPECT_EQ(StationAt({-300, 450}), nullptr);

    // Opened again at once, while it still folds away, the menu opens for real. Delete: with no line to wait
    // for the station goes at the next frame.
    Click(OnCity(placed->Position()));
    EXPECT_TRUE(edit.IsOpen());
    EXPECT_FALSE(edit.IsHiding());
    Frames(75);
    Click(On(edit[2]));
    Frames(2);
    EXPECT_EQ(StationAt({-300, 250}), nullptr);
    EXPECT_EQ(game->GetCity().NumStations(), before);

    // Tab leaves the edit mode: the game runs, the grid fades out.
    Key(SDLK_TAB);
    EXPECT_FALSE(game->IsEditModeActive());
    EXPECT_FALSE(game->IsPaused());
    EXPECT_FALSE(Hud().EditModeToggle()->IsChecked());
}

TEST_F(StationEditorWindowTest, BadPlacesFlashTheMarkerAndChangeNothing) {
    EnterEditMode();
    Station* first = nullptr;
    for (const auto& s : game->GetCity().StationSlots()) {
        if (s && s->IsActive()) {
            first = s.get();
            break;
        }
    }
    ASSERT_NE(first, nullptr);
    const int before = game->GetCity().NumStations();
    const int lines = game->GetCity().LineCount();
    // A pixel in the middle of the river as drawn: its light blue all round (window pixels, y down; the picture's
    // rows are bottom first).
    const PngImage frame = Capture();
    auto isWater = [&frame](int x, int y) {
        const std::size_t i = (static_cast<std::size_t>(frame.height - 1 - y) * static_cast<std::size_t>(frame.width) +
                               static_cast<std::size_t>(x)) *
                              4;
        return frame.rgba[i + 2] > frame.rgba[i] + 20;
    };
    SDL_Point river{-1, -1};
    for (int y = 150; y < height - 150 && river.x < 0; ++y) {
        for (int x = 200; x < width - 200; ++x) {
            if (isWater(x, y) && isWater(x - 8, y) && isWater(x + 8, y) && isWater(x, y - 8) && isWater(x, y + 8)) {
                river = {x, y};
                break;
            }
        }
    }
    ASSERT_GE(river.x, 0) << "the river is on screen";
    // On the river, beside one of the city's stations, and outside the playable area at the window's right edge.
    for (SDL_Point at : {river, OnCity(first->Position() + Vector2(40, 30)), SDL_Point{770, 200}}) {
        Click(at);
        EXPECT_EQ(game->GetCity().NumStations(), before) << at.x << ", " << at.y;
        EXPECT_EQ(game->GetCity().LineCount(), lines);
        EXPECT_FALSE(Editor().IsEditing());
        EXPECT_TRUE(Editor().IsDeniedShowing());
        Frames(120);
        EXPECT_FALSE(Editor().IsDeniedShowing());
    }
}

TEST_F(StationEditorWindowTest, TheLineMenuRecoloursAndDeletingAStationMendsItsLine) {
    EnterEditMode();
    Station* a = Place({-300, 250}, 0);
    Station* b = Place({-100, 250}, 1);
    Station* c = Place({-100, 450}, 2);
    ASSERT_TRUE(a && b && c);
    // Out of the edit mode a drag draws a line through the three.
    Key(SDLK_TAB);
    ASSERT_FALSE(game->IsEditModeActive());
    DragThrough({OnCity(a->Position()), OnCity(b->Position()), OnCity(c->Position())});
    ASSERT_EQ(game->GetCity().LineCount(), 1);
    Line* line = game->GetCity().GetLine(0);
    const int ownColour = line->ColorIndex();
    Key(SDLK_TAB);
    ASSERT_TRUE(game->IsEditModeActive());

    // A click on the line between a and b opens its line menu: a colour per slot, then the two toggles.
    Click(OnCity({-200, 250}));
    RadialPanel& menu = Panel(EditorMenu::Line);
    ASSERT_TRUE(menu.IsOpen());
    EXPECT_TRUE(line->IsSelected());
    ASSERT_EQ(menu.Count(), game->GetCity().MaxLineCount() + 2);
    Frames(75);
    ExpectStoredImage("station_editor_line_menu");
    const int freeColour = ownColour == 3 ? 4 : 3;
    Click(On(menu[freeColour]));
    EXPECT_EQ(line->ColorIndex(), freeColour);
    EXPECT_EQ(line->Index(), freeColour);
    EXPECT_FALSE(Editor().IsEditing());

    // Deleting b: the line goes from a straight to c.
    Frames(30);
    Click(OnCity(b->Position()));
    ASSERT_TRUE(Panel(EditorMenu::Edit).IsOpen());
    Frames(75);
    Click(On(Panel(EditorMenu::Edit)[2]));
    Frames(5);
    EXPECT_FALSE(line->IsMothballed());
    int active = 0;
    for (int i = 0; i < line->Count(); ++i) {
        const Link* link = line->GetItem(i);
        if (link->State() == LinkState::ACTIVE) {
            ++active;
            EXPECT_EQ(link->Start().GetStation(), a);
            EXPECT_EQ(link->End().GetStation(), c);
        }
    }
    EXPECT_EQ(active, 1);
}

TEST_F(StationEditorWindowTest, TheGridIsDrawnOnLandAndCutAwayOverTheRiver) {
    EnterEditMode();
    CityGrid* grid = game->EditModeGrid();
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(grid->ObstacleMaskSprite(), nullptr) << "the water's mask is made as the edit mode comes on";
    // Window pixels, y down (the picture's rows are bottom first).
    const PngImage frame = Capture();
    auto at = [&frame](int x, int y) {
        const std::size_t i = (static_cast<std::size_t>(frame.height - 1 - y) * static_cast<std::size_t>(frame.width) +
                               static_cast<std::size_t>(x)) *
                              4;
        return std::array<int, 3>{frame.rgba[i], frame.rgba[i + 1], frame.rgba[i + 2]};
    };
    // The river's light blue, and the pale ground, as the theme paints them.
    auto isWater = [](std::array<int, 3> c) { return c[2] > c[0] + 20; };
    auto isGround = [](std::array<int, 3> c) { return c[0] > 235 && c[1] > 235 && c[2] > 225 && c[0] >= c[2]; };
    // Along every vertical grid line in the middle of the window (clear of the HUD): how far the line's pixels
    // stand out from the ground or water a few pixels either side, where both sides are water or both ground.
    const Rect area = game->View().GetPlayableArea(-1.0f);
    int landSamples = 0;
    int landDrawn = 0;
    int waterSamples = 0;
    int waterDrawn = 0;
    for (float x = std::ceil(area.xMin() / 50.0f) * 50.0f; x <= area.xMax(); x += 50.0f) {
        for (float y = area.yMin(); y <= area.yMax(); y += 4.0f) {
            const SDL_Point p = OnCity({x, y});
            if (p.x < 120 || p.x > width - 120 || p.y < 60 || p.y > height - 60) {
                continue;
            }
            const std::array<int, 3> left = at(p.x - 4, p.y);
            const std::array<int, 3> right = at(p.x + 4, p.y);
            int contrast = 0;
            for (int dx = -1; dx <= 1; ++dx) {
                const std::array<int, 3> c = at(p.x + dx, p.y);
                for (std::size_t k = 0; k < 3; ++k) {
                    contrast = std::max(contrast, std::abs(2 * c[k] - left[k] - right[k]) / 2);
                }
            }
            const bool drawn = contrast >= 6;
            if (isWater(left) && isWater(right) && isWater(at(p.x, p.y - 6)) && isWater(at(p.x, p.y + 6))) {
                ++waterSamples;
                waterDrawn += drawn ? 1 : 0;
            } else if (isGround(left) && isGround(right)) {
                ++landSamples;
                landDrawn += drawn ? 1 : 0;
            }
        }
    }
    // On land the lines show, but for the circles cut around the stations; over the river they are gone, but for
    // a few pixels where the mask's blur meets the banks.
    ASSERT_GT(landSamples, 1000);
    EXPECT_GT(landDrawn, landSamples * 2 / 3) << "the grid is drawn on land";
    ASSERT_GT(waterSamples, 100);
    EXPECT_LT(waterDrawn, waterSamples / 10) << "the grid is cut away over the river";
}
