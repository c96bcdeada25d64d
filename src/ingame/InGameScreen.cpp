/*
 * Builds the row of icon buttons in one panel and turns each button's press into a change of the
 * game's screen. A subclass calls BuildCatharsisPanel first; each transition in then settles which
 * buttons show, from the game's screens, its statistics and its replay, and places them. The
 * button pointers lead into the panel and hold only as long as it does, so a rebuild clears them
 * together. A countdown run by Update makes the help button pulse while the profile still asks for
 * its tip.
 */
#include "ingame/InGameScreen.h"

#include "base/BuildFlags.h"
#include "content/CityDefinition.h"
#include "content/UIConstants.h"
#include "ingame/InGameLayout.h"
#include "save/Profile.h"
#include "simulation/City.h"
#include "simulation/Game.h"
#include "simulation/Movie.h"
#include "simulation/common/TimeInterval.h"
#include "ui/Icon.h"
#include "ui/LabelButton.h"
#include "ui/Panel.h"

InGameScreen::InGameScreen(Game& owner, bool startsReplay)
    : UI::Screen(owner.GetCity().Definition().GetTheme()), subject(owner), canStartReplay(startsReplay) {
    AddToGame(owner);
}

InGameScreen::~InGameScreen() {
    // Release keeps the panel object, so after an earlier Release this is a second call on the
    // same panel, which must bear it.
    if (catharsisPanel) {
        catharsisPanel->Release();
    }
}

void InGameScreen::Release() {
    if (catharsisPanel) {
        catharsisPanel->Release();
    }
    UI::Screen::Release();
}

LabelButton* InGameScreen::AddCatharsisButton(Panel& panel, int iconType,
                                              void (InGameScreen::*handler)(UI::Button*, const FTouch*)) {
    if (!buttons.empty()) {
        // Every button shares the first one's row; their places are set at each transition in.
        panel.SetCursor(0.0f);
    }
    const ButtonFlags flags = BuildFlags::IsMobile ? ButtonFlags::XXLARGE : ButtonFlags::LARGE;
    auto icon = std::make_unique<Icon>(theme, static_cast<Icon::Type>(iconType), UI::Constants::PERSISTENT_WHITE, false,
                                       1.0f, 1);
    // Calling through a pointer to a virtual method reaches the override, so a subclass that
    // replaces OnCamera, for instance, gets the press without building its own button.
    LabelButton* button = panel.AddButton(
        std::move(icon), flags, nullptr,
        [this, handler](UI::Button* b, const FTouch* touch) { (this->*handler)(b, touch); }, 0.5f, 1);
    button->SignalPress.Connect([this](UI::Button* b, const FTouch* touch) { OnButtonPress(b, touch); });
    buttons.push_back(button);
    return button;
}

Panel& InGameScreen::BuildCatharsisPanel(bool showGuideButton) {
    if (catharsisPanel) {
        catharsisPanel->Release();
    }
    // The old pointers lead into the panel replaced below. A button that isn't built this time
    // stays null, which the later checks rely on, and the empty list marks the next button as the
    // first of its row.
    buttons.clear();
    cameraButton = movieButton = statisticsButton = faqButton = nullptr;
    catharsisPanel = std::make_unique<Panel>(theme, -1.0f, false, nullptr);
    Panel& panel = *catharsisPanel;
    // The order of these calls is the order of the row from its right end: camera, movie,
    // statistics, help.
    cameraButton = AddCatharsisButton(panel, static_cast<int>(Icon::Type::CAMERA), &InGameScreen::OnCamera);
    cameraButton->SetAudioProfile(UIAudioProfile::Picture);
    if (subject.DoesAllowMovies()) {
        movieButton = AddCatharsisButton(panel, static_cast<int>(Icon::Type::GIF), &InGameScreen::OnMovie);
        movieButton->SetAudioProfile(UIAudioProfile::Movie);
    }
    if (!BuildFlags::IsMobile) {
        statisticsButton =
            AddCatharsisButton(panel, static_cast<int>(Icon::Type::STATISTICS), &InGameScreen::OnStatistics);
        statisticsButton->SetAudioProfile(UIAudioProfile::Statistics);
    }
    // The platform's screen recording is unsupported here: no recording button.
    if (showGuideButton) {
        faqButton = AddCatharsisButton(panel, static_cast<int>(Icon::Type::FAQ), &InGameScreen::OnFAQ);
        faqButton->SetAudioProfile(UIAudioProfile::Picture);
    }
    panel.Build(1.0f, 1.0f);
    panel.SetScale(InGameLayout::AspectRatioDelta());
    return panel;
}

void InGameScreen::HandleTransitionIn(UI::Screen* previousScreen) {
    UI::Screen::HandleTransitionIn(previousScreen);
    // A value of -1 turns the pulses off; otherwise the first comes after the full three seconds.
    faqBounceTimer = Profile::Instance().IsTipRequired("FAQTip") ? FAQ_BUTTON_BOUNCE_DELAY : -1.0f;
    // A button opens its screen only where the game has it.
    if (cameraButton) {
        cameraButton->SetIsVisible(subject.GetScreen(GameScreen::Photo) != nullptr);
    }
    if (faqButton) {
        faqButton->SetIsVisible(subject.GetScreen(GameScreen::FAQ) != nullptr);
    }
    const bool hasStatistics = subject.GetScreen(GameScreen::Statistics) != nullptr;
    if (statisticsButton) {
        // Five counted days still hide the button; the sixth shows it.
        statisticsButton->SetIsVisible(hasStatistics && subject.Statistics().GetNumDays() > 5);
    }
    // Comes after the statistics button, whose visibility it reads. With a single replay frame the
    // movie button shows disabled beside a visible statistics button, and is hidden where there is
    // none, as on mobile.
    if (movieButton) {
        const bool hasMovieScreen = subject.GetScreen(GameScreen::Movie) != nullptr;
        if (hasMovieScreen && ReplayFrameCount() >= 2 && subject.DoesAllowMovies()) {
            movieButton->SetIsEnabled(true);
            movieButton->SetIsVisible(true);
        } else if (statisticsButton && statisticsButton->isVisible()) {
            // The row keeps its layout.
            movieButton->SetIsVisible(true);
            movieButton->SetIsEnabled(false);
        } else {
            movieButton->SetIsVisible(false);
        }
    }
    // Needs the visibility settled above, so it stays last.
    UpdateButtonPositions();
}

int InGameScreen::ReplayFrameCount() const {
    return subject.GetMovie().FrameCount();
}

void InGameScreen::UpdateButtonPositions() {
    float cursor = 0.0f;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        LabelButton* button = buttons[i];
        // A hidden button is passed over before the cursor moves, so it leaves no gap. Each
        // visible one moves the cursor left by 0.55 of its own width, 55 for a width of 100, and
        // keeps the y the panel gave it.
        if (!button->isVisible()) {
            continue;
        }
        const float w = button->Dimensions().width;
        const float x = i == 0 ? cursor : cursor - 0.55f * w;
        button->SetPosition(Vector2(x, button->GetPosition().y));
        cursor -= 0.55f * w;
    }
}

void InGameScreen::HandleTransitionedIn() {
    UI::Screen::HandleTransitionedIn();
    subject.RestoreZoom(false);
}

void InGameScreen::Update(const TimeInterval& time) {
    UI::Screen::Update(time);
    if (faqBounceTimer > 0.0f && faqButton) {
        faqBounceTimer -= time.UnsyncedDelta();
        // With 0.02 seconds left, a step of 0.05 takes the timer to -0.03 and the button pulses.
        // The timer must be refilled in the same step, because a value of 0 or less no longer
        // counts down.
        if (faqBounceTimer <= 0.0f) {
            faqButton->Pulse();
            faqBounceTimer = FAQ_BUTTON_BOUNCE_DELAY;
        }
    }
}

// Does nothing by default, so a subclass overrides it only if it cares about presses.
void InGameScreen::OnButtonPress(UI::Button*, const FTouch*) {}

void InGameScreen::OnCamera(UI::Button*, const FTouch*) {
    subject.SetScreen(GameScreen::Photo);
}

void InGameScreen::OnMovie(UI::Button*, const FTouch*) {
    subject.SetScreen(GameScreen::Movie);
}

void InGameScreen::OnStatistics(UI::Button*, const FTouch*) {
    subject.SetScreen(GameScreen::Statistics);
}

void InGameScreen::OnFAQ(UI::Button*, const FTouch*) {
    // Opening the help ends the pulses; the next transition in starts them again only if the
    // profile still requires the tip.
    faqBounceTimer = -1.0f;
    subject.SetScreen(GameScreen::FAQ);
}
