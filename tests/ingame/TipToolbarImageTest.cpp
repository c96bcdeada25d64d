// The toolbar tips over a london game with the phone's heads-up display, drawn for real on an offscreen OpenGL ES 3
// context: the place-upgrade finger pressed on the locomotive button as its first bubble grows there, and the two
// bubbles at rest once the finger has gone (the second at the link); and the crossing hint's bubble at the
// crossing button.
// Compared with tests/data/tip_<name>.png (QUELMIR_UPDATE_IMAGES=1 writes them anew; each frame is also saved as
// ..._actual.png in the temporary folder).

#include "ImageCompare.h"
#include "LeakCheckPause.h"
#include "OffscreenStage.h"
#include "TestSupport.h"
#include "content/CityDefinition.h"
#include "content/ThemeDatabase.h"
#include "engine/Engine.h"
#include "engine/PngImage.h"
#include "engine/TweenManager.h"
#include "framework/Corvane.h"
#include "framework/FStage.h"
#include "framework/Scene.h"
#include "ingame/AssetPanel.h"
#include "ingame/HudScreen.h"
#include "ingame/TipGestures.h"
#include "ingame/TipSystem.h"
#include "music/AudioSystem.h"
#include "save/Profile.h"
#include "simulation/City.h"
#include "simulation/CityView.h"
#include "simulation/DeviceClass.h"
#include "simulation/Game.h"
#include "simulation/GameController.h"
#include "simulation/Randomator.h"
#include "simulation/Station.h"
#include "simulation/StationAppearance.h"
#include "simulation/common/TimeInterval.h"
#include "simulation/network/LineBuilder.h"
#include "simulation/network/LineEditing.h"
#include "text/LocaleDatabase.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

enum class Pose { FingerAtButton, BubblesAfterward, CrossingBubble };

struct Shot {
    const char* name;
    Pose what;
};

constexpr int Width = 1280;
constexpr int Height = 720;

PngImage Draw(const Shot& shot, std::string& error) {
    PngImage picture;
    OffscreenStage stage(Width, Height);
    if (!stage.Ok()) {
        error = stage.Error();
        return picture;
    }
    Engine& engine = Engine::Get();
    Corvane& corvane = stage.GetCorvane();
    AudioSystem hub;
    hub.Start(false);
    HudScreenFactory factory(true);
    GameHud::InstallFactory(&factory);
    GameTips::Factory previousTips = GameTips::InstallFactory(&TipSystem::Create);
    std::unique_ptr<CityDefinition> london = CityDefinition::Load("london", false);
    Randomator random(3);
    auto game = std::make_unique<Game>(GameMode::CLASSIC, std::make_unique<City>(*london, &random, 0, false),
                                       &random, false, hub);
    GameController::ShowCity(*game, stage.GetScene());
    const Theme* theme = game->GetCity().Definition().GetTheme();
    if (theme) {
        corvane.SetBackgroundColor(theme->BackgroundColor().Resolve().ToColor());
    }
    auto& hud = static_cast<HudScreen&>(*game->Hud());
    hud.SetIsAttachedToGame(false);
    game->GetCity().Clock().SetTime(10.0f);
    auto& tips = static_cast<TipSystem&>(*game->Tips());
    tips.SetBuildLinkTimer(-1.0f);
    tips.SetExtendLineTimer(-1.0f);
    tips.SetMiddleEditTimer(-1.0f);
    tips.SetPlaceAssetTimer(-1.0f);

    // A line between two stations of our own, and a locomotive in stock beyond the lines to open.
    City& city = game->GetCity();
    Station* a = city.AddStation(StationType::CIRCLE, 0, {-250.0f, 90.0f}, false, -1, false);
    Station* b = city.AddStation(StationType::SQUARE, 0, {150.0f, -10.0f}, false, -1, false);
    LineEditing::Install(&game->GetLineBuilder()); // put back by the test's guard
    const CityView& view = game->View();
    auto screen = [&view](Vector2 p) { return p * view.LayerScale() + view.LayerPosition(); };
    a->HandleTouchBegan(screen(a->Position()));
    game->GetLineBuilder().HandleTouchMove(screen(b->Position()));
    b->HandleTouchOver();
    b->HandleTouchOut();
    game->GetLineBuilder().HandleTouchEnded();
    for (int i = 0; i < 6; ++i) {
        game->Assets().AddAsset(AssetType::Locomotive, false);
    }
    game->Assets().AddAsset(AssetType::Crossing, false);
    hud.Show(false);
    hud.ShowClock(true);
    AssetPanel& panel = hud.GetAssetPanel();
    panel.Restart();
    panel.Show(true);
    panel.SnapUp();
    panel.Sync();
    panel.SetAreAssetsVisible(true);
    panel.SetLineOpen(0, true);
    auto step = [&](int frames) {
        for (int frame = 0; frame < frames; ++frame) {
            engine.Time().BeginFrame(1.0f / 60.0f);
            corvane.Update();
            hud.Update(game->Time());
            tips.Update(TimeInterval(1.0f / 60.0f, TimeScale::Single), false);
            // The game's update does not run here: the two stations' drawings grow in on their own.
            for (Station* station : {a, b}) {
                if (StationAppearance* drawing = station->Appearance()) {
                    drawing->Update(1.0f / 60.0f);
                }
            }
            TweenManager::Instance().Update(1.0f / 60.0f);
            hud.LateUpdate();
            corvane.LateUpdate();
        }
    };
    step(240);
    std::unique_ptr<PlaceUpgradeTip> finger;
    if (shot.what == Pose::CrossingBubble) {
        tips.PulseAssetTip(AssetType::Crossing);
        step(static_cast<int>((TipSystem::CROSSING_ASSET_DELAY_TIME + 2.5f) * 60.0f));
        if (!tips.CrossingBubble() || !tips.CrossingBubble()->IsVisible()) {
            error = "the crossing bubble did not show";
        }
    } else {
        TipSystem::BubblePair pair = tips.PlaceAssetPair();
        finger = PlaceUpgradeTip::Create(tips, *game, nullptr, &pair);
        if (!finger) {
            AssetToolbar* toolbar = panel.GetToolbar(AssetToolbarContent::Asset);
            error = "no place-upgrade tip was made: lines " + std::to_string(city.LineCount()) + ", up " +
                    std::to_string(toolbar && toolbar->IsUp()) + ", drop " +
                    std::to_string(toolbar ? toolbar->DropTimer() : -9.0f) + ", button " +
                    std::to_string(panel.GetButton(AssetType::Locomotive) != nullptr) + ", stock " +
                    std::to_string(game->Assets().GetAvailableAssets(AssetType::Locomotive)) + "/" +
                    std::to_string(game->Assets().GetAvailableAssets(AssetType::Line));
        } else {
            // Pressed on the button as its bubble grows (the finger moves off at 1.5 s); or once the
            // finger has gone, both bubbles at rest, the first still at the button.
            const int frames = shot.what == Pose::FingerAtButton ? 86 : 400;
            for (int frame = 0; frame < frames; ++frame) {
                engine.Time().BeginFrame(1.0f / 60.0f);
                corvane.Update();
                hud.Update(game->Time());
                finger->Update(1.0f / 60.0f);
                TweenManager::Instance().Update(1.0f / 60.0f);
                hud.LateUpdate();
                corvane.LateUpdate();
            }
        }
    }
    if (error.empty()) {
        stage.Capture(picture, error);
    }
    finger.reset();
    game->Release();
    game.reset();
    GameTips::InstallFactory(std::move(previousTips));
    TweenManager::Instance().StopAll();
    return picture;
}

class TipToolbarImage : public ::testing::TestWithParam<Shot> {
protected:
    GlobalStateGuard guard;
};

TEST_P(TipToolbarImage, DrawsTheToolbarTipAsStored) {
    [[maybe_unused]] LeakCheckPause pause;
    LocaleDatabase::Instance().Load();
    ThemeDatabase::Instance().Load();
    Profile::Instance().Reset();
    const bool wasPhone = SimulationDevice::IsPhone();
    SimulationDevice::SetIsPhone(true);
    std::string error;
    const PngImage picture = Draw(GetParam(), error);
    SimulationDevice::SetIsPhone(wasPhone);
    Profile::Instance().Reset();
    SKIP_OR_FAIL_WITHOUT_PICTURE(picture, error);
    EXPECT_MATCHES_STORED_IMAGE(picture, std::string("tip_") + GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Tips, TipToolbarImage,
                         ::testing::Values(Shot{"place_upgrade_at_button", Pose::FingerAtButton},
                                           Shot{"place_upgrade_bubbles", Pose::BubblesAfterward},
                                           Shot{"crossing_bubble", Pose::CrossingBubble}),
                         [](const auto& param) { return std::string(param.param.name); });

} // namespace
