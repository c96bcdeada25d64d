/*
 * Shows a city's achievements as a list of checkboxes of which one can be picked, and starts a
 * game with the picked one as its goal. Each transition in rebuilds the panel through `BuildMenu`,
 * which collects and sorts the achievements, has `AddAchievementsToPanel` make the rows and shifts
 * the result to fit the window. A row's handler stores the selection, enables Play and lets the
 * list dim the other rows; `OnPlay` then reads that selection. The panel refers to widgets that
 * the list owns, so teardown runs through `RemovePanel`, which drops the panel before the widgets.
 */
#include "online/achievements/AchievementScreen.h"

#include "music/AudioSystem.h"
#include "base/BuildFlags.h"
#include "base/Debug.h"
#include "cityview/AppServices.h"
#include "content/AchievementDatabase.h"
#include "content/AchievementDefinition.h"
#include "content/CityDefinition.h"
#include "content/IconKind.h"
#include "content/UIConstants.h"
#include "engine/TweenConfig.h"
#include "engine/TweenManager.h"
#include "framework/Corvane.h"
#include "framework/FScreen.h"
#include "framework/Scene.h"
#include "framework/text/FontDatabase.h"
#include "math/Vector2Extensions.h"
#include "menus/CityScreen.h"
#include "menus/Menu.h"
#include "save/Profile.h"
#include "simulation/City.h"
#include "simulation/Game.h"
#include "simulation/Scenario.h"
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
#include <cctype>

// The icon ids of user-made files are checked against the names below the interface; the two lists must agree.
static_assert(static_cast<int>(IconKind::Count) == static_cast<int>(Icon::Type::Count));
// `IconForAchievement` casts from one enumeration to the other by number, so an entry added to
// just one of them would draw a different icon. Equal counts alone would not reveal two entries in
// swapped order, hence these samples.
static_assert(static_cast<int>(IconKind::ACHIEVEMENT) == static_cast<int>(Icon::Type::ACHIEVEMENT));
static_assert(static_cast<int>(IconKind::PASSENGER) == static_cast<int>(Icon::Type::PASSENGER));
static_assert(static_cast<int>(IconKind::CROSS) == static_cast<int>(Icon::Type::CROSS));
static_assert(static_cast<int>(IconKind::GLOBE) == static_cast<int>(Icon::Type::GLOBE));

namespace {

// Without a current locale the layout is left to right; every direction other than LEFT_TO_RIGHT
// is laid out as right to left.
bool IsRightToLeft() {
    const auto& locale = LocaleDatabase::Instance().CurrentLocale();
    return locale && locale->TextDirection() != TextDirection::LEFT_TO_RIGHT;
}

int DetailPartition() {
    return Scene::Current() ? Scene::Current()->MenuDetailPartitionId() : -1;
}

// The fallback of 1024 also covers a width of zero, so the line-break width derived from this
// stays positive.
float ScreenWidth() {
    return Corvane::screen && Corvane::screen->width > 0.0f ? Corvane::screen->width : 1024.0f;
}

// Half the width a menu screen's frame shows, in the frame's units: the window's half width undone by the menu's
// aspect scale, as the back arrow is placed.
float VisibleHalfWidth() {
    const IAppServices* app = AppServices::Installed();
    // A missing app or a scale of zero or less counts as 1, which keeps the division below
    // defined. A window 1280 wide at scale 0.8 shows 640 / 0.8 = 800 units to each side.
    const float aspectScale = app && app->AspectScale() > 0.0f ? app->AspectScale() : 1.0f;
    return ScreenWidth() * 0.5f / aspectScale;
}

// A name of an enumeration's table, compared ignoring case.
template <typename E> std::optional<E> ParseIgnoringCase(const std::string& name) {
    for (const auto& entry : EnumInfo<E>::entries) {
        // The sizes are compared first because std::equal reads as many characters from the entry
        // as `name` has. The casts to unsigned char are needed since std::tolower is undefined for
        // negative values other than EOF, which a plain char beyond ASCII can be.
        if (entry.name.size() == name.size() &&
            std::equal(name.begin(), name.end(), entry.name.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
            })) {
            return entry.value;
        }
    }
    return std::nullopt;
}

// The description a row shows: the user-made text, or the text of the achievement's key.
std::unique_ptr<Label> MakeDescription(const Theme* theme, const AchievementDefinition& achievement, Font* font,
                                       float width) {
    if (achievement.IsUgc()) {
        return std::make_unique<Label>(theme, achievement.CustomDescription(), font, UI::Constants::BLACK,
                                       TextJustification::Left, width, DetailPartition(), 1);
    }
    // A definition without a key gets the general ACHIEVEMENT text, so the row still has a label
    // to lay out and fade.
    const std::optional<StringId> key = achievement.Description();
    return std::make_unique<Label>(theme, StringKey(key ? *key : StringId::ACHIEVEMENT), font, UI::Constants::BLACK,
                                   TextJustification::Left, width, DetailPartition(), 1);
}

} // namespace

// ---- AchievementList ------------------------------------------------------------------------------------------

void AchievementList::Pick(Checkbox* chosen) {
    for (std::size_t i = 0; i < buttons.size() && i < labels.size(); ++i) {
        int target = 255;
        if (buttons[i] != chosen) {
            buttons[i]->SetIsChecked(false);
            target = AchievementScreen::DIM_LABEL_OPACITY;
        }
        Label* label = labels[i];
        // The earlier tween is stopped before its handle is replaced; otherwise a second pick
        // within the fade time could leave two tweens writing the same label's opacity.
        fades[i].Stop();
        // Opacity is a whole number but the tween runs on floats. Adding 0.5 before the cast
        // rounds to the nearest value: 50.6 becomes 51, where the bare cast would give 50.
        fades[i] = TweenManager::Instance().To(
            AchievementScreen::FadeDuration,
            TweenConfig()
                .SetTarget(label->Watch(), label)
                .FloatProp([label] { return static_cast<float>(label->Opacity()); },
                           [label](float v) { label->SetOpacity(static_cast<int>(v + 0.5f)); },
                           static_cast<float>(target)));
    }
}

// The order matters: the tweens' setters hold raw label pointers, so they are stopped while the
// labels still exist, and the plain pointers are dropped before the objects they point to. A panel
// showing these widgets must be gone already.
void AchievementList::Clear() {
    for (TweenHandle& fade : fades) {
        fade.Stop();
    }
    fades.clear();
    buttons.clear();
    labels.clear();
    marks.clear();
    ownedLabels.clear();
    ownedButtons.clear();
}

// ---- The list builder -----------------------------------------------------------------------------------------

std::unique_ptr<Icon> AchievementScreen::IconForAchievement(const Theme* theme, const AchievementDefinition& achievement,
                                                            float size) {
    const std::string& id = achievement.IconId();
    // Asset types are tried first, so a name found in both tables gives the asset's icon.
    if (const std::optional<AssetType> asset = ParseIgnoringCase<AssetType>(id)) {
        return std::make_unique<Icon>(theme, *asset, UI::Constants::BLACK, UI::Constants::WHITE, size, 1);
    }
    // Count is the number of kinds and not a picture, so an id that spells it falls through to the
    // default icon.
    if (const std::optional<IconKind> kind = ParseIgnoringCase<IconKind>(id); kind && *kind != IconKind::Count) {
        return std::make_unique<Icon>(theme, static_cast<Icon::Type>(static_cast<int>(*kind)), UI::Constants::BLACK,
                                      false, size, 1);
    }
    Veldra::Debug::Log("Icon id {0} is not an Icon or an asset type! Resorting to default icon", id);
    return std::make_unique<Icon>(theme, Icon::Type::CROSS, UI::Constants::BLACK, false, size, 1);
}

void AchievementScreen::AddAchievementsToPanel(const Theme* theme, Panel& panel,
                                               const std::vector<const AchievementDefinition*>& achievements,
                                               const AchievementAction& achievementAction,
                                               ButtonContext* buttonContext,
                                               const AchievementDefinition* activeAchievement, Font* font,
                                               AchievementList& out, Game* optionalGame) {
    out.Clear();
    // All sizes follow from the font's line height, so the rows grow with the font. With a line
    // height of 20 the icon size S is 40, the gap G is 80 and the mark size M is 20; on a screen
    // 1024 wide the line-break width W is 0.75 * 512 = 384.
    const float L = UI::FallbackLineHeight(font);
    const float S = 2.0f * L;
    const float G = 4.0f * L;
    const float M = L;
    constexpr float RowSpacing = 1.2f;
    const float W = 0.75f * (ScreenWidth() / 2.0f);
    const bool rightToLeft = IsRightToLeft();
    for (const AchievementDefinition* achievement : achievements) {
        // The checkbox takes over both icons, so each needs an instance of its own. The initial
        // tick compares addresses: `activeAchievement` must be the same object as the one in the
        // list, not an equal copy.
        auto box = std::make_unique<OutlineIconCheckbox>(theme, IconForAchievement(theme, *achievement, S),
                                                         IconForAchievement(theme, *achievement, S), S,
                                                         achievement == activeAchievement, buttonContext, 1);
        OutlineIconCheckbox* checkbox = box.get();
        if (achievementAction) {
            // Both the action and the handler it returns may be empty; the row is then built
            // without a reaction to changes.
            if (std::function<void(Checkbox*)> handler = achievementAction(*achievement)) {
                checkbox->SignalChange.Connect(std::move(handler));
            }
        }
        panel.AddElement(*checkbox, Vector2(0.0f, -panel.Cursor()));
        out.buttons.push_back(checkbox);
        out.ownedButtons.push_back(std::move(box));

        Veldra::Debug::Assert(achievement->Description().has_value() || achievement->IsUgc(),
                              "Achievement {0} does not have a translated description.", achievement->Id());
        std::unique_ptr<Label> description = MakeDescription(theme, *achievement, font, W);
        Label* label = description.get();
        label->SetBackgroundColor(UI::Constants::DIM_GREY);
        label->SetOpacity(255);
        // Right to left, the label hangs from its right edge at the far end of the text column.
        // With S = 40 and W = 384 that edge is at 50 + 384 = 434, while left to right the text
        // begins at 50.
        if (rightToLeft) {
            label->SetAnchor(1.0f, 0.5f);
            label->SetPosition(1.25f * S + W, 0.0f);
        } else {
            label->SetAnchor(0.0f, 0.5f);
            label->SetPosition(1.25f * S, 0.0f);
        }
        checkbox->UnscaledContainer().AddChild(label);
        out.labels.push_back(label);
        out.fades.emplace_back();
        out.ownedLabels.push_back(std::move(description));

        const Rect d = checkbox->Dimensions();
        const float textWidth = label->textRect().width;
        // The touch area is stretched over the description, so that touching the text works like
        // touching the icon, with 5 units added on every side. A checkbox 40 wide with text 300
        // wide gets 40 + 375 + 10 = 425. The label's text must be set by now, as its width is
        // measured here.
        checkbox->UpdateHitbox(Rect(d.x - 5.0f, d.y - 5.0f, d.width + 1.25f * textWidth + 10.0f, d.height + 10.0f));

        bool tick = false;
        bool cross = false;
        if (optionalGame) {
            // The achievement the game is being played for counts as reachable whatever the check
            // says, so its row is not crossed out while the game runs.
            const bool can = achievement == optionalGame->ActiveAchievementModeDefinition() ||
                             optionalGame->CheckIfAchievementCanBeCompleted(*achievement);
            const bool done = optionalGame->CheckIfAchievementWasCompletedThisGame(*achievement);
            // Being completed outranks being out of reach: such a row gets the tick, never the
            // cross. Either way it can no longer be picked.
            if (done || !can) {
                checkbox->SetIsEnabled(false);
                label->SetOpacity(DIM_LABEL_OPACITY);
            }
            tick = done;
            cross = !done && !can;
        } else {
            // Outside a game the rows stay enabled, so an achievement already held can be played
            // again.
            tick = Profile::Instance().IsAchievementCompleted(achievement->Id(), false);
        }
        if (tick || cross) {
            auto mark = std::make_unique<Icon>(theme, tick ? Icon::Type::TICK : Icon::Type::CROSS,
                                               tick ? UI::Constants::GREEN : UI::Constants::ERROR_RED, false, M, 1);
            // Ticks line up in a column beyond the line-break width, whereas a cross follows the
            // end of its own text. With G = 80, W = 384 and M = 20 a tick stands at 494; a cross
            // after text 200 wide stands at 310.
            const float x = tick ? G + W + 1.5f * M : G + textWidth + 1.5f * M;
            // The mark is a child of the panel's body and not of the checkbox, so it needs the
            // row's height itself and must be placed before the cursor moves on.
            mark->SetPosition(x, -panel.Cursor());
            panel.Body().AddChild(mark.get());
            out.marks.push_back(std::move(mark));
        }
        panel.SetCursor(panel.Cursor() + d.height * RowSpacing);
        checkbox->SetX(d.width / 2.0f);
    }
}

// ---- AchievementScreen ----------------------------------------------------------------------------------------

Font* AchievementScreen::AchievementCheckboxFont() {
    return BuildFlags::IsMobile ? FontDatabase::Helvetica22 : FontDatabase::Helvetica15;
}

Font* AchievementScreen::TitleFont() {
    return FontDatabase::Helvetica45Bold;
}

AchievementScreen::AchievementScreen(Menu& menu) : MenuScreen(menu) {
    LocaleDatabase::Instance().AddLocalizedObject(*this);
    registered = true;
}

AchievementScreen::~AchievementScreen() {
    // The screen leaves the locale database before its labels are freed, so that no locale change
    // can reach it half destroyed.
    if (registered) {
        LocaleDatabase::Instance().RemoveLocalizedObject(*this);
    }
    RemovePanel();
}

std::unique_ptr<MenuScreen> AchievementScreen::Create(Menu& menu, const MenuScreenPlace&) {
    return std::make_unique<AchievementScreen>(menu);
}

void AchievementScreen::Release() {
    RemovePanel();
    MenuScreen::Release();
}

void AchievementScreen::RemovePanel() {
    // The panel goes first: it holds pointers to the list's widgets.
    if (achievementPanel) {
        GetFrame().RemovePanel(*achievementPanel, false);
        achievementPanel.reset();
    }
    list.Clear();
    title.reset();
    // The button belongs to the panel and is gone with it. The row handlers test this pointer, so
    // it must not keep the old address.
    playButton = nullptr;
}

const std::vector<const AchievementDefinition*>& AchievementScreen::AchievementsForCity() {
    if (!city) {
        achievementsForCity.clear();
        return achievementsForCity;
    }
    if (!achievementsForCity.empty() && achievementsForCity.front()->CityId() == city->Id()) {
        return achievementsForCity;
    }
    achievementsForCity.clear();
    const AchievementDatabase& database = AchievementDatabase::Instance();
    const std::optional<std::string>& base = city->BaseCityId();
    for (int i = 0; i < database.Count(); ++i) {
        const AchievementDefinition* a = database.Item(i);
        // A city derived from another one also offers the achievements of its base. The test for
        // an empty base id keeps achievements without a city id from matching by accident.
        if (a->CityId() == city->Id() || (base && !base->empty() && a->CityId() == *base)) {
            achievementsForCity.push_back(a);
        }
    }
    // The stable sort leaves achievements of equal priority in database order, so the list does
    // not change from one build to the next.
    std::stable_sort(achievementsForCity.begin(), achievementsForCity.end(),
                     [](const AchievementDefinition* a, const AchievementDefinition* b) {
                         return a->DifficultyPriority() < b->DifficultyPriority();
                     });
    return achievementsForCity;
}

Vector2 AchievementScreen::PlacementOffset(float aspectRatio) {
    // Interpolates between two window shapes: t is 0 at 4:3 and 1 at 16:9, which gives the offsets
    // (50, 460) and (137, 500). Nothing is clamped, so wider or narrower windows continue along
    // the same line.
    const float t = (aspectRatio - 1.3333334f) / 0.44444442f;
    return {87.0f * t + 50.0f, 40.0f * t + 460.0f};
}

void AchievementScreen::HandleTransitionIn(UI::Screen* previousScreen) {
    const bool fromUgc = GetMenu().Option() == MenuOption::UgcCity;
    SetBackOption(fromUgc ? MenuOption::UgcCity : MenuOption::City, CardinalDirection::SOUTH, KeyCode::Escape);
    MenuScreen::HandleTransitionIn(previousScreen);
    // Building on every entry picks up a city set in the meantime and ticks earned since the last
    // visit.
    BuildMenu();
    if (previousScreen) {
        float aspect = AppServices::DefaultAspectRatio;
        if (IAppServices* app = AppServices::Installed()) {
            aspect = app->AspectRatio();
        } else if (Corvane::screen && Corvane::screen->height > 0.0f) {
            aspect = Corvane::screen->width / Corvane::screen->height;
        }
        // The offset is meant in the previous screen's own axes, so it is turned by that screen's
        // rotation before it is added. Position, rotation and scale are all taken relative to that
        // screen; without one, the present placement is kept.
        SetPosition(previousScreen->Position() +
                    Vector2Extensions::GetRotatedVector(PlacementOffset(aspect), -previousScreen->Rotation()));
        SetRotation(previousScreen->Rotation() - 45.0f);
        SetScale(previousScreen->Scale());
    }
    if (auto* cities = dynamic_cast<CityScreen*>(GetMenu().GetScreen(MenuOption::City))) {
        cities->HideUGCButton();
    }
}

void AchievementScreen::HandleTransitionOut(UI::Screen* nextScreen) {
    MenuScreen::HandleTransitionOut(nextScreen);
}

void AchievementScreen::HandleOrientationChanged() {
    MenuScreen::HandleOrientationChanged();
}

bool AchievementScreen::IsOtherScreenVisible(MenuOption otherScreen) const {
    return otherScreen == MenuOption::City || otherScreen == MenuOption::UgcCity;
}

void AchievementScreen::Update(const TimeInterval&) {
    // There is no context until `BuildMenu` has run for the first time.
    if (buttonContext) {
        buttonContext->Update();
    }
}

void AchievementScreen::HandleLocaleChanged(const Locale& newLocale) {
    UI::Screen::HandleLocaleChanged(&newLocale);
    for (Label* label : list.labels) {
        label->HandleLocaleChanged(newLocale);
    }
}

// The old panel and rows go first, because the old checkboxes were made with the button context
// that is replaced further down. The rows must exist before Play is added below them, and `Build`
// comes before the fitting, which reads the finished positions.
void AchievementScreen::BuildMenu() {
    RemovePanel();
    const Theme* screenTheme = GetTheme();
    achievementPanel = std::make_unique<Panel>(screenTheme, -1.0f, false, nullptr);
    Panel& panel = *achievementPanel;

    title = std::make_unique<Label>(screenTheme, StringKey(StringId::CHALLENGE), TitleFont(), UI::Constants::BLACK,
                                    TextJustification::DontBreak, -1.0f, DetailPartition(), 1);
    title->SetAnchor(0.5f, 0.5f);
    const Rect titleRect = title->textRect();
    panel.SetCursor(panel.Cursor() + titleRect.height);
    // The two fractions add up to a sixth of the title's width: a title 240 wide is placed at x =
    // 60 - 20 = 40.
    panel.AddLabel(*title, Vector2(titleRect.width / 4.0f - titleRect.width / 12.0f, -panel.Cursor()));
    panel.SetCursor(panel.Cursor() + 2.0f * titleRect.height);

    buttonContext = std::make_unique<ButtonContext>();
    AddAchievementsToPanel(
        screenTheme, panel, AchievementsForCity(),
        [this](const AchievementDefinition& a) { return CreateAchievementModeStartDelegate(a); },
        buttonContext.get(), nullptr, AchievementCheckboxFont(), list, nullptr);

    playButton = panel.AddButton(
        StringKey(StringId::PLAY), ButtonFlags::SMALL,
        std::make_unique<Icon>(screenTheme, CardinalDirection::EAST, UI::Constants::BLACK, -1.0f, 1),
        std::make_unique<Icon>(screenTheme, Icon::Type::ACHIEVEMENT, UI::Constants::PERSISTENT_WHITE, false, -1.0f, 1),
        UI::Constants::GREEN, [this](UI::Button* button, const FTouch* touch) { OnPlay(button, touch); }, 0.0f,
        KeyCode::Return, 1);
    playButton->SetAudioProfile(UIAudioProfile::StartGame);
    playButton->SetX(playButton->x() - playButton->Dimensions().width / 5.0f);
    // Play stays disabled until a row's handler runs, so a selection remembered from an earlier
    // build cannot be started without a new pick.
    playButton->SetIsEnabled(false);

    panel.Build(0.0f, 0.5f);
    // A city without achievements gives an empty list; the width is then 0 and the panel is placed
    // without an offset.
    const float firstWidth = list.buttons.empty() ? 0.0f : list.buttons.front()->Dimensions().width;
    // Play keeps its place beside the city's card when the rows move left to fit.
    const float shift = ShiftToFit(-firstWidth / 2.0f);
    playButton->SetX(playButton->x() + shift);
    // The shift is taken from the panel here and was added to Play above, so the two cancel out
    // for the button. With a first row 60 wide and a shift of 25, the panel stands at -55 and
    // Play, 25 further right inside it, ends up where a panel at -30 would have put it.
    GetFrame().AddPanel(panel, Vector2(-firstWidth / 2.0f - shift, 0.0f));
}

float AchievementScreen::ShiftToFit(float panelX) const {
    // The rows start at the frame's centre and run right by the line-break width plus the tick's gap, a fixed
    // length in the frame's units; a window narrower than 16:9 shows less of the frame, so at 4:3 the ticks would
    // stand past its right edge. The list then moves left by as much as it must, keeping half a tick of margin;
    // Play, below them at the left, stays put.
    float right = 0.0f;
    float margin = 0.0f;
    for (std::size_t i = 0; i < list.buttons.size() && i < list.labels.size(); ++i) {
        Label& label = *list.labels[i];
        const Rect text = label.textRect();
        // Positions are nested: the text lies within the label, the label within the checkbox and
        // the checkbox within the panel, so the offsets add up to the text's right end in panel
        // units.
        right = std::max(right, list.buttons[i]->x() + label.x() + text.x + text.width);
    }
    for (const std::unique_ptr<Icon>& mark : list.marks) {
        right = std::max(right, mark->x() + mark->Size() / 2.0f);
        margin = std::max(margin, mark->Size() / 2.0f);
    }
    // A list that fits gives a negative number, which becomes 0, so the list is never moved right.
    // With the panel at -30, a right end of 700, a margin of 15 and 640 visible units, the shift
    // is 45.
    return std::max(0.0f, panelX + right + margin - VisibleHalfWidth());
}

std::function<void(Checkbox*)> AchievementScreen::CreateAchievementModeStartDelegate(
    const AchievementDefinition& achievement) {
    const AchievementDefinition* chosen = &achievement;
    // The handler keeps the address of the achievement and of this screen, so both must outlive
    // the checkbox it is connected to.
    return [this, chosen](Checkbox* checkbox) {
        // Touching the picked row again would untick it; ticking it once more makes the rows
        // behave like radio buttons, where a choice can be changed but not taken back.
        if (!checkbox->IsChecked()) {
            checkbox->SetIsChecked(true);
        }
        if (playButton) {
            playButton->SetIsEnabled(true);
        }
        selectedAchievement = chosen;
        list.Pick(checkbox);
    };
}

void AchievementScreen::OnPlay(UI::Button*, const FTouch*) {
    // Both are needed: the city is dereferenced just below, and without a selection the game would
    // have no goal.
    if (!city || !selectedAchievement) {
        return;
    }
    auto live = std::make_unique<::City>(*city, nullptr, 0, false);
    auto started = std::make_unique<Game>(Profile::Instance().GetGameMode(), nullptr, std::move(live), nullptr, false,
                                          AudioSystem::Instance());
    // The goal is set before the hand-over, since `started` gives up the game in the next call and
    // is empty afterwards.
    started->SetActiveAchievementModeDefinition(selectedAchievement);
    // Sounds the start on the menu city's clock and hands the game over.
    StartGame(std::move(started));
}
