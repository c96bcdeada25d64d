/*
 * Drives a city card through its focal distance, enabled state and docking, then reads back the
 * alpha, focus scale and dock progress that result. A small subclass overrides the three callbacks
 * and records their calls and arguments, so the tests can check how often the base notifies as
 * well as what it computes. Docking with a tween runs in the shared TweenManager, which moves on
 * when a test calls Update with a time step. The fixture stops whatever tween is left after each
 * test, because that manager outlives the cards.
 */
#include "ui/CityScreenButton.h"

#include "TestSupport.h"
#include "engine/TweenManager.h"

#include <gtest/gtest.h>

namespace {

// A card that remembers what its base told it.
class Card : public CityScreenButton {
public:
    Card() : CityScreenButton(nullptr) {}
    void OnDocked() override { ++docked; }
    void OnDockCompleted() override { ++dockCompleted; }
    void OnFocusChanged(float scale, float progress) override {
        ++focusChanges;
        focalScale = scale;
        lastProgress = progress;
    }
    int docked = 0;
    int dockCompleted = 0;
    int focusChanges = 0;
    // -1 is none of the scales the tests expect, so a callback that did not come cannot pass for a
    // real value.
    float focalScale = -1.0f;
    float lastProgress = -1.0f;
};

class CityScreenButtonTest : public ::testing::Test {
protected:
    void TearDown() override { TweenManager::Instance().StopAll(); }
    GlobalStateGuard globals;
};

} // namespace

TEST_F(CityScreenButtonTest, DistanceGivesAlphaFocusScaleAndDockProgress) {
    struct Case {
        float distance;
        float alpha;
        float focalScale;
        float progress; // of an enabled card that starts docked
    };
    // Alpha is 1 - distance / 35 and the focal scale 1 - distance / 100, both held at 0 from
    // below: 17.5 gives 0.5 and 0.825, while 39.8 gives 0 and 0.602.
    const Case cases[] = {
        {0.0f, 1.0f, 1.0f, 1.0f},       // at the focus the progress stays where docking put it
        {17.5f, 0.5f, 0.825f, 0.5625f}, // 1 - 17.5 / 40
        {35.0f, 0.0f, 0.65f, 0.125f},   // invisible from 35 units, still docking out
        {39.8f, 0.0f, 0.602f, 0.0f},    // below 0.01: away
        {100.0f, 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        Card card;
        // Docking without a tween puts the progress at 1 immediately, which the first row relies
        // on. A fresh card for each row keeps one distance from influencing the next.
        card.Dock(false);
        card.SetFocalDistance(c.distance);
        EXPECT_FLOAT_EQ(card.AlphaScale(), c.alpha) << c.distance;
        EXPECT_NEAR(card.focalScale, c.focalScale, 1e-5f) << c.distance;
        EXPECT_NEAR(card.DockProgress(), c.progress, 1e-5f) << c.distance;
    }
}

TEST_F(CityScreenButtonTest, AnUnsetDistanceShowsTheCardWhole) {
    Card card;
    EXPECT_EQ(card.FocalDistance(), -1.0f);
    EXPECT_EQ(card.AlphaScale(), 1.0f);
    // Refreshes the focus without a distance being set; the unset value -1 must count as full
    // size, not as a number to calculate with.
    card.UpdateFocus();
    EXPECT_EQ(card.focalScale, 1.0f);
}

TEST_F(CityScreenButtonTest, ADisabledCardKeepsItsProgressButTakesItsFirstDistance) {
    Card card;
    card.Dock(false);
    card.SetIsEnabled(false);
    // The first distance refreshes the focus even while disabled (the old value was unset)...
    card.SetFocalDistance(20.0f);
    EXPECT_EQ(card.focusChanges, 2);
    EXPECT_EQ(card.DockProgress(), 1.0f) << "only enabled cards follow the distance";
    // ...later ones do not.
    card.SetFocalDistance(30.0f);
    EXPECT_EQ(card.focusChanges, 2);
    card.SetIsEnabled(true);
    // Enabled again, the card follows the change from 30 to 20: 1 - 20 / 40 = 0.5.
    card.SetFocalDistance(20.0f);
    EXPECT_FLOAT_EQ(card.DockProgress(), 0.5f);
}

TEST_F(CityScreenButtonTest, LeavingTheFocusIsRememberedUntilTheCardHasFadedOut) {
    Card card;
    card.SetIsFocus(true);
    card.SetIsFocus(false);
    EXPECT_TRUE(card.WasFocus());
    // At 10 units the card is still partly visible (1 - 10 / 35, about 0.71), so the memory stays;
    // at 40 its alpha is 0 and the memory is dropped.
    card.SetFocalDistance(10.0f);
    EXPECT_TRUE(card.WasFocus());
    card.SetFocalDistance(40.0f);
    EXPECT_FALSE(card.WasFocus());
}

TEST_F(CityScreenButtonTest, DockingTweensOnceAndTellsAtOnceAndAtTheEnd) {
    Card card;
    card.SetFocalDistance(0.0f);
    card.Dock(true);
    EXPECT_TRUE(card.IsDockTweenRunning());
    EXPECT_EQ(card.docked, 1);
    card.Dock(true); // no second tween, but told again
    EXPECT_EQ(card.docked, 2);
    // The tween is still under way after 0.1 and finished after 0.2, so the completion callback
    // must come with the second step and once, although Dock was called twice.
    TweenManager::Instance().Update(0.1f);
    EXPECT_FALSE(card.IsDocked());
    EXPECT_EQ(card.dockCompleted, 0);
    TweenManager::Instance().Update(0.1f);
    EXPECT_TRUE(card.IsDocked());
    EXPECT_EQ(card.dockCompleted, 1);
    EXPECT_FALSE(card.IsDockTweenRunning());
}
