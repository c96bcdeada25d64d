/*
 * Builds, places and answers the challenge overlays of a running game. A screen starts hidden;
 * HandleTransitionIn shows it and calls BuildScreen, which discards the old panel, adds the title,
 * the checkboxes and the buttons, and lets PlacePanel fit the result to the window. Picking a
 * checkbox only records selectedAchievement; the game's active definition changes in the button
 * handlers, which then close the screen with SetScreen(GameScreen::None). Panel, title and list
 * are separate members, and the panel refers to the other two, so RemovePanel takes them down in a
 * fixed order.
 */
#include "online/achievements/InGameAchievementScreens.h"

#include "base/BuildFlags.h"
#include "content/AchievementDatabase.h"
#include "content/AchievementDefinition.h"
#include "content/CityDefinition.h"
#include "content/UIConstants.h"
#include "framework/Corvane.h"
#include "framework/FScreen.h"
#include "framework/Scene.h"
#include "framework/text/Font.h"
#include "framework/text/FontDatabase.h"
#include "ingame/InGameLayout.h"
#include "platform/Platform.h"
#include "simulation/AchievementHelperSystem.h"
#include "simulation/City.h"
#include "simulation/Game.h"
#include "text/Locale.h"
#include "text/LocaleDatabase.h"
#include "ui/ButtonContext.h"
#include "ui/Frame.h"
#include "ui/Label.h"
#include "ui/LabelButton.h"
#include "ui/OutlineIconCheckbox.h"
#include "ui/Panel.h"
#include "ui/UISizes.h"

#include <algorithm>
#include <initializer_list>
#include <optional>

namespace {

// Without a current scene there is no partition to ask for, and -1 is used instead.
int DetailPartition() {
    return Scene::Current() ? Scene::Current()->MenuDetailPartitionId() : -1;
}

// The title, placed as on the front end: a quarter of its width right, less a twelfth, under a line of its own
// height, and two more below it.
std::unique_ptr<Label> AddTitle(const Theme* theme, Panel& panel, StringId text, Font* font) {
    auto title = std::make_unique<Label>(theme, StringKey(text), font, UI::Constants::BLACK,
                                         TextJustification::DontBreak, -1.0f, DetailPartition(), 1);
    title->SetAnchor(0.5f, 0.5f);
    const Rect rect = title->textRect();
    // The cursor counts downwards while the label's y is its negative. With a cursor of 0 and a
    // title 240 wide and 40 high, the label lands at (60 - 20, -40) = (40, -40) and the cursor
    // ends at 120, where the next widget starts.
    panel.SetCursor(panel.Cursor() + rect.height);
    panel.AddLabel(*title, Vector2(rect.width / 4.0f - rect.width / 12.0f, -panel.Cursor()));
    panel.SetCursor(panel.Cursor() + 2.0f * rect.height);
    return title;
}

ButtonFlags OverlayButtonFlags() {
    return BuildFlags::IsMobile ? ButtonFlags::TINY : ButtonFlags::MEDIUMLARGE;
}

// Grows `box` (in the panel's units) by the rectangle `local` of `node`, a widget inside the panel.
void Extend(std::optional<Rect>& box, Panel& panel, FNode& node, const Rect& local) {
    // Two opposite corners are enough, because the minimum and maximum below sort out which is
    // which, even if the conversion turns an axis round.
    for (const Vector2 corner : {Vector2(local.x, local.y), Vector2(local.x + local.width, local.y + local.height)}) {
        const Vector2 p = panel.GlobalToLocal(node.LocalToGlobal(corner));
        // The first point starts an empty box at its own place; starting from (0, 0) would wrongly
        // pull the origin in. Corners (2, 3) and (5, 1) give first (2, 3, 0, 0) and then (2, 1, 3,
        // 2).
        if (!box) {
            box = Rect(p.x, p.y, 0.0f, 0.0f);
            continue;
        }
        // All four edges are worked out before the box is overwritten, since each depends on its
        // old values.
        const float left = std::min(box->x, p.x);
        const float bottom = std::min(box->y, p.y);
        const float right = std::max(box->x + box->width, p.x);
        const float top = std::max(box->y + box->height, p.y);
        *box = Rect(left, bottom, right - left, top - bottom);
    }
}

// What the panel's widgets cover, in its own units: the title, the checkboxes with their descriptions and marks,
// and the buttons.
std::optional<Rect> ContentBox(Panel& panel, Label* title, const AchievementList& list,
                               std::initializer_list<LabelButton*> buttons) {
    std::optional<Rect> box;
    if (title) {
        Extend(box, panel, *title, title->textRect());
    }
    for (OutlineIconCheckbox* checkbox : list.buttons) {
        Extend(box, panel, *checkbox, checkbox->Dimensions());
    }
    for (Label* label : list.labels) {
        Extend(box, panel, *label, label->textRect());
    }
    for (const std::unique_ptr<Icon>& mark : list.marks) {
        // The mark's rectangle is laid around its own origin: a size of 20 gives -10 to 10 both
        // ways.
        const float half = mark->Size() / 2.0f;
        Extend(box, panel, *mark, Rect(-half, -half, 2.0f * half, 2.0f * half));
    }
    for (LabelButton* button : buttons) {
        if (button) {
            Extend(box, panel, *button, button->Dimensions());
        }
    }
    // Still empty when there was no widget to measure, which PlacePanel tests for.
    return box;
}

// Builds the panel and puts it in the frame: its left edge half the first checkbox's width left of the middle.
// A list taller or wider than the window (a short 16:9 window, a long list, long descriptions) is scaled down to
// fit inside the screen's margins and kept whole on screen.
void PlacePanel(UI::Screen& screen, Panel& panel, Label* title, const AchievementList& list,
                std::initializer_list<LabelButton*> buttons) {
    panel.Build(0.0f, 0.5f);
    // With no checkboxes the width counts as 0 and the panel's x is simply the middle.
    const float firstWidth = list.buttons.empty() ? 0.0f : list.buttons.front()->Dimensions().width;
    screen.GetFrame().AddPanel(panel, Vector2(-firstWidth / 2.0f, 0.0f));
    // The box is measured at scale 1, so that the sums below can multiply it by the new scale
    // exactly once.
    panel.SetScale(1.0f);
    const std::optional<Rect> box = ContentBox(panel, title, list, buttons);
    // Leaving here keeps the panel at scale 1 and at the position it was added with. The size test
    // also keeps the divisions below from dividing by zero.
    if (!box || !Corvane::screen || box->width <= 0.0f || box->height <= 0.0f) {
        return;
    }
    // The window in the frame's units, less the margins.
    UI::Frame& frame = screen.GetFrame();
    // Two opposite window corners are converted and then sorted by minimum and maximum, so nothing
    // here depends on which way the frame's y axis runs compared with the screen's.
    const Vector2 a = frame.ScreenToLocal(Vector2(0.0f, 0.0f));
    const Vector2 b = frame.ScreenToLocal(Vector2(Corvane::screen->pixelWidth, Corvane::screen->pixelHeight));
    const float margin = UI::Screen::MARGIN;
    const float left = std::min(a.x, b.x) + margin;
    const float right = std::max(a.x, b.x) - margin;
    const float bottom = std::min(a.y, b.y) + margin;
    const float top = std::max(a.y, b.y) - margin;
    // The margins can use up a very small window; there is then no room to fit anything into, and
    // a scale worked out from it would be zero or negative.
    if (right <= left || top <= bottom) {
        return;
    }
    // The tighter direction decides, and 1 as a limit means that a small list is never enlarged.
    // With 600 by 900 free (height by width) and a box 800 high and 1000 wide, the choice is
    // between 1, 0.75 and 0.9, giving 0.75.
    const float scale = std::min({1.0f, (top - bottom) / box->height, (right - left) / box->width});
    panel.SetScale(scale);
    // The y set below brings the scaled box's middle to the window's. For a window from -300 to
    // 300, a box from y -700 to 100 and a scale of 0.75, the box's middle is -300, so y becomes 0
    // + 225 and the content spans -300 to 300.
    Vector2 position(-firstWidth / 2.0f, 0.0f);
    // Centred up and down; moved in from the sides only as far as it must.
    position.y = (top + bottom) / 2.0f - (box->y + box->height / 2.0f) * scale;
    const float contentLeft = position.x + box->x * scale;
    const float contentRight = position.x + (box->x + box->width) * scale;
    // One shift is enough: the scale has already made the content no wider than the room, so
    // moving it in from one side does not push it out at the other.
    if (contentRight > right) {
        position.x -= contentRight - right;
    } else if (contentLeft < left) {
        position.x += left - contentLeft;
    }
    panel.SetPosition(position);
}

} // namespace

// ---- InGameAchievementScreen ----------------------------------------------------------------------------------

Font* InGameAchievementScreen::AchievementCheckboxFont() {
    return BuildFlags::IsMobile ? FontDatabase::Helvetica19 : FontDatabase::Helvetica15;
}

Font* InGameAchievementScreen::TitleFont() {
    return BuildFlags::IsMobile ? FontDatabase::Helvetica30Bold : FontDatabase::Helvetica45Bold;
}

// Keeps a reference to the city's definition, not a copy, so the definition must outlive the
// screen. It stays hidden until HandleTransitionIn.
InGameAchievementScreen::InGameAchievementScreen(Game& owner)
    : BlurredInGameScreen(owner), city(owner.GetCity().Definition()) {
    SetIsVisible(false);
}

// The frame was given the panel by reference, so the panel must be taken out before the members
// are destroyed. After Release this second call finds no panel and skips the frame.
InGameAchievementScreen::~InGameAchievementScreen() {
    RemovePanel();
}

// Our panel leaves the frame before the base class does its own release, because RemovePanel still
// needs GetFrame().
void InGameAchievementScreen::Release() {
    RemovePanel();
    BlurredInGameScreen::Release();
}

void InGameAchievementScreen::RemovePanel() {
    // The panel goes first: it holds pointers to the list's widgets.
    if (achievementPanel) {
        GetFrame().RemovePanel(*achievementPanel, false);
        achievementPanel.reset();
    }
    list.Clear();
    title.reset();
    // The buttons belonged to the panel and are gone with it; the null lets the checkbox handler
    // tell that there is no button to update.
    playButton = nullptr;
    abandonButton = nullptr;
}

const std::vector<const AchievementDefinition*>& InGameAchievementScreen::AchievementsForCity() {
    // The list is built once and then reused, and the returned reference is to the member itself.
    // An empty list is looked up again on the next call.
    if (!achievementsForCity.empty() && achievementsForCity.front()->CityId() == city.Id()) {
        return achievementsForCity;
    }
    achievementsForCity.clear();
    const AchievementDatabase& database = AchievementDatabase::Instance();
    const std::optional<std::string>& base = city.BaseCityId();
    for (int i = 0; i < database.Count(); ++i) {
        const AchievementDefinition* a = database.Item(i);
        // The base id must be non-empty, or an empty one would match achievements that carry an
        // empty city id.
        if (a->CityId() == city.Id() || (base && !base->empty() && a->CityId() == *base)) {
            achievementsForCity.push_back(a);
        }
    }
    const std::shared_ptr<const Locale>& locale = LocaleDatabase::Instance().CurrentLocale();
    Font* font = AchievementCheckboxFont();
    auto width = [&locale, font](const AchievementDefinition* a) {
        // Without a locale or a font every width is 0, and the stable sort then leaves the
        // database order as it is.
        if (!locale || !font) {
            return 0.0f;
        }
        // A user-made achievement has no text key: its own description is measured.
        if (a->IsUgc()) {
            return font->GetTextWidth(*locale, a->CustomDescription().Text());
        }
        // An achievement without a description key measures 0 and so comes before those with text.
        const std::optional<StringId> key = a->Description();
        return key ? font->GetTextWidth(*locale, locale->GetString(StringKey(*key)).Text()) : 0.0f;
    };
    // Widths are measured once per achievement up front, so the sort compares plain numbers and
    // does not measure text at each comparison.
    std::vector<std::pair<float, const AchievementDefinition*>> measured;
    for (const AchievementDefinition* a : achievementsForCity) {
        measured.emplace_back(width(a), a);
    }
    // The sort must be stable to keep database order among equal widths: widths 120, 80, 120 give
    // the second, then the first, then the third.
    std::stable_sort(measured.begin(), measured.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < measured.size(); ++i) {
        achievementsForCity[i] = measured[i].second;
    }
    return achievementsForCity;
}

void InGameAchievementScreen::HandleTransitionIn(UI::Screen* previousScreen) {
    BlurredInGameScreen::HandleTransitionIn(previousScreen);
    SetIsVisible(true);
    BuildScreen();
    // Only the line height is multiplied by the aspect factor; the 4 is added afterwards. A line
    // height of 50 and a factor of 1.2 give 60 + 4 = 64.
    const float size = UI::FallbackLineHeight(FontDatabase::Helvetica45Bold) * InGameLayout::AspectRatioDelta() + 4.0f;
    ConfigureBackButton(CardinalDirection::WEST, KeyCode::Escape, 1, size, KeyCode::Tab);
}

void InGameAchievementScreen::HandleOrientationChanged() {
    BlurredInGameScreen::HandleOrientationChanged();
}

Vector2 InGameAchievementScreen::BackPosition() const {
    // An in-game screen's frame is in screen points (only the menu layer is scaled by the aspect scale).
    const Vector2 safe =
        Platform::HasInstance() ? Platform::Instance().GetSafeAreaOffset(CardinalDirection::WEST) : Vector2();
    // Positions count from the middle of the screen, so minus half the width is the left edge and
    // plus half the height the top. With a half screen of (400, 300), no safe-area offset, a back
    // panel 60 by 40 and a margin of 10, the result is (-400 + 60 + 13, 300 - 20 - 8) = (-327,
    // 272). A missing back panel counts as size 0.
    const Vector2 half = InGameLayout::HalfScreen();
    const Panel* back = BackPanel();
    const float width = back ? back->Width() : 0.0f;
    const float height = back ? back->Dimensions().height : 0.0f;
    return Vector2(safe.x - half.x + width + UI::Screen::MARGIN + 3.0f,
                   half.y - height / 2.0f - (UI::Screen::MARGIN - 2.0f));
}

// The active definition is not touched, so a pick that was not confirmed with Play is dropped;
// BuildScreen sets the selection back to the running challenge next time.
void InGameAchievementScreen::OnBack(UI::Button*, const FTouch*) {
    SubjectGame().SetScreen(GameScreen::None);
}

void InGameAchievementScreen::Update(const TimeInterval&) {
    // The context is made in BuildScreen, so there is none until the screen has first been built.
    if (buttonContext) {
        buttonContext->Update();
    }
}

// Starts from nothing each time, so it can be called again on a screen that is already built.
// PlacePanel has to come last, since it measures every widget added or moved here.
void InGameAchievementScreen::BuildScreen() {
    RemovePanel();
    Game& subject = SubjectGame();
    const Theme* screenTheme = GetTheme();
    achievementPanel = std::make_unique<Panel>(screenTheme, -1.0f, false, nullptr);
    Panel& panel = *achievementPanel;
    title = AddTitle(screenTheme, panel, StringId::CHALLENGE, TitleFont());
    buttonContext = std::make_unique<ButtonContext>();

    // Null when no challenge is running; then no label is dimmed and Abandon starts disabled.
    const AchievementDefinition* challenge = subject.ActiveAchievementModeDefinition();
    AchievementScreen::AddAchievementsToPanel(
        screenTheme, panel, AchievementsForCity(),
        [this](const AchievementDefinition& a) { return CreateAchievementModeStartDelegate(a); },
        buttonContext.get(), challenge, AchievementCheckboxFont(), list, &subject);
    // Starting from the running challenge means that pressing Play without picking anything
    // changes nothing in the game.
    selectedAchievement = challenge;
    if (challenge) {
        const std::vector<const AchievementDefinition*>& shown = AchievementsForCity();
        // Relies on label i describing achievement i, which holds because the panel was filled
        // from the same sorted list. Both sizes are tested so that a shorter list ends the loop.
        for (std::size_t i = 0; i < list.labels.size() && i < shown.size(); ++i) {
            if (shown[i] != challenge) {
                list.labels[i]->SetOpacity(AchievementScreen::DIM_LABEL_OPACITY);
                list.labels[i]->UpdateColor();
            }
        }
    }

    const ButtonFlags flags = OverlayButtonFlags();
    playButton = panel.AddButton(
        StringKey(StringId::PLAY), flags,
        std::make_unique<Icon>(screenTheme, CardinalDirection::EAST, UI::Constants::BLACK, -1.0f, 1),
        std::make_unique<Icon>(screenTheme, Icon::Type::ACHIEVEMENT, UI::Constants::PERSISTENT_WHITE, false, -1.0f, 1),
        UI::Constants::GREEN, [this](UI::Button* b, const FTouch* t) { OnPlay(b, t); }, 0.0f, KeyCode::Return, 1);
    playButton->SetAudioProfile(UIAudioProfile::StartGame);
    abandonButton = panel.AddButton(
        StringKey(StringId::ABANDON_CHALLENGE), flags,
        std::make_unique<Icon>(screenTheme, CardinalDirection::SOUTH, UI::Constants::BLACK, -1.0f, 1),
        std::make_unique<Icon>(screenTheme, Icon::Type::CROSS, UI::Constants::PERSISTENT_WHITE, false, -1.0f, 1),
        UI::Constants::ERROR_RED, [this](UI::Button* b, const FTouch* t) { OnAbandon(b, t); }, 0.0f, KeyCode::None,
        1);
    // Both buttons move by the same amount, a fifth of Play's width, whatever the width of
    // Abandon: a Play button 200 wide shifts both by 40.
    const float shift = playButton->Dimensions().width / 5.0f;
    for (LabelButton* button : {playButton, abandonButton}) {
        button->SetX(button->x() - shift);
    }
    abandonButton->SetIsEnabled(selectedAchievement != nullptr);
    PlacePanel(*this, panel, title.get(), list, {playButton, abandonButton});
}

// The handler keeps the screen's pointer and the definition's address, so both must live as long
// as the checkbox can call it.
std::function<void(Checkbox*)> InGameAchievementScreen::CreateAchievementModeStartDelegate(
    const AchievementDefinition& achievement) {
    const AchievementDefinition* chosen = &achievement;
    return [this, chosen](Checkbox* checkbox) {
        // Pressing the ticked box would untick it. Ticking it again makes the boxes act as a
        // single choice that can be moved to another box but not cleared.
        if (!checkbox->IsChecked()) {
            checkbox->SetIsChecked(true);
        }
        selectedAchievement = chosen;
        // There is no Abandon button while BuildScreen is still adding the checkboxes, nor after
        // RemovePanel.
        if (abandonButton) {
            abandonButton->SetIsEnabled(selectedAchievement != nullptr);
        }
        list.Pick(checkbox);
    };
}

void InGameAchievementScreen::OnPlay(UI::Button*, const FTouch*) {
    Game& subject = SubjectGame();
    // An unchanged selection just closes the screen, so the running challenge is not started over.
    // This also covers having no challenge and no pick, as null equals null.
    if (selectedAchievement != subject.ActiveAchievementModeDefinition()) {
        // The new definition is in place before the helper is told to start, so the helper never
        // starts while the game still names the old one.
        subject.SetActiveAchievementModeDefinition(selectedAchievement);
        subject.AchievementHelper().StartDifferentAchievement();
    }
    subject.SetScreen(GameScreen::None);
}

void InGameAchievementScreen::OnAbandon(UI::Button*, const FTouch*) {
    Game& subject = SubjectGame();
    subject.SetActiveAchievementModeDefinition(nullptr);
    subject.AchievementHelper().AbandonAchievement();
    // Cleared before SetScreen, so that the pause flag is already false when the screen is left.
    SetWasPaused(false);
    subject.SetScreen(GameScreen::None);
}

// ---- CompletedAchievementScreen -------------------------------------------------------------------------------

Font* CompletedAchievementScreen::AchievementCheckboxFont() {
    return BuildFlags::IsMobile ? FontDatabase::Helvetica19 : FontDatabase::Helvetica15;
}

// One size for every device, unlike the other screen's title.
Font* CompletedAchievementScreen::TitleFont() {
    return FontDatabase::Helvetica45Bold;
}

// Keeps no city or achievement of its own; BuildScreen asks the game for the challenge each time.
CompletedAchievementScreen::CompletedAchievementScreen(Game& owner) : BlurredInGameScreen(owner) {
    SetIsVisible(false);
}

CompletedAchievementScreen::~CompletedAchievementScreen() {
    RemovePanel();
}

void CompletedAchievementScreen::Release() {
    RemovePanel();
    BlurredInGameScreen::Release();
}

// Also runs at the start of BuildScreen, in Release and in the destructor, so it must cope with a
// panel that is already gone.
void CompletedAchievementScreen::RemovePanel() {
    // The panel goes first: it holds pointers to the list's widgets.
    if (achievementPanel) {
        GetFrame().RemovePanel(*achievementPanel, false);
        achievementPanel.reset();
    }
    list.Clear();
    title.reset();
    continueButton = nullptr;
}

void CompletedAchievementScreen::HandleTransitionIn(UI::Screen* previousScreen) {
    BlurredInGameScreen::HandleTransitionIn(previousScreen);
    SetIsVisible(true);
    BuildScreen();
}

void CompletedAchievementScreen::HandleOrientationChanged() {
    BlurredInGameScreen::HandleOrientationChanged();
}

void CompletedAchievementScreen::Update(const TimeInterval&) {
    if (buttonContext) {
        buttonContext->Update();
    }
}

std::function<void(Checkbox*)> CompletedAchievementScreen::CreateAchievementModeStartDelegate(
    const AchievementDefinition&) {
    return {};
}

// Uses the same helpers as the choosing screen, but with a list of at most one achievement and no
// handler behind its checkbox.
void CompletedAchievementScreen::BuildScreen() {
    RemovePanel();
    Game& subject = SubjectGame();
    const Theme* screenTheme = GetTheme();
    achievementPanel = std::make_unique<Panel>(screenTheme, -1.0f, false, nullptr);
    Panel& panel = *achievementPanel;
    title = AddTitle(screenTheme, panel, StringId::CHALLENGE_COMPLETED, TitleFont());
    buttonContext = std::make_unique<ButtonContext>();

    const AchievementDefinition* challenge = subject.ActiveAchievementModeDefinition();
    std::vector<const AchievementDefinition*> shown;
    // Without an active challenge the list stays empty; the title and Continue are still built,
    // and PlacePanel takes the first checkbox's width as 0.
    if (challenge) {
        shown.push_back(challenge);
    }
    AchievementScreen::AddAchievementsToPanel(
        screenTheme, panel, shown, [this](const AchievementDefinition& a) { return CreateAchievementModeStartDelegate(a); },
        buttonContext.get(), challenge, AchievementCheckboxFont(), list, nullptr);
    // The box only shows a result here, so it is locked against presses.
    for (OutlineIconCheckbox* box : list.buttons) {
        box->SetIsLocked(true);
    }

    continueButton = panel.AddButton(
        StringKey(StringId::CONTINUE), OverlayButtonFlags(),
        std::make_unique<Icon>(screenTheme, CardinalDirection::EAST, UI::Constants::BLACK, -1.0f, 1),
        std::make_unique<Icon>(screenTheme, Icon::Type::ACHIEVEMENT, UI::Constants::PERSISTENT_WHITE, false, -1.0f, 1),
        UI::Constants::GREEN, [this](UI::Button* b, const FTouch* t) { OnContinue(b, t); }, 0.0f, KeyCode::Return,
        1);
    // Escape does the same as Return, so either key ends the challenge through OnContinue.
    continueButton->SetAlternateShortcutKey(KeyCode::Escape);
    continueButton->SetAudioProfile(UIAudioProfile::StartGame);
    // Moved before PlacePanel, which has to measure the button where it will finally stand.
    continueButton->SetX(continueButton->x() - continueButton->Dimensions().width / 5.0f);
    PlacePanel(*this, panel, title.get(), list, {continueButton});
}

// The definition is cleared only now, because BuildScreen needs it to show what was earned.
void CompletedAchievementScreen::OnContinue(UI::Button*, const FTouch*) {
    Game& subject = SubjectGame();
    subject.SetActiveAchievementModeDefinition(nullptr);
    subject.SetScreen(GameScreen::None);
}
