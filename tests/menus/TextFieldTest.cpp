// The text field in a running front end: its box, its enabled and disabled looks, and the value its own prompt
// hands back from the keyboard.

#include "menus/TextField.h"
#include "TextEntryTestSupport.h"
#include "content/Theme.h"
#include "content/UIConstants.h"
#include "engine/Engine.h"
#include "framework/FGeoSprite.h"
#include "framework/text/FontDatabase.h"
#include "menus/Menu.h"
#include "menus/TouchKeyboardPromptScreen.h"
#include "ui/Button.h"
#include "ui/FontMetrics.h"
#include "ui/Label.h"

#include <gtest/gtest.h>

namespace {

// Builds a text field with no parent, a label width of 500 and a padding of 4; the box test works
// out its numbers from these.
class TextFieldTest : public KeyedMenuTest {
protected:
    void SetUp() override {
        KeyedMenuTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        field = std::make_unique<TextField>(nullptr, *menu, FontDatabase::Helvetica18, 500.0f, 4.0f, StringId::NONE,
                                            StringId::NONE, 0);
    }
    void TearDown() override {
        // The prompt goes away with the field, so the menu must let go of it first or it would
        // keep a dead modal screen. The null checks cover a SetUp that stopped early.
        if (menu && field && menu->ModalScreen() == field->Prompt()) {
            menu->SetModalScreen(nullptr);
        }
        // The field was built on the menu, so it goes before the base class takes the front end
        // down.
        field.reset();
        KeyedMenuTest::TearDown();
    }

    std::unique_ptr<TextField> field;
};

} // namespace

TEST_F(TextFieldTest, TheBoxIsTheLabelWidthAndOneLinePlusPaddingCentredOnTheField) {
    const Rect box = field->Dimensions();
    // 500 for the label plus 4 of padding on each side.
    EXPECT_FLOAT_EQ(box.width, 508.0f);
    EXPECT_FLOAT_EQ(box.height, FontMetrics::CurrentLineHeight(FontDatabase::Helvetica18) + 8.0f);
    // Opposite edges that add up to zero, here -254 and 254, mean that the box is centred on the
    // field's origin.
    EXPECT_FLOAT_EQ(box.xMin() + box.xMax(), 0.0f);
    EXPECT_FLOAT_EQ(box.yMin() + box.yMax(), 0.0f);
    EXPECT_EQ(field->Value(), "");
}

TEST_F(TextFieldTest, DisabledItIsGreyAndCannotBeOpenedAndDisablingTwiceChangesNothing) {
    const Color32 black = UI::Constants::BLACK.GetColor(nullptr);
    EXPECT_EQ(field->BoxSprite()->color(), black);
    field->SetIsEnabled(false);
    const Color32 grey = UI::Constants::GREY.GetColor(nullptr);
    EXPECT_EQ(field->BoxSprite()->color(), grey);
    EXPECT_EQ(field->ValueLabel()->color(), grey);
    EXPECT_FALSE(field->OpenInputButton()->IsEnabled());
    // Black serves as a marker: a second disable that painted again would turn it grey.
    field->BoxSprite()->SetColor(black); // a second disable must not touch the colours again
    field->SetIsEnabled(false);
    EXPECT_EQ(field->BoxSprite()->color(), black);
    field->SetIsEnabled(true);
    EXPECT_TRUE(field->OpenInputButton()->IsEnabled());
    EXPECT_EQ(field->ValueLabel()->color(), black);
}

TEST_F(TextFieldTest, ThePromptsAnswerBecomesTheValueAndNullShowsNothing) {
    ASSERT_NE(field->Prompt(), nullptr);
    field->OnOpenInput(field->OpenInputButton(), nullptr);
    EXPECT_EQ(menu->ModalScreen(), field->Prompt());
    // Two empty frames come first because the keyboard shows only at its second update. The text
    // and Return then arrive in separate frames, as from a player.
    Frame([](EngineInput&) {});
    Frame([](EngineInput&) {});
    Frame([](EngineInput& in) { in.AddTypedText("上海 Shanghai"); });
    Frame([](EngineInput& in) { in.KeyDown(KeyCode::Return); });
    EXPECT_EQ(field->Value(), "上海 Shanghai");
    EXPECT_EQ(field->ValueLabel()->GetText(), "上海 Shanghai");
    field->SetValue(nullptr);
    EXPECT_EQ(field->Value(), "");
    EXPECT_EQ(field->ValueLabel()->GetText(), "");
}
