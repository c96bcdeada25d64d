/*
 * Lays out the challenge week as a row of day buttons, a score label under each and one
 * leaderboard panel above them. DailyChallenge owns the boards; the panel and the connections here
 * only refer to them, so both are dropped when SignalLeaderboardsReplacing is raised. Each
 * SignalChange runs UpdateDailyChallengeState, which makes the buttons when first possible,
 * attaches to the boards, fills in the scores and colours the days. Pressing a day swaps the
 * panel's board through ShowLeaderboard. RepositionButtons lays out the row and ends in
 * RepositionScores, which Update also repeats.
 */
#include "online/DailyChallengeLeaderboardScreen.h"

#include "base/DeviceVariable.h"
#include "content/Theme.h"
#include "content/UIConstants.h"
#include "framework/FContainer.h"
#include "framework/text/FontDatabase.h"
#include "menus/MenuLayout.h"
#include "online/DailyChallenge.h"
#include "online/leaderboards/Histogram.h"
#include "online/leaderboards/LeaderboardPanel.h"
#include "save/Profile.h"
#include "simulation/common/TimeInterval.h"
#include "text/Locale.h"
#include "text/LocaleDatabase.h"
#include "ui/ButtonContext.h"
#include "ui/Label.h"
#include "ui/LabelButton.h"
#include "ui/ScenePartition.h"

#include <algorithm>

namespace {

const DeviceVariable<float> PanelPosition(270.0f, 285.0f);
const DeviceVariable<float> Margin(9.0f, 20.0f);
constexpr float ButtonY = -300.0f;
// A button's bottom edge sits at -300 and a score's top edge at -304, which leaves a gap of 4.
constexpr float ScoreY = -304.0f;
// A day button's height and a gap above it.
constexpr float DayButtonRoom = 90.0f;

Font* DayScoreFont() {
    return BuildFlags::IsMobile ? FontDatabase::Helvetica30Bold : FontDatabase::Helvetica22;
}
Font* DayButtonFont() {
    return BuildFlags::IsMobile ? FontDatabase::Helvetica40Bold : FontDatabase::Helvetica30Bold;
}
// Smaller than DayButtonFont on mobile only; elsewhere both are Helvetica30Bold and the fallback
// in RepositionButtons changes nothing.
Font* DayButtonBackupFont() {
    return FontDatabase::Helvetica30Bold;
}

// Without a current locale the row runs left to right.
bool RightToLeft() {
    const std::shared_ptr<const Locale>& locale = LocaleDatabase::Instance().CurrentLocale();
    return locale && locale->TextDirection() == TextDirection::RIGHT_TO_LEFT;
}

} // namespace

std::unique_ptr<MenuScreen> DailyChallengeLeaderboardScreen::Create(Menu& menu, const MenuScreenPlace&) {
    return std::make_unique<DailyChallengeLeaderboardScreen>(menu);
}

DailyChallengeLeaderboardScreen::DailyChallengeLeaderboardScreen(Menu& menu)
    : MenuScreen(menu), buttonContext(std::make_unique<ButtonContext>()) {
    SetBackOption(MenuOption::DailyChallenge, CardinalDirection::SOUTH, KeyCode::Escape);
    buttonPanel = std::make_unique<FContainer>();
    const int detail = CurrentPartition(&Scene::MenuDetailPartitionId);
    // The score labels exist from here on whatever the service's state, so SetLeaderboardScoreText
    // writes to them without a null check. The day buttons come later, in
    // UpdateDailyChallengeState.
    for (std::unique_ptr<Label>& score : dayScores) {
        score = std::make_unique<Label>(theme, LocalizedString(nullptr, ""), DayScoreFont(), UI::Constants::BLACK,
                                        TextJustification::DontBreak, -1.0f, detail, 1);
        score->SetAnchor(0.0f, 1.0f);
        score->SetPosition(0.0f, ScoreY);
        buttonPanel->AddChild(score.get());
    }
    GetFrame().AddChild(buttonPanel.get());

    leaderboardPanel = std::make_unique<LeaderboardPanel>(theme, nullptr);
    leaderboardPanel->Build(0.5f, 1.0f);
    leaderboardPanel->SetPosition(0.0f, PanelPosition);
    // The table, its filter buttons under it and the day buttons must not meet: a panel taller than the room
    // above the day buttons is drawn smaller.
    const float needed = LeaderboardPanel::MODE_BUTTON_MARGIN + leaderboardPanel->HeaderRowHeight() +
                         (LeaderboardPanel::MaxNumRows + 2.0f) * leaderboardPanel->EntryRowHeight();
    // The two panel positions give 270 + 300 - 90 = 480 or 285 + 300 - 90 = 495. A panel that
    // needs 600 in a room of 480 is scaled to 0.8.
    const float room = PanelPosition - ButtonY - DayButtonRoom;
    if (needed > room && needed > 0.0f) {
        leaderboardPanel->SetScale(room / needed);
    }
    GetFrame().AddChild(leaderboardPanel.get());

    SetScale(0.7f);
    SetPosition(Vector2(1300.0f, 600.0f));
    SetRotation(45.0f);

    // Takes up the service's present state first, since the signal connected next reports only
    // later changes.
    UpdateDailyChallengeState();
    challengeConnection = DailyChallenge::Instance().SignalChange.Connect(
        [this](DailyChallenge& challenge) { OnDailyChallengeChange(challenge); });
    replacingConnection =
        DailyChallenge::Instance().SignalLeaderboardsReplacing.Connect([this](DailyChallenge&) { OnLeaderboardsReplacing(); });
    // Comes after the panel is built, because HandleLocaleChanged uses it without a null check.
    LocaleDatabase::Instance().AddLocalizedObject(*this);
}

// The old boards still exist at this point; later the panel's pointer would dangle. The emptied
// panel also lets the next UpdateDailyChallengeState show the new current board.
void DailyChallengeLeaderboardScreen::OnLeaderboardsReplacing() {
    leaderboardPanel->SetLeaderboard(nullptr, -1);
    for (Connection& connection : boardConnections) {
        connection.Disconnect();
    }
    // The new week's boards are attached in their turn, so that their scores reach the labels too.
    attachedToLeaderboards = false;
}

// The locale database refers to this object and the signal handlers capture it, so all of them are
// undone before the members go.
DailyChallengeLeaderboardScreen::~DailyChallengeLeaderboardScreen() {
    LocaleDatabase::Instance().RemoveLocalizedObject(*this);
    challengeConnection.Disconnect();
    replacingConnection.Disconnect();
    for (Connection& connection : boardConnections) {
        connection.Disconnect();
    }
}

// Runs in the constructor and on every change of the service, so each step must bear repeating.
// UnknownCity and Unavailable reach the button and panel steps but not the recolouring at the end.
void DailyChallengeLeaderboardScreen::UpdateDailyChallengeState() {
    DailyChallenge& challenge = DailyChallenge::Instance();
    const DailyChallengeState state = challenge.State();
    if (state != DailyChallengeState::PollingWebsite) {
        if (state == DailyChallengeState::PollingLeaderboard) {
            for (int i = 0; i < DayCount; ++i) {
                Leaderboard* board = challenge.GetLeaderboard(i);
                SetLeaderboardScoreText(board);
                // Only days up to today are listened to: with DayIndex 2, boards 0, 1 and 2. The
                // flag keeps repeated changes in this state from connecting twice, until
                // OnLeaderboardsReplacing clears it.
                if (!attachedToLeaderboards && board != nullptr && i <= challenge.DayIndex()) {
                    boardConnections[static_cast<std::size_t>(i)] =
                        board->SignalChange.Connect([this](Leaderboard& b) { SetLeaderboardScoreText(&b); });
                }
            }
            attachedToLeaderboards = true;
        }
        const std::shared_ptr<const Locale>& locale = LocaleDatabase::Instance().CurrentLocale();
        for (int i = 0; i < DayCount; ++i) {
            std::unique_ptr<LabelButton>& button = dayButtons[static_cast<std::size_t>(i)];
            // Buttons already made are kept. Without a locale there is no day label to give them,
            // so they wait for a later change.
            if (button || !locale) {
                continue;
            }
            // Anchored at its bottom edge, so that the day's score hangs just below it.
            button = std::make_unique<LabelButton>(theme, StringKey(locale->GetDayLabel(i)), DayButtonFont(),
                                                   UI::Constants::WHITE, theme->UiGreyColor(), nullptr, 0.5f, 0.0f,
                                                   buttonContext.get(), 1);
            button->SetIsRadio(true);
            button->SignalRelease.Connect([this](UI::Button* pressed, const FTouch*) { OnDayButton(pressed); });
            button->SetPosition(0.0f, ButtonY);
            buttonPanel->AddChild(button.get());
        }
        RepositionButtons();
        // Fills only an empty panel, so that a change of state does not take the player away from
        // a day they chose.
        if (leaderboardPanel->GetLeaderboard() == nullptr && challenge.GetCurrentLeaderboard() != nullptr) {
            ShowLeaderboard(challenge.GetCurrentLeaderboard());
            leaderboardPanel->RefreshLeaderboard();
        }
    }
    // While the website is polled the scores are blanked, but the buttons and the panel stay as
    // they are.
    if (state == DailyChallengeState::PollingWebsite) {
        for (std::unique_ptr<Label>& score : dayScores) {
            score->SetPlainText(LocalizedString(nullptr, ""));
        }
    }
    if (state == DailyChallengeState::PollingLeaderboard || state == DailyChallengeState::WaitingOnPlatform ||
        state == DailyChallengeState::AlreadyPlayed || state == DailyChallengeState::NotYetPlayed) {
        for (int i = 0; i < DayCount; ++i) {
            SetLeaderboardScoreText(challenge.GetLeaderboard(i));
            LabelButton* button = dayButtons[static_cast<std::size_t>(i)].get();
            if (!button) {
                continue;
            }
            const int today = challenge.DayIndex();
            // With today at 2, buttons 0 to 2 can be pressed and 3 to 6 cannot.
            button->SetIsEnabled(i <= today);
            if (i < today) {
                button->SetBackgroundColor(std::optional<CircadianColor>(UI::Constants::BLACK));
            } else if (i == today) {
                button->SetBackgroundColor(std::optional<CircadianColor>(UI::Constants::GREEN));
            } else {
                button->SetBackgroundColor(std::optional<CircadianColor>(theme->UiGreyColor()));
            }
        }
    }
}

// Writes the player's score for the board's day under that day's button. The board's own local
// entry comes first, then the result stored in the profile; with neither, the label keeps its
// text.
void DailyChallengeLeaderboardScreen::SetLeaderboardScoreText(Leaderboard* board) {
    if (board == nullptr || !board->DailyChallengeId()) {
        return;
    }
    DailyChallenge& challenge = DailyChallenge::Instance();
    const LeaderboardEntry* local = board->GetLocalEntry();
    const DailyChallengeResult* result = Profile::Instance().GetDailyChallengeResult(*board->DailyChallengeId());
    if (local == nullptr && result == nullptr) {
        return;
    }
    // The label is found by the board's position in the week. A board of a day after today matches
    // nothing and changes nothing.
    for (int i = 0; i <= challenge.DayIndex() && i < DayCount; ++i) {
        if (challenge.GetLeaderboard(i) != board) {
            continue;
        }
        int score = 0;
        if (local != nullptr) {
            score = local->Score;
        } else {
            // The result is not null here, as the early return above leaves at least one of the
            // two.
            score = result->Score;
            board->AddLocalScore(score); // so that the panel shows it
        }
        const std::shared_ptr<const Locale>& locale = LocaleDatabase::Instance().CurrentLocale();
        if (locale) {
            dayScores[static_cast<std::size_t>(i)]->SetPlainText(LocalizedString(locale, locale->FormatNumber(score)));
        }
    }
}

// Gives the buttons one common width and centres the row on x = 0. With a width of 100 and a
// margin of 9 the row is 7 * 100 + 6 * 9 = 754 wide, and the centres run from -327 to 327 in steps
// of 109.
void DailyChallengeLeaderboardScreen::RepositionButtons() {
    if (!dayButtons[0]) {
        return;
    }
    const auto widest = [this] {
        float w = 0.0f;
        for (const auto& button : dayButtons) {
            if (button) {
                w = std::max(w, button->Dimensions().width);
            }
        }
        return w;
    };
    for (const auto& button : dayButtons) {
        if (button) {
            // The minimum width and font of an earlier layout are undone first, so that they do
            // not distort the measurement.
            button->SetMinWidth(0.0f);
            button->SetFont(DayButtonFont());
        }
    }
    float w = widest();
    // The full width in this screen's own units, less six gaps and a margin at each end, shared
    // among seven buttons.
    const float available = (MenuLayout::HalfWidth() * 2.0f / Scale() - 8.0f * Margin) / DayCount;
    if (w > available) {
        for (const auto& button : dayButtons) {
            if (button) {
                button->SetFont(DayButtonBackupFont());
            }
        }
        w = widest();
    }
    // If the backup font is still too wide, the common minimum stops at the available width.
    w = std::min(w, available);
    const bool rtl = RightToLeft();
    for (int i = 0; i < DayCount; ++i) {
        LabelButton* button = dayButtons[static_cast<std::size_t>(i)].get();
        if (!button) {
            continue;
        }
        button->SetMinWidth(w);
        // In a right-to-left locale day 0 gets order 6 and stands at the far right.
        const int order = rtl ? DayCount - 1 - i : i;
        const float x = -(DayCount * w + (DayCount - 1) * Margin) / 2.0f + w / 2.0f + order * (w + Margin);
        button->SetPosition(x, ButtonY);
    }
    RepositionScores();
}

// Lines up each score with its button's left edge, or its right edge in a right-to-left locale.
// The edge follows the button's scale: a width of 100 at scale 1.1 puts it 55 from the centre.
void DailyChallengeLeaderboardScreen::RepositionScores() {
    const bool rtl = RightToLeft();
    for (int i = 0; i < DayCount; ++i) {
        LabelButton* button = dayButtons[static_cast<std::size_t>(i)].get();
        Label* score = dayScores[static_cast<std::size_t>(i)].get();
        if (!button || !score) {
            continue;
        }
        const float half = button->Dimensions().width * button->scale() / 2.0f;
        score->SetX(rtl ? button->x() + half : button->x() - half);
        score->SetAnchor(rtl ? 1.0f : 0.0f, 1.0f);
        score->SetScale(button->scale());
    }
}

// Requests scores and histograms for today and the days before, then selects and shows today.
// Before the first document DayIndex is -1: the loop does not run, no button is selected and
// ShowLeaderboard gets null.
void DailyChallengeLeaderboardScreen::HandleTransitionIn(UI::Screen* previousScreen) {
    MenuScreen::HandleTransitionIn(previousScreen);
    DailyChallenge& challenge = DailyChallenge::Instance();
    for (int i = 0; i <= challenge.DayIndex() && i < DayCount; ++i) {
        if (Leaderboard* board = challenge.GetLeaderboard(i)) {
            board->DownloadScores(false);
            board->GetHistogram().RequestData();
        }
    }
    if (LabelButton* today = challenge.DayIndex() >= 0 ? DayButton(challenge.DayIndex()) : nullptr) {
        buttonContext->OnRadioSelect(today);
        today->SetIsSelected(true);
    }
    ShowLeaderboard(challenge.GetCurrentLeaderboard());
}

// The score passed on comes from the profile, not from the board; it is -1 without a board, a
// challenge id or a stored result.
void DailyChallengeLeaderboardScreen::ShowLeaderboard(Leaderboard* board) {
    const DailyChallengeResult* result =
        board && board->DailyChallengeId() ? Profile::Instance().GetDailyChallengeResult(*board->DailyChallengeId())
                                           : nullptr;
    leaderboardPanel->SetLeaderboard(board, result ? result->Score : -1);
}

// Finds the day by comparing button addresses; an unknown button does nothing. Only the histogram
// is requested, since HandleTransitionIn has already asked for the scores.
void DailyChallengeLeaderboardScreen::OnDayButton(UI::Button* button) {
    DailyChallenge& challenge = DailyChallenge::Instance();
    for (int i = 0; i < DayCount; ++i) {
        if (dayButtons[static_cast<std::size_t>(i)].get() != button) {
            continue;
        }
        Leaderboard* board = challenge.GetLeaderboard(i);
        ShowLeaderboard(board);
        if (board) {
            board->GetHistogram().RequestData();
        }
        leaderboardPanel->RefreshLeaderboard();
        return;
    }
}

void DailyChallengeLeaderboardScreen::Update(const TimeInterval& time) {
    MenuScreen::Update(time);
    buttonContext->Update();
    leaderboardPanel->Update(time);
    // Comes last, so that the labels follow any position or scale the buttons took earlier in this
    // frame.
    RepositionScores();
}

void DailyChallengeLeaderboardScreen::HandleTransitionedIn() {
    leaderboardPanel->RefreshLeaderboard();
}

void DailyChallengeLeaderboardScreen::HandleThemeChanged(const Theme* newTheme) {
    MenuScreen::HandleThemeChanged(newTheme);
    leaderboardPanel->HandleThemeChanged(newTheme);
    leaderboardPanel->RefreshLeaderboard();
}

// Day names may change in width and the reading direction may turn, so the row is measured and
// ordered anew.
void DailyChallengeLeaderboardScreen::HandleLocaleChanged(const Locale&) {
    RepositionButtons();
    leaderboardPanel->RefreshLeaderboard();
}

void DailyChallengeLeaderboardScreen::OnDailyChallengeChange(DailyChallenge&) {
    UpdateDailyChallengeState();
}

void DailyChallengeLeaderboardScreen::Release() {
    // The service's signals are cut before the panel is released, so that neither handler can
    // reach it afterwards.
    challengeConnection.Disconnect();
    replacingConnection.Disconnect();
    leaderboardPanel->Release();
    MenuScreen::Release();
}
