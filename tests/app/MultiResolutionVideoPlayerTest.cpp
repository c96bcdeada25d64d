/*
 * Checks how the player settles on one clip for a screen, given as aspect, width and height. The
 * choice has two steps: the group with the nearest aspect ratio is taken first, and only its clips
 * are then compared by pixel count. The helpers build the groups, and each test reads the result
 * through HasClip and Clip while a log capture holds what the choice reported.
 */
#include "app/MultiResolutionVideoPlayer.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using Player = MultiResolutionVideoPlayer;

Player::VideoClip Clip(const char* name, int width, int height) {
    return Player::VideoClip{name, width, height};
}

// A nullopt among the clips stands for one that is missing, which is why the list holds optionals.
Player::VideoClipAspectGroup Group(float x, float y, std::vector<std::optional<Player::VideoClip>> clips) {
    return Player::VideoClipAspectGroup{Vector2(x, y), std::move(clips)};
}

std::vector<Player::VideoClipAspectGroup> TwoAspects() {
    return {Group(4, 3, {Clip("4x3-sd", 640, 480), Clip("4x3-hd", 1440, 1080)}),
            Group(16, 9, {Clip("16x9-720", 1280, 720), Clip("16x9-1080", 1920, 1080)})};
}

} // namespace

TEST(MultiResolutionVideoPlayer, PicksTheNearestAspectThenTheNearestPixelCount) {
    struct Case {
        float aspect;
        int width, height;
        const char* clip;
    };
    const Case cases[] = {
        {2.0f, 2400, 1080, "16x9-1080"},   // 2.59 Mpx: nearer 2.07 than 0.92
        {16.0f / 9.0f, 1280, 720, "16x9-720"},
        {1.5f, 1500, 1000, "4x3-hd"},      // 1.5 is nearer 4:3 (0.17) than 16:9 (0.28)
        {1.0f, 100, 100, "4x3-sd"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        const Player player({c.aspect, c.width, c.height}, TwoAspects());
        // Stops the test here when there is no clip, since the next lines dereference Clip().
        ASSERT_TRUE(player.HasClip()) << c.clip;
        EXPECT_EQ(player.Clip()->name, c.clip);
        // The expected label comes from the first character of the clip's name, so names in
        // TwoAspects must start with their group's ratio.
        EXPECT_TRUE(log->Contains("Selected aspect ratio " + std::string(player.Clip()->name[0] == '4' ? "4x3" : "16x9")))
            << c.clip;
    }
}

TEST(MultiResolutionVideoPlayer, AGroupWithoutItsClipsGivesNoneAndSaysSo) {
    LogCapture log;
    // No group at all (this build's splash): no clip, nothing logged.
    EXPECT_FALSE(Player({16.0f / 9.0f, 1280, 720}, {}).HasClip());
    EXPECT_TRUE(log->Texts().empty());
    // The nearest group is empty, or its first clip is missing: none, with a warning, whatever the other group has.
    for (auto clips : {std::vector<std::optional<Player::VideoClip>>{},
                       std::vector<std::optional<Player::VideoClip>>{std::nullopt, Clip("late", 1280, 720)}}) {
        // Both rounds share one capture; without this the first round's warning would satisfy the
        // second.
        log->Clear();
        std::vector<Player::VideoClipAspectGroup> groups = {Group(4, 3, {Clip("4x3", 640, 480)}),
                                                            Group(16, 9, clips)};
        EXPECT_FALSE(Player({16.0f / 9.0f, 1280, 720}, groups).HasClip());
        ASSERT_FALSE(log->Lines().empty());
        EXPECT_TRUE(log->Lines().back().isWarning);
        EXPECT_TRUE(log->Contains("No video clips in aspect group 16x9"));
    }
    // A single clip is taken whatever its size.
    EXPECT_EQ(Player({1.0f, 4000, 4000}, {Group(1, 1, {Clip("only", 16, 16)})}).Clip()->name, "only");
}
