// The city card's saved-game face (the resume carousel's card): the game's city, mode and score laid out in rows,
// never locked whatever the profile's mode, dark for an alternate city, and standing for a city this device does
// not know; the panel's adder that makes it; and the desktop face's line with the city's own-language name.

#include "menus/CityButton.h"
#include "MenuTestSupport.h"
#include "SavedGamesTestSupport.h"
#include "content/CityDatabase.h"
#include "content/CityDefinition.h"
#include "content/UIConstants.h"
#include "framework/FInstancedGeoSprite.h"
#include "menus/CityButtonSkin.h"
#include "save/CityArchive.h"
#include "text/Locale.h"
#include "text/LocaleDatabase.h"
#include "ui/Label.h"
#include "ui/Panel.h"

#include <gtest/gtest.h>

namespace {

// The expected texts and numbers are looked up through the current locale, like those on the card,
// so the tests don't depend on the wording or digit grouping of one language.
class CityButtonTest : public HeadlessMenuTest {
protected:
    const Theme* theme() const { return menu->GetTheme(); }
    static std::string Text(StringId id) { return Label::Lookup(StringKey(id)).Text(); }
    static std::string Number(int value) { return LocaleDatabase::Instance().CurrentLocale()->FormatNumber(value); }
};

} // namespace

// Runs one card for each of four modes through the same checks: identity, the unlocked look, then
// the text and place of the rows. Sandbox stops early because it has no score row.
TEST_F(CityButtonTest, ASavedGamesFaceShowsItsModeAndScoreInRowsAndIsNeverLocked) {
    struct Case {
        GameMode mode;
        StringId modeName;
        int score;
        int peakRollingScore;
        const char* shownScore; // null: no score row
    };
    // The city has to be locked in the profile, or the checks below that the card shows no padlock
    // would pass for any card.
    const CityDefinition& paris = *CityDatabase::Instance().Item("paris");
    ASSERT_FALSE(paris.IsUnlocked(GameMode::CLASSIC)) << "the fixture wants a city the profile has not unlocked";
    for (Case c :
         {Case{GameMode::CLASSIC, StringId::CLASSIC, 1234, 0, "score"},
          Case{GameMode::ZEN, StringId::ZEN, 7, 40, "peak"}, Case{GameMode::EXTREME, StringId::EXTREME, 5, 0, "score"},
          Case{GameMode::SANDBOX, StringId::SANDBOX, 9, 0, nullptr}}) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        std::unique_ptr<GameArchive> archive = SavedGameOf("paris", "phone-1", "Pixel 7", c.score, c.mode);
        ASSERT_TRUE(archive);
        // Only the zen case has a peak above zero, and it differs from the plain score (40 against
        // 7), so showing the wrong one of the two fails.
        archive->SetPeakRollingScore(c.peakRollingScore);
        // Marks the city as newly unlocked in this mode, a state that calls for the new dot, so
        // that its absence below means something.
        Profile::Instance().GetCityProfile("paris").SetNewlyUnlocked(c.mode, true);
        CityButton card(theme(), *archive, nullptr);
        const CityButtonSkin& face = card.Skin();

        EXPECT_EQ(card.GetGameArchive(), archive.get());
        EXPECT_EQ(card.GameArchiveId(), archive->InstanceId());
        EXPECT_EQ(card.City(), &paris);
        EXPECT_EQ(card.SkinCount(), 1);
        EXPECT_FALSE(card.IsAlternate());
        EXPECT_EQ(face.LocalizedCityName().GetText(), paris.LocalizedName().Text());
        EXPECT_EQ(face.Description(), nullptr) << "the rows stand where a city's description would";
        // Unlocked in every mode the profile may turn to: the map shows, neither padlock nor new dot.
        for (GameMode profileMode : {GameMode::CLASSIC, c.mode}) {
            // The profile's mode is switched under the living card: once to classic, in which the
            // city is locked, and once to the game's own mode. In the classic case both passes use
            // the same mode.
            Profile::Instance().SetGameMode(profileMode);
            card.HandleTransitionIn(profileMode);
            EXPECT_FALSE(face.IsLocked());
            EXPECT_FALSE(face.LockedText().isVisible());
            // The map's panel must hang directly from the face, which is how the test tells that
            // the map is shown.
            EXPECT_EQ(face.PreviewPanel().container(), &face);
            EXPECT_FALSE(face.NewIndicator().isVisible());
        }

        ASSERT_NE(face.ModeHeading(), nullptr);
        EXPECT_EQ(face.ModeHeading()->GetText(), Text(StringId::MODE));
        EXPECT_EQ(face.ModeValue()->GetText(), Text(c.modeName));
        // Sandbox must have no score labels at all, not hidden ones. The continue also keeps the
        // checks below from following null pointers.
        if (!c.shownScore) {
            EXPECT_EQ(face.ScoreHeading(), nullptr);
            EXPECT_EQ(face.ScoreValue(), nullptr);
            continue;
        }
        ASSERT_NE(face.ScoreValue(), nullptr);
        EXPECT_EQ(face.ScoreHeading()->GetText(), Text(StringId::DAILY_CHALLENGE_SCORE));
        // Zen shows the peak rolling score, the other scored modes the final one: the zen case
        // expects 40 although its score is 7.
        const int expected = std::string(c.shownScore) == "peak" ? c.peakRollingScore : c.score;
        EXPECT_EQ(face.ScoreValue()->GetText(), Number(expected));

        // The rows: the mode's 10 below the description's place, the score's one line lower, each value a third
        // of a line right of its heading.
        const CityButtonSkin::Layout& layout = face.GetLayout();
        const Vector2 mode = face.ModeHeading()->GetPosition();
        const Vector2 score = face.ScoreHeading()->GetPosition();
        // Heights grow upwards here, so the lower row has the smaller y and the difference is one
        // line's height. It is measured from the card, so the gap checks below follow the font.
        const float line = mode.y - score.y;
        EXPECT_GT(line, 0.0f);
        EXPECT_FLOAT_EQ(mode.x, layout.descriptionPosition.x);
        EXPECT_FLOAT_EQ(mode.y, layout.descriptionPosition.y - 10.0f);
        // The distance from the heading's right edge to the value's left edge. With a heading at x
        // 10 that is 40 wide and a line of 20, the value belongs at 56, a gap of 6. The const_cast
        // is needed because textRect can't be called on a const label.
        const auto valueGap = [&](const Label* heading, const Label* value) {
            return value->GetPosition().x - heading->GetPosition().x - const_cast<Label*>(heading)->textRect().width;
        };
        // The widths come from measured text, so a small tolerance stands in for exact equality.
        EXPECT_NEAR(valueGap(face.ModeHeading(), face.ModeValue()), 0.3f * line, 0.01f);
        EXPECT_NEAR(valueGap(face.ScoreHeading(), face.ScoreValue()), 0.3f * line, 0.01f);
        EXPECT_FLOAT_EQ(face.ScoreValue()->GetPosition().y, score.y);
    }
}

TEST_F(CityButtonTest, ASavedGameOfAnAlternateCityIsAnAlternateCardThatDarkensAsItNearsTheFocus) {
    const CityDefinition& london = *CityDatabase::Instance().Item("london");
    const CityDefinition* alternate = london.AlternateCity();
    ASSERT_NE(alternate, nullptr);
    // The game is saved under the alternate city's own id, and the card has to work out from that
    // alone that it is an alternate.
    std::unique_ptr<GameArchive> archive = SavedGameOf(alternate->Id(), "phone-1", "Pixel 7", 3);
    ASSERT_TRUE(archive);
    CityButton card(theme(), *archive, nullptr);
    EXPECT_TRUE(card.IsAlternate());
    EXPECT_FALSE(card.HasAlternate()) << "one face: no dog ear turns it";

    // The background depends on the distance from the focus: at 35 it is the ordinary city colour,
    // at 0 the alternate's dark one. Checking both ends shows that the colour follows the distance
    // and isn't set once.
    card.SetFocalDistance(35.0f); // far enough to be faded out
    EXPECT_EQ(card.Skin().BackgroundColor().GetColor(theme()), UI::Constants::CITY_BACKGROUND.GetColor(theme()));
    card.SetFocalDistance(0.0f);
    EXPECT_EQ(card.Skin().BackgroundColor().GetColor(theme()),
              UI::Constants::ALTERNATE_CITY_BACKGROUND.GetColor(theme()));
    EXPECT_EQ(card.Skin().TextColor().GetColor(theme()), UI::Constants::WHITE.GetColor(theme()));
}

TEST_F(CityButtonTest, ASavedGameOfACityThisDeviceLacksShowsTheCitysIdAndNoMap) {
    std::unique_ptr<GameArchive> archive = SavedLondon("tablet-2", "iPad8,3", 21);
    ASSERT_TRUE(archive);
    // Swaps the archive's city for one with an id but no definition, as happens with a game from a
    // device that knows more cities. The id is then the only name the card can show.
    archive->SetCity(std::make_unique<CityArchive>(nullptr, "atlantis"));
    CityButton card(theme(), *archive, nullptr);
    EXPECT_EQ(card.City(), nullptr);
    EXPECT_FALSE(card.IsAlternate());
    EXPECT_EQ(card.ToString(), "[UI.CityButton: City=atlantis]");
    const CityButtonSkin& face = card.Skin();
    EXPECT_EQ(face.LocalizedCityName().GetText(), "atlantis");
    EXPECT_EQ(face.Preview(), nullptr);
    // The city's map and line icons come from its definition, so both are missing here, while the
    // score comes from the archive and still shows.
    EXPECT_TRUE(face.LineIcons().empty());
    EXPECT_EQ(face.ScoreValue()->GetText(), Number(21));
    // What every card goes through on the carousel.
    card.SetFocalDistance(0.0f);
    card.Dock(false);
    card.HandleProfileChanged();
    card.HandleThemeChanged(theme());
    // A locale change makes a card look up its texts again. With no definition to ask, the name
    // has to stay the bare id.
    card.HandleLocaleChanged(*LocaleDatabase::Instance().CurrentLocale());
    EXPECT_EQ(face.LocalizedCityName().GetText(), "atlantis");
    EXPECT_TRUE(card.IsDocked());
}

TEST_F(CityButtonTest, ThePanelAddsASavedGamesCardThroughTheInstalledMakerAndNoneWithout) {
    std::unique_ptr<GameArchive> archive = SavedLondon("phone-1", "Pixel 7", 12);
    ASSERT_TRUE(archive);
    // Declared outside the block because the card's handler captures it by reference and must not
    // outlive it.
    int released = 0;
    {
        Panel panel(theme(), -1.0f, true, nullptr);
        CityScreenButton* added = panel.AddResumeGameButton(*archive, [&](UI::Button*, const FTouch*) { ++released; });
        auto* card = dynamic_cast<CityButton*>(added);
        ASSERT_NE(card, nullptr) << "the application installs the city card's maker";
        EXPECT_EQ(card->GetGameArchive(), archive.get());
        ASSERT_EQ(panel.Elements().size(), 1u);
        EXPECT_EQ(panel.Elements().front(), card);
        EXPECT_EQ(card->container(), &panel.Body());
        // Raises the release signal by hand, without a touch. The count of 1 shows that the
        // handler given to the panel was attached, and attached once.
        card->SignalRelease.Raise(card, nullptr);
        EXPECT_EQ(released, 1);
        // The panel is released inside the block, while the archive its card points to is still
        // alive.
        panel.Release();
    }

    // Installing null returns the maker in use, which has to be put back below because it is
    // shared by every panel. Any return in between would leave later tests without one.
    Panel::ResumeGameButtonMaker installed = Panel::InstallResumeGameButtonMaker(nullptr);
    Panel bare(theme(), -1.0f, true, nullptr);
    // Without a maker the panel must return null and stay empty, so a caller has to check the
    // result before using it.
    EXPECT_EQ(bare.AddResumeGameButton(*archive, {}), nullptr);
    EXPECT_TRUE(bare.Elements().empty());
    Panel::InstallResumeGameButtonMaker(std::move(installed));
    // Searches the whole log because other lines may have been written before or after the
    // warning.
    bool warned = false;
    for (const std::string& line : (*log)->Texts()) {
        warned = warned || line.find("no saved-game card maker is installed") != std::string::npos;
    }
    EXPECT_TRUE(warned);
    bare.Release();
}

TEST_F(CityButtonTest, OnlyTheDesktopFaceNamesTheCityInItsOwnLanguageAndOnlyWhereThatNameDiffers) {
    const CityDefinition& london = *CityDatabase::Instance().Item("london");
    const CityDefinition& shanghai = *CityDatabase::Instance().Item("shanghai");
    // London and Shanghai are the two sides of the rule: one has a localized name that differs
    // from its local one, the other has none. These checks fail early if the city data or the
    // locale changes.
    ASSERT_TRUE(london.HasLocalizedName()) << "the Chinese edition names London in Chinese";
    ASSERT_FALSE(shanghai.HasLocalizedName());

    const CityButtonSkin phone(theme(), london, false);
    EXPECT_EQ(phone.CityName(), nullptr) << "a phone's card has no room for it";

    const auto& desktop = CityButtonSkin::Layout::Desktop();
    // Not const, unlike the other faces here, because the focus is changed below.
    CityButtonSkin londonFace(theme(), london, false, 1, desktop);
    ASSERT_NE(londonFace.CityName(), nullptr);
    EXPECT_TRUE(londonFace.CityName()->isVisible());
    EXPECT_EQ(londonFace.CityName()->GetText(), london.LocalName().Text());
    EXPECT_EQ(londonFace.CityName()->GetPosition(), Vector2(10.0f, -10.0f));
    // It grows a little as the card docks and fades with the card.
    londonFace.UpdateFocus(1.0f, 1.0f, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(londonFace.CityName()->scale(), 1.05f);
    EXPECT_EQ(londonFace.CityName()->alpha(), 255);
    // With the first argument still 1 and the other three at 0, the label's alpha falls from 255
    // to 0, so it fades even though that first value is at its full.
    londonFace.UpdateFocus(1.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(londonFace.CityName()->alpha(), 0);

    const CityButtonSkin shanghaiFace(theme(), shanghai, false, 1, desktop);
    // The desktop layout makes the label for every city and hides it when there is nothing to add,
    // whereas the phone's face has no label. Code that uses it must therefore check for null and
    // for visibility.
    ASSERT_NE(shanghaiFace.CityName(), nullptr);
    EXPECT_FALSE(shanghaiFace.CityName()->isVisible()) << "the same name twice says nothing";

    std::unique_ptr<GameArchive> archive = SavedLondon("phone-1", "Pixel 7", 12);
    ASSERT_TRUE(archive);
    // A saved-game face goes through another constructor, so the local name is checked there as
    // well.
    const CityButtonSkin savedFace(theme(), *archive, false, desktop);
    ASSERT_NE(savedFace.CityName(), nullptr);
    EXPECT_TRUE(savedFace.CityName()->isVisible());
}
