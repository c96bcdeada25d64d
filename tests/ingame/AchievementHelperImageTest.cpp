// The breach message of an achievement challenge over a london game with the phone's heads-up display, drawn for
// real on an offscreen OpenGL ES 3 context: a challenge that allows no line through a Square station, broken by the
// line just drawn, pauses the game and, after its delay, shows its message with the achievement icon at the Square
// station. Compared with tests/data/achievement_breach_message.png (QUELMIR_UPDATE_IMAGES=1 writes it anew).

#include "ImageCompare.h"
#include "LeakCheckPause.h"
#include "OffscreenStage.h"
#include "TestSupport.h"
#include "content/AchievementDatabase.h"
#include "content/CityDefinition.h"
#include "content/ThemeDatabase.h"
#include "engine/Engine.h"
#include "engine/PngImage.h"
#include "engine/TweenManager.h"
#include "framework/Corvane.h"
#include "framework/Scene.h"
#include "ingame/AchievementHelperView.h"
#include "ingame/AnchoredMessage.h"
#include "ingame/AssetPanel.h"
#include "ingame/HudScreen.h"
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

constexpr int Width = 1280;
constexpr int Height = 720;

PngImage Draw(std::string& error) {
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
    AchievementDatabase::Instance().Add(AchievementDefinition(
        "no_square", "london", AchievementType::Score, 100, 0,
        {AchievementRestrictionDefinition(RestrictionType::Line, RestrictionScope::Square, 0)}));
    game->SetActiveAchievementModeDefinition(AchievementDatabase::Instance().Item("no_square"));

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
            game->AchievementHelper().Update(TimeInterval(1.0f / 60.0f, TimeScale::Single, true));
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
    step(30);
    // The line just drawn touches the Square station: the live test pauses the game with the message.
    if (!game->HasBreachedTrackedAchievementRestriction(nullptr, true) || !game->IsPaused()) {
        error = "the Square line did not break the challenge";
    }
    step(240);
    const auto* drawn = dynamic_cast<const AchievementHelperView*>(game->AchievementHelper().View());
    if (error.empty() && (!drawn || !drawn->Message() || !drawn->Message()->IsVisible())) {
        error = "the breach message did not show";
    }
    if (error.empty()) {
        stage.Capture(picture, error);
    }
    game->Release();
    game.reset();
    AchievementDatabase::Instance().Clear();
    TweenManager::Instance().StopAll();
    return picture;
}

TEST(AchievementHelperImage, DrawsTheBreachMessageAtTheOffendingStation) {
    GlobalStateGuard guard;
    [[maybe_unused]] LeakCheckPause pause;
    LocaleDatabase::Instance().Load();
    ThemeDatabase::Instance().Load();
    Profile::Instance().Reset();
    const bool wasPhone = SimulationDevice::IsPhone();
    SimulationDevice::SetIsPhone(true);
    std::string error;
    const PngImage picture = Draw(error);
    SimulationDevice::SetIsPhone(wasPhone);
    Profile::Instance().Reset();
    SKIP_OR_FAIL_WITHOUT_PICTURE(picture, error);
    EXPECT_MATCHES_STORED_IMAGE(picture, "achievement_breach_message");
}

} // namespace
