// The tutorial in the running application (the real host, SDL's offscreen driver and GL window), played with SDL
// mouse events as a desktop sends them, up to placing an upgrade: the finger shows the first line, the player
// draws it, extends it over the river, pulls its middle onto a new station and
// extends it to another; the week's offer is answered with a locomotive (by
// the offer's own handler);
// the finger then drags the locomotive from its toolbar button onto a line, first alone and then with its two
// bubbles, the first standing at the button; the player drags the locomotive there, and the tip is seen. The walk
// runs at 16:9, 4:3 and 3:2, and every frame the shown bubbles stand clear of each other and, grown, inside the window.

#include "WindowTestHost.h"
#include "ingame/BubbleLayoutCheck.h"
#include "content/CityDatabase.h"
#include "content/ScenarioDatabase.h"
#include "ingame/AssetButton.h"
#include "ingame/AssetPanel.h"
#include "ingame/HudScreen.h"
#include "ingame/InGameScreenFactory.h"
#include "ingame/NewAssetButton.h"
#include "ingame/NewAssetOfferScreen.h"
#include "ingame/NewAssetPanel.h"
#include "ingame/TipGestures.h"
#include "ingame/TipSystem.h"
#include "save/Profile.h"
#include "simulation/City.h"
#include "simulation/CityView.h"
#include "simulation/Game.h"
#include "simulation/Station.h"
#include "simulation/network/AssetDatabase.h"
#include "simulation/network/Line.h"
#include "simulation/network/Link.h"
#include "simulation/network/Terminator.h"

#include <functional>
#include <memory>
#include <string>

namespace {

// The windows walked: 16:9, 4:3 and the phone's 3:2.
struct WindowSize {
    const char* name;
    int width, height;
};
const WindowSize Windows[] = {{"Wide", 1280, 720}, {"FourByThree", 800, 600}, {"Phone", 480, 320}};

class TipTutorialWindowTest : public AppWindowTest, public ::testing::WithParamInterface<WindowSize> {
protected:
    void SetUp() override {
        AppWindowOptions options;
        options.width = GetParam().width;
        options.height = GetParam().height;
        options.city = ""; // the menu, then the tutorial
        StartApp(options);
        if (IsSkipped()) {
            return;
        }
        const ScenarioDefinition* tutorial = ScenarioDatabase::Instance().Item("tutorial");
        const CityDefinition* city = CityDatabase::Instance().Item("tutorial");
        ASSERT_NE(tutorial, nullptr);
        ASSERT_NE(city, nullptr);
        main->StartGame(GameMode::CLASSIC, tutorial, *city);
        ASSERT_TRUE(RunUntil([this] { return main->CurrentGame() && main->CurrentGame()->Hud(); }, 5.0f));
        game = main->CurrentGame();
        tips = dynamic_cast<TipSystem*>(game->Tips());
        ASSERT_NE(tips, nullptr);
        bubbles = std::make_unique<BubbleLayoutCheck>(*tips, options.width, options.height);
        afterEachFrame = [this] { bubbles->Look(step); };
    }

    bool RunUntil(const std::function<bool()>& done, float seconds) {
        return FramesUntil(done, static_cast<int>(seconds * 60.0f));
    }
    SDL_Point AtStation(int index) { return Window(game->GetCity().GetStation(index)->Position()); }
    // A press at the first point, a slide through the others (12 steps a leg), a lift at the last.
    void DragThrough(std::initializer_list<SDL_Point> points) {
        const SDL_Point* p = points.begin();
        Motion(*p);
        Frames(2);
        Button(true, *p);
        Frames(1);
        for (const SDL_Point* to = p + 1; to != points.end(); ++to) {
            DragTo(*(to - 1), *to, 12);
        }
        Button(false, *(points.end() - 1));
        Frames(1);
    }
    template <typename T> T* TouchTipAs() const { return dynamic_cast<T*>(tips->CurrentTouchTip()); }

    TipSystem* tips = nullptr;
    std::unique_ptr<BubbleLayoutCheck> bubbles;
    std::string step = "the first line";
};

} // namespace

TEST_P(TipTutorialWindowTest, TheFingerShowsHowToPlaceAnUpgradeUntilThePlayerDoes) {
    City& city = game->GetCity();
    ASSERT_TRUE(RunUntil([&] { return city.StationCount() >= 2; }, 10.0f));

    // The first line: the finger shows it, the player draws it.
    ASSERT_TRUE(RunUntil([&] { return TouchTipAs<BuildLinkTip>() != nullptr; }, 10.0f));
    ASSERT_TRUE(RunUntil([&] { return tips->CurrentTouchTip() == nullptr; }, 8.0f));
    DragThrough({AtStation(0), AtStation(1)});
    ASSERT_EQ(city.LineCount(), 1);
    EXPECT_FALSE(Profile::Instance().IsTipRequired(BuildLinkTip::Type));

    step = "over the river";
    // Over the river to the square once the first three passengers are home.
    ASSERT_TRUE(RunUntil([&] { return city.StationCount() >= 3; }, 120.0f));
    Line& first = *city.GetLine(0);
    Terminator* bar = first.GetTerminator(1);
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(RunUntil([&] { return tips->CurrentTouchTip() == nullptr; }, 10.0f));
    DragThrough({Window(bar->HandleCentre()), AtStation(2)});
    ASSERT_TRUE(first.ContainsStation(*city.GetStation(2)));

    step = "the two new stations";
    // The two new stations: the first link's middle pulled onto one, the line extended on to the other.
    ASSERT_TRUE(RunUntil([&] { return city.StationCount() >= 5; }, 30.0f));
    Seconds(4.5f); // the new stations grow in while the view zooms out
    ASSERT_TRUE(RunUntil([&] { return tips->CurrentTouchTip() == nullptr; }, 10.0f));
    Link* middle = first.FirstActiveLink();
    ASSERT_NE(middle, nullptr);
    DragThrough({Window(MiddleEditTip::GetLinkMidpoint(*middle)), AtStation(3)});
    ASSERT_TRUE(first.ContainsStation(*city.GetStation(3)));
    EXPECT_FALSE(Profile::Instance().IsTipRequired(MiddleEditTip::Type));
    ASSERT_TRUE(RunUntil([&] { return tips->CurrentTouchTip() == nullptr; }, 10.0f));
    bar = first.GetTerminator(1);
    ASSERT_NE(bar, nullptr);
    // Round the square rather than back over it (which would take it off the line again).
    const Vector2 square = city.GetStation(2)->Position();
    const Vector2 below = (square + city.GetStation(4)->Position()) / 2.0f + Vector2(0.0f, -80.0f);
    DragThrough({Window(bar->HandleCentre()), Window(below), AtStation(4)});
    ASSERT_TRUE(first.ContainsStation(*city.GetStation(4)));
    ASSERT_TRUE(first.ContainsStation(*city.GetStation(2)));

    step = "the week's offers";
    // The week's offers, answered with the locomotive where there is one (by the offer's own handler: its buttons
    // are driven by the mouse in the toolbar's window test).
    ASSERT_TRUE(RunUntil([&] { return game->Screen() == GameScreen::NewAsset; }, 240.0f));
    for (int round = 0; round < 3 && game->Screen() == GameScreen::NewAsset; ++round) {
        Seconds(2.0f);
        auto* offer = dynamic_cast<NewAssetOfferScreen*>(InGameScreenFactory::ScreenIn(*game, GameScreen::NewAsset));
        ASSERT_NE(offer, nullptr);
        ASSERT_NE(offer->Row(), nullptr);
        ASSERT_FALSE(offer->Row()->Buttons().empty());
        int chosen = 0;
        for (std::size_t i = 0; i < offer->Row()->Buttons().size(); ++i) {
            if (offer->Row()->Buttons()[i]->Type() == AssetType::Locomotive) {
                chosen = static_cast<int>(i);
            }
        }
        offer->OnAsset(chosen);
        RunUntil([&] { return game->Screen() != GameScreen::NewAsset; }, 6.0f);
        Seconds(1.0f);
    }
    ASSERT_EQ(game->Screen(), GameScreen::None);
    ASSERT_GE(game->Assets().GetAvailableAssets(AssetType::Locomotive), 1);

    step = "placing the locomotive";
    // The finger drags the locomotive from its button onto a line: first alone...
    AssetPanel& panel = dynamic_cast<HudScreen&>(*game->Hud()).GetAssetPanel();
    AssetButton* button = panel.GetButton(AssetType::Locomotive);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(RunUntil([&] { return TouchTipAs<PlaceUpgradeTip>() != nullptr; }, 12.0f))
        << "locomotives " << game->Assets().GetAvailableAssets(AssetType::Locomotive) << ", lines "
        << game->Assets().GetAvailableAssets(AssetType::Line) << ", carriages "
        << game->Assets().GetAvailableAssets(AssetType::Carriage) << ", timer " << tips->PlaceAssetTimer().remaining
        << ", up " << panel.GetToolbar(AssetToolbarContent::Asset)->IsUp() << ", drop "
        << panel.GetToolbar(AssetToolbarContent::Asset)->DropTimer();
    const PlaceUpgradeTip& shown = *TouchTipAs<PlaceUpgradeTip>();
    EXPECT_EQ(shown.UpgradeType(), AssetType::Locomotive);
    EXPECT_LT(Vector2::Distance(shown.ScreenStart(), button->NewAssetPosition()), 1.0f);
    ASSERT_NE(shown.End(), nullptr);
    EXPECT_EQ(shown.End()->State(), LinkState::ACTIVE);
    TipSystem::BubblePair pair = tips->PlaceAssetPair();
    ASSERT_NE(pair.First, nullptr);
    EXPECT_FALSE(pair.First->IsVisible());
    // ...the finger stays on the button until it moves...
    Seconds(1.2f);
    ASSERT_NE(TouchTipAs<PlaceUpgradeTip>(), nullptr);
    EXPECT_LT(
        Vector2::Distance(TouchTipAs<PlaceUpgradeTip>()->GetPosition(), tips->ScreenToCity(button->NewAssetPosition())),
        1.0f);
    // ...then, the next time, with the bubbles: the first at the button, the second at the link.
    ASSERT_TRUE(RunUntil([&] { return pair.First->IsVisible(); }, 16.0f));
    EXPECT_LT(Vector2::Distance(pair.First->GetPosition(), tips->ScreenToCity(button->NewAssetPosition())), 1.0f);
    ASSERT_TRUE(RunUntil([&] { return pair.Second->IsVisible(); }, 4.0f));
    ASSERT_NE(TouchTipAs<PlaceUpgradeTip>(), nullptr);
    Link* target = TouchTipAs<PlaceUpgradeTip>()->End();
    ASSERT_NE(target, nullptr);
    EXPECT_LT(Vector2::Distance(pair.Second->GetPosition(), PlaceUpgradeTip::GetLinkMidpoint(*target)), 1.0f);

    // The player does it: the tip is seen, and its timer stops.
    ASSERT_TRUE(RunUntil([&] { return tips->CurrentTouchTip() == nullptr; }, 8.0f));
    const int trains = target->GetLine()->TrainCount();
    DragThrough({Pixel(button->NewAssetPosition()), Window(PlaceUpgradeTip::GetLinkMidpoint(*target))});
    EXPECT_EQ(target->GetLine()->TrainCount(), trains + 1);
    EXPECT_FALSE(Profile::Instance().IsTipRequired(PlaceUpgradeTip::Type));
    EXPECT_FALSE(tips->PlaceAssetTimer().IsRunning());
    Seconds(6.0f);
    EXPECT_EQ(tips->CurrentTouchTip(), nullptr);
    // Every frame of the walk, the shown bubbles stood inside the window and clear of each other.
    RecordProperty("mostBubblesAtOnce", bubbles->MostShown());
    for (const std::string& finding : bubbles->Findings()) {
        ADD_FAILURE() << finding;
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, TipTutorialWindowTest, ::testing::ValuesIn(Windows),
                         [](const ::testing::TestParamInfo<WindowSize>& p) { return std::string(p.param.name); });
