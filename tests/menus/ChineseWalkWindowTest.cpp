// The running game walked through its screens in Chinese (zh_CN, the edition's own language) in the real host, as
// a player walks it with SDL mouse and key events: home, the options and the help pages, the studio and the
// credits, the city carousel, the mode screen, a game with its HUD and pause screen, and back to the menu. Any
// line the fonts log for a character they cannot draw fails the walk.

#include "MenuWindowTest.h"
#include "engine/Engine.h"
#include "framework/FAtlasElement.h"
#include "framework/text/FStaticFont.h"
#include "framework/text/FontDatabase.h"
#include "menus/CityScreen.h"
#include "menus/HomeScreen.h"
#include "menus/OptionsScreen.h"
#include "text/LocaleDatabase.h"
#include "ui/LabelButton.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// The process's language settings for the fixture's lifetime, then put back.
class LanguageSetting {
public:
    explicit LanguageSetting(const char* value) {
        for (const char* name : Names) {
            const char* was = std::getenv(name);
            saved.emplace_back(was ? std::optional<std::string>(was) : std::nullopt);
            ::setenv(name, value, 1);
        }
    }
    ~LanguageSetting() {
        for (std::size_t i = 0; i < std::size(Names); ++i) {
            if (saved[i]) {
                ::setenv(Names[i], saved[i]->c_str(), 1);
            } else {
                ::unsetenv(Names[i]);
            }
        }
    }

private:
    static constexpr const char* Names[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    std::vector<std::optional<std::string>> saved;
};

class ChineseWalkWindow : public MenuWindowTest {
protected:
    void SetUp() override {
        StartMenu(false);
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        ASSERT_EQ(LocaleDatabase::Instance().CurrentLocaleId(), std::optional<std::string>("zh_CN"));
    }
    void ClickOn(LabelButton& button) {
        Click(Centre(button, button.Dimensions()), 1, 2);
        Motion({1, 1}); // the pointer leaves, so that no hover holds what it was over
        Frames(1);
    }
    // Waits for the screen of `option` and lets it settle.
    void Arrive(MenuOption option) {
        ASSERT_TRUE(FramesUntil([&] { return Reached(option); }, 900)) << EnumName(option);
        Frames(20);
    }
    // Every line the fonts logged for a character they have no glyph for.
    std::vector<std::string> MissingGlyphLines() const {
        std::vector<std::string> lines;
        for (const std::string& line : (*log)->Texts()) {
            if (line.find("cannot find '") != std::string::npos ||
                line.find("failed to find character") != std::string::npos ||
                line.find("Unable to find cluster") != std::string::npos) {
                lines.push_back(line);
            }
        }
        return lines;
    }

    LanguageSetting language{"zh_CN.UTF-8"};
};

} // namespace

TEST_F(ChineseWalkWindow, EveryScreenOfTheWalkDrawsEveryCharacterItShows) {
    Arrive(MenuOption::Home);
    auto* home = dynamic_cast<HomeScreen*>(GetMenu().HomeScreen());
    ASSERT_NE(home, nullptr);

    // The options and their help pages, paged through with the arrow key, and back with Escape.
    ClickOn(*home->OptionsButton());
    Arrive(MenuOption::Options);
    auto* options = dynamic_cast<OptionsScreen*>(GetMenu().CurrentScreen());
    ASSERT_NE(options, nullptr);
    ClickOn(*options->FaqButton());
    Arrive(MenuOption::FAQ);
    for (int page = 0; page < 8; ++page) {
        Key(SDLK_RIGHT);
        Frames(30);
    }
    Key(SDLK_ESCAPE);
    Arrive(MenuOption::Options);
    Key(SDLK_ESCAPE);
    Arrive(MenuOption::Home);

    // The studio and the credits: no button of the menus leads there, so their slots are set.
    for (MenuOption slot : {MenuOption::Studio, MenuOption::Credits}) {
        GetMenu().SetOption(slot);
        Arrive(slot);
        Frames(120); // the credits roll
        GetMenu().SetOption(MenuOption::Home);
        Arrive(MenuOption::Home);
    }

    // Along the city carousel and back, the mode screen, and a game.
    ClickOn(*home->PlayButton());
    Arrive(MenuOption::City);
    for (SDL_Keycode key : {SDLK_RIGHT, SDLK_RIGHT, SDLK_RIGHT, SDLK_LEFT, SDLK_LEFT, SDLK_LEFT}) {
        Key(key);
        Frames(40);
    }
    auto* cities = dynamic_cast<CityScreen*>(GetMenu().CurrentScreen());
    ASSERT_NE(cities, nullptr);
    ClickOn(*cities->ModeButton());
    Arrive(MenuOption::Mode);
    Key(SDLK_ESCAPE);
    Arrive(MenuOption::City);
    Key(SDLK_RETURN);
    ASSERT_TRUE(FramesUntil([&] { return main->IsInGame(); }, 60 * 8));
    Frames(600); // the HUD, its clock and the first tips
    Key(SDLK_ESCAPE);
    Frames(90); // the pause screen
    Key(SDLK_x);
    ASSERT_TRUE(FramesUntil([&] { return CurrentMenu() != nullptr && Reached(MenuOption::City); }, 60 * 8));
    Frames(20);

    EXPECT_EQ(MissingGlyphLines(), std::vector<std::string>{});

    // The check sees a missing glyph: a Thai letter laid out in the Chinese sheet the walk drew with.
    const std::string config = "Atlases/mobile/sd/" + FontDatabase::Helvetica24->GetName("zh-hans");
    const std::optional<std::string> text = Engine::Get().GetResources().LoadText(config);
    ASSERT_TRUE(text) << config;
    std::vector<std::unique_ptr<FAtlasElement>> elements;
    std::vector<FAtlasElement*> pages;
    for (std::size_t p = 0; p < std::max<std::size_t>(1, FStaticFont::ReadPageFiles(*text).size()); ++p) {
        elements.push_back(std::make_unique<FAtlasElement>());
        pages.push_back(elements.back().get());
    }
    const std::unique_ptr<FStaticFont> chinese = FStaticFont::FromConfigText(config, pages, *text);
    ASSERT_TRUE(chinese);
    std::vector<FLetterQuadLine> lines;
    chinese->GetQuadInfoForText("\u8BBE\u0E01", {}, TextDirection::LEFT_TO_RIGHT, lines);
    EXPECT_EQ(MissingGlyphLines().size(), 1u);
}
