#include "online/achievements/InGameAchievementScreens.h"

#include "base/BuildFlags.h"
#include "content/AchievementDatabase.h"
#include "content/AchievementDefinition.h"
#include "content/CityDefinition.h"
#include "content/UIConstants.h"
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

namespace {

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
    panel.SetCursor(panel.Cursor() + rect.height);
    panel.AddLabel(*title, Vector2(rect.width / 4.0f - rect.width / 12.0f, -panel.Cursor()));
    panel.SetCursor(panel.Cursor() + 2.0f * rect.height);
    return title;
}

ButtonFlags OverlayButtonFlags() {
    return BuildFlags::IsMobile ? ButtonFlags::TINY : ButtonFlags::MEDIUMLARGE;
}

// Builds the panel and puts it in the frame: its left edge half the first checkbox's width left of the middle.
void PlacePanel(UI::Screen& screen, Panel& panel, const AchievementList& list) {
    panel.Build(0.0f, 0.5f);
    const float firstWidth = list.buttons.empty() ? 0.0f : list.buttons.front()->Dimensions().width;
    screen.GetFrame().AddPanel(panel, Vector2(-firstWidth / 2.0f, 0.0f));
}

} // namespace

// ---- InGameAchievementScreen ----------------------------------------------------------------------------------

Font* InGameAchievementScreen::AchievementCheckboxFont() {
    return BuildFlags::IsMobile ? FontDatabase::Helvetica19 : FontDatabase::Helvetica15;
}

Font* InGameAchievementScreen::TitleFont() {
    return BuildFlags::IsMobile ? FontDatabase::Helvetica30Bold : FontDatabase::Helvetica45Bold;
}

InGameAchievementScreen::InGameAchievementScreen(Game& owner)
    : BlurredInGameScreen(owner), city(owner.GetCity().Definition()) {
    SetIsVisible(false);
}

InGameAchievementScreen::~InGameAchievementScreen() {
    RemovePanel();
}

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
    playButton = nullptr;
    abandonButton = nullptr;
}

const std::vector<const AchievementDefinition*>& InGameAchievementScreen::AchievementsForCity() {
    if (!achievementsForCity.empty() && achievementsForCity.front()->CityId() == city.Id()) {
        return achievementsForCity;
    }
    achievementsForCity.clear();
    const AchievementDatabase& database = AchievementDatabase::Instance();
    const std::optional<std::string>& base = city.BaseCityId();
    for (int i = 0; i < database.Count(); ++i) {
        const AchievementDefinition* a = database.Item(i);
        if (a->CityId() == city.Id() || (base && !base->empty() && a->CityId() == *base)) {
            achievementsForCity.push_back(a);
        }
    }
    const std::shared_ptr<const Locale>& locale = LocaleDatabase::Instance().CurrentLocale();
    Font* font = AchievementCheckboxFont();
    auto width = [&locale, font](const AchievementDefinition* a) {
        if (!locale || !font) {
            return 0.0f;
        }
        // A user-made achievement has no text key: its own description is measured.
        if (a->IsUgc()) {
            return font->GetTextWidth(*locale, a->CustomDescription().Text());
        }
        const std::optional<StringId> key = a->Description();
        return key ? font->GetTextWidth(*locale, locale->GetString(StringKey(*key)).Text()) : 0.0f;
    };
    std::vector<std::pair<float, const AchievementDefinition*>> measured;
    for (const AchievementDefinition* a : achievementsForCity) {
        measured.emplace_back(width(a), a);
    }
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
    const float size = UI::FallbackLineHeight(FontDatabase::Helvetica45Bold) * InGameLayout::AspectRatioDelta() + 4.0f;
    ConfigureBackButton(CardinalDirection::WEST, KeyCode::Escape, 1, size, KeyCode::Tab);
}

void InGameAchievementScreen::HandleOrientationChanged() {
    BlurredInGameScreen::HandleOrientationChanged();
}

Vector2 InGameAchievementScreen::BackPosition() const {
    const Vector2 safe =
        Platform::HasInstance() ? Platform::Instance().GetSafeAreaOffset(CardinalDirection::WEST) : Vector2();
    const Vector2 half = InGameLayout::HalfScreen();
    const float s = InGameLayout::AspectScale();
    const Panel* back = BackPanel();
    const float width = back ? back->Width() : 0.0f;
    const float height = back ? back->Dimensions().height : 0.0f;
    if (s == 0.0f) {
        return Vector2();
    }
    return Vector2((safe.x - half.x) / s + width + UI::Screen::MARGIN + 3.0f,
                   half.y / s - height / 2.0f - (UI::Screen::MARGIN - 2.0f));
}

void InGameAchievementScreen::OnBack(UI::Button*, const FTouch*) {
    SubjectGame().SetScreen(GameScreen::None);
}

void InGameAchievementScreen::Update(const TimeInterval&) {
    if (buttonContext) {
        buttonContext->Update();
    }
}

void InGameAchievementScreen::BuildScreen() {
    RemovePanel();
    Game& subject = SubjectGame();
    const Theme* screenTheme = GetTheme();
    achievementPanel = std::make_unique<Panel>(screenTheme, -1.0f, false, nullptr);
    Panel& panel = *achievementPanel;
    title = AddTitle(screenTheme, panel, StringId::CHALLENGE, TitleFont());
    buttonContext = std::make_unique<ButtonContext>();

    const AchievementDefinition* challenge = subject.ActiveAchievementModeDefinition();
    AchievementScreen::AddAchievementsToPanel(
        screenTheme, panel, AchievementsForCity(),
        [this](const AchievementDefinition& a) { return CreateAchievementModeStartDelegate(a); },
        buttonContext.get(), challenge, AchievementCheckboxFont(), list, &subject);
    selectedAchievement = challenge;
    if (challenge) {
        const std::vector<const AchievementDefinition*>& shown = AchievementsForCity();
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
    const float shift = playButton->Dimensions().width / 5.0f;
    for (LabelButton* button : {playButton, abandonButton}) {
        button->SetX(button->x() - shift);
    }
    abandonButton->SetIsEnabled(selectedAchievement != nullptr);
    PlacePanel(*this, panel, list);
}

std::function<void(Checkbox*)> InGameAchievementScreen::CreateAchievementModeStartDelegate(
    const AchievementDefinition& achievement) {
    const AchievementDefinition* chosen = &achievement;
    return [this, chosen](Checkbox* checkbox) {
        if (!checkbox->IsChecked()) {
            checkbox->SetIsChecked(true);
        }
        selectedAchievement = chosen;
        if (abandonButton) {
            abandonButton->SetIsEnabled(selectedAchievement != nullptr);
        }
        list.Pick(checkbox);
    };
}

void InGameAchievementScreen::OnPlay(UI::Button*, const FTouch*) {
    Game& subject = SubjectGame();
    if (selectedAchievement != subject.ActiveAchievementModeDefinition()) {
        subject.SetActiveAchievementModeDefinition(selectedAchievement);
        subject.AchievementHelper().StartDifferentAchievement();
    }
    subject.SetScreen(GameScreen::None);
}

void InGameAchievementScreen::OnAbandon(UI::Button*, const FTouch*) {
    Game& subject = SubjectGame();
    subject.SetActiveAchievementModeDefinition(nullptr);
    subject.AchievementHelper().AbandonAchievement();
    SetWasPaused(false);
    subject.SetScreen(GameScreen::None);
}

// ---- CompletedAchievementScreen -------------------------------------------------------------------------------

Font* CompletedAchievementScreen::AchievementCheckboxFont() {
    return BuildFlags::IsMobile ? FontDatabase::Helvetica19 : FontDatabase::Helvetica15;
}

Font* CompletedAchievementScreen::TitleFont() {
    return FontDatabase::Helvetica45Bold;
}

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
    if (challenge) {
        shown.push_back(challenge);
    }
    AchievementScreen::AddAchievementsToPanel(
        screenTheme, panel, shown, [this](const AchievementDefinition& a) { return CreateAchievementModeStartDelegate(a); },
        buttonContext.get(), challenge, AchievementCheckboxFont(), list, nullptr);
    for (OutlineIconCheckbox* box : list.buttons) {
        box->SetIsLocked(true);
    }

    continueButton = panel.AddButton(
        StringKey(StringId::CONTINUE), OverlayButtonFlags(),
        std::make_unique<Icon>(screenTheme, CardinalDirection::EAST, UI::Constants::BLACK, -1.0f, 1),
        std::make_unique<Icon>(screenTheme, Icon::Type::ACHIEVEMENT, UI::Constants::PERSISTENT_WHITE, false, -1.0f, 1),
        UI::Constants::GREEN, [this](UI::Button* b, const FTouch* t) { OnContinue(b, t); }, 0.0f, KeyCode::Return,
        1);
    continueButton->SetAlternateShortcutKey(KeyCode::Escape);
    continueButton->SetAudioProfile(UIAudioProfile::StartGame);
    continueButton->SetX(continueButton->x() - continueButton->Dimensions().width / 5.0f);
    PlacePanel(*this, panel, list);
}

void CompletedAchievementScreen::OnContinue(UI::Button*, const FTouch*) {
    Game& subject = SubjectGame();
    subject.SetActiveAchievementModeDefinition(nullptr);
    subject.SetScreen(GameScreen::None);
}
