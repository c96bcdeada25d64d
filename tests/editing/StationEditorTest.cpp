// The sandbox station editor on london: taps through the game's touch routing in its edit mode, the menu
// actions as its buttons call them, and what each does to the network.

#include "LondonGameFixture.h"

#include "cityview/CityGrid.h"
#include "editing/StationEditor.h"
#include "engine/TweenManager.h"
#include "framework/FGeo.h"
#include "framework/FGeoSprite.h"
#include "save/CityArchive.h"
#include "save/GameArchive.h"
#include "save/Profile.h"
#include "simulation/common/IStationEditor.h"
#include "simulation/network/Link.h"
#include "simulation/network/Terminator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace {

using EditTest::Touch;

// Runs each test in a sandbox game that is already in edit mode, with a real StationEditor behind
// it. Tests that need a line switch edit mode off, draw it, then switch the mode on again before
// touching the editor.
class StationEditorTest : public EditTest::LondonGame {
protected:
    // The factory goes in before StartGame so that the game started here gets a StationEditor. The
    // final assertion stops a test whose game refused edit mode.
    void SetUp() override {
        LondonGame::SetUp();
        previousFactory = StationEditing::InstalledFactory();
        StationEditing::InstallFactory(
            [](Game& g) -> std::unique_ptr<IStationEditor> { return std::make_unique<StationEditor>(g); });
        StartGame(GameMode::SANDBOX);
        game->SetIsEditModeActive(true);
        ASSERT_TRUE(game->IsEditModeActive());
    }
    // The installed factory outlives a single test, so the one found in SetUp is put back for
    // whatever runs next in the same process.
    void TearDown() override {
        LondonGame::TearDown();
        StationEditing::InstallFactory(previousFactory);
    }
    // The cast is unchecked: it holds only because SetUp installed a factory that makes a
    // StationEditor, and it needs a game that has an editor.
    StationEditor& Editor() { return *static_cast<StationEditor*>(game->GetStationEditor()); }

    // A finger pressed and lifted at once at a city point, as the touch manager hands it over.
    void Tap(Vector2 cityPoint) {
        // Both phases use the same screen position, so the touch never moves and counts as a tap
        // rather than a drag.
        const Vector2 at = Screen(cityPoint);
        game->HandleSmartTouchBegan(0, Touch(0, at, FTouchPhase::Began));
        game->HandleSmartTouchEnded(0, Touch(0, at, FTouchPhase::Ended));
    }
    int Occupied() { return GetCity().NumStations(); }
    Station* StationAt(Vector2 p) {
        // A slot may be empty, hence the pointer check. The tolerance of 0.5 is far below the grid
        // step of 50, so it absorbs rounding without matching a neighbouring grid point.
        for (const auto& s : GetCity().StationSlots()) {
            if (s && Vector2::Distance(s->Position(), p) < 0.5f) {
                return s.get();
            }
        }
        return nullptr;
    }

    StationEditing::Factory previousFactory;
};

// The grid step is 50, and a tie goes to the even multiple: 125 / 50 = 2.5 becomes 2, giving 100,
// while 175 / 50 = 3.5 becomes 4, giving 200. Rounding halves away from zero would turn 125 into
// 150. Negative values follow the same rule, so -75 (-1.5 steps) becomes -100.
TEST(StationEditorSnap, RoundsToTheGridWithHalvesToEven) {
    const struct {
        Vector2 in;
        Vector2 out;
    } cases[] = {{{124, -75}, {100, -100}}, {{125, 0}, {100, 0}}, {{175, 24.9f}, {200, 0}}, {{-26, 76}, {-50, 100}}};
    for (const auto& c : cases) {
        const Vector2 got = StationEditor::Snap(c.in);
        EXPECT_EQ(got.x, c.out.x) << c.in.x;
        EXPECT_EQ(got.y, c.out.y) << c.in.y;
    }
}

// The station joins the city on the tap itself, before it has a shape, and is the editor's preview
// until one is chosen. The tap at (-290, 260) is -5.8 by 5.2 grid steps, which rounds to -6 by 5,
// hence (-300, 250).
TEST_F(StationEditorTest, ATapPlacesAStationOnTheGridAndItsShapeIsChosen) {
    const int before = Occupied();
    Tap({-290, 260});
    ASSERT_EQ(Occupied(), before + 1);
    Station* placed = Editor().StationPreview();
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->Position().x, -300.0f);
    EXPECT_EQ(placed->Position().y, 250.0f);
    EXPECT_TRUE(Editor().IsOpen(StationEditor::Menu::Create));
    EXPECT_TRUE(Editor().IsZoomedIn());

    // Choosing a shape ends the edit and clears the preview but keeps the station, so `placed`
    // stays valid for the checks below.
    Editor().ChooseCreateShape(StationType::SQUARE);
    EXPECT_FALSE(Editor().IsEditing());
    EXPECT_EQ(Editor().StationPreview(), nullptr);
    EXPECT_EQ(placed->ScheduledType(), StationType::SQUARE);
    EXPECT_TRUE(placed->CanBeConnected());
    ASSERT_FALSE(platform.events.empty());
    EXPECT_EQ(platform.events.back(), HapticEventType::Default);
}

// The second tap only cancels. The count returns to `before`, which shows that the same tap does
// not also place a station at (200, 400).
TEST_F(StationEditorTest, TappingElsewhereWhileTheShapeWaitsRemovesTheStation) {
    const int before = Occupied();
    Tap({-300, 250});
    ASSERT_EQ(Occupied(), before + 1);
    Tap({200, 400});
    EXPECT_EQ(Occupied(), before);
    EXPECT_EQ(StationAt({-300, 250}), nullptr);
    EXPECT_FALSE(Editor().IsEditing());
}

TEST_F(StationEditorTest, BadPlacesAreRefusedWithTheMarkerAndNothingChanges) {
    At({-300, 250});
    // A water point of the playable area: the first grid point inside an obstacle.
    std::optional<Vector2> water;
    // Both loops stop at the first hit through `!water`. Stepping by 50 visits grid points only,
    // so snapping cannot move the tap off the water, and the playable area check keeps this case
    // distinct from the one outside the city.
    for (float y = -600; y <= 600 && !water; y += 50) {
        for (float x = -800; x <= 800 && !water; x += 50) {
            if (GetCity().IsPointInObstacle({x, y}) && game->View().GetPlayableArea(-1).Contains({x, y})) {
                water = Vector2(x, y);
            }
        }
    }
    ASSERT_TRUE(water);
    // The first case is not an exact hit: (-260, 240) lies about 41 units from the station at
    // (-300, 250) and snaps to its neighbour (-250, 250). Being too close is therefore enough for
    // a refusal.
    const struct {
        const char* what;
        Vector2 at;
    } cases[] = {{"on another station", {-260, 240}}, {"on water", *water}, {"outside the city", {9000, 9000}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Editor().HandleTouchCanceled();
        const int before = Occupied();
        // Called directly instead of through Tap because the return value, false for a refused
        // place, is part of what is checked.
        EXPECT_FALSE(Editor().HandleEmptyTap(Screen(c.at)));
        EXPECT_EQ(Occupied(), before);
        EXPECT_FALSE(Editor().IsEditing());
        EXPECT_TRUE(Editor().IsDeniedShowing());
        // The marker is animated by the editor's own Update: it is still visible after 0.3 s and
        // gone once 2.3 s have passed in total.
        Editor().Update(0.3f);
        EXPECT_GT(Editor().DeniedScale(), 0.0f);
        Editor().Update(2.0f);
        EXPECT_FALSE(Editor().IsDeniedShowing());
    }
    EXPECT_EQ(LineCount(), 0);
}

// The button cycles through three states: normal, boosted, suppressed and back to normal. The
// waiting peeps change with it, here from 3 to 6, then to 0, then to 1.
TEST_F(StationEditorTest, TheSpawnRateToggleBoostsSuppressesAndRestores) {
    Station* s = At({-300, 250});
    for (int i = 0; i < 3; ++i) {
        s->AddRandomPeep(true);
    }
    // The press alone opens the menu on a station; no lift is sent. This differs from placing a
    // station, which the tests do with a whole tap.
    game->HandleSmartTouchBegan(0, Touch(0, Screen(*s), FTouchPhase::Began));
    ASSERT_TRUE(Editor().IsOpen(StationEditor::Menu::Edit));
    EXPECT_EQ(Editor().CurrentStation(), s);
    EXPECT_EQ(Editor().SpawnRateState(), 1);

    Editor().PressSpawnRate();
    EXPECT_TRUE(s->ArePeepSpawnsBoosted());
    EXPECT_EQ(s->PeepCount(), 6);
    Editor().PressSpawnRate();
    EXPECT_TRUE(s->AreSpawnsSuppressed());
    EXPECT_EQ(s->PeepCount(), 0);
    Editor().PressSpawnRate();
    EXPECT_FALSE(s->AreSpawnsSuppressed());
    EXPECT_FALSE(s->ArePeepSpawnsBoosted());
    EXPECT_EQ(s->PeepCount(), 1);
}

// The shape menu replaces the edit menu rather than opening on top of it. The choice is read back
// through ScheduledType, as for a newly placed station.
TEST_F(StationEditorTest, MutatingSchedulesTheNewShape) {
    Station* s = At({-300, 250});
    Editor().HandleStationTouchBegan(*s, Screen(*s));
    Editor().PressMutate();
    EXPECT_FALSE(Editor().IsOpen(StationEditor::Menu::Edit));
    EXPECT_TRUE(Editor().IsOpen(StationEditor::Menu::Mutate));
    Editor().ChooseMutateShape(StationType::STAR);
    EXPECT_EQ(s->ScheduledType(), StationType::STAR);
    EXPECT_FALSE(Editor().IsEditing());
}

TEST_F(StationEditorTest, DeletingAStationMendsTheLineThroughIt) {
    Station* a = At({-300, 250});
    Station* b = At({-100, 250});
    Station* c = At({100, 250});
    // Lines are drawn outside edit mode, because within it touches go to the editor and not to the
    // line builder.
    game->SetIsEditModeActive(false);
    Line* line = Draw({a, b, c});
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(RouteOf(*line).size(), 2u);
    game->SetIsEditModeActive(true);

    Editor().HandleStationTouchBegan(*b, Screen(*b));
    Editor().PressDeleteStation();
    // The route held the links a-b and b-c. Removing b must leave the single link a-c on the same
    // line, still in service.
    const EditTest::Stops route = RouteOf(*line);
    ASSERT_EQ(route.size(), 1u);
    EXPECT_EQ(route[0].first, a);
    EXPECT_EQ(route[0].second, c);
    EXPECT_FALSE(line->IsMothballed());
    // The deleted station can still be read here because no game update has run since. It can no
    // longer be connected.
    EXPECT_FALSE(b->CanBeConnected());
}

TEST_F(StationEditorTest, RecolouringSwapsWithALiveLineOrMovesToAFreeSlot) {
    Station* a = At({-300, 250});
    Station* b = At({-100, 250});
    Station* c = At({-300, 450});
    Station* d = At({-100, 450});
    game->SetIsEditModeActive(false);
    Line* first = Draw({a, b});
    Line* second = Draw({c, d});
    ASSERT_TRUE(first && second);
    game->SetIsEditModeActive(true);
    const int firstColor = first->ColorIndex();
    const int secondColor = second->ColorIndex();
    ASSERT_NE(firstColor, secondColor);

    Editor().HandleLinkTouchBegan(*first->FirstActiveLink());
    ASSERT_TRUE(Editor().IsOpen(StationEditor::Menu::Line));
    EXPECT_TRUE(first->IsSelected());
    // The colour belongs to a live line, so the two lines trade places. Colour and index move
    // together on both, and a change that updated only one of them would fail here.
    Editor().ChooseLineColor(secondColor);
    EXPECT_EQ(first->ColorIndex(), secondColor);
    EXPECT_EQ(first->Index(), secondColor);
    EXPECT_EQ(second->ColorIndex(), firstColor);
    EXPECT_EQ(second->Index(), firstColor);
    EXPECT_FALSE(Editor().IsEditing());
    EXPECT_FALSE(first->IsSelected());

    // A slot that neither line holds. Choosing a colour closed the menu, so the line has to be
    // touched again, and this time the other line must keep its colour.
    const int free = 5;
    Editor().HandleLinkTouchBegan(*first->FirstActiveLink());
    Editor().ChooseLineColor(free);
    EXPECT_EQ(first->ColorIndex(), free);
    EXPECT_EQ(first->Index(), free);
    EXPECT_EQ(second->ColorIndex(), firstColor);
}

// The first press arms a button and the second acts, and arming one button disarms the other. The
// third delete press below therefore completes the action, since the first was cancelled by the
// train removal press in between.
TEST_F(StationEditorTest, LineDeletionAndTrainRemovalNeedTwoPresses) {
    Station* a = At({-300, 250});
    Station* b = At({-100, 250});
    game->SetIsEditModeActive(false);
    Line* line = Draw({a, b});
    ASSERT_NE(line, nullptr);
    game->SetIsEditModeActive(true);

    Editor().HandleLinkTouchBegan(*line->FirstActiveLink());
    Editor().PressLineDelete();
    EXPECT_EQ(Editor().LineDeleteState(), 1);
    EXPECT_FALSE(line->IsMothballed());
    Editor().PressTrainRemoval(); // arms the other, disarms this one
    EXPECT_EQ(Editor().LineDeleteState(), 0);
    EXPECT_EQ(Editor().TrainRemovalState(), 1);
    Editor().PressLineDelete();
    EXPECT_FALSE(line->IsMothballed());
    Editor().PressLineDelete();
    EXPECT_TRUE(line->IsMothballed());
    EXPECT_FALSE(Editor().IsEditing());
}

// Edit mode remembers whether it caused the pause. SetUp's pause ends with the mode, whereas a
// pause made before entering survives leaving it.
TEST_F(StationEditorTest, EditModePausesAndResumesOnlyWhatItPaused) {
    EXPECT_TRUE(game->IsPaused());
    game->SetIsEditModeActive(false);
    EXPECT_FALSE(game->IsPaused());

    game->SetIsPaused(true);
    game->SetIsEditModeActive(true);
    game->SetIsEditModeActive(false);
    EXPECT_TRUE(game->IsPaused());

    // Resuming while editing leaves the edit mode.
    game->SetIsEditModeActive(true);
    game->SetIsPaused(false);
    EXPECT_FALSE(game->IsEditModeActive());
}

TEST_F(StationEditorTest, OutsideEditModeTapsPlaceNothing) {
    game->SetIsEditModeActive(false);
    const int before = Occupied();
    Tap({-300, 250});
    EXPECT_EQ(Occupied(), before);
    EXPECT_FALSE(Editor().IsEditing());
}

TEST_F(StationEditorTest, TheEditGridShowsWithTheModeAndFollowsTheStations) {
    CityGrid* grid = game->EditModeGrid();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GridSize(), 50.0f);
    EXPECT_EQ(grid->ShowAlpha(), 255);
    EXPECT_TRUE(grid->IsMaskEnabled()); // shown with the mode switched on in SetUp
    game->SetIsEditModeActive(false);
    // The fade runs on the shared tween manager, which the test advances by hand. The mask stays
    // on until the fade is over, so checking it without this step would be too early.
    TweenManager::Instance().Update(0.5f); // the fade-out
    EXPECT_FALSE(grid->IsMaskEnabled());
    game->SetIsEditModeActive(true);

    // A circle is cut for the new station as soon as its shape is chosen, and goes with it.
    auto circleCount = [&] {
        int vertices = 0;
        for (const auto& sprite : grid->CircleSprites()) {
            vertices += sprite->geo() ? sprite->geo()->VertexCount() : 0;
        }
        return vertices;
    };
    const int before = circleCount();
    Tap({-290, 260});
    Station* placed = Editor().StationPreview();
    ASSERT_NE(placed, nullptr);
    Editor().ChooseCreateShape(StationType::CIRCLE);
    const int with = circleCount();
    EXPECT_GT(with, before);
    Editor().HandleStationTouchBegan(*placed, Screen(*placed));
    Editor().PressDeleteStation();
    // Deletion needs a game update before the station leaves its slot and its circle leaves the
    // grid, while the circle of a new station is there without one.
    game->Update(0.02f);
    EXPECT_EQ(StationAt({-300, 250}), nullptr);
    EXPECT_EQ(circleCount(), before);

    // Only a sandbox game has one, and a game over takes it away.
    game->SetIsOver(true);
    EXPECT_EQ(game->EditModeGrid(), nullptr);
}

// Changing the mode must also undo the pause that edit mode made, or the game would stay frozen.
// Switching edit mode on again in ZEN has no effect.
TEST_F(StationEditorTest, OtherModesHaveNoEditGridAndLeavingTheSandboxEndsTheMode) {
    game->SetMode(GameMode::ZEN);
    EXPECT_FALSE(game->IsEditModeActive());
    EXPECT_FALSE(game->IsPaused());
    EXPECT_EQ(game->EditModeGrid(), nullptr);
    game->SetIsEditModeActive(true);
    EXPECT_FALSE(game->IsEditModeActive());
}

TEST_F(StationEditorTest, EndBarsAndTrainsInEditModeGoToTheEditorNotTheBuilders) {
    Station* a = At({-300, 250});
    Station* b = At({-100, 250});
    game->SetIsEditModeActive(false);
    Line* line = Draw({a, b});
    ASSERT_NE(line, nullptr);
    game->SetIsEditModeActive(true);
    Terminator* bar = line->GetTerminator(0);
    ASSERT_NE(bar, nullptr);
    // Outside edit mode an end bar reacts only once the finger moves; in edit mode it must take
    // the press itself.
    EXPECT_FALSE(bar->OnlyTouchOnMove());
    bar->HandleTouchBegan(*game, Screen(*a));
    EXPECT_FALSE(Builder().IsBuilding());
    game->SetIsEditModeActive(false);
    EXPECT_TRUE(bar->OnlyTouchOnMove());
}

TEST_F(StationEditorTest, AStationWaitingForItsShapeIsNotSavedWithTheGame) {
    const int before = Occupied();
    Tap({-290, 260});
    ASSERT_NE(Editor().StationPreview(), nullptr);
    // Leaving drops the waiting station before the game is saved, so it is missing both from the
    // live city and from the archive read back below.
    game->OnExitToMenu();
    EXPECT_EQ(Editor().StationPreview(), nullptr);
    EXPECT_EQ(Occupied(), before);
    const GameArchive* saved = Profile::Instance().LocalSavedGame();
    ASSERT_NE(saved, nullptr);
    ASSERT_NE(saved->City(), nullptr);
    int written = 0;
    for (int i = 0; i < saved->City()->StationCount(); ++i) {
        const Vector2 p = saved->City()->GetStation(i).Position();
        written += Vector2::Distance(p, {-300, 250}) < 0.5f ? 1 : 0;
    }
    EXPECT_EQ(written, 0);
    // The profile is shared by the whole process, so the saved game is cleared to keep it out of
    // later tests.
    Profile::Instance().SetLocalSavedGame(nullptr);
}

} // namespace
