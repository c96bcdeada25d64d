/*
 * Checks the list of screen modes offered to the player, the order and hash of a resolution, and
 * the turning of file paths into resource paths. The list tests swap modes on a shared NullScreen
 * and clear the list after each change, so that the next call builds it anew.
 */
#include "app/Resolution.h"
#include "app/ResolutionChange.h"
#include "engine/Engine.h"

#include <gtest/gtest.h>

TEST(Resolution, ListDropsSmallAndDuplicateModesAndFallsBack) {
    auto screen = std::make_shared<NullScreen>();
    // The two 1920x1080 modes differ only in refresh rate and become one entry; 640x480 is dropped
    // as too small.
    screen->resolutions = {{1920, 1080, 60}, {1920, 1080, 50}, {640, 480, 60}};
    Engine::Get().SetScreen(screen);
    Veldra::Resolution::ClearResolutions();
    auto list = Veldra::Resolution::GetResolutions();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], Veldra::Resolution(1920, 1080));

    // With no mode large enough, the display's own size is used; without displays, 1024x768.
    screen->resolutions = {{640, 480, 60}};
    screen->displays = {{2560, 1440, 60}};
    Veldra::Resolution::ClearResolutions();
    list = Veldra::Resolution::GetResolutions();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], Veldra::Resolution(2560, 1440));

    screen->displays.clear();
    Veldra::Resolution::ClearResolutions();
    list = Veldra::Resolution::GetResolutions();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], Veldra::Resolution(1024, 768));
    Veldra::Resolution::ClearResolutions();
    Engine::Get().SetScreen(std::make_shared<NullScreen>());
}

TEST(Resolution, OrderAndHash) {
    EXPECT_LT(Veldra::Resolution(800, 600), Veldra::Resolution(800, 601));
    EXPECT_LT(Veldra::Resolution(800, 900), Veldra::Resolution(1024, 600));
    // Width times 10000 plus height: 19200000 + 1080.
    EXPECT_EQ(Veldra::Resolution(1920, 1080).GetHashCode(), 19201080);
    EXPECT_EQ(ResolutionChange::GetNativeResolutionIndex({{800, 600, 60}, {1920, 1080, 60}, {1920, 1080, 50}}), 1);
    EXPECT_EQ(ResolutionChange::GetNativeResolutionIndex({}), -1);
}

TEST(Directory, ResourcePathOfAFile) {
    using Veldra::Directory;
    EXPECT_EQ(Directory::GetResourcePath("/game/Resources/Cities/london.bytes", "/game/Resources", '/'),
              "Cities/london");
    // A path outside the folder keeps its directories and loses only the extension.
    EXPECT_EQ(Directory::GetResourcePath("/elsewhere/file.txt", "/game/Resources", '/'), "/elsewhere/file");
    EXPECT_EQ(Directory::GetResourcePath("C:\\game\\Res\\Locales\\en_US.json", "C:\\game\\Res", '\\'), "Locales/en_US");
    EXPECT_EQ(Directory::GetResourcePath("/game/Resources/my.dir/name", "/game/Resources", '/'), "my.dir/name");
}
