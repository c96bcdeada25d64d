/*
 * Checks how a theme turns its JSON into the colours the game shows, first over the built-in
 * themes and then over small ones built inside the tests. The fixture loads the shared theme
 * database before a test and puts two display modes back afterwards. Those modes live in the
 * Profile singleton and are read when a colour is asked for, so a test can flip a mode and query
 * the same theme object again. Expected values come from the rules for a missing night colour, a
 * fallback or a derived shade. The last test writes user themes to a temporary folder and loads
 * them through the database.
 */
#include "content/Theme.h"
#include "content/ThemeDatabase.h"

#include "TestSupport.h"
#include "content/UIConstants.h"
#include "framework/HSLColor.h"
#include "save/Profile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

class ThemeTest : public ::testing::Test {
protected:
    // Runs before each test body, on a singleton: the database outlives the fixture, so the tests
    // share its themes.
    void SetUp() override { ThemeDatabase::Instance().Load(); }
    // Built with the fixture object, so before SetUp, and destroyed after TearDown has run.
    GlobalStateGuard globals; // user themes a test adds, display modes
    // Night and colour-blind mode sit in a process-wide singleton. A test that ends with one
    // switched on, or stops early at a failed ASSERT, would otherwise change the colours the next
    // test reads.
    void TearDown() override {
        Profile::Instance().SetIsNightModeOn(false);
        Profile::Instance().SetIsColorblindModeOn(false);
    }

    // Gives null when the theme is rejected, so tests that expect success check the pointer before
    // using it.
    static std::unique_ptr<Theme> Parse(const std::string& json) { return Theme::FromJSON(JSON::LoadFromString(json)); }
    // A theme with the given background and line colours (plain pairs: day, night).
    static std::unique_ptr<Theme> WithColours(const std::string& background, const std::string& lines) {
        // Both arguments are pasted in as raw JSON, so they must be complete values: an object for
        // the background and an array for the lines. "{}" and "[]" give a theme without either.
        // Water and station have day colours alone, which leaves their night colours to be
        // derived.
        return Parse(R"({"name": "t", "backgroundColor": )" + background +
                     R"(, "waterColor": {"internal": {"day": [0, 0, 255]}},
                         "stationColor": {"internal": {"day": [255, 255, 255]}, "outline": {"day": [0, 0, 0]},
                                          "outlineWidth": 3},
                         "lineColors": )" +
                     lines + "}");
    }
    // Makes a one-line array for WithColours. The colour is rounded to whole bytes and its alpha
    // is dropped, so a test that reads hue or lightness back needs a small tolerance.
    static std::string LineOf(Color c) {
        Color32 b = c.ToColor32();
        return "[{\"day\": [" + std::to_string(b.r) + ", " + std::to_string(b.g) + ", " + std::to_string(b.b) + "]}]";
    }
};

// WCAG contrast ratio of two colours.
float Contrast(Color32 a, Color32 b) {
    // Undoes the sRGB curve for one channel. Values up to 10 take the straight branch, since 10 /
    // 255 = 0.0392, and from 11 on the power curve applies.
    auto linear = [](std::uint8_t c) {
        float s = c / 255.0f;
        return s <= 0.03928f ? s / 12.92f : std::pow((s + 0.055f) / 1.055f, 2.4f);
    };
    // The weights add up to 1, so white has luminance 1 and black 0.
    auto luminance = [&](Color32 c) { return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b); };
    // Dividing the lighter by the darker makes the argument order irrelevant. The result runs from
    // 1 for equal luminance to 21 for black on white, which is 1.05 / 0.05.
    float la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

// Sum of the channel differences, alpha left out: 0 for equal colours, 765 between black and
// white. The bytes are promoted to int before subtracting, so a negative difference does not wrap.
int Distance(Color32 a, Color32 b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

// Matches a fragment anywhere inside a captured line, for asserting that no message mentions
// something whatever the rest of its wording.
bool LogHas(LogCapture& log, std::string_view part) {
    for (const std::string& line : log->Texts()) {
        if (line.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

} // namespace

TEST_F(ThemeTest, EveryBuiltInThemeLoadsAndReadsWell) {
    ThemeDatabase& db = ThemeDatabase::Instance();
    // The database never drops a theme (handed-out pointers never dangle), so the user themes that the user-theme
    // test adds stay for the rest of the run, whichever order the tests run in.
    const int userThemes = (db.Item("one-Harbour") ? 1 : 0) + (db.Item("two-Harbour") ? 1 : 0);
    EXPECT_EQ(db.ThemeCount() - userThemes, 38);
    ASSERT_NE(db.MenuTheme(), nullptr);
    EXPECT_EQ(db.MenuTheme()->Name(), "Menu");
    EXPECT_EQ(db.Item("Menu"), db.MenuTheme());
    // The colour-blind palette has its own accessor and is deliberately not found by id, as the
    // next check shows.
    ASSERT_NE(db.ColorblindTheme(), nullptr);
    EXPECT_EQ(db.Item("colorblind"), nullptr);
    EXPECT_EQ(db.Item("nowhere"), nullptr);
    for (std::string_view id : ThemeDatabase::ThemeFiles) {
        // The menu theme is filed under its name "Menu", while the other built-in themes are found
        // by their file id.
        const Theme* theme = db.Item(id == "menu" ? "Menu" : id);
        ASSERT_NE(theme, nullptr) << id;
        EXPECT_GE(theme->LineCount(), id == "menu" ? 6 : 7) << id;
        EXPECT_TRUE(theme->StationPreviewColor().has_value()) << id;
        EXPECT_GT(theme->StationColor().OutlineWidth(), 0.0f) << id;
        ASSERT_TRUE(theme->StationColor().OutlineColor().has_value()) << id;
        for (bool colorblind : {false, true}) {
            Profile::Instance().SetIsColorblindModeOn(colorblind);
            EXPECT_EQ(theme->WaterColor().OutlineWidth() > 0,
                      db.Item(id == "menu" ? "Menu" : id)->WaterColor().OutlineWidth() > 0);
        }
        // The water colour is chosen at the moment of the call, so the first answer has to be
        // stored before the mode is switched back. Both variants must agree on whether the water
        // has an outline at all.
        Profile::Instance().SetIsColorblindModeOn(true);
        const bool colorblindWidth = theme->WaterColor().OutlineWidth() > 0;
        Profile::Instance().SetIsColorblindModeOn(false);
        EXPECT_EQ(colorblindWidth, theme->WaterColor().OutlineWidth() > 0) << id;
        for (bool night : {false, true}) {
            Profile::Instance().SetIsNightModeOn(night);
            // The conversion to Color32 picks the day or night colour by the mode set just above,
            // so it must come after the switch.
            const Color32 background = theme->BackgroundColor();
            // 4.5 is the WCAG AA minimum for normal text; station outlines are held to it in both
            // modes.
            EXPECT_GE(Contrast(background, theme->StationColor().OutlineColor()->Resolve()), 4.5f) << id;
            for (int i = 0; i < theme->LineCount(); ++i) {
                // Passing true asks for the theme's own colour, without the colour-blind
                // replacement.
                const Color32 line = theme->GetLineColor(i, true);
                EXPECT_GE(Contrast(line, background), 1.6f) << id << " line " << i << " night " << night;
                // Starting below i compares each pair once and never a line with itself. A gap of
                // 20 on all three channels is just enough to reach 60.
                for (int j = 0; j < i; ++j) {
                    EXPECT_GE(Distance(line, theme->GetLineColor(j, true)), 60) << id << " lines " << j << ", " << i;
                }
            }
        }
    }
}

TEST_F(ThemeTest, DarknessFollowsTheCurrentBackground) {
    // A light day background with a dark night one, so the same theme must change its answer when
    // night mode changes.
    auto theme = WithColours(R"({"day": [250, 250, 240], "night": [20, 30, 40]})", "[]");
    ASSERT_NE(theme, nullptr);
    EXPECT_FALSE(theme->IsDark());
    Profile::Instance().SetIsNightModeOn(true);
    EXPECT_TRUE(theme->IsDark());
    CircadianColor pair(Color32(1, 1, 1), Color32(2, 2, 2));
    // Needed before the next check: with night mode still on, this theme's background would be the
    // dark one and the pair would give its night colour.
    Profile::Instance().SetIsNightModeOn(false);
    EXPECT_EQ(pair.GetColor(theme.get()), Color32(1, 1, 1));
    // A grey of 127 is dark, yet a red with a single channel at 128 is not, although its channels
    // add up to far less (128 against 381). The test therefore rules out a sum or average of the
    // channels.
    EXPECT_TRUE(WithColours(R"({"day": [127, 127, 127]})", "[]")->IsDark());
    EXPECT_FALSE(WithColours(R"({"day": [128, 0, 0]})", "[]")->IsDark());
    auto dark = WithColours(R"({"day": [10, 10, 10], "night": [10, 10, 10]})", "[]");
    EXPECT_EQ(pair.GetColor(dark.get()), Color32(2, 2, 2)); // night colour on a dark theme, night mode off
}

TEST_F(ThemeTest, LineTextIsThePaletteBlackOnYellowsOnlyByNightMode) {
    for (bool night : {false, true}) {
        Profile::Instance().SetIsNightModeOn(night);
        // The palette's black and white trade places at night, so "black" text is then the light
        // 243 grey.
        const Color32 black = night ? Color32(243, 243, 243, 255) : Color32(54, 50, 55, 255);
        const Color32 white = night ? Color32(54, 50, 55, 255) : Color32(243, 243, 243, 255);
        // Pure yellow is hue 60. Hues 15 degrees to either side already get white text, which
        // keeps the yellow band narrow.
        for (auto [hue, isBlack] :
             {std::pair{60.0f, true}, std::pair{45.0f, false}, std::pair{75.0f, false}, std::pair{200.0f, false}}) {
            auto theme = WithColours("{}", LineOf(HSLColor(hue, 1.0f, 0.5f).ToRGBA()));
            // Which palette entry is used depends on the hue alone and stays the same in both
            // modes; what changes at night is the colour that entry stands for.
            EXPECT_EQ(theme->GetLineTextColor(0), isBlack ? black : white) << hue << " night " << night;
        }
    }
}

TEST_F(ThemeTest, InterfaceGreyAndSandboxGridFallBackOnThePalette) {
    auto plain = WithColours("{}", "[]");
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->HasOverrideUiGreyColor());
    EXPECT_EQ(plain->UiGreyColor(), UI::Constants::GREY);
    EXPECT_EQ(plain->UiGreyColor(), CircadianColor(Color32(163, 160, 157, 255), Color32(92, 95, 98, 255)));
    // Without a "sandboxGrid" the palette's grid colour is used, whose night version has half the
    // alpha: 38 against 76.
    EXPECT_EQ(plain->SandboxGridColor(), CircadianColor(Color32(230, 184, 184, 76), Color32(230, 184, 184, 38)));

    auto overridden = Parse(R"({"name": "o", "overrideUiGreyColor": {"day": [10, 20, 30]},
                               "sandboxGrid": {"day": [1, 2, 3], "night": [4, 5, 6]}, "lineColors": []})");
    ASSERT_NE(overridden, nullptr);
    // A missing night colour is the inverse of the day one: 255 - 10 = 245, 255 - 20 = 235 and 255
    // - 30 = 225, with full alpha.
    EXPECT_EQ(overridden->UiGreyColor(), CircadianColor(Color32(10, 20, 30, 255), Color32(245, 235, 225, 255)));
    EXPECT_EQ(overridden->SandboxGridColor(), CircadianColor(Color32(1, 2, 3, 255), Color32(4, 5, 6, 255)));
}

TEST_F(ThemeTest, PassengerColoursShiftHueAndLightness) {
    struct Case {
        float hue;
        float lightness;
        float expected;
    };
    // One case for each lightness rule: the light line is darkened by 0.2, the green at hue 120 is
    // lightened by 0.12 and the one at hue 90 by 0.3. The hue moves by 10 degrees in all three.
    for (Case c : {Case{200, 0.75f, 0.55f}, Case{120, 0.4f, 0.52f}, Case{90, 0.4f, 0.7f}}) {
        auto theme = WithColours("{}", LineOf(HSLColor(c.hue, 0.8f, c.lightness).ToRGBA()));
        HSLColor peep = HSLColor::FromRGBA(theme->GetPeepColor(0, false));
        EXPECT_NEAR(peep.l, c.expected, 0.01f) << c.hue;
        // The colour goes through whole bytes on the way in, which costs up to about a degree of
        // hue, hence the wider tolerance.
        EXPECT_NEAR(peep.h, c.hue + 10.0f, 1.5f) << c.hue;
    }
    auto overridden = Parse(R"({"name": "o", "lineColors": [{"day": [200, 0, 0]}, {"day": [0, 0, 200]}],
                                "overridePeepColors": [{"lineIndex": 1, "color": {"day": [1, 2, 3]}}]})");
    ASSERT_NE(overridden, nullptr);
    EXPECT_FALSE(overridden->HasOverridePeepColor(0));
    EXPECT_TRUE(overridden->HasOverridePeepColor(1));
    EXPECT_EQ(overridden->GetPeepColor(1, false).ToColor32(), Color32(1, 2, 3));
    EXPECT_NE(overridden->GetPeepColor(1, true).ToColor32(), Color32(1, 2, 3)); // mothballed: derived
    EXPECT_EQ(Parse(R"({"name": "o", "lineColors": [{"day": [200, 0, 0]}],
                        "overridePeepColors": [{"lineIndex": 1, "color": {"day": [1, 2, 3]}}]})"),
              nullptr);
}

TEST_F(ThemeTest, ColourBlindModeSwapsLineBackgroundAndWaterColours) {
    const Theme* colorblind = ThemeDatabase::Instance().ColorblindTheme();
    ASSERT_NE(colorblind, nullptr);
    std::string lines = "[";
    // One line more than the colour-blind palette holds, so the last index has no replacement
    // there. Line i is coloured (i, 0, 0), which lets a returned colour show the index it came
    // from.
    for (int i = 0; i < colorblind->LineCount() + 1; ++i) {
        lines += std::string(i ? "," : "") + "{\"day\": [" + std::to_string(i) + ", 0, 0]}";
    }
    lines += "]";
    auto theme = Parse(R"({"name": "t", "backgroundColor": {"day": [200, 200, 200]},
                           "colorblindBackgroundColor": {"day": [210, 210, 210]},
                           "waterColor": {"internal": {"day": [0, 0, 255]}},
                           "colorblindWaterColor": {"internal": {"day": [0, 0, 128]}},
                           "lineColors": )" +
                       lines + "}");
    ASSERT_NE(theme, nullptr);
    EXPECT_EQ(theme->GetLineColor(3, false), Color32(3, 0, 0));
    Profile::Instance().SetIsColorblindModeOn(true);
    // The replacement comes from the colour-blind theme at the same index. It is queried with true
    // so that its own stored colour is returned.
    EXPECT_EQ(theme->GetLineColor(3, false), colorblind->GetLineColor(3, true));
    EXPECT_EQ(theme->GetLineColor(3, true), Color32(3, 0, 0));
    const int beyond = colorblind->LineCount();
    // Past the end of the colour-blind palette the theme keeps its own line colour.
    EXPECT_EQ(theme->GetLineColor(beyond, false), Color32(static_cast<std::uint8_t>(beyond), 0, 0));
    EXPECT_EQ(theme->BackgroundColor().DayColor(), Color32(210, 210, 210));
    EXPECT_EQ(theme->WaterColor().InternalColor().DayColor(), Color32(0, 0, 128));
    // The same object returns to its normal colours, so the replacement is chosen on each call and
    // not fixed when the theme is loaded.
    Profile::Instance().SetIsColorblindModeOn(false);
    EXPECT_EQ(theme->BackgroundColor().DayColor(), Color32(200, 200, 200));
    EXPECT_EQ(theme->WaterColor().InternalColor().DayColor(), Color32(0, 0, 255));
}

TEST_F(ThemeTest, DerivedStationAndSelectionColours) {
    auto theme = WithColours(R"({"day": [255, 255, 255], "night": [0, 0, 0]})", R"([{"day": [200, 100, 0]}])");
    ASSERT_TRUE(theme->StationPreviewColor().has_value());
    // The preview takes the station's outline colour, black by day; that colour has no night
    // value, so night gives its inverse.
    EXPECT_EQ(theme->StationPreviewColor()->DayColor(), Color32(0, 0, 0));
    // By night the fill and the outline invert: the outline (white) stands out from the black background.
    EXPECT_EQ(theme->StationPreviewColor()->NightColor(), Color32(255, 255, 255));
    EXPECT_EQ(theme->SelectionColor(), Color32(0, 0, 0));
    EXPECT_EQ(theme->PeepColor().DayColor(), Color32(0, 0, 0)); // the outline colour
    EXPECT_FLOAT_EQ(theme->StationColor().PreviewOutlineWidth(), 3.0f);
    // Halfway to white with the fraction cut off: (200 + 255) / 2 = 227.5 gives 227, 100 gives 177
    // and 0 gives 127.
    EXPECT_EQ(theme->GetMothballedLineColor(0), Color32(227, 177, 127, 255));
    // This luminance is on a 0 to 255 scale, unlike the 0 to 1 scale inside Contrast.
    EXPECT_FLOAT_EQ(Theme::GetLuminance(Color32(255, 255, 255)), 255.0f);
    EXPECT_EQ(theme->StationColor().ToString(),
              "Internal: Day: [255, 255, 255] - Night: [0, 0, 0] - Outline: Day: [0, 0, 0] - Night: [255, 255, 255]");
    EXPECT_EQ(theme->Grid(), nullptr);

    auto gridded = Parse(R"({"name": "g", "lineColors": [], "grid": {"color": {"day": [9, 9, 9]}}})");
    ASSERT_NE(gridded->Grid(), nullptr);
    // Alpha and thickness have defaults, so a grid needs no more than a colour. Its night colour
    // is again the inverse, 255 - 9 = 246.
    EXPECT_EQ(gridded->Grid()->Alpha, 40);
    EXPECT_FLOAT_EQ(gridded->Grid()->Thickness, 2.0f);
    EXPECT_EQ(gridded->Grid()->Color.NightColor(), Color32(246, 246, 246, 255));
    EXPECT_EQ(Parse("[1, 2]"), nullptr);
}

TEST_F(ThemeTest, UserThemesAreNamedByFolderAndRejectedWhenIncomplete) {
    LogCapture log;
    // Of this process alone: ctest runs this test in its own process while the whole suite runs in another.
    const auto root = std::filesystem::temp_directory_path() / ("quelmir-ugc-themes-" + std::to_string(::getpid()));
    // A process id can be reused, so clear out what an earlier run may have left under the same
    // name.
    std::filesystem::remove_all(root);
    // Returns the folder, not the file, because that is what LoadUgc takes. The stream is a
    // temporary, so it is closed and its text written out by the end of that statement.
    auto write = [&](const std::string& folder, const std::string& text) {
        std::filesystem::create_directories(root / folder);
        std::ofstream(root / folder / "theme.json") << text;
        return (root / folder).string();
    };
    // Has no background colour and still loads. The grid is there to show that it is ignored.
    const std::string good = R"({"name": "Harbour", "waterColor": {"internal": {"day": [0, 0, 200]}},
        "stationColor": {"internal": {"day": [255, 255, 255]}, "outline": {"day": [0, 0, 0]}},
        "lineColors": [{"day": [200, 0, 0]}], "grid": {"color": {"day": [1, 1, 1]}}})";
    std::vector<std::string> folders = {
        write("one", good),
        write("two", good),
        write("dry", R"({"name": "Dry", "stationColor": {}, "lineColors": []})"),
        write("lineless", R"({"name": "Lineless", "waterColor": {}, "stationColor": {}})"),
        write("badindex", R"({"name": "Bad", "waterColor": {}, "stationColor": {"outline": {}},
            "lineColors": [], "overridePeepColors": [{"lineIndex": 4}]})"),
        write("noise", "not json"),
        (root / "empty").string(),
    };
    std::filesystem::create_directories(root / "empty");
    // Succeeds although several folders are rejected: a bad theme is logged and skipped, and the
    // others still load.
    EXPECT_TRUE(ThemeDatabase::Instance().LoadUgc(folders));
    // The id is the folder name, a dash and the theme name, so two packs that both contain a
    // "Harbour" do not clash.
    const Theme* one = ThemeDatabase::Instance().Item("one-Harbour");
    ASSERT_NE(one, nullptr);
    EXPECT_NE(ThemeDatabase::Instance().Item("two-Harbour"), nullptr);
    EXPECT_EQ(one->Grid(), nullptr); // never read for user themes
    EXPECT_TRUE(log->Contains("Theme.FromUGC: Failed to load \"waterColor\" dictionary in theme Dry. Make sure "
                              "you've defined an \"internal\" and \"external\" colour."));
    EXPECT_TRUE(log->Contains("Theme.FromUGC: Failed to load \"lineColors\" array in theme Lineless. Make sure "
                              "you've defined each line colour with a dictionary in this array."));
    EXPECT_TRUE(log->Contains("Theme.FromUGC: Encountered an unexpected error loading UGC theme:"));
    EXPECT_TRUE(log->Contains("ThemeDatabase: Failed to parse UGC theme in badindex."));
    EXPECT_TRUE(log->Contains("ThemeDatabase: Failed to parse UGC theme in noise."));
    // A folder without a theme.json is passed over in silence.
    EXPECT_FALSE(LogHas(log, "in empty"));
    EXPECT_EQ(ThemeDatabase::Instance().Item("dry-Dry"), nullptr);
    std::filesystem::remove_all(root);
}
