// The custom-city screen in the real host (the shared window fixture), with user-made maps written into the test's
// data folder under "mod/" before the application starts on the service-less platform (the one that reads them).
// Keys and clicks are SDL events pushed into SDL's queue between frames; pictures of the screen with maps and with
// none are compared with the stored ones.

#include "menus/UgcCityScreen.h"
#include "ImageCompare.h"
#include "MenuWindowTest.h"
#include "SeededRandom.h"
#include "TestSupport.h"
#include "app/Main.h"
#include "cityview/CityLayer.h"
#include "content/CityDatabase.h"
#include "content/CityDefinition.h"
#include "engine/Engine.h"
#include "engine/Storage.h"
#include "engine/UrlOpener.h"
#include "ingame/NotificationSystem.h"
#include "menus/CityScreen.h"
#include "menus/DogEarButton.h"
#include "menus/HomeScreen.h"
#include "menus/IMenuCity.h"
#include "menus/Menu.h"
#include "menus/MenuController.h"
#include "menus/UgcHelpButton.h"
#include "platform/FolderOpener.h"
#include "save/Profile.h"
#include "simulation/City.h"
#include "simulation/Game.h"
#include "simulation/GameController.h"
#include "ui/IconCircleButton.h"
#include "ui/Label.h"
#include "ui/LabelButton.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A map small enough to read at a glance: three lines, circles only, the standard trains.
std::string SmallMap(const std::string& id, const std::string& name) {
    return R"({"id": ")" + id + R"(", "customName": ")" + name +
           R"(", "lineCount": 3, "theme": "tube", "trainDefinition": "default",)"
           R"( "upgrades": {"unlocks": [[{"type": "Carriage"}]]},)"
           R"( "stationSpawns": {"schedule": [{"types": ["circle"]}]}})";
}

void WriteFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The folders and addresses the screen hands to the desktop, caught instead of opened.
struct Openers {
    std::vector<std::string> folders;
    std::vector<std::string> urls;
    FolderOpener::Handler previousFolder;
    UrlOpener::Handler previousUrl;
    Openers() {
        previousFolder = FolderOpener::SetHandler([this](const std::string& f) {
            folders.push_back(f);
            return true;
        });
        previousUrl = UrlOpener::SetHandler([this](const std::string& u) {
            urls.push_back(u);
            return true;
        });
    }
    ~Openers() {
        FolderOpener::SetHandler(std::move(previousFolder));
        UrlOpener::SetHandler(std::move(previousUrl));
    }
};

class UgcCityScreenTest : public MenuWindowTest {
protected:
    fs::path Mod() const { return fs::path(Engine::Get().GetStorage().PathOf("mod")); }

    // Starts the application at its home screen over the maps written so far.
    void StartAtHome() {
        ::setenv("QUELMIR_PLATFORM", "drmfree", 1);
        ::setenv("QUELMIR_API_HOST", "https://127.0.0.1:9", 1);
        AppWindowOptions options;
        options.width = 480;
        options.height = 320;
        options.city.clear();
        StartApp(options);
        if (!main) {
            return; // skipped: no window
        }
        Profile::Instance().SetIsSkippingTransitions(false);
        Profile::Instance().SetHasPlayedTutorial(true);
        ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::Home); }, 900));
        screen = dynamic_cast<UgcCityScreen*>(GetMenu().GetScreen(MenuOption::UgcCity));
        ASSERT_NE(screen, nullptr) << "the service-less platform reads user-made maps";
    }
    // And walks on to the custom-city screen.
    void StartAtScreen() {
        StartAtHome();
        if (!main || HasFatalFailure()) {
            return;
        }
        GetMenu().SetOption(MenuOption::UgcCity);
        ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::UgcCity); }, 600));
        Frames(20);
    }
    void TearDown() override {
        MenuWindowTest::TearDown();
        NotificationSystem::Instance().Clear();
    }

    bool Reached(MenuOption option) {
        auto* controller = dynamic_cast<MenuController*>(main->Controller());
        if (!controller) {
            return false;
        }
        Menu& menu = *controller->GetMenu();
        return menu.Option() == option && menu.CurrentScreen() && !menu.CurrentScreen()->GetFrame().IsLocked() &&
               !menu.IsTweening();
    }
    // A local point of a node as window pixels.
    static SDL_Point Window(FNode& node, Vector2 local) { return Pixel(node.LocalToGlobal(local)); }
    bool Logged(std::string_view line) const { return (*log)->Contains(std::string(line)); }
    // The menu city's trains start at random places along their lines, and the notices of maps that failed to
    // load come and go with the clock: pictures leave both out.
    PngImage Draw() {
        NotificationSystem::Instance().Clear();
        GetMenu().GetCity().GetCity().GetCityLayer().TrainLayer().SetIsVisible(false);
        Frames(1);
        return Capture();
    }

    ScopedEnvironment platformSetting{"QUELMIR_PLATFORM"};
    ScopedEnvironment hostSetting{"QUELMIR_API_HOST"};
    SeededRandom seeded{12345};
    Openers openers;
    UgcCityScreen* screen = nullptr;
};

} // namespace

TEST_F(UgcCityScreenTest, ListsTheMapsInModSkipsDamagedOnesAndPlaysTheChosenOne) {
    WriteFile(Mod() / "alpha" / "city.json", SmallMap("alpha", "Alpha Harbour"));
    // A name and an id that look like paths are only texts: the card shows the name as written.
    WriteFile(Mod() / "beta" / "city.json", SmallMap("../../outside", "../../Beta"));
    struct Damaged {
        const char* folder;
        std::string text;
        const char* line;
    };
    const std::vector<Damaged> damaged = {
        {"cut", SmallMap("cut", "Cut").substr(0, 40), "CityDatabase: Failed to parse UGC city.json file in cut."},
        {"garbage", std::string("\x00\xff\xfe{[", 5), "CityDatabase: Failed to parse UGC city.json file in garbage."},
        {"list", "[1, 2, 3]", "CityDatabase: Failed to parse UGC city.json file in list."},
        {"huge", std::string(8u * 1024u * 1024u + 1u, ' '),
         "CityDatabase: Failed to parse UGC city.json file in huge."},
    };
    for (const Damaged& d : damaged) {
        WriteFile(Mod() / d.folder / "city.json", d.text);
    }
    fs::create_directories(Mod() / "empty");
    fs::create_directories(Mod() / "folder" / "city.json"); // a folder where the file should be
    StartAtScreen();
    if (!main) {
        return;
    }
    for (const Damaged& d : damaged) {
        EXPECT_TRUE(Logged(d.line)) << d.folder;
    }
    EXPECT_TRUE(Logged("CityDatabase: Couldn't find a city.json file in empty."));
    EXPECT_TRUE(Logged("CityDatabase: Couldn't find a city.json file in folder."));

    ASSERT_EQ(screen->CityCards().size(), 2u);
    EXPECT_EQ(screen->HelpCard(), nullptr);
    EXPECT_EQ(screen->CityCards()[0]->NameLabel().GetText(), "Alpha Harbour");
    EXPECT_EQ(screen->CityCards()[1]->NameLabel().GetText(), "../../Beta");
    EXPECT_EQ(screen->SelectionIndex(), 0);
    EXPECT_TRUE(screen->PlayButton()->IsEnabled());
    EXPECT_TRUE(screen->IsInfoPanelVisible());
    EXPECT_EQ(screen->ScoreValue().GetText(), "0");
    const PngImage drawn = Draw();
    EXPECT_MATCHES_STORED_IMAGE(drawn, "menu_ugc_cities");

    // Left on the first card changes nothing; Right flies to the next one, and Right on the last changes nothing.
    Key(SDLK_LEFT);
    EXPECT_EQ(screen->SelectionIndex(), 0);
    Key(SDLK_RIGHT);
    EXPECT_EQ(screen->SelectionIndex(), 1);
    ASSERT_TRUE(FramesUntil([&] { return !GetMenu().IsTweening(); }, 300));
    const Vector2 docked = GetMenu().GetCity().Position();
    Key(SDLK_RIGHT);
    EXPECT_EQ(screen->SelectionIndex(), 1);
    EXPECT_EQ(GetMenu().GetCity().Position(), docked);
    // The docked card stands under the screen's highlight, which sits at the screen's centre.
    const Vector2 cardAt = screen->CityCards()[1]->LocalToScreen(Vector2(UgcCityScreen::stationOffset) +
                                                                 Vector2(UgcCityScreen::HighlightPosition));
    const Vector2 highlightAt = screen->GetFrame().LocalToScreen(UgcCityScreen::HighlightPosition);
    EXPECT_NEAR(cardAt.x, highlightAt.x, 1.0f);
    EXPECT_NEAR(cardAt.y, highlightAt.y, 1.0f);

    // A tap on the other card only flies there; a tap on the docked card plays it.
    UgcCityScreen::CityCard* first = screen->CityCards()[0];
    const Vector2 firstFace = Vector2(UgcCityScreen::stationOffset) + Vector2(UgcCityScreen::HighlightPosition);
    Click(Window(*first, firstFace));
    EXPECT_EQ(screen->SelectionIndex(), 0);
    EXPECT_TRUE(main->Controller() && dynamic_cast<MenuController*>(main->Controller()));
    ASSERT_TRUE(FramesUntil([&] { return !GetMenu().IsTweening(); }, 300));
    Frames(5);
    Key(SDLK_RETURN);
    ASSERT_TRUE(FramesUntil([&] { return dynamic_cast<GameController*>(main->Controller()) != nullptr; }, 600));
    game = dynamic_cast<GameController*>(main->Controller())->GetGame();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->GetCity().Definition().Id(), "alpha-alpha");
    EXPECT_TRUE(game->GetCity().Definition().IsUgc());
    EXPECT_EQ(game->Mode(), Profile::Instance().GetGameMode());
}

TEST_F(UgcCityScreenTest, WithoutMapsTheHelpCardOpensTheLandingPageAndTheFolderButtonTheModFolder) {
    StartAtScreen();
    if (!main) {
        return;
    }
    EXPECT_TRUE(screen->CityCards().empty());
    UgcHelpButton* help = screen->HelpCard();
    ASSERT_NE(help, nullptr);
    EXPECT_FALSE(screen->PlayButton()->IsEnabled());
    EXPECT_FALSE(screen->ModeButton()->IsEnabled());
    EXPECT_FALSE(screen->IsInfoPanelVisible());
    EXPECT_EQ(screen->SelectedCity(), nullptr);
    const PngImage drawn = Draw();
    EXPECT_MATCHES_STORED_IMAGE(drawn, "menu_ugc_help");

    // Return with nothing to play starts nothing.
    Key(SDLK_RETURN);
    Frames(5);
    EXPECT_NE(dynamic_cast<MenuController*>(main->Controller()), nullptr);

    const std::string landing =
        "https://127.0.0.1:9/1/quelmir/workshop/landing/?platform=default&variant=default&locale=zh_CN";
    // The card and its download disc do the same.
    Click(Window(*help, Vector2(UgcCityScreen::stationOffset) + Vector2(0.0f, 200.0f)));
    ASSERT_EQ(openers.urls, std::vector<std::string>{landing});
    IconCircleButton& disc = help->HelpIcon();
    Click(Window(disc, Vector2()));
    EXPECT_EQ(openers.urls, (std::vector<std::string>{landing, landing}));

    // The folder button makes the missing mod folder and hands it over with its separator.
    fs::remove_all(Mod());
    IconCircleButton* folder = screen->OpenFolderButton();
    ASSERT_NE(folder, nullptr);
    Click(Window(*folder, Vector2()));
    ASSERT_EQ(openers.folders, std::vector<std::string>{Mod().string() + "/"});
    EXPECT_TRUE(fs::is_directory(Mod()));
    EXPECT_TRUE(openers.urls.size() == 2u) << "the folder button opens no page";
}

// The player's road to a map of their own and back: the city screen's custom-cities button, a map, its game,
// and out of it to the same map on the custom-city screen; its button back to the built-in cities.
TEST_F(UgcCityScreenTest, TheCityScreenLeadsToTheMapsAndAGameOfOneComesBackToIt) {
    WriteFile(Mod() / "alpha" / "city.json", SmallMap("alpha", "Alpha Harbour"));
    WriteFile(Mod() / "gamma" / "city.json", SmallMap("gamma", "Gamma Bay"));
    StartAtHome();
    if (!main) {
        return;
    }
    Profile::Instance().SetGameMode(GameMode::CLASSIC);
    auto* home = dynamic_cast<HomeScreen*>(GetMenu().HomeScreen());
    ASSERT_NE(home, nullptr);
    Frames(10);
    Click(Centre(*home->PlayButton(), home->PlayButton()->Dimensions()));
    ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::City); }, 600));
    auto* cities = dynamic_cast<CityScreen*>(GetMenu().GetScreen(MenuOption::City));
    ASSERT_NE(cities, nullptr);
    LabelButton* custom = cities->UgcButton();
    ASSERT_NE(custom, nullptr);
    ASSERT_TRUE(FramesUntil([&] { return custom->Alpha() == 255; }, 120)) << "faded in";
    EXPECT_TRUE(custom->isVisible());

    Click(Centre(*custom, custom->Dimensions()));
    ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::UgcCity); }, 600));
    // The flight ends with the screen under the camera and the first map docked under its highlight.
    auto expectDockedUnderTheHighlight = [&](int index) {
        EXPECT_NEAR(screen->Position().x, GetMenu().GetCity().Position().x, 0.5f);
        EXPECT_NEAR(screen->Position().y, GetMenu().GetCity().Position().y, 0.5f);
        const Vector2 face = Vector2(UgcCityScreen::stationOffset) + Vector2(UgcCityScreen::HighlightPosition);
        const Vector2 cardAt = screen->CityCards()[static_cast<std::size_t>(index)]->LocalToScreen(face);
        const Vector2 highlightAt = screen->GetFrame().LocalToScreen(UgcCityScreen::HighlightPosition);
        EXPECT_NEAR(cardAt.x, highlightAt.x, 1.0f);
        EXPECT_NEAR(cardAt.y, highlightAt.y, 1.0f);
    };
    expectDockedUnderTheHighlight(0);
    ASSERT_EQ(screen->CityCards().size(), 2u);
    Frames(10);
    Key(SDLK_RIGHT);
    ASSERT_TRUE(FramesUntil([&] { return !GetMenu().IsTweening(); }, 300));
    ASSERT_NE(screen->SelectedCity(), nullptr);
    EXPECT_EQ(screen->SelectedCity()->Id(), "gamma-gamma");
    Frames(5);
    Key(SDLK_RETURN);
    ASSERT_TRUE(FramesUntil([&] { return main->IsInGame(); }, 600));
    ASSERT_NE(main->CurrentGame(), nullptr);
    EXPECT_EQ(main->CurrentGame()->GetCity().Definition().Id(), "gamma-gamma");

    // Out through the pause screen: the menu lands on the custom cities with the map played still chosen.
    Frames(60);
    Key(SDLK_ESCAPE);
    Frames(90);
    Key(SDLK_x);
    ASSERT_TRUE(FramesUntil([&] { return CurrentMenu() != nullptr && Reached(MenuOption::UgcCity); }, 60 * 8));
    screen = dynamic_cast<UgcCityScreen*>(GetMenu().GetScreen(MenuOption::UgcCity));
    ASSERT_NE(screen, nullptr);
    Frames(10);
    EXPECT_EQ(screen->SelectionIndex(), 1);
    ASSERT_NE(screen->SelectedCity(), nullptr);
    EXPECT_EQ(screen->SelectedCity()->Id(), "gamma-gamma");
    expectDockedUnderTheHighlight(1);
    EXPECT_TRUE(screen->PlayButton()->IsEnabled());

    // And back to the built-in cities, where the custom-cities button shows again.
    Click(Centre(*screen->CityScreenButton(), screen->CityScreenButton()->Dimensions()));
    ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::City); }, 600));
    cities = dynamic_cast<CityScreen*>(GetMenu().GetScreen(MenuOption::City));
    ASSERT_NE(cities, nullptr);
    ASSERT_NE(cities->UgcButton(), nullptr);
    EXPECT_TRUE(FramesUntil([&] { return cities->UgcButton()->Alpha() == 255; }, 120));
}

TEST(UgcCityScreen, TheLandingPageNeedsAWebServiceAddress) {
    EXPECT_EQ(UgcCityScreen::UgcHelpAddress("", "en_US"), "");
    EXPECT_EQ(UgcCityScreen::UgcHelpAddress("https://api.example", "en_GB"),
              "https://api.example/1/quelmir/workshop/landing/?platform=default&variant=default&locale=en_GB");
}

// A map with an alternate map: the docked card shows the dog ear at the highlight's corner; a click on it turns the
// card to the alternate (its name, its colours, Play starts it), a second click turns it
// back; a card without an alternate has no dog ear to press.
TEST_F(UgcCityScreenTest, TheDogEarTurnsTheDockedCardToItsAlternateMap) {
    WriteFile(Mod() / "alpha" / "city.json", SmallMap("alpha", "Alpha Harbour"));
    WriteFile(Mod() / "beta" / "city.json", SmallMap("beta", "Alpha by Night"));
    StartAtHome();
    if (!main || HasFatalFailure()) {
        return;
    }
    // No map file names an alternate today: the database's cities are linked as the built-in ones are.
    CityDefinition* alpha = CityDatabase::Instance().GetUgcCity("alpha-alpha");
    CityDefinition* beta = CityDatabase::Instance().GetUgcCity("beta-beta");
    ASSERT_NE(alpha, nullptr);
    ASSERT_NE(beta, nullptr);
    alpha->SetAlternateCity(beta);
    struct Unlink {
        CityDefinition* city;
        ~Unlink() { city->SetAlternateCity(nullptr); }
    } unlink{alpha};
    Profile::Instance().SetGameMode(GameMode::CLASSIC);
    GetMenu().SetOption(MenuOption::UgcCity);
    ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::UgcCity); }, 600));
    Frames(20);
    ASSERT_EQ(screen->CityCards().size(), 2u);
    DogEarButton* dogEar = screen->AlternateCityButton();
    ASSERT_NE(dogEar, nullptr);
    UgcCityScreen::CityCard& card = *screen->CityCards()[0];
    EXPECT_TRUE(dogEar->IsEnabled());
    EXPECT_FALSE(dogEar->IsLocked());
    EXPECT_NEAR(dogEar->Size(), 30.0f, 1e-3f) << "the docked card has an alternate";

    // The dog ear's folded corner, a little inside the highlight's top-right corner.
    const SDL_Point corner = Window(*dogEar, Vector2(-12.0f, -12.0f));
    Click(corner);
    Frames(5);
    EXPECT_TRUE(card.IsAlternate());
    EXPECT_EQ(&card.City(), beta);
    EXPECT_EQ(screen->SelectedCity(), beta);
    EXPECT_EQ(card.NameLabel().GetText(), "Alpha by Night");
    EXPECT_EQ(screen->SelectionIndex(), 0) << "the click turned the card and did not play or select another";
    EXPECT_NE(dynamic_cast<MenuController*>(main->Controller()), nullptr);
    EXPECT_NEAR(screen->AlternateBlend(), 1.0f, 1e-3f);
    const PngImage drawn = Draw();
    EXPECT_MATCHES_STORED_IMAGE(drawn, "menu_ugc_alternate");

    Click(corner);
    Frames(5);
    EXPECT_FALSE(card.IsAlternate());
    EXPECT_EQ(screen->SelectedCity(), alpha);
    EXPECT_EQ(card.NameLabel().GetText(), "Alpha Harbour");
    EXPECT_NEAR(screen->AlternateBlend(), 0.0f, 1e-3f);

    // The next card has no alternate: no dog ear to press (a tap there is one on the docked card, which plays it).
    Key(SDLK_RIGHT);
    ASSERT_TRUE(FramesUntil([&] { return !GetMenu().IsTweening(); }, 300));
    Frames(5);
    EXPECT_EQ(screen->SelectionIndex(), 1);
    EXPECT_FALSE(dogEar->IsEnabled());
    EXPECT_NEAR(dogEar->Size(), 0.0f, 1e-3f);
    EXPECT_FALSE(screen->CityCards()[1]->IsAlternate());

    // Back on the first card, turned to the alternate, Play starts the alternate map.
    Key(SDLK_LEFT);
    ASSERT_TRUE(FramesUntil([&] { return !GetMenu().IsTweening(); }, 300));
    Frames(5);
    Click(corner);
    Frames(5);
    ASSERT_EQ(screen->SelectedCity(), beta);
    Key(SDLK_RETURN);
    ASSERT_TRUE(FramesUntil([&] { return dynamic_cast<GameController*>(main->Controller()) != nullptr; }, 600));
    game = dynamic_cast<GameController*>(main->Controller())->GetGame();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->GetCity().Definition().Id(), "beta-beta");
}
