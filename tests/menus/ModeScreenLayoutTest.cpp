// The mode screen laid out in windows of the aspects the game lays out for (3:2, 16:9 and 4:3), drawn on an
// offscreen OpenGL ES 3 context: every mode button and the description inside the window, and the menu city's
// mode line built as a short line from a station on the screen, below the description, to one beyond the
// window's edge, without trains and in the chosen mode's colour. The 16:9 window is compared with
// tests/data/mode_screen_wide.png (QUELMIR_UPDATE_IMAGES=1 rewrites it).

#include "ImageCompare.h"
#include "MenuTestSupport.h"
#include "cityview/CityLayer.h"
#include "framework/Corvane.h"
#include "menus/ModeScreen.h"
#include "simulation/City.h"
#include "simulation/Station.h"
#include "simulation/network/Line.h"
#include "simulation/network/Link.h"
#include "ui/Label.h"
#include "ui/LabelButton.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// A rectangle in window pixels, y up from the bottom edge.
struct PixelBox {
    float left, bottom, right, top;
};

PixelBox BoxOf(FNode& node, const Rect& local) {
    const Vector2 a = node.LocalToScreen({local.x, local.y});
    const Vector2 b = node.LocalToScreen({local.x + local.width, local.y + local.height});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// A point of the menu city in window pixels, y up.
Vector2 PixelOf(City& city, Vector2 cityPoint) {
    const Vector2 global = city.GetCityLayer().LocalToGlobal(cityPoint);
    const FScreen& s = *Corvane::screen;
    return Vector2(s.originX() * s.pixelWidth, s.originY() * s.pixelHeight) + global * Corvane::displayScale;
}

class ModeScreenLayoutTest : public DrawnMenuTest {
protected:
    ModeScreen* ShowModeScreen(int width, int height) {
        StartMenu(true, width, height);
        if (IsSkipped() || HasFatalFailure()) {
            return nullptr;
        }
        EXPECT_TRUE(FramesUntil(
            [&] { return GetMenu()->Option() == MenuOption::Home && !GetMenu()->HomeScreen()->GetFrame().IsLocked(); },
            1200));
        Profile::Instance().SetGameMode(GameMode::CLASSIC);
        GetMenu()->SetOption(MenuOption::City, false, true);
        Frames(30);
        GetMenu()->SetOption(MenuOption::Mode, false, true);
        Frames(60); // the chosen button has grown to its resting size
        return dynamic_cast<ModeScreen*>(GetMenu()->GetScreen(MenuOption::Mode));
    }
};

} // namespace

TEST_F(ModeScreenLayoutTest, ButtonsDescriptionAndModeLineStandInsideTheWindowAtEveryAspect) {
    const struct {
        int width, height;
        const char* image; // stored picture, or none
    } windows[] = {{480, 320, nullptr}, {1280, 720, "mode_screen_wide"}, {1024, 768, nullptr}};
    for (const auto& window : windows) {
        SCOPED_TRACE(std::to_string(window.width) + "x" + std::to_string(window.height));
        ModeScreen* screen = ShowModeScreen(window.width, window.height);
        if (IsSkipped()) {
            return;
        }
        ASSERT_NE(screen, nullptr);
        const float w = static_cast<float>(window.width);
        const float h = static_cast<float>(window.height);
        for (GameMode mode : {GameMode::CLASSIC, GameMode::EXTREME, GameMode::ZEN, GameMode::SANDBOX}) {
            auto* button = dynamic_cast<LabelButton*>(screen->GetModeButton(mode));
            ASSERT_NE(button, nullptr);
            const PixelBox box = BoxOf(*button, button->Dimensions());
            EXPECT_GE(box.left, 0.0f) << "mode " << static_cast<int>(mode);
            EXPECT_LE(box.right, w) << "mode " << static_cast<int>(mode);
            EXPECT_GE(box.bottom, 0.0f) << "mode " << static_cast<int>(mode);
            EXPECT_LE(box.top, h) << "mode " << static_cast<int>(mode);
        }
        Label& description = const_cast<Label&>(*screen->Description());
        const PixelBox text = BoxOf(description, description.textRect());
        EXPECT_GE(text.left, 0.0f);
        EXPECT_LE(text.right, w);

        // The mode line: one link from the station on the screen to the one beyond its edge, no train.
        Line* line = screen->ModeLine();
        ASSERT_NE(line, nullptr);
        ASSERT_NE(screen->OnScreenStation(), nullptr);
        ASSERT_NE(screen->OffScreenStation(), nullptr);
        ASSERT_EQ(line->Count(), 1);
        EXPECT_EQ(line->GetItem(0)->Start().GetStation(), screen->OnScreenStation());
        EXPECT_EQ(line->GetItem(0)->End().GetStation(), screen->OffScreenStation());
        EXPECT_EQ(line->TrainCount(), 0);
        EXPECT_TRUE(screen->OnScreenStation()->AreSpawnsSuppressed());
        EXPECT_EQ(line->ColorIndex(), static_cast<int>(GameMode::CLASSIC));
        City& city = GetMenu()->GetCity().GetCity();
        const Vector2 on = PixelOf(city, screen->OnScreenStation()->Position());
        const Vector2 off = PixelOf(city, screen->OffScreenStation()->Position());
        EXPECT_GT(on.x, 0.0f);
        EXPECT_LT(on.x, w);
        EXPECT_GT(on.y, 0.0f);
        EXPECT_LT(on.y, text.bottom) << "the station stands below the description";
        EXPECT_TRUE(off.x < 0.0f || off.x > w || off.y < 0.0f || off.y > h) << "beyond the window's edge";
        if (window.image) {
            const PngImage drawn = Draw();
            EXPECT_MATCHES_STORED_IMAGE(drawn, window.image);
        }
        // A mode chosen on the screen recolours the line.
        screen->GetModeButton(GameMode::ZEN)->Click();
        EXPECT_EQ(line->ColorIndex(), static_cast<int>(GameMode::ZEN));
        TearDown();
    }
}
