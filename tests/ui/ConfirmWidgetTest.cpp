// The two-step confirm widget and the platform connection pair, tapped with the mouse through the framework's
// touch dispatch.

#include "ui/ConfirmWidget.h"
#include "ui/PlatformConnectionWidget.h"

#include "UiTestSupport.h"
#include "engine/Rect.h"
#include "framework/FStage.h"
#include "platform/Platform.h"

#include <gtest/gtest.h>

namespace {

// A square button of side 40 centred on its origin.
class SquareButton : public UI::Button {
public:
    explicit SquareButton(float x) : UI::Button(nullptr) { SetX(x); }
    // The point is in the button's own coordinates, so the square moves with x: the button at -50
    // takes taps from -70 to -30.
    bool ContainsPoint(Vector2 p) override { return Rect(-20.0f, -20.0f, 40.0f, 40.0f).Contains(p); }
};

class ConfirmWidgetTest : public UiTest {
protected:
    // The centres are 50 apart and each square reaches 20 to either side, which leaves gaps of 10,
    // so a tap can hit just one button. As fixture members the buttons outlive the widget, which a
    // test builds from references to them.
    SquareButton ask{0.0f};
    SquareButton confirm{-50.0f};
    SquareButton cancel{50.0f};
};

TEST_F(ConfirmWidgetTest, AskingShowsConfirmAndCancelAndOnlyConfirmSignals) {
    ConfirmWidget widget(ask, confirm, cancel);
    // Taps go through the stage, so the widget has to be on it before the first one. It lives on
    // the test's stack and is taken off again before it goes out of scope.
    Stage().AddChild(&widget);
    int confirmed = 0;
    widget.SignalConfirm.Connect([&] { ++confirmed; });
    EXPECT_TRUE(ask.isVisible());
    EXPECT_FALSE(confirm.isVisible());
    EXPECT_FALSE(cancel.isVisible());

    // The hidden confirm button takes no tap.
    Tap(-50.0f, 0.0f);
    EXPECT_EQ(confirmed, 0);

    Tap(0.0f, 0.0f);
    EXPECT_TRUE(widget.IsConfirming());
    EXPECT_FALSE(ask.isVisible());
    EXPECT_TRUE(cancel.isVisible());

    // Cancelling goes back to the asking state without a signal, which is why the confirm step
    // below needs a new tap on the ask button first.
    Tap(50.0f, 0.0f); // cancel
    EXPECT_EQ(confirmed, 0);
    EXPECT_FALSE(widget.IsConfirming());
    EXPECT_TRUE(ask.isVisible());

    Tap(0.0f, 0.0f);
    Tap(-50.0f, 0.0f); // confirm
    EXPECT_EQ(confirmed, 1);
    EXPECT_FALSE(widget.IsConfirming());
    Stage().RemoveChild(&widget);
}

TEST_F(ConfirmWidgetTest, TheConnectionPairFollowsThePlatformsSignInState) {
    Platform platform;
    // Installed before the widget is built and released after it is destroyed, since locals go in
    // reverse order; the widget thus has a platform for its whole life.
    Platform::ScopedInstall installed(platform);
    platform.SetLeaderboardState(PlatformLeaderboardState::WaitingOnInitialization);
    // Both buttons stand on the same spot. That works because no state shows the two together, and
    // a hidden button takes no tap.
    SquareButton connect{0.0f};
    SquareButton disconnect{0.0f};
    PlatformConnectionWidget widget(connect, disconnect);
    int connects = 0;
    int disconnects = 0;
    widget.SignalConnectRequest.Connect([&](PlatformConnectionWidget&) { ++connects; });
    widget.SignalDisconnectRequest.Connect([&](PlatformConnectionWidget&) { ++disconnects; });

    struct Row {
        PlatformLeaderboardState state;
        bool connectShown;
        bool disconnectShown;
        bool enabled;
    };
    // Enabling is separate from showing: while the platform initializes, connect is visible but
    // disabled. Both buttons get the same enabled flag, even the hidden one.
    const Row rows[] = {
        {PlatformLeaderboardState::WaitingOnInitialization, true, false, false},
        {PlatformLeaderboardState::Available, false, true, true},
        {PlatformLeaderboardState::NotLoggedIn, true, false, true},
        {PlatformLeaderboardState::NotSupported, false, false, false},
        {PlatformLeaderboardState::CannotLogIn, false, false, false},
        {PlatformLeaderboardState::NotAvailable, false, false, false},
    };
    // The first row's state was set before the widget existed, so it checks what the constructor
    // reads; the later rows check that the widget reacts to a change.
    bool first = true;
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.state));
        if (!first) {
            platform.SetLeaderboardState(row.state); // through the platform's signal
        }
        first = false;
        EXPECT_EQ(connect.isVisible(), row.connectShown);
        EXPECT_EQ(disconnect.isVisible(), row.disconnectShown);
        EXPECT_EQ(connect.IsEnabled(), row.enabled);
        EXPECT_EQ(disconnect.IsEnabled(), row.enabled);
    }

    // A press only asks; the platform's owner answers.
    platform.SetLeaderboardState(PlatformLeaderboardState::NotLoggedIn);
    Stage().AddChild(&widget);
    Tap(0.0f, 0.0f);
    EXPECT_EQ(connects, 1);
    EXPECT_EQ(disconnects, 0);
    // The state is unchanged after the press, which shows that the widget just signals the request
    // and does not sign in by itself.
    EXPECT_EQ(platform.LeaderboardState(), PlatformLeaderboardState::NotLoggedIn);
    Stage().RemoveChild(&widget);

    // Locking the widget locks both buttons.
    widget.SetIsLocked(true);
    EXPECT_TRUE(connect.IsLocked());
    EXPECT_TRUE(disconnect.IsLocked());
}

TEST_F(ConfirmWidgetTest, WithoutAPlatformTheConnectionPairShowsNoService) {
    SquareButton connect{0.0f};
    SquareButton disconnect{0.0f};
    // This case needs the absence of a platform, which the test cannot bring about itself, so it
    // skips when one is already installed.
    if (Platform::HasInstance()) {
        GTEST_SKIP() << "a platform is installed";
    }
    PlatformConnectionWidget widget(connect, disconnect);
    EXPECT_FALSE(connect.isVisible());
    EXPECT_FALSE(disconnect.isVisible());
    EXPECT_FALSE(connect.IsEnabled());
}

} // namespace
