// The home screen, the city screen and the heads-up display drawn for real in the locales whose scripts test the
// fonts most (right to left, CJK, Devanagari, Thai, Ethiopic, Cyrillic, Greek), with the game started from the
// system's language as a player's would be. Compared with tests/data/locale_<id>_<screen>.png
// (QUELMIR_UPDATE_IMAGES=1 writes them anew). A locale whose file is not complete yet is skipped: the game would
// not offer it.

#include "ImageCompare.h"
#include "LeakCheckPause.h"
#include "OffscreenStage.h"
#include "SeededRandom.h"
#include "TestSupport.h"
#include "content/ThemeDatabase.h"
#include "ingame/HudPictureTestSupport.h"
#include "engine/PngImage.h"
#include "menus/CityScreen.h"
#include "menus/MenuTestSupport.h"
#include "save/Profile.h"
#include "simulation/DeviceClass.h"
#include "text/Locale.h"
#include "text/LocaleDatabase.h"

#include <gtest/gtest.h>
#include <string>

namespace {

enum class Shown { Home, City, Hud };

struct Shot {
    const char* locale;
    Shown screen;
};

std::string ShotName(const Shot& shot) {
    const char* screen = shot.screen == Shown::Home ? "home" : shot.screen == Shown::City ? "city" : "hud";
    return std::string("locale_") + shot.locale + "_" + screen;
}

// Whether the locale file is marked complete (the game loads only those).
bool IsComplete(const std::string& id) {
    std::optional<JSON::Dictionary> json = JSON::ToDictionary(JSON::Load("Locales/" + id));
    const std::shared_ptr<Locale> locale = json ? Locale::FromJSON(*json) : nullptr;
    return locale && locale->IsComplete();
}

class LocaleScreenImageTest : public DrawnMenuTest, public ::testing::WithParamInterface<Shot> {
protected:
    void SetUp() override {
        if (!IsComplete(GetParam().locale)) {
            GTEST_SKIP() << GetParam().locale << " is not complete yet";
        }
    }
    // The game starts in the language the system asks for.
    ScopedEnvironment language{"LANGUAGE", GetParam().locale};
    ScopedEnvironment all{"LC_ALL", nullptr};
    ScopedEnvironment messages{"LC_MESSAGES", nullptr};
    SeededRandom seeded{12345}; // the same menu city in every picture whatever ran before
};

} // namespace

TEST_P(LocaleScreenImageTest, DrawsTheScreenInTheSystemsLanguageAsStored) {
    const Shot shot = GetParam();
    if (shot.screen == Shown::Hud) {
        LocaleDatabase::Instance().Load();
        LocaleDatabase::Instance().SetCurrentLocaleId(shot.locale);
        ASSERT_EQ(LocaleDatabase::Instance().CurrentLocaleId(), shot.locale);
        ThemeDatabase::Instance().Load();
        const bool wasPhone = SimulationDevice::IsPhone();
        SimulationDevice::SetIsPhone(true);
        std::string error;
        const PngImage picture = DrawLondonHud(true, false, error);
        SimulationDevice::SetIsPhone(wasPhone);
        SKIP_OR_FAIL_WITHOUT_PICTURE(picture, error);
        EXPECT_MATCHES_STORED_IMAGE(picture, ShotName(shot));
        return;
    }
    StartMenu(true);
    if (IsSkipped() || HasFatalFailure()) {
        return;
    }
    ASSERT_EQ(LocaleDatabase::Instance().CurrentLocaleId(), shot.locale);
    ASSERT_TRUE(FramesUntil(
        [&] { return GetMenu()->Option() == MenuOption::Home && !GetMenu()->HomeScreen()->GetFrame().IsLocked(); },
        1200));
    if (shot.screen == Shown::City) {
        Profile::Instance().SetGameMode(GameMode::CLASSIC);
        GetMenu()->SetOption(MenuOption::City, false, true);
        Frames(60);
        auto* screen = dynamic_cast<CityScreen*>(GetMenu()->GetScreen(MenuOption::City));
        ASSERT_NE(screen, nullptr);
    } else {
        Frames(30);
    }
    const PngImage drawn = Draw();
    // Nothing the locale's own fonts draw lacks a glyph (the screens built behind this one draw some texts in the
    // Chinese fonts whatever the language: those are the Chinese locale's to check).
    const std::string charset = LocaleDatabase::Instance().CurrentLocale()->Charset().value_or("latin");
    for (const RecordingLog::Line& line : (*log)->Lines()) {
        EXPECT_EQ(line.text.find("-" + charset + " cannot find"), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find("Unable to find cluster"), std::string::npos) << line.text;
    }
    EXPECT_MATCHES_STORED_IMAGE(drawn, ShotName(shot));
}

namespace {
std::vector<Shot> Shots() {
    std::vector<Shot> shots;
    for (const char* locale : {"ar", "ja", "ko", "ru", "hi", "th", "am", "el"}) {
        for (Shown screen : {Shown::Home, Shown::City, Shown::Hud}) {
            shots.push_back({locale, screen});
        }
    }
    return shots;
}
} // namespace

INSTANTIATE_TEST_SUITE_P(Locales, LocaleScreenImageTest, ::testing::ValuesIn(Shots()),
                         [](const auto& param) { return ShotName(param.param).substr(7); });
