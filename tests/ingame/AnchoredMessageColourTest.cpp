// A bubble's text keeps to its bubble's colours across a day/night switch: the ambiguous-station bubble and others
// outside the tip system's recoloured set are not told of a theme change, and a label they rebuild later (a show in
// a new direction, a smaller font) once took the new time of day while the capsule kept the old one, so a bubble
// made at night and shown again by day had light text on its light capsule.

#include "LeakCheckPause.h"
#include "OffscreenStage.h"
#include "TestSupport.h"
#include "engine/TweenManager.h"
#include "content/DisplayModes.h"
#include "content/UIConstants.h"
#include "ingame/AnchoredMessage.h"
#include "ui/Label.h"

#include <gtest/gtest.h>

namespace {

class Night : public IDisplayModes {
public:
    explicit Night(bool on) : saved(DisplayModes::Installed()), night(on) { DisplayModes::Install(this); }
    ~Night() override { DisplayModes::Install(saved); }
    Night(const Night&) = delete;
    Night& operator=(const Night&) = delete;
    void Set(bool on) { night = on; }
    bool IsNightModeOn() const override { return night; }
    bool IsColorblindModeOn() const override { return false; }

private:
    const IDisplayModes* saved;
    bool night;
};

bool Same(Color32 a, Color32 b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

} // namespace

TEST(AnchoredMessageColour, ALabelRebuiltAfterADayNightSwitchKeepsToItsBubble) {
    GlobalStateGuard guard;
    [[maybe_unused]] LeakCheckPause pause;
    OffscreenStage stage(640, 360);
    if (!stage.Ok()) {
        GTEST_SKIP() << stage.Error();
    }
    const CircadianColor text = UI::Constants::WHITE;
    const CircadianColor bubble = UI::Constants::TIP_BACKGROUND_GREY;
    struct Case {
        bool madeAtNight;
        void (*rebuild)(AnchoredMessage&);
        const char* how;
    };
    const Case cases[] = {
        {true, [](AnchoredMessage& m) { m.Show(Vector2(), CardinalDirection::WEST, false); }, "night, a new direction"},
        {false, [](AnchoredMessage& m) { m.Show(Vector2(), CardinalDirection::SOUTH, false); }, "day, a new direction"},
        {true, [](AnchoredMessage& m) { m.ReduceFontSize(); }, "night, a smaller font"},
    };
    for (const Case& c : cases) {
        Night modes(c.madeAtNight);
        AnchoredMessage message(StringKey(StringId::AMBIGUOUS_STATION_TIP), CardinalDirection::EAST, 30.0f, nullptr, 0, false,
                                false, false);
        const Color32 madeText = c.madeAtNight ? text.NightColor() : text.DayColor();
        const Color32 madeBubble = c.madeAtNight ? bubble.NightColor() : bubble.DayColor();
        EXPECT_TRUE(Same(message.GetLabel().color(), madeText)) << c.how;
        EXPECT_TRUE(Same(message.BubbleColor(), madeBubble)) << c.how;

        // The switch reaches no one; the label is made again.
        modes.Set(!c.madeAtNight);
        c.rebuild(message);
        EXPECT_TRUE(Same(message.GetLabel().color(), madeText)) << c.how << ": the text left its bubble's colours";
        EXPECT_TRUE(Same(message.BubbleColor(), madeBubble)) << c.how;

        // Told of the change, both take the new time of day.
        message.HandleThemeChanged(nullptr);
        EXPECT_TRUE(Same(message.GetLabel().color(), c.madeAtNight ? text.DayColor() : text.NightColor())) << c.how;
        EXPECT_TRUE(Same(message.BubbleColor(), c.madeAtNight ? bubble.DayColor() : bubble.NightColor())) << c.how;
        c.rebuild(message);
        EXPECT_TRUE(Same(message.GetLabel().color(), c.madeAtNight ? text.DayColor() : text.NightColor())) << c.how;
        message.Release();
    }
    TweenManager::Instance().StopAll();
}
