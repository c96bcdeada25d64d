// Labels and label buttons with the baked fonts: wrapping at whole words, colour blending, the layout of label
// buttons in left-to-right and right-to-left text, their disabled and faded colours, and the locale changes that
// reach them.

#include "ui/Label.h"
#include "UiTestSupport.h"
#include "content/UIConstants.h"
#include "framework/FInstancedGeoSprite.h"
#include "framework/text/FFont.h"
#include "ui/LabelButton.h"

namespace {

Font* TextFont() {
    // Looked up at each call and not kept in a static of this file, so the pointer is not read
    // during static initialization.
    return FontDatabase::Helvetica22Bold;
}

float Width(const Locale& locale, const std::string& text) {
    // Measures with the locale's own font and direction, so the limits the tests derive from it
    // move along when the font changes.
    return TextFont()->GetFFont(locale)->GetTextWidth(text, {}, locale.TextDirection());
}

} // namespace

TEST_F(UiTextTest, WrappingBreaksBetweenWholeWordsAndKeepsSpacesAtTheEndOfTheLine) {
    std::shared_ptr<const Locale> en = LocaleOf("en_US");
    const int partition = scene->MenuDetailPartitionId();
    const float twoWords = Width(*en, "metro line ");
    const float threeWords = Width(*en, "metro line stops");
    // The limit below lies midway between the two widths, so they have to be clearly apart: then
    // two words fit and the third does not.
    ASSERT_LT(twoWords + 2.0f, threeWords);
    const float width = (twoWords + threeWords) * 0.5f;
    Label label(nullptr, LocalizedString(en, "metro line stops"), TextFont(), UI::Constants::BLACK,
                TextJustification::Left, width, partition, 1);
    // The space before the break stays at the end of the first line, so taking out the line feeds
    // gives back the original text.
    EXPECT_EQ(label.GetText(), "metro line \nstops");

    struct Case {
        const char* text;
        float width;
        const char* wrapped;
    };
    const Case cases[] = {
        {"one\n\ntwo", 1000.0f, "one\ntwo"},                      // line feeds in a row make one break
        {"a extraordinarily b", 5.0f, "a \nextraordinarily \nb"}, // a long word stands alone
        {"  lead", 1000.0f, "  lead"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(label.LineBreak(LocalizedString(en, c.text)), c.wrapped) << c.text;
    }
    // A label that does not break never wraps, whatever width it is given.
    Label unbroken(nullptr, LocalizedString(en, "metro line stops"), TextFont(), UI::Constants::BLACK,
                   TextJustification::DontBreak, 1.0f, partition, 1);
    // The width of 1 passed in is replaced by -1, which stands for no limit.
    EXPECT_EQ(unbroken.LineBreakWidth(), -1.0f);
    EXPECT_EQ(unbroken.GetText(), "metro line stops");
}

TEST_F(UiTextTest, ChineseWrapsBetweenCharactersByTheLocalesTokens) {
    std::shared_ptr<const Locale> zh = LocaleOf("zh_CN");
    const std::string text = zh->GetString(StringId::AUCKLAND_DESCRIPTION).Text();
    Label label(nullptr, LocalizedString(zh, text), TextFont(), UI::Constants::BLACK, TextJustification::Left, 150.0f,
                scene->MenuDetailPartitionId(), 1);
    // More than two lines prove that the text really wrapped; otherwise the checks below would
    // hold without testing anything.
    EXPECT_GT(label.LineCount(), 2);
    std::string joined = label.GetText();
    // Wrapping may insert line feeds and nothing else, so the text without them must equal the
    // source byte for byte.
    std::erase(joined, '\n');
    EXPECT_EQ(joined, text) << "nothing lost or added";
    for (int i = 0; i < label.LineCount(); ++i) {
        // Each line is measured by itself, with one unit of tolerance above the limit of 150.
        EXPECT_LE(label.letterQuadLines()[static_cast<std::size_t>(i)].bounds.width, 150.0f + 1.0f);
    }
}

TEST_F(UiTextTest, OpacityBlendsTheLabelTowardsItsBackground) {
    std::shared_ptr<const Locale> en = LocaleOf("en_US");
    const CircadianColor ink(Color32(0, 100, 200, 255), false);
    Label label(nullptr, LocalizedString(en, "x"), TextFont(), ink, TextJustification::DontBreak, -1.0f,
                scene->MenuDetailPartitionId(), 1);
    EXPECT_EQ(label.color(), Color32(0, 100, 200, 255));
    // Setting a background alone changes nothing, because the opacity still has its initial value
    // of -1.
    label.SetBackgroundColor(CircadianColor(Color32(255, 255, 255, 255), false));
    EXPECT_EQ(label.color(), Color32(0, 100, 200, 255)) << "opacity -1 does not blend";
    label.SetOpacity(128);
    // 128 / 255 is about 0.502, so each channel takes that share of the ink and 0.498 of white.
    // Green is 100 * 0.502 + 255 * 0.498 = 177; red gives 127 and blue 227. The result stays
    // opaque, since the fading is done by mixing.
    EXPECT_EQ(label.color(), Color32(127, 177, 227, 255));
}

TEST_F(UiTextTest, AKeyedLabelFollowsTheLocale) {
    LocaleDatabase::Instance().SetCurrentLocaleId("en_US");
    // Built from a string key and not from a finished text, so the label can fetch its text again.
    // Nothing touches it between the locale switches below.
    Label label(nullptr, StringId::MONDAY, TextFont(), UI::Constants::BLACK, TextJustification::DontBreak, -1.0f,
                scene->MenuDetailPartitionId(), 1);
    EXPECT_EQ(label.GetText(), "Monday");
    LocaleDatabase::Instance().SetCurrentLocaleId("zh_CN");
    EXPECT_EQ(label.GetText(), "周一");
    // The font changes along with the text, as the new characters need the sheet of their own
    // locale.
    EXPECT_EQ(label.font(), TextFont()->GetFFont(*LocaleOf("zh_CN")));
    LocaleDatabase::Instance().SetCurrentLocaleId("ar");
    EXPECT_EQ(label.GetDirection(), TextDirection::RIGHT_TO_LEFT);
}

TEST_F(UiTextTest, TextsStartingWithRoundLettersGetOneUnitLessLeftPadding) {
    // Has to come before the buttons are built, because the padding depends on the first letter of
    // the translated text and not on the key.
    UseLocale("en_US");
    struct Case {
        StringId key;
        float less;
    };
    // The texts starting with O and Q lose one unit on the left; those starting with P and M,
    // which have a straight left edge, keep the full padding.
    const Case cases[] = {
        {StringId::OPTIONS, 1.0f}, {StringId::PLAY, 0.0f}, {StringId::QUELMIR, 1.0f}, {StringId::MONDAY, 0.0f}};
    for (const Case& c : cases) {
        LabelButton b(nullptr, c.key, TextFont(), UI::Constants::PERSISTENT_WHITE, UI::Constants::BLUE, nullptr, 0.0f,
                      0.0f, nullptr, 1);
        EXPECT_EQ(b.LeftPadding(), LabelButton::LabelPaddingLeft - c.less) << b.ToString();
    }
}

TEST_F(UiTextTest, AMinimumWidthWidensToTheRightInLeftToRightAndMovesRightToLeftTextToTheRightEdge) {
    struct Case {
        const char* locale;
        bool contentMoves;
    };
    // The same key is used in both directions, so the one expected difference is where the extra
    // width goes.
    for (const Case& c : {Case{"en_US", false}, Case{"ar", true}}) {
        SCOPED_TRACE(c.locale);
        UseLocale(c.locale);
        LabelButton b(nullptr, StringId::MONDAY, TextFont(), UI::Constants::PERSISTENT_WHITE, UI::Constants::BLUE,
                      nullptr, 0.0f, 0.0f, nullptr, 1);
        // The natural width and label position are taken before the minimum is set. Adding 100 to
        // them makes sure that the minimum takes effect, whatever the font measures.
        const float width = b.Dimensions().width;
        const float contentX = b.GetLabel()->x();
        b.SetMinWidth(width + 100.0f);
        EXPECT_FLOAT_EQ(b.Dimensions().width, width + 100.0f);
        if (c.contentMoves) {
            // Right-to-left text starts at the right edge, so the label must move by the full 100
            // that the edge moved.
            EXPECT_FLOAT_EQ(b.GetLabel()->x(), contentX + 100.0f);
        } else {
            EXPECT_FLOAT_EQ(b.GetLabel()->x(), contentX);
        }
        // The background covers the whole width, the hit box 4 more on every side.
        EXPECT_FLOAT_EQ(b.Background()->scaleX() * 2.0f, width + 100.0f);
        // The button runs from 0 to width + 100, and the margin of 4 ends at width + 104: 103.9 is
        // inside, and 104 itself is already outside.
        EXPECT_TRUE(b.ContainsPoint({width + 103.9f, -1.0f}));
        EXPECT_FALSE(b.ContainsPoint({width + 104.0f, -1.0f}));
    }
}

TEST_F(UiTextTest, ADisabledLabelButtonIsGreyAndEnablingRestoresItsColoursAtOnce) {
    UseLocale("en_US");
    LabelButton b(nullptr, StringId::PLAY, TextFont(), UI::Constants::PERSISTENT_WHITE, UI::Constants::BLUE, nullptr,
                  0.5f, 0.5f, nullptr, 1);
    EXPECT_EQ(b.Background()->color(), UI::Constants::BLUE.Resolve());
    b.SetIsEnabled(false);
    EXPECT_EQ(b.Background()->color(), UI::Constants::GREY.Resolve());
    EXPECT_EQ(b.GetLabel()->color(), UI::Constants::DIM_GREY.Resolve());
    // No frame runs between this call and the checks, so the colours must be back immediately and
    // not through a fade.
    b.SetIsEnabled(true);
    EXPECT_EQ(b.Background()->color(), UI::Constants::BLUE.Resolve());
    EXPECT_EQ(b.GetLabel()->color(), UI::Constants::PERSISTENT_WHITE.Resolve());
    // Faded out, the text takes the background's colour, opaque.
    b.SetAlpha(0);
    // Read after the fade because the text has to match what the background holds now. Its alpha
    // is 0 by then, so the expected colour is put together again with 255.
    const Color32 bg = b.Background()->color();
    EXPECT_EQ(b.GetLabel()->color(), Color32(bg.r, bg.g, bg.b, 255));
    EXPECT_EQ(b.Background()->alpha(), 0);
}

TEST_F(UiTextTest, ChangingTheLocaleMeasuresEveryLabelButtonAgain) {
    LocaleDatabase::Instance().SetCurrentLocaleId("en_US");
    LabelButton b(nullptr, StringId::WEDNESDAY, TextFont(), UI::Constants::PERSISTENT_WHITE, UI::Constants::BLUE,
                  nullptr, 0.0f, 0.0f, nullptr, 1);
    const float english = b.Dimensions().width;
    LocaleDatabase::Instance().SetCurrentLocaleId("zh_CN");
    EXPECT_EQ(b.GetLabel()->GetText(), "周三");
    // The button is not touched after the switch, so a smaller width shows that it measured its
    // new text by itself.
    EXPECT_LT(b.Dimensions().width, english);
    // The left padding is asked of the button because it depends on the first letter; the right
    // one is a constant.
    EXPECT_FLOAT_EQ(b.Dimensions().width,
                    b.GetLabel()->textRect().width + b.LeftPadding() + LabelButton::LabelPaddingRight);
}

TEST_F(UiTextTest, TheNewDotWidensTheButtonAndSitsAtItsTextEnd) {
    UseLocale("en_US");
    LabelButton b(nullptr, StringId::PLAY, FontDatabase::Helvetica90Bold, UI::Constants::PERSISTENT_WHITE,
                  UI::Constants::BLUE, nullptr, 0.0f, 0.0f, nullptr, 1);
    // Taken before the dot appears, as showing it changes the button's width.
    const float width = b.Dimensions().width;
    b.SetIsNewIndicatorVisible(true);
    ASSERT_NE(b.NewIndicator(), nullptr);
    EXPECT_FLOAT_EQ(b.Dimensions().width, width + LabelButton::NewIndicatorPadding);
    const Vector2 offset = LabelButton::NewIndicatorOffset;
    // Reads the dimensions after widening, so the dot hangs on the new right edge and not on the
    // old one.
    EXPECT_FLOAT_EQ(b.NewIndicator()->x(), b.Dimensions().x + b.Dimensions().width + offset.x);
    EXPECT_EQ(b.NewIndicator()->color().a, 128);
}
