// The phone's menu city drawn for real on an offscreen OpenGL ES 3 context at the places its screens stand, after
// twenty seconds of its life (trains running, passengers waiting and riding), compared with the stored images
// tests/data/menu_city_<place>.png (QUELMIR_UPDATE_IMAGES=1 rewrites them; each frame is also saved as
// menu_city_<place>_actual.png in the temporary folder).

#include "../framework/GlFrameworkSupport.h"
#include "ImageCompare.h"
#include "LeakCheckPause.h"
#include "MenuCityTestSupport.h"
#include "SeededRandom.h"
#include "content/Theme.h"
#include "engine/TweenManager.h"
#include "framework/FStage.h"
#include "simulation/TrainTimetable.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

constexpr int Width = 512;
constexpr int Height = 384;

class SilentOwner : public IMenuCityOwner {
public:
    void HandleTransitionCompleted() override {}
    void HandOverGame(std::unique_ptr<Game> game) override { game->Release(); }
};

} // namespace

TEST(MenuCityImage, TheMenuCityAtItsScreensPlacesAsTheStoredImages) {
    [[maybe_unused]] LeakCheckPause pause;
    GlobalStateGuard guard;
    SeededRandom seeded(5);
    Profile::Instance().SetGameMode(GameMode::CLASSIC); // the lines' colours
    // A search of the test's own, which no earlier test's cities have filled.
    AStar search(TrainTimetable::Trains());
    SimTest::RouteFinderScope routes{&search};
    const CityDefinition& definition = MenuTest::BuiltIn("menu-phone");
    const Theme* theme = definition.GetTheme();
    ASSERT_NE(theme, nullptr);
    const Color32 background = theme->BackgroundColor().Resolve();
    std::vector<std::pair<std::string, PngImage>> pictures;
    {
        GlFramework framework(Width, Height, background.ToColor());
        if (!framework.Ok()) {
            GTEST_SKIP() << "no OpenGL ES 3 context: " << SDL_GetError();
        }
        AudioSystem hub;
        SilentOwner owner;
        auto scene = std::make_unique<Scene>();
        auto menu = std::make_unique<MenuCity>(owner, hub, &definition);
        scene->CityStage().AddChild(&menu->GetGameLayer());
        menu->Start();
        // A screen of this size shows 1024 x 768 of the city, as the game's screens do.
        menu->SetScale(0.5f);
        MenuTest::Frames frames;
        for (int frame = 0; frame < 60 * 20; ++frame) {
            frames.Frame(*menu);
            TweenManager::Instance().Update(1.0f / 60.0f);
        }
        EXPECT_GT(menu->GetCity().PeepCount(), 0);
        struct Place {
            const char* name;
            Vector2 position;
            float rotation;
        };
        // Home, the options to its west, the city carousel down to the east (turned as its row runs), and the
        // mode screen beyond it.
        const Place places[] = {
            {"home", {0.0f, 0.0f}, 0.0f},
            {"options", {-850.0f, 60.0f}, 0.0f},
            {"city", {700.0f, -450.0f}, -45.0f},
            {"mode", {1500.0f, -900.0f}, 0.0f},
        };
        for (const Place& place : places) {
            menu->SetRotation(place.rotation);
            menu->SetPosition(place.position);
            PngImage actual;
            ASSERT_TRUE(framework.Draw(actual));
            pictures.emplace_back(std::string("menu_city_") + place.name, std::move(actual));
        }
        menu->Release();
        menu.reset();
        scene->CityStage().RemoveAllChildren();
        scene.reset();
        TweenManager::Instance().StopAll();
    }
    // Each picture on its own, so that rewriting them (which skips) writes all.
    for (const auto& entry : pictures) {
        [&entry] { EXPECT_MATCHES_STORED_IMAGE(entry.second, entry.first); }();
    }
}
