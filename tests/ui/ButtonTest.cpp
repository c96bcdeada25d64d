// Buttons under the mouse of a real framework frame: hover, press, click, release outside and cancel, the
// states that refuse touches, radio groups, shortcuts, and the interface sounds each raises on the hub.

#include "UiTestSupport.h"
#include "ui/HitboxButton.h"

#include <string>
#include <vector>

namespace {

// A 40 x 40 button centred at (x, y) that writes what it hears.
class ProbeButton : public HitboxButton {
public:
    // The handlers capture this, so a probe has to stay at one address while it is connected. The
    // sink may be null, in which case nothing is written.
    ProbeButton(ButtonContext* context, float x, float y, std::vector<std::string>* sink, std::string n)
        : HitboxButton(Rect(-20.0f, -20.0f, 40.0f, 40.0f), 0.0f, context), log(sink), name(std::move(n)) {
        SetPosition(x, y);
        SignalPress.Connect([this](UI::Button*, const FTouch*) { Write("press"); });
        // A null touch means that the release came from Click() or a shortcut key and not from the
        // pointer.
        SignalRelease.Connect([this](UI::Button*, const FTouch* t) { Write(t ? "release" : "release (no touch)"); });
        SignalReleaseOutside.Connect([this](UI::Button*, const FTouch*) { Write("outside"); });
        SignalSelection.Connect([this](UI::Button* b) { Write(b->IsSelected() ? "selected" : "deselected"); });
    }
    // Click and hover are heard through overrides and the rest through signals. All of them write
    // to one log, so the tests can check the order between the two kinds.
    void HandleClick() override { Write("click"); }
    void HandleOverChanged(bool v) override { Write(v ? "over" : "not over"); }
    void Write(const std::string& what) {
        if (log) {
            log->push_back(name + " " + what);
        }
    }
    std::vector<std::string>* log;
    std::string name;
};

using Log = std::vector<std::string>;

} // namespace

TEST_F(UiTest, AButtonWithoutAContextHoversPressesAndClicksWithItsSounds) {
    // The log is declared before the button that writes to it, so it outlives the button.
    Log log;
    ProbeButton b(nullptr, 0.0f, 0.0f, &log, "b");
    Stage().AddChild(&b);
    MoveMouse(100.0f, 100.0f);
    Step();
    EXPECT_FALSE(b.IsOver());
    MoveMouse(5.0f, 5.0f);
    Step();
    EXPECT_TRUE(b.IsOver());
    MouseDown();
    Step();
    EXPECT_TRUE(b.IsPressed());
    MouseUp();
    Step();
    EXPECT_FALSE(b.IsPressed());
    // The click comes before the release, and the release adds no sound of its own to the list
    // below.
    EXPECT_EQ(log, (Log{"b over", "b press", "b click", "b release"}));
    EXPECT_EQ(TakeSounds(),
              (std::vector<UIEventType>{UIEventType::MouseOver, UIEventType::MouseDown, UIEventType::Click}));
    MoveMouse(100.0f, 100.0f);
    Step();
    EXPECT_EQ(TakeSounds(), (std::vector<UIEventType>{UIEventType::MouseOut}));
    Stage().RemoveChild(&b);
}

TEST_F(UiTest, SlidingOffReleasesOutsideAndSlidingBackPressesAgain) {
    Log log;
    ProbeButton b(nullptr, 0.0f, 0.0f, &log, "b");
    Stage().AddChild(&b);
    MoveMouse(0.0f, 0.0f);
    Step();
    MouseDown();
    Step();
    MoveMouse(60.0f, 0.0f);
    Step(); // the hover follows in this frame's update
    Step(); // and the move after it releases the press
    EXPECT_FALSE(b.IsPressed());
    MouseUp();
    Step();
    // The slide clears IsPressed(), but the outside release is reported when the mouse goes up.
    // The second half shows this: the same slide followed by a return logs no "outside".
    EXPECT_EQ(log, (Log{"b over", "b press", "b not over", "b outside"}));

    log.clear();
    MoveMouse(0.0f, 0.0f);
    Step();
    MouseDown();
    Step();
    MoveMouse(60.0f, 0.0f);
    Step();
    Step();
    MoveMouse(0.0f, 0.0f);
    Step();
    Step();
    // The button is pressed again because the mouse was never let go. This second press is silent:
    // the log below holds one "press", and the mouse up still counts as a click.
    EXPECT_TRUE(b.IsPressed());
    MouseUp();
    Step();
    EXPECT_EQ(log, (Log{"b over", "b press", "b not over", "b over", "b click", "b release"}));
    TakeSounds();
    Stage().RemoveChild(&b);
}

TEST_F(UiTest, ACancelledTouchReleasesOutsideWithoutAClick) {
    Log log;
    ProbeButton b(nullptr, 0.0f, 0.0f, &log, "b");
    Stage().AddChild(&b);
    MoveMouse(0.0f, 0.0f);
    Step();
    MouseDown();
    Step();
    ASSERT_TRUE(b.IsPressed());
    FTouch touch;
    // The cancel is handed straight to the button with a default touch, while the mouse itself is
    // still down.
    b.HandleSingleTouchCanceled(touch);
    EXPECT_FALSE(b.IsPressed());
    EXPECT_EQ(log, (Log{"b over", "b press", "b outside"}));
    Stage().RemoveChild(&b);
}

// Disabled, locked and hidden buttons refuse the touch, so the city target below gets it; a button that takes a
// press keeps it from the city.
TEST_F(UiTest, APressAButtonTakesNeverReachesTheCityAndARefusedOneDoes) {
    CityTarget city;
    // The city target is a local too, so it is taken out of the touch manager before the test
    // ends.
    Corvane::touchManager->AddSingleTouchTarget(&city);
    Log log;
    ProbeButton b(nullptr, 0.0f, 0.0f, &log, "b");
    Stage().AddChild(&b);
    Tap(0.0f, 0.0f);
    EXPECT_EQ(city.began, 0);
    // The button keeps the whole touch, so the city misses its end as well as its beginning.
    EXPECT_EQ(city.ended, 0);
    EXPECT_EQ(log, (Log{"b over", "b press", "b click", "b release"}));

    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        // Passing true puts the button in the refusing state and false restores it.
        void (*set)(ProbeButton&, bool);
    };
    const Case cases[] = {
        {"disabled", [](ProbeButton& x, bool on) { x.SetIsEnabled(!on); }},
        {"locked", [](ProbeButton& x, bool on) { x.SetIsLocked(on); }},
        {"hidden", [](ProbeButton& x, bool on) { x.SetIsVisible(!on); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        city.began = 0;
        c.set(b, true);
        Tap(0.0f, 0.0f);
        EXPECT_EQ(city.began, 1);
        // The first case starts with the pointer still on the button from the tap above, so losing
        // the hover may be logged. The message calls front() only when the check fails, and then
        // the log cannot be empty.
        EXPECT_TRUE(log.empty() || log == Log{"b not over"}) << log.front();
        c.set(b, false);
        // The pointer leaves so that the next case starts without a hover.
        MoveMouse(200.0f, 200.0f);
        Step();
    }
    Corvane::touchManager->RemoveSingleTouchTarget(&city);
    Stage().RemoveChild(&b);
}

TEST_F(UiTest, ClickFromCodeIgnoresTheLockButAShortcutHonoursIt) {
    ButtonContext context;
    contexts.push_back(&context);
    Log log;
    ProbeButton b(&context, 0.0f, 0.0f, &log, "b");
    b.SetShortcutKey(KeyCode::Space);
    Stage().AddChild(&b);
    b.SetIsLocked(true);
    // The lock does not stop a click from code, which sends the click and a release without a
    // touch.
    b.Click();
    EXPECT_EQ(log, (Log{"b click", "b release (no touch)"}));
    log.clear();
    Engine::Get().Input().KeyDown(KeyCode::Space);
    Step();
    EXPECT_TRUE(log.empty());
    // The key has to come up here, or the later KeyDown would not be a new press.
    Engine::Get().Input().KeyUp(KeyCode::Space);
    b.SetIsLocked(false);
    b.SetIsEnabled(false);
    // Unlike the lock, being disabled does stop a click from code.
    b.Click();
    EXPECT_TRUE(log.empty());
    // The button is still disabled here. Listening always lets the shortcut through where Click()
    // did nothing.
    b.SetAlwaysListensForShortcutKey(true);
    Engine::Get().Input().KeyDown(KeyCode::Space);
    Step();
    EXPECT_EQ(log, (Log{"b click", "b release (no touch)"}));
    Stage().RemoveChild(&b);
}

TEST_F(UiTest, ASharedShortcutTriggersOnlyTheFirstContextsButtonOncePerFrame) {
    ButtonContext first;
    ButtonContext second;
    // The order of this list matters: the context that comes first gets the key first.
    contexts = {&first, &second};
    Log log;
    ProbeButton a(&first, -100.0f, 0.0f, &log, "a");
    ProbeButton b(&second, 100.0f, 0.0f, &log, "b");
    ProbeButton c(&second, 100.0f, 100.0f, &log, "c");
    ProbeButton alternateOnly(&second, 0.0f, 200.0f, &log, "alt");
    for (ProbeButton* x : {&a, &b, &c}) {
        x->SetShortcutKey(KeyCode::Return);
        Stage().AddChild(x);
    }
    alternateOnly.SetAlternateShortcutKey(KeyCode::Return);
    Stage().AddChild(&alternateOnly);
    Engine::Get().Input().KeyDown(KeyCode::Return);
    Step();
    // Buttons b and c have the same key, but once a has taken it they stay silent for that frame.
    EXPECT_EQ(log, (Log{"a click", "a release (no touch)"}));
    EXPECT_EQ(TakeSounds(), (std::vector<UIEventType>{UIEventType::Click}));
    // Held down, the key does not go down again.
    log.clear();
    Step();
    EXPECT_TRUE(log.empty());
    // Each frame it goes down, it triggers once more; an alternate key alone never does.
    Engine::Get().Input().KeyUp(KeyCode::Return);
    // Only a is locked; b and c could act on the key but must not get it, because a still claims
    // it.
    a.SetIsLocked(true);
    Engine::Get().Input().KeyDown(KeyCode::Return);
    Step();
    EXPECT_TRUE(log.empty()) << "the locked button takes the key and ignores it";
    for (ProbeButton* x : {&a, &b, &c, &alternateOnly}) {
        Stage().RemoveChild(x);
    }
}

TEST_F(UiTest, TheAlternateKeyTriggersTheShortcutItBelongsTo) {
    ButtonContext context;
    contexts.push_back(&context);
    Log log;
    ProbeButton b(&context, 0.0f, 0.0f, &log, "b");
    b.SetShortcutKey(KeyCode::Escape);
    b.SetAlternateShortcutKey(KeyCode::Backspace);
    Stage().AddChild(&b);
    Engine::Get().Input().KeyDown(KeyCode::Backspace);
    Step();
    EXPECT_EQ(log, (Log{"b click", "b release (no touch)"}));

    // An alternate key alone, with no shortcut key, never triggers.
    log.clear();
    Engine::Get().Input().KeyUp(KeyCode::Backspace);
    // Only the shortcut key is removed. Backspace stays set as the alternate, which now has
    // nothing to belong to.
    b.SetShortcutKey(KeyCode::None);
    Engine::Get().Input().KeyDown(KeyCode::Backspace);
    Step();
    EXPECT_TRUE(log.empty());
    Stage().RemoveChild(&b);
}

TEST_F(UiTest, RadioButtonsOfAContextSelectOneAndLockIt) {
    ButtonContext group;
    ButtonContext other;
    contexts = {&group, &other};
    Log log;
    ProbeButton a(&group, -100.0f, 0.0f, &log, "a");
    ProbeButton b(&group, 100.0f, 0.0f, &log, "b");
    ProbeButton plain(&group, 0.0f, 150.0f, &log, "plain");
    ProbeButton elsewhere(&other, 0.0f, -150.0f, &log, "elsewhere");
    for (ProbeButton* x : {&a, &b, &elsewhere}) {
        x->SetIsRadio(true);
    }
    for (ProbeButton* x : {&a, &b, &plain, &elsewhere}) {
        Stage().AddChild(x);
    }
    // This selection is made in the other context before the first tap, so the taps in the group
    // have something outside it to leave alone.
    elsewhere.SetIsSelected(true);
    Tap(-100.0f, 0.0f);
    EXPECT_TRUE(a.IsSelected());
    EXPECT_TRUE(a.IsLocked());
    // Clicking the selected one again does nothing: it is locked, and unlocking it leaves it locked.
    log.clear();
    // A selected radio button that is not toggleable refuses to be unlocked, which keeps it from
    // being clicked again.
    a.SetIsLocked(false);
    EXPECT_TRUE(a.IsLocked());
    Tap(-100.0f, 0.0f);
    EXPECT_TRUE(log.empty() || log == Log{"a not over"});
    Tap(100.0f, 0.0f);
    EXPECT_TRUE(b.IsSelected());
    EXPECT_FALSE(a.IsSelected());
    // Losing the selection to b also lifts the lock, so a can be chosen again.
    EXPECT_FALSE(a.IsLocked());
    EXPECT_FALSE(plain.IsSelected());
    EXPECT_TRUE(elsewhere.IsSelected()) << "another context's radio keeps its selection";
    EXPECT_TRUE(group.AnyRadioButtonSelected());

    // A toggleable radio button clicked while selected is deselected.
    b.SetIsToggleable(true);
    // Unlocking takes effect now that b is toggleable; without it the tap below would be refused.
    b.SetIsLocked(false);
    MoveMouse(300.0f, 300.0f);
    Step();
    Tap(100.0f, 0.0f);
    EXPECT_FALSE(b.IsSelected());
    // The radio button selected in the other context does not count for this group.
    EXPECT_FALSE(group.AnyRadioButtonSelected());
    for (ProbeButton* x : {&a, &b, &plain, &elsewhere}) {
        Stage().RemoveChild(x);
    }
}

TEST_F(UiTest, AudioSuppressionReadsAsTheBackProfile) {
    Log log;
    ProbeButton b(nullptr, 0.0f, 0.0f, &log, "b");
    b.SetAudioProfile(UIAudioProfile::Checkbox);
    EXPECT_EQ(b.AudioProfile(), UIAudioProfile::Checkbox);
    b.SetIsAudioSuppressed(true);
    // Suppression replaces the profile that is read, so the Checkbox profile set above no longer
    // shows, and the click below is recorded with Back.
    EXPECT_EQ(b.AudioProfile(), UIAudioProfile::Back);
    b.Click();
    EXPECT_EQ(TakeProfiles(), (std::vector<UIAudioProfile>{UIAudioProfile::Back}));
    // The text is that of the base class and does not include the probe's own name.
    EXPECT_EQ(b.ToString(), "[UI.Button]");
}
