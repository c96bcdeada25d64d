/*
 * Runs the end of a game as one value, the focus timer, that a tween drives from 0 to 1 on the way
 * in and back to 0 on the way out or on continuing. SetFocusTimer turns that value into the city's
 * zoom, tilt and position and the frame's opacity, while Update counts a separate delay down to
 * the burst. HandleTransitionIn builds the panels and starts the tween; its completion unlocks the
 * input. On mobile, UpdatePosition swaps the summary and the buttons in and out of the content
 * container as the scroll moves, so a panel's container tells which stop is showing.
 */
#include "ingame/GameOverScreen.h"

#include "base/BuildFlags.h"
#include "cityview/CityLayer.h"
#include "content/CityDefinition.h"
#include "content/UIConstants.h"
#include "engine/Easing.h"
#include "engine/TweenManager.h"
#include "framework/text/FontDatabase.h"
#include "ingame/AssetPanel.h"
#include "ingame/HudScreen.h"
#include "ingame/InGameEffects.h"
#include "ingame/InGameLayout.h"
#include "ingame/InGameSounds.h"
#include "math/Vector2Extensions.h"
#include "save/Profile.h"
#include "simulation/City.h"
#include "simulation/CityView.h"
#include "simulation/Game.h"
#include "simulation/Station.h"
#include "simulation/common/IGameTips.h"
#include "text/LocaleDatabase.h"
#include "text/LocalizedString.h"
#include "ui/Icon.h"
#include "ui/IconButton.h"
#include "ui/Label.h"
#include "ui/LabelButton.h"
#include "ui/ScrollPanel.h"

#include <algorithm>
#include <string>

namespace {

// With no current locale the text counts as left to right.
bool IsLeftToRight() {
    const auto& locale = LocaleDatabase::Instance().CurrentLocale();
    return !locale || locale->TextDirection() == TextDirection::LEFT_TO_RIGHT;
}

} // namespace

float GameOverScreen::TargetZoom() {
    return DeviceVariable<float>(1.6f, 3.25f);
}

Vector2 GameOverScreen::ViewportOffset() {
    return DeviceVariable<Vector2>(Vector2(0.0f, -30.0f), Vector2(0.0f, -12.5f));
}

float GameOverScreen::MinScorePanelWidth() {
    return DeviceVariable<float>(315.0f, 575.0f);
}

float GameOverScreen::MaxScorePanelWidth() {
    return DeviceVariable<float>(600.0f, 650.0f);
}

float GameOverScreen::ScorePanelMultiplier() {
    return DeviceVariable<float>(1.5f, 1.2f);
}

ButtonFlags GameOverScreen::DefaultButtonFlags() {
    return DeviceVariable<ButtonFlags>(ButtonFlags::DEFAULT, ButtonFlags::XXLARGE);
}

Font* GameOverScreen::GameOverFont() {
    return DeviceVariable<Font*>(FontDatabase::Helvetica65Bold, FontDatabase::Helvetica100Bold);
}

Font* GameOverScreen::BlurbFont() {
    return DeviceVariable<Font*>(FontDatabase::Helvetica18, FontDatabase::Helvetica28);
}

Font* GameOverScreen::BlurbFontBig() {
    return FontDatabase::Helvetica22;
}

float GameOverScreen::GameOverWidth() {
    return DeviceVariable<float>(300.0f, 400.0f);
}

float GameOverScreen::GameOverPosition() {
    // The south safe-area offset is 0 on this platform.
    return DeviceVariable<float>(270.0f, 240.0f);
}

Vector2 GameOverScreen::DownButtonTopPosition() {
    return Vector2(0.0f, -280.0f);
}

GameOverScreen::GameOverScreen(Game& owner) : EndScreen(owner) {
    // The reciprocal of the zoom that SetFocusTimer reaches at 1, so the two multiply to 1: a zoom
    // of 1.6 gives a scale of 0.625.
    SetScale(1.0f / TargetZoom());
    buttonPanel = std::make_unique<Panel>(theme, -1.0f, true, nullptr);
    const float delta = InGameLayout::AspectRatioDelta();
    const float s = InGameLayout::AspectScale();
    const Vector2 half = InGameLayout::HalfScreen();
    if (BuildFlags::IsMobile) {
        scrollDownPanel = std::make_unique<Panel>(theme, -1.0f, false, nullptr);
        // Escape is bound here and also to the menu button. At the summary stop the arrow is in
        // the content and the buttons are out; at the button stop it is the other way round.
        IconButton* arrow = scrollDownPanel->AddIconButton(
            std::make_unique<Icon>(theme, CardinalDirection::SOUTH, UI::Constants::BLACK, 150.0f, 1),
            [this](UI::Button* b, const FTouch* touch) { OnScrollDown(b, touch); }, 0.0f, KeyCode::Escape);
        arrow->SetAudioProfile(UIAudioProfile::Button);
        scrollDownPanel->Build(0.0f, 0.5f);
        scrollDownPanel->SetScale(delta);
        scrollDownPanel->SetPosition(DownButtonTopPosition());
        ContentContainer().AddChild(scrollDownPanel.get());
    } else {
        buttonPanel->SetPosition(Vector2(0.0f, -115.0f));
        ContentContainer().AddChild(buttonPanel.get());
    }
    catharsisPanel = &BuildCatharsisPanel(false);
    catharsisPanel->SetPosition(Vector2((half.x - MARGIN) / s, -(half.y - MARGIN) / s));
    ContentContainer().AddChild(catharsisPanel);
    const float catharsisHeight = catharsisPanel->Dimensions().height;
    // Must be set before the button panel is placed, since its mobile position reads the scroll
    // buffer back.
    SetScrollBuffer(catharsisHeight * delta + 2.0f * MARGIN / s);
    downButtonBottomPosition = Vector2(0.0f, -280.0f + catharsisHeight * delta + MARGIN);
    if (BuildFlags::IsMobile) {
        // One full screen height below the centre, raised by the scroll buffer: with a half height
        // of 400, an aspect scale of 1 and a buffer of 150 the panel sits at -650.
        buttonPanel->SetPosition(Vector2(0.0f, ScrollBuffer() - half.y * 2.0f / s));
    }
    if (ScrollPanel* scroll = GetScrollPanel()) {
        scroll->SignalScrollStart.Connect([this] { OnScrollStart(); });
        scroll->SignalScrollEnd.Connect([this](bool) { OnScrollEnd(); });
    }
}

GameOverScreen::~GameOverScreen() {
    // The tween's callbacks hold this object and touch its panels, so it is stopped before
    // anything is released.
    focusTween.Stop();
    if (scorePanel) {
        scorePanel->Release();
    }
    buttonPanel->Release();
    if (scrollDownPanel) {
        scrollDownPanel->Release();
    }
}

// Does the destructor's work while the screen still exists, so the score and arrow panels are
// tested for null here too. The tween stops first and the base is released last.
void GameOverScreen::Release() {
    focusTween.Stop();
    if (scorePanel) {
        scorePanel->Release();
    }
    buttonPanel->Release();
    if (scrollDownPanel) {
        scrollDownPanel->Release();
    }
    EndScreen::Release();
}

bool GameOverScreen::IsInContent(const Panel& panel) const {
    // The cast is needed because the container getter is not const; the address is compared and
    // nothing is changed.
    return panel.container() == &const_cast<GameOverScreen*>(this)->ContentContainer();
}

void GameOverScreen::PutInContent(Panel& panel) {
    // The membership test lets UpdatePosition ask for the same arrangement on successive scroll
    // updates without adding the panel twice.
    if (!IsInContent(panel)) {
        ContentContainer().AddChild(&panel);
    }
}

void GameOverScreen::TakeOutOfContent(Panel& panel) {
    if (IsInContent(panel)) {
        ContentContainer().RemoveChild(&panel);
    }
}

// Covers the two panels that exist on every device. The arrow's lock is handled separately, by the
// transition and scroll methods.
void GameOverScreen::LockPanels(bool value) {
    catharsisPanel->SetIsLocked(value);
    buttonPanel->SetIsLocked(value);
}

float GameOverScreen::GetMaxButtonWidth(ButtonFlags flags, bool useShortSandboxString) const {
    Font* font = Panel::GetButtonFont(flags);
    // A width of 0 stays below every limit in BuildButtonPanel, so a missing font leaves the
    // default size and texts in place.
    if (!font) {
        return 0.0f;
    }
    std::vector<StringId> texts{StringId::RESTART, StringId::MENU};
    if (BuildFlags::IsMobile) {
        texts.push_back(StringId::RATE_US);
    }
    // The continue texts count only when BuildButtonPanel would add their buttons, so an
    // unavailable mode cannot force a smaller font.
    if (SubjectGame().CanContinueInScenicMode()) {
        texts.push_back(StringId::CONTINUE_ENDLESS);
        texts.push_back(useShortSandboxString ? StringId::CONTINUE_SANDBOX_SHORT : StringId::CONTINUE_SANDBOX);
    }
    float widest = 0.0f;
    for (StringId id : texts) {
        widest = std::max(widest, Label::Lookup(StringKey(id)).GetWidth(*font));
    }
    return widest;
}

void GameOverScreen::BuildButtonPanel() {
    Game& g = SubjectGame();
    ButtonFlags flags = DefaultButtonFlags();
    StringId endless = StringId::CONTINUE_ENDLESS;
    StringId sandbox = StringId::CONTINUE_SANDBOX;
    float widest = 0.0f;
    // The largest buttons are fitted to the window width b in steps. With b at 1000, a widest text
    // of 900 exceeds 820, so the short sandbox text is tried. If the widest is then 850 the
    // buttons become MEDIUM; at 750 they become LARGE; at 700 or less they keep their size. Above
    // 1400 the continue texts are also cut to their shortest forms. The width is not measured
    // again after the size changes.
    if (flags == ButtonFlags::XXLARGE) {
        float a = GetMaxButtonWidth(flags, false);
        const float b = InGameLayout::HalfScreen().x * 2.0f / InGameLayout::AspectScale();
        // A window without width gives nothing to fit against, so the defaults stay.
        if (b > 0.0f) {
            if (a > 0.82f * b) {
                a = GetMaxButtonWidth(flags, true);
                sandbox = StringId::CONTINUE_SANDBOX_SHORT;
            }
            if (a > 0.82f * b) {
                flags = ButtonFlags::MEDIUM;
            } else if (a > 0.7f * b) {
                flags = ButtonFlags::LARGE;
            }
            if (a > 1.4f * b) {
                endless = StringId::ZEN;
                sandbox = StringId::SANDBOX;
            }
        }
    }
    buttonPanel->Release();
    buttonPanel->Clear();
    // These pointers refer to buttons of the panel just cleared, so the list has to be emptied
    // along with it.
    endButtons.clear();
    const bool leftToRight = IsLeftToRight();
    const float anchor = leftToRight ? 0.0f : 1.0f;
    // Adds one button and records it in endButtons, so the order of the calls below is the order
    // of that list. The click callback copies the member pointer because it outlives this
    // function, and a press also goes to OnButtonPress to keep the scroll from taking the same
    // input.
    auto add = [&](StringId text, CardinalDirection arrow, void (GameOverScreen::*handler)(UI::Button*, const FTouch*),
                   KeyCode key) {
        LabelButton* button = buttonPanel->AddButton(
            StringKey(text), flags, std::make_unique<Icon>(theme, arrow, UI::Constants::BLACK, -1.0f, 1),
            [this, handler](UI::Button* b, const FTouch* touch) { (this->*handler)(b, touch); }, anchor, key, 1);
        button->SignalPress.Connect([this](UI::Button* b, const FTouch* touch) { OnButtonPress(b, touch); });
        endButtons.push_back(button);
        return button;
    };
    LabelButton* restart =
        add(StringId::RESTART, CardinalDirection::NORTHWEST, &GameOverScreen::OnRestart, KeyCode::None);
    // The button is shown even when the game cannot restart, but disabled.
    restart->SetIsEnabled(g.CanRestart());
    if (g.CanContinueInScenicMode()) {
        add(endless, CardinalDirection::EAST, &GameOverScreen::OnContinueInEndless, KeyCode::None);
        add(sandbox, CardinalDirection::EAST, &GameOverScreen::OnContinueInSandbox, KeyCode::None);
    }
    add(StringId::MENU, CardinalDirection::WEST, &GameOverScreen::OnExit, KeyCode::Escape);
    // The rate button is never offered (nothing sets the switch that allows it).
    buttonPanel->Build(0.5f, 0.5f);
    // Right-to-left buttons are anchored at their right end, so the panel moves right by half the
    // widest text to look centred: a widest text of 300 gives an x of 150. The y set by the
    // constructor is kept.
    if (!leftToRight) {
        widest = GetMaxButtonWidth(flags, sandbox == StringId::CONTINUE_SANDBOX_SHORT);
        buttonPanel->SetPosition(Vector2(0.5f * widest, buttonPanel->GetPosition().y));
    }
}

void GameOverScreen::BuildScorePanel() {
    Game& g = SubjectGame();
    if (scorePanel) {
        // The old panel must leave the container before the assignment below destroys it, or the
        // container would keep a dangling pointer.
        TakeOutOfContent(*scorePanel);
        scorePanel->Release();
    }
    // The labels belong to the old panel, so the list is emptied before that panel is replaced.
    labels.clear();
    scorePanel = std::make_unique<Panel>(theme, GameOverWidth(), false, nullptr);
    Panel& panel = *scorePanel;
    Label* title = panel.AddTitle(StringKey(StringId::GAME_OVER), GameOverFont(), TextHeight::LINE, 10.0f, 0.0f);
    const float titleWidth = title ? title->textRect().width : 0.0f;
    // The title is laid out first because its width sets the panel's. With a minimum of 315, a
    // factor of 1.5 and MaxScorePanelWidth at 600, a title of 500 gives 750, while one of 350
    // gives 525 and is raised to 600; the last value acts as a floor.
    panel.SetWidth(std::max(std::max(titleWidth, MinScorePanelWidth()) * ScorePanelMultiplier(), MaxScorePanelWidth()));
    if (BuildFlags::IsMobile) {
        // Paragraphs start at the cursor, so this opens a gap of 220 between the title and the
        // summary.
        panel.SetCursor(panel.Cursor() + 220.0f);
    }
    Font* blurbFont = FontDatabase::UseBigFonts() ? BlurbFontBig() : BlurbFont();
    const int score = g.Score();
    const int days = g.GetCity().Clock().Day();
    // Both phrases are looked up before the summary is added, because its second line takes their
    // finished text as parameters.
    const LocalizedString passengers =
        Label::Lookup(StringKey(StringId::GAME_OVER_BLURB_PASSENGERS_TRAVELED, score,
                                MakeStringParameters({{StringParameterId::SCORE, std::to_string(score)}})));
    const LocalizedString duration =
        Label::Lookup(StringKey(StringId::GAME_OVER_BLURB_DAYS, days,
                                MakeStringParameters({{StringParameterId::DURATION, std::to_string(days)}})));
    Label* line1 = panel.AddParagraph(StringKey(StringId::GAME_OVER_BLURB_LINE_1), blurbFont, TextJustification::Center,
                                      10.0f, 4.0f, 1);
    Label* line2 = panel.AddParagraph(StringKey(StringId::GAME_OVER_BLURB_LINE_2,
                                                MakeStringParameters({{StringParameterId::PASSENGER, passengers.Text()},
                                                                      {StringParameterId::DURATION, duration.Text()}})),
                                      blurbFont, TextJustification::Center, 4.0f, 4.0f, 1);
    for (Label* label : {line1, line2}) {
        // Lines that were not created are left out, so users of the list need no null test.
        if (label) {
            labels.push_back(label);
        }
    }
    panel.Build(0.0f, 0.0f);
    panel.SetPosition(Vector2(0.0f, GameOverPosition()));
    if (title) {
        // Centres the title on the panel's origin: a width of 400 puts its left edge at -200.
        title->SetPosition(Vector2(-0.5f * titleWidth, title->GetPosition().y));
    }
    float widest = 0.0f;
    for (Label* label : labels) {
        widest = std::max(widest, label->textRect().width);
    }
    // Both lines share the left edge of the wider one, so they move as one block: widths of 300
    // and 200 put both at -150.
    for (Label* label : labels) {
        label->SetPosition(Vector2(-0.5f * widest, label->GetPosition().y));
    }
    // Added before the arrow is placed, because the calculation below converts the last label's
    // position through global coordinates into this container.
    ContentContainer().AddChild(scorePanel.get());
    // The arrow stands clear below the summary's last line, however its font and wrapping set it.
    downButtonTopPosition = DownButtonTopPosition();
    if (scrollDownPanel && !labels.empty()) {
        Label& last = *labels.back();
        const Rect text = last.textRect();
        const float textBottom = ContentContainer().GlobalToLocal(last.LocalToGlobal(Vector2(text.x, text.y))).y;
        // Between the text and the window's bottom edge; an arrow too tall for the room left is drawn smaller.
        const float delta = InGameLayout::AspectRatioDelta();
        const float windowBottom = -InGameLayout::HalfScreen().y / InGameLayout::AspectScale() + ArrowGap;
        const float room = textBottom - ArrowGap - windowBottom;
        const float height = scrollDownPanel->Dimensions().height;
        // Suppose the half height is 400, the aspect scale and delta are 1, the text ends at -200
        // and the arrow is 200 tall. The lowest allowed edge is -376 and the room is 152, so the
        // scale becomes 0.76. The centre then lies at -300, below the default -280, and the arrow
        // spans -224 to -376. Without any room or height the plain delta is used.
        const float scale = height > 0.0f && room > 0.0f ? std::min(delta, room / height) : delta;
        scrollDownPanel->SetScale(scale);
        downButtonTopPosition.y = std::min(downButtonTopPosition.y, textBottom - ArrowGap - 0.5f * height * scale);
    }
}

void GameOverScreen::HandleTransitionIn(UI::Screen* previousScreen) {
    EndScreen::HandleTransitionIn(previousScreen);
    Game& g = SubjectGame();
    buttonPanel->Reset(false);
    const bool skip = InGameLayout::IsSkippingTransitions();
    // A previous screen means the player is returning to a game that is already over, so the
    // summary, the focused station and the burst flag are kept. Without one the game has just
    // ended and everything is set up afresh.
    if (previousScreen) {
        BuildButtonPanel();
        // Zero rather than -1 makes the next Update run its delayed step, which shows the frame
        // again; hasExploded, still set, prevents a second burst.
        delay = 0.0f;
        StartFocusTween(0.0f, skip);
        SetIsTransformLocked(false);
        GetFrame().SetAlpha(skip ? 255 : 0);
    } else {
        cachedAllowRatingPrompt = false;
        cachedAllowRatingButton = false;
        BuildButtonPanel();
        InGameSounds::Schedule(UIEventType::ScreenTransitionIn, -1.0f, GameScreen::GameOver);
        Profile::Instance().SetLocalSavedGame(nullptr);
        // Cleared so that Update sets off the burst once for this ending.
        hasExploded = false;
        SetFocus(g.GetOvercrowdedStation());
        BuildScorePanel();
        g.SetIsOver(true);
        if (HudScreen* hud = HudScreen::Of(g)) {
            hud->Hide(true);
        }
        const CityLayer& layer = g.GetCity().GetCityLayer();
        const float scale = layer.scale();
        // Turns the layer's offset into the city point it shows, the start of the camera's path: a
        // position of (-200, 100) at scale 2 gives (100, -50). A zero scale falls back to the
        // default vector instead of dividing.
        cityPosition = scale != 0.0f ? layer.GetPosition() / -scale : Vector2();
        if (scrollDownPanel) {
            // The mobile screen opens at the summary stop, so the buttons stay out of the content
            // until scrolling brings them in.
            TakeOutOfContent(*buttonPanel);
            PutInContent(*scorePanel);
            PutInContent(*scrollDownPanel);
            scrollDownPanel->SetPosition(downButtonTopPosition);
        }
        delay = TWEEN_DELAY;
        StartFocusTween(TWEEN_DELAY, false);
        SetIsTransformLocked(false);
        const float focusX = Focus() ? Focus()->Position().x : 0.0f;
        // The tilt's sign depends on which side the camera comes from: a start to the right of the
        // station gives -22.5, otherwise 22.5. The viewport offset is turned by the opposite
        // angle, the one the layer has at full focus.
        const float r = cityPosition.x > focusX ? -22.5f : 22.5f;
        SetRotation(r);
        SetFocusOffset(Vector2Extensions::GetRotatedVector(ViewportOffset(), -r));
        GetFrame().SetAlpha(0);
    }
    if (scrollDownPanel) {
        // LockPanels does not reach the arrow, so it is locked here; when the tween completes,
        // HandleTransitionedIn unlocks it.
        scrollDownPanel->SetIsLocked(true);
        scrollDownPanel->HandleThemeChanged(theme);
    }
}

// Starts the move to the station, or jumps to its end when snapping. The blur mask is disabled
// only if an arrow panel exists but is out of the content, which is the case at the button stop.
void GameOverScreen::StartFocusTween(float delaySeconds, bool snap) {
    const PostFx::MaskState mask =
        scrollDownPanel && !IsInContent(*scrollDownPanel) ? PostFx::MaskState::DISABLE : PostFx::MaskState::ENABLE;
    focusTween.Stop();
    if (snap) {
        SetFocusTimer(1.0f);
        // Without a tween there is no completion callback, so its work is done directly; the
        // effects get zero durations to match.
        OnFocusTweenComplete();
        InGameEffects::ConfigureVignette(2.0f, 0.0f, 0.0f);
        InGameEffects::ConfigureBlur(1.0f, mask, 1.0f, 0.0f, 0.0f);
        return;
    }
    focusTimer = 0.0f;
    focusTween =
        TweenManager::Instance().To(TWEEN_DURATION, TweenConfig()
                                                        .SetTarget(GetFrame().Watch(), this)
                                                        .FloatProp([this](float v) { SetFocusTimer(v); }, 0.0f, 1.0f)
                                                        .SetDelay(delaySeconds)
                                                        .OnComplete([this] { OnFocusTweenComplete(); }));
    InGameEffects::ConfigureVignette(2.0f, TWEEN_DURATION, delaySeconds);
    InGameEffects::ConfigureBlur(1.0f, mask, 1.0f, TWEEN_DURATION, delaySeconds);
    LockPanels(true);
    GetFrame().SetIsLocked(true);
    GetFrame().Reset(false);
    // Snapping to whole pixels would make the text move in visible steps while the camera glides,
    // so it is off until the tween completes.
    SetLabelsSnapping(false);
}

// Undoes the locks and the label setting of StartFocusTween, then reports the screen as arrived,
// which also frees the arrow.
void GameOverScreen::OnFocusTweenComplete() {
    SetLabelsSnapping(true);
    LockPanels(false);
    GetFrame().SetIsLocked(false);
    HandleTransitionedIn();
}

void GameOverScreen::SetLabelsSnapping(bool value) {
    for (Label* label : labels) {
        label->SetAlignToPixel(value);
    }
}

void GameOverScreen::SetFocusTimer(float value) {
    focusTimer = value;
    Game& g = SubjectGame();
    // The camera follows a quadratic ease-out while the opacity stays linear. At 0.5 the eased
    // value is 0.75, so a game zoom of 1 heading for 1.6 stands at 1.45 and a tilt of 22.5 has
    // reached 16.875, but the alpha is 127.
    const float e = Easing::Evaluate(EaseType::QuadOut, value);
    const float z = g.GetZoom();
    CityView& view = g.View();
    view.SetZoom(z + e * (TargetZoom() - z));
    CityLayer& layer = g.GetCity().GetCityLayer();
    layer.SetRotation(-e * Rotation());
    // Without a focused station the zoom, tilt and fade still run, but the city is neither moved
    // nor given a new rotation origin.
    if (Station* station = Focus()) {
        const Vector2 anchor = station->Position() + FocusOffset();
        layer.SetRotationOrigin(anchor.x, anchor.y);
        // Reads the rotation set just above, so the order matters. Turning the scroll offset by
        // the negated angle makes up for the layer's tilt.
        const Vector2 scrolled = Vector2Extensions::GetRotatedVector(PositionScrollOffset(), -layer.rotation());
        // A straight blend from cityPosition at 0 to the station, with its offsets, at 1. Changing
        // cityPosition therefore changes where the way out ends.
        view.MoveTo(cityPosition + (anchor + scrolled - cityPosition) * e, true);
    }
    GetFrame().SetAlpha(static_cast<int>(value * 255.0f));
}

void GameOverScreen::Update(const TimeInterval& time) {
    EndScreen::Update(time);
    // A negative delay means nothing is pending. The countdown uses the unsynced time step and
    // returns to -1 after firing, so the block runs once per arrival.
    if (delay >= 0.0f) {
        delay -= time.UnsyncedDelta();
        if (delay <= 0.0f) {
            if (!hasExploded && Focus()) {
                Focus()->DoExplosion();
            }
            // Set even when there was no station to burst, so a later return does not set one off.
            hasExploded = true;
            GetFrame().SetIsVisible(true);
            delay = -1.0f;
        }
    }
}

void GameOverScreen::HandleTransitionedIn() {
    EndScreen::HandleTransitionedIn();
    float scale = 1.0f;
    // Replaces the point the camera came from with the game's default one, so a later way out ends
    // at the default view. The scale is required by the call and not used afterwards.
    SubjectGame().GetDefaultOffsetPosition(cityPosition, scale);
    if (scrollDownPanel) {
        scrollDownPanel->SetIsLocked(false);
    }
}

// Leaves in one of three ways: at once when no screen follows, by jumping the camera back when
// transitions are skipped, or by a tween that hides the screen at its end.
void GameOverScreen::HandleTransitionOut(UI::Screen* nextScreen) {
    EndScreen::HandleTransitionOut(nextScreen);
    InGameSounds::Schedule(UIEventType::ScreenTransitionOut, -1.0f, GameScreen::GameOver, nextScreen != nullptr);
    focusTween.Stop();
    if (!nextScreen) {
        // Cancels a pending burst that Update would otherwise still set off.
        delay = -1.0f;
        SetIsVisible(false);
        return;
    }
    if (InGameLayout::IsSkippingTransitions()) {
        SetFocusTimer(0.0f);
        SetIsVisible(false);
        return;
    }
    SetLabelsSnapping(false);
    LockPanels(true);
    focusTween = TweenManager::Instance().To(TWEEN_DURATION,
                                             TweenConfig()
                                                 .SetTarget(GetFrame().Watch(), this)
                                                 .FloatProp([this](float v) { SetFocusTimer(v); }, focusTimer, 0.0f)
                                                 .SetEaseType(EaseType::QuadInOut)
                                                 .SetDelay(std::max(0.0f, delay))
                                                 .OnComplete([this] {
                                                     SetIsVisible(false);
                                                     catharsisPanel->Reset(false);
                                                     buttonPanel->Reset(false);
                                                 }));
}

void GameOverScreen::HandleThemeChanged(const Theme* newTheme) {
    EndScreen::HandleThemeChanged(newTheme);
    theme = newTheme;
    buttonPanel->HandleThemeChanged(newTheme);
    catharsisPanel->HandleThemeChanged(newTheme);
    // The score panel does not exist until the first arrival, and the arrow exists only on mobile,
    // so both are tested.
    if (scorePanel) {
        scorePanel->HandleThemeChanged(newTheme);
    }
    if (scrollDownPanel) {
        scrollDownPanel->HandleThemeChanged(newTheme);
    }
}

void GameOverScreen::HandleOrientationChanged() {
    EndScreen::HandleOrientationChanged();
    const float s = InGameLayout::AspectScale();
    const Vector2 half = InGameLayout::HalfScreen();
    catharsisPanel->SetScale(InGameLayout::AspectRatioDelta());
    // The same corner formula as in the constructor, worked out again because the screen's half
    // size and aspect scale may have changed.
    catharsisPanel->SetPosition(Vector2((half.x - MARGIN) / s, -(half.y - MARGIN) / s));
}

// Arranges the panels for a scroll position, where 0 is the summary stop and 1 the button stop. In
// between, both sets are in the content so that one can slide out as the other slides in; at
// either end the set that is out of sight is removed. Devices without an arrow panel leave after
// the base call.
void GameOverScreen::UpdatePosition(Vector2 position, float percentage, bool overThreshold) {
    EndScreen::UpdatePosition(position, percentage, overThreshold);
    if (!scrollDownPanel || !scorePanel) {
        return;
    }
    if (overThreshold) {
        scrollDownPanel->SetIsLocked(true);
        scrollDownPanel->SetIsUpdating(true);
    }
    if (percentage > 0.0f) {
        PutInContent(*buttonPanel);
    }
    // Brings the summary and the arrow back as soon as the scroll leaves the button stop, where
    // they were taken out.
    if (percentage < 1.0f && !IsInContent(*scorePanel)) {
        PutInContent(*scorePanel);
        PutInContent(*scrollDownPanel);
    }
    if (percentage <= 0.0f) {
        TakeOutOfContent(*buttonPanel);
        PutInContent(*scorePanel);
        PutInContent(*scrollDownPanel);
    }
    if (percentage >= 1.0f) {
        TakeOutOfContent(*scorePanel);
        TakeOutOfContent(*scrollDownPanel);
        PutInContent(*buttonPanel);
        scrollDownPanel->Reset(true);
    }
    // Blends between the arrow's two resting places: from -280 to -130, halfway gives -205.
    scrollDownPanel->SetPosition(downButtonTopPosition * (1.0f - percentage) + downButtonBottomPosition * percentage);
}

void GameOverScreen::OnScrollStart() {
    // The buttons may still be out of the content when a scroll begins at the summary, so they are
    // added before they can slide into view.
    PutInContent(*buttonPanel);
    buttonPanel->SetIsLocked(true);
    // Updating is set apart from the lock: the buttons keep updating during a scroll unless the
    // whole frame is locked, as it is while the camera moves.
    buttonPanel->SetIsUpdating(!GetFrame().IsLocked());
    catharsisPanel->SetIsLocked(true);
    catharsisPanel->SetIsUpdating(true);
}

void GameOverScreen::OnScrollEnd() {
    buttonPanel->SetIsLocked(false);
    catharsisPanel->SetIsLocked(false);
    if (scrollDownPanel) {
        scrollDownPanel->SetIsLocked(false);
    }
}

void GameOverScreen::OnScrollDown(UI::Button*, const FTouch*) {
    if (ScrollPanel* scroll = GetScrollPanel()) {
        // Snap point 1 is the button stop; with a single snap point there is nowhere to go.
        if (scroll->GetNumSnapPoints() > 1) {
            scroll->ScrollToSnapPoint(1, 0.4f, false);
        }
        // Keeps the press that started the automatic scroll from also being read as a drag in the
        // same frame.
        IgnoreScrollInputThisFrame();
    }
}

void GameOverScreen::OnButtonPress(UI::Button*, const FTouch*) {
    IgnoreScrollInputThisFrame();
}

void GameOverScreen::OnContinueInEndless(UI::Button*, const FTouch*) {
    ContinueInMode(false);
}

void GameOverScreen::OnContinueInSandbox(UI::Button*, const FTouch*) {
    ContinueInMode(true);
}

void GameOverScreen::ContinueInMode(bool sandbox) {
    IgnoreScrollInputThisFrame();
    SetLabelsSnapping(false);
    Game& g = SubjectGame();
    // The sandbox is prepared right away because the camera needs its destination now: the centre
    // of the view at the city's end zoom replaces cityPosition, and the tween moves there. The
    // endless mode keeps the same city view and is set when the tween completes.
    if (sandbox) {
        g.SetMode(GameMode::SANDBOX);
        g.PrepareSandbox();
        const Rect r = g.View().GetLayerRectAtZoom(g.GetCity().Definition().EndZoom());
        cityPosition = r.Center();
    }
    // The way in may still be running, and two tweens must not drive the focus timer at once.
    focusTween.Stop();
    focusTween = TweenManager::Instance().To(TWEEN_DURATION,
                                             TweenConfig()
                                                 .SetTarget(GetFrame().Watch(), this)
                                                 .FloatProp([this](float v) { SetFocusTimer(v); }, focusTimer, 0.0f)
                                                 .SetEaseType(EaseType::QuadInOut)
                                                 .SetDelay(std::max(0.0f, delay))
                                                 .OnComplete([this, sandbox] {
                                                     if (!sandbox) {
                                                         SubjectGame().SetMode(GameMode::ZEN);
                                                     }
                                                     // The game stays over and locked until the camera is
                                                     // back; only then does play resume.
                                                     ContinueGame();
                                                 }));
    InGameSounds::Schedule(UIEventType::Transition, TWEEN_DURATION, GameScreen::None);
    InGameEffects::ConfigureVignette(1.0f, TWEEN_DURATION, 0.0f);
    InGameEffects::ConfigureBlur(0.0f, PostFx::MaskState::RETAIN, 1.0f, TWEEN_DURATION, 0.0f);
    // Stops a second choice from being made while the camera travels back.
    LockPanels(true);
    GetFrame().SetIsLocked(true);
    // The toolbar starts again for the continued game (a sandbox's stock is another); no achievement challenge
    // goes on into it.
    HudScreen* hud = HudScreen::Of(g);
    if (hud) {
        hud->GetAssetPanel().Restart();
    }
    if (IGameTips* tips = g.Tips()) {
        tips->Reset();
    }
    if (hud) {
        hud->UpdateChallengeModeButtonState(true);
    }
    g.ScheduleContinueEvent();
}

void GameOverScreen::ContinueGame() {
    Game& g = SubjectGame();
    // Done before the game is unlocked and its screen is cleared, so the screen has given up the
    // transforms by the time play resumes. The result may be null and is tested before use.
    HudScreen* hud = HandBackTransforms();
    g.SetIsOver(false);
    g.SetIsPaused(false);
    g.SetIsLocked(false);
    // SetFocusTimer left the origin at the station, and later rotations would otherwise turn about
    // that point.
    g.GetCity().GetCityLayer().SetRotationOrigin(0.0f, 0.0f);
    g.SetScreen(GameScreen::None);
    if (hud) {
        hud->Show(true);
    }
}

// Hides the HUD and locks the transforms, the panels and the frame before the base takes over, so
// no other button can act while the exit is under way.
void GameOverScreen::OnExit(UI::Button* button, const FTouch* touch) {
    if (HudScreen* hud = HudScreen::Of(SubjectGame())) {
        hud->Hide(false);
    }
    SetIsTransformLocked(true);
    LockPanels(true);
    GetFrame().SetIsLocked(true);
    EndScreen::OnExit(button, touch);
}
