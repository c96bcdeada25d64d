// The sigil screen's visits: the game paused and locked while it shows, a fresh emblem each visit that fades in
// after the entrance and is removed once it has faded out, and the emblem's drawing inside its picture's bounds.

#include "ingame/SigilScreen.h"

#include "../ui/ScreenTestSupport.h"
#include "InGameScreenTestSupport.h"
#include "framework/FGeo.h"
#include "framework/FStage.h"
#include "ingame/SigilEmblem.h"
#include "ui/LabelButton.h"
#include "ui/Panel.h"

#include <gtest/gtest.h>

namespace {

// Fixture with a sigil screen over a small game, its visits driven by calling the transition
// handlers directly and running time on. Emblems are looked up on the overlay stage itself,
// because one that is fading out is no longer reachable through the screen.
class SigilScreenTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        game = InGameTest::MakeGame(definition, random, *hub);
        screen = std::make_unique<SigilScreen>(*game);
    }
    // The order matters: the screen was built on a reference to the game, so it is released and
    // destroyed first, then the game, and last the base fixture, whose hub the game was made with.
    void TearDown() override {
        if (screen) {
            screen->Release();
        }
        screen.reset();
        game.reset();
        ScreenTest::TearDown();
    }
    // Looks through the stage's direct children only. The node is compared by address and never
    // dereferenced, so a test may ask about an emblem that has already been removed.
    bool OnOverlay(const FNode* node) {
        for (FNode* n = Stage().firstChild(); n; n = n->next()) {
            if (n == node) {
                return true;
            }
        }
        return false;
    }

    std::unique_ptr<CityDefinition> definition;
    Randomator random{1u};
    std::unique_ptr<Game> game;
    std::unique_ptr<SigilScreen> screen;
};

} // namespace

TEST_F(SigilScreenTest, AVisitPausesTheGameAndFadesAFreshEmblemInAfterTheEntrance) {
    EXPECT_FALSE(screen->GetFrame().isVisible());
    screen->HandleTransitionIn(nullptr);
    EXPECT_TRUE(game->IsPaused());
    EXPECT_TRUE(game->IsLocked());
    EXPECT_TRUE(screen->GetFrame().isVisible());
    EXPECT_FALSE(screen->GetFrame().IsLocked());
    // Kept beyond the visit, since Viewer() turns null as soon as the screen is left while this
    // emblem still fades on the stage.
    const SigilEmblem* first = screen->Viewer();
    ASSERT_TRUE(first);
    EXPECT_TRUE(OnOverlay(first));
    EXPECT_FLOAT_EQ(first->scale(), SigilEmblem::SCALE);
    Run(0.6f);
    EXPECT_EQ(first->alpha(), 0); // still waiting out the entrance
    // 1.4 s after the entrance began the fade-in is complete.
    Run(0.8f);
    EXPECT_EQ(first->alpha(), 255);

    screen->HandleTransitionOut(nullptr);
    EXPECT_FALSE(game->IsPaused());
    EXPECT_FALSE(game->IsLocked());
    EXPECT_FALSE(screen->IsVisible());
    EXPECT_EQ(screen->Viewer(), nullptr);
    EXPECT_TRUE(OnOverlay(first)); // fading out
    // The fade-out has ended within 0.6 s and the emblem has left the stage. From here on first
    // serves only as an address to compare.
    Run(0.6f);
    EXPECT_FALSE(OnOverlay(first));

    // A second visit starts from a transparent emblem again instead of taking over the opacity the
    // last one reached.
    screen->HandleTransitionIn(nullptr);
    ASSERT_TRUE(screen->Viewer());
    EXPECT_TRUE(OnOverlay(screen->Viewer()));
    EXPECT_EQ(screen->Viewer()->alpha(), 0);
}

TEST_F(SigilScreenTest, LeavingAgainBeforeTheFadeEndsLeavesOneEmblemAtATime) {
    screen->HandleTransitionIn(nullptr);
    // Long enough for the emblem to be fully opaque, so leaving starts a real fade-out. Entering
    // again with no time in between meets that fade still under way, and the old emblem must give
    // way to the new one.
    Run(1.5f);
    screen->HandleTransitionOut(nullptr);
    screen->HandleTransitionIn(nullptr);
    int emblems = 0;
    for (FNode* n = Stage().firstChild(); n; n = n->next()) {
        // Counts by type, not through Viewer(), so an emblem the screen has lost track of would be
        // found too.
        emblems += dynamic_cast<SigilEmblem*>(n) ? 1 : 0;
    }
    EXPECT_EQ(emblems, 1);
    screen->HandleTransitionOut(nullptr);
    Run(0.6f);
    for (FNode* n = Stage().firstChild(); n; n = n->next()) {
        EXPECT_EQ(dynamic_cast<SigilEmblem*>(n), nullptr);
    }
}

TEST_F(SigilScreenTest, TheContinueButtonSitsInTheBottomRightCornerOnReturn) {
    LabelButton* button = screen->ContinueButton();
    ASSERT_TRUE(button);
    EXPECT_EQ(button->ShortcutKey(), KeyCode::Return);
    const Panel& panel = screen->ButtonPanel();
    const float halfW = Corvane::screen->width * 0.5f;
    const float halfH = Corvane::screen->height * 0.5f;
    // The stage's origin is the middle of the screen and the panel's position is its centre. Half
    // its width to the right and half its height down therefore give the edges that keep the
    // margin.
    EXPECT_FLOAT_EQ(panel.x() + panel.Dimensions().width / 2.0f, halfW - UI::Screen::MARGIN);
    EXPECT_FLOAT_EQ(panel.y() - panel.Dimensions().height / 2.0f, -halfH + UI::Screen::MARGIN);
}

TEST(SigilEmblem, TheDrawingStaysInsideThePicturesBounds) {
    const std::shared_ptr<FGeo>& drawing = SigilEmblem::Drawing();
    ASSERT_TRUE(drawing);
    const Rect r = drawing->rect();
    EXPECT_GE(r.xMin(), -600.0f);
    EXPECT_LE(r.xMax(), 656.0f);
    EXPECT_GE(r.yMin(), -621.0f);
    EXPECT_LE(r.yMax(), 647.0f);
    // The bounds alone would also hold for an empty or shrunken drawing. They span 656 + 600 =
    // 1256 units, so a width above 1100 shows that the drawing nearly fills them.
    EXPECT_GT(r.width, 1100.0f);
}
