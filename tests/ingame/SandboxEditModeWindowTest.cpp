// The sandbox's edit mode and restarts in the application's own london sandbox game (the real host, SDL's offscreen
// driver and GL window, the mouse and keys as a desktop sends them): leaving the edit mode, by the switch or by
// resuming the clock, brings the upgrade toolbar and its line buttons back as they stood before, and takes the
// edit mode's tips away with it; a restart from the pause screen gives the new game its toolbar and line buttons,
// as the game-over screen's restart does.

#include "SeededRandom.h"
#include "WindowTestHost.h"
#include "ingame/AssetPanel.h"
#include "ingame/AssetToolbar.h"
#include "ingame/HudScreen.h"
#include "ingame/InGameScreenFactory.h"
#include "ingame/LineButton.h"
#include "ingame/PauseScreen.h"
#include "ingame/TipSystem.h"
#include "save/Profile.h"
#include "simulation/Game.h"
#include "ui/Frame.h"
#include "ui/LabelButton.h"
#include "ui/SliderCheckbox.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

namespace {

class SandboxEditModeWindowTest : public AppWindowTest {
protected:
    void SetUp() override {
        StartSandboxGame();
        if (!host || HasFatalFailure()) {
            return;
        }
        Frames(60);
    }
    HudScreen& Hud() const { return *HudScreen::Of(*game); }
    TipSystem& Tips() const { return *dynamic_cast<TipSystem*>(game->Tips()); }
    void Click(SDL_Point at) { AppWindowTest::Click(at, 2, 2); }

    // What a player sees of the toolbars: each toolbar shown and standing at its place, its buttons' row drawn,
    // and which line buttons show. Two states a player cannot tell apart read the same.
    std::string Toolbars() {
        std::string seen;
        for (AssetToolbarContent content : {AssetToolbarContent::Asset, AssetToolbarContent::Line}) {
            AssetToolbar* toolbar = Hud().GetAssetPanel().GetToolbar(content);
            if (!toolbar) {
                continue;
            }
            const bool inPlace = Vector2::Distance(toolbar->GetPosition(), toolbar->OnPosition()) < 1.0f;
            seen += std::string(content == AssetToolbarContent::Asset ? "assets" : "lines") +
                    (toolbar->IsShown() && inPlace ? " shown" : " hidden") +
                    (toolbar->ButtonContainer().isVisible() ? " row" : " no-row") + " line buttons:";
            for (LineButton* button : toolbar->LineButtons()) {
                seen += button->isVisible() ? " 1" : " 0";
            }
            seen += "; ";
        }
        return seen;
    }
    // Whether a text tip of the sandbox's edit chain shows or waits its turn.
    bool EditTipShows() {
        for (const char* type : {"SandboxAddStationTip", "SandboxEditStationTip", "SandboxEditLineTip"}) {
            if (Tips().HasTextTip(type)) {
                return true;
            }
        }
        return false;
    }

    SeededRandom seeded{7};
};

} // namespace

TEST_F(SandboxEditModeWindowTest, LeavingTheEditModeBringsTheToolbarBackAndEndsItsTips) {
    const std::string before = Toolbars();
    ASSERT_NE(before.find("shown row"), std::string::npos) << before;
    SliderCheckbox* toggle = Hud().EditModeToggle();
    ASSERT_NE(toggle, nullptr);

    // The switch on and off again, then Tab on and the clock's Space off: each way back shows what stood before.
    struct Way {
        const char* name;
        bool bySwitch;
    };
    for (const Way way : {Way{"the switch", true}, Way{"resuming the clock", false}}) {
        SCOPED_TRACE(way.name);
        if (way.bySwitch) {
            Click(Of(*toggle));
        } else {
            Key(SDLK_TAB);
        }
        ASSERT_TRUE(game->IsEditModeActive());
        Seconds(3.0f); // the first edit tip waits two seconds
        EXPECT_NE(Toolbars(), before);
        if (way.bySwitch) {
            EXPECT_TRUE(EditTipShows());
            Click(Of(*toggle));
        } else {
            Key(SDLK_SPACE);
        }
        ASSERT_FALSE(game->IsEditModeActive());
        EXPECT_FALSE(game->IsPaused());
        Seconds(2.0f);
        EXPECT_EQ(Toolbars(), before);
        EXPECT_FALSE(EditTipShows());
    }
}

TEST_F(SandboxEditModeWindowTest, ThePauseScreensRestartGivesTheNewGameItsToolbar) {
    const std::string before = Toolbars();
    ASSERT_NE(before.find("shown row"), std::string::npos) << before;
    auto* pauseScreen = dynamic_cast<PauseScreen*>(InGameScreenFactory::ScreenIn(*game, GameScreen::Pause));
    ASSERT_NE(pauseScreen, nullptr);
    Click(Of(*Hud().BackButton()));
    ASSERT_EQ(game->Screen(), GameScreen::Pause);
    ASSERT_TRUE(FramesUntil([&] { return !pauseScreen->IsFlying(); }, 120));
    Frames(10);
    ASSERT_NE(pauseScreen->RestartButton(), nullptr);
    Click(Centre(*pauseScreen->RestartButton(), pauseScreen->RestartButton()->Dimensions()));
    EXPECT_EQ(game->Screen(), GameScreen::None);
    ASSERT_TRUE(FramesUntil([&] { return !pauseScreen->IsFlying(); }, 120));
    Seconds(2.0f);
    EXPECT_EQ(Toolbars(), before);
}
