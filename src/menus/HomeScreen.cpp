/*
 * Builds the main menu's button column, age badge and publication lines once, then shows, hides
 * and places the buttons again as saves, locale and transitions change. RepositionButtons is the
 * centre of this: it asks HasDestination which buttons to show, centres those about the column's
 * built place, and ends in FitButtonColumn, which shrinks or moves the whole panel to clear the
 * lines below. The handlers switch the menu's option, or start a local saved game directly. The
 * age notice takes the column away until it is dismissed. Edition features go through one stored
 * set of hooks, checked for presence before use.
 */
#include "menus/HomeScreen.h"
#include "menus/HomeScreenHooks.h"
#include "menus/AgeNoticeCard.h"

#include "base/Debug.h"
#include "base/DeviceVariable.h"
#include "cityview/AppServices.h"
#include "content/UIConstants.h"
#include "engine/Engine.h"
#include "framework/Corvane.h"
#include "framework/FInstancedGeoSprite.h"
#include "framework/Scene.h"
#include "framework/text/FontDatabase.h"
#include "geometry/GeoFactory.h"
#include "menus/IMenuCity.h"
#include "menus/Menu.h"
#include "menus/MenuLayout.h"
#include "menus/MenuServices.h"
#include "menus/PopupScreen.h"
#include "music/AudioEvent.h"
#include "music/AudioSystem.h"
#include "platform/Platform.h"
#include "save/Profile.h"
#include "simulation/City.h"
#include "simulation/Game.h"
#include "text/Locale.h"
#include "text/LocaleDatabase.h"
#include "ui/ButtonContext.h"
#include "ui/HitboxButton.h"
#include "ui/Icon.h"
#include "ui/Label.h"
#include "ui/LabelButton.h"
#include "ui/Panel.h"
#include "ui/TickButton.h"

#include <algorithm>
#include <optional>

namespace {

const DeviceVariable<Vector2> PanelPositionValue(Vector2(50.0f, 40.0f), Vector2(0.0f, 40.0f));
const DeviceVariable<float> AgeRatingPopupWidthValue(500.0f, 1000.0f);
constexpr float TabletScale = 0.36f;
constexpr float PhoneScale = 0.35f;

// A text of the Chinese locale whatever the current one (the edition's legal lines).
LocalizedString ChineseText(StringId id) {
    std::shared_ptr<const Locale> zh = LocaleDatabase::Instance().GetLocale("zh_CN");
    // Without a Chinese locale in the database the text comes from the label's ordinary lookup
    // instead.
    return zh ? zh->GetString(StringKey(id)) : Label::Lookup(StringKey(id));
}

// No current locale counts as left to right.
bool IsRightToLeft() {
    const auto& locale = LocaleDatabase::Instance().CurrentLocale();
    return locale && locale->TextDirection() == TextDirection::RIGHT_TO_LEFT;
}

HomeScreenEditionHooks& StoredHooks() {
    // A function-local static is built on first use, so hooks can be installed from another file's
    // static initialisation too.
    static HomeScreenEditionHooks hooks;
    return hooks;
}

const HomeScreenEditionHooks& InstalledHooks() {
    return StoredHooks();
}

} // namespace

HomeScreenEditionHooks HomeScreenEditionHooks::Install(HomeScreenEditionHooks hooks) {
    // The old hooks are moved out before the new ones move in, so a caller can install the
    // returned set later to restore them. The stored object itself stays put: references from
    // Installed see the new functions.
    HomeScreenEditionHooks previous = std::move(StoredHooks());
    StoredHooks() = std::move(hooks);
    return previous;
}

const HomeScreenEditionHooks& HomeScreenEditionHooks::Installed() {
    return StoredHooks();
}

// Reads the device value defined above, which must stay earlier in this file, since a file's
// statics are initialised from top to bottom.
const Vector2 HomeScreen::PanelPosition = PanelPositionValue;
const Vector2 HomeScreen::IsbnPanelPosition(0.0f, -330.0f);
const Vector2 HomeScreen::IsbnInfoPosition(0.0f, -40.0f);
const Vector2 HomeScreen::AgeRatingButtonSize(256.0f, 256.0f);

float HomeScreen::AgeRatingPopupWidth() {
    return AgeRatingPopupWidthValue;
}

HomeScreen::HomeScreen(Menu& menu) : MenuScreen(menu) {
    SetBackOption(MenuOption::Credits, CardinalDirection::WEST, KeyCode::None);
    buttonPanel = std::make_unique<Panel>(theme, 0.0f, false, nullptr);
    buttonPanel->AddWhitespace(40.0f);
    SetScale(MenuServices::IsTablet() ? TabletScale : PhoneScale);

    auto arrow = [this](CardinalDirection direction) {
        return std::make_unique<Icon>(theme, direction, UI::Constants::BLACK, -1.0f, 1);
    };
    // Adds a button to the panel and to `buttons`, whose order is the column order that the layout
    // walks. The callback keeps `this`, so the buttons must not be pressed once the screen is
    // gone.
    auto add = [&](const StringKey& text, CardinalDirection direction, void (HomeScreen::*handler)(), KeyCode key) {
        LabelButton* button = buttonPanel->AddButton(
            text, ButtonFlags::XLARGE, arrow(direction),
            [this, handler](UI::Button*, const FTouch*) { (this->*handler)(); }, 0.0f, key, 1, true);
        buttons.push_back(button);
        return button;
    };
    playButton = add(StringId::PLAY, CardinalDirection::EAST, &HomeScreen::OnPlay, KeyCode::Return);
    resumeButton = add(StringId::RESUME, CardinalDirection::NORTHEAST, &HomeScreen::OnResume, KeyCode::None);
    dailyChallengeButton =
        add(DailyChallengeLabel(), BuildFlags::IsMobile ? CardinalDirection::SOUTHEAST : CardinalDirection::EAST,
            &HomeScreen::OnDailyChallenge, KeyCode::None);
    optionsButton = add(StringId::OPTIONS, CardinalDirection::SOUTH, &HomeScreen::OnOptions, KeyCode::None);
    achieveButton =
        add(StringId::ACHIEVEMENTS, CardinalDirection::NORTHEAST, &HomeScreen::OnShowK4XAchievements, KeyCode::None);
    // The exit button only for the publisher's channels whose id holds "4399".
    if (const HomeScreenEditionHooks& hooks = InstalledHooks();
        hooks.channel && hooks.exitGame && hooks.channel().find("4399") != std::string::npos) {
        LabelButton* exit = buttonPanel->AddButton(
            StringId::EXIT, ButtonFlags::XLARGE, arrow(CardinalDirection::SOUTHWEST),
            [](UI::Button*, const FTouch*) {
                // Looks the hooks up again at the press, because they may have been replaced since
                // the button was built.
                if (const HomeScreenEditionHooks& installed = InstalledHooks(); installed.exitGame) {
                    installed.exitGame();
                }
            },
            0.0f, KeyCode::None, 1, true);
        buttons.push_back(exit);
    }
    // The logout button only where the platform keeps anti-addiction profiles.
    if (Platform::HasInstance() && Platform::Instance().SupportsAntiAddictionProfiles()) {
        // Elsewhere `logoutButton` stays null and matches no entry of `buttons` in HasDestination.
        logoutButton = add(StringId::AAK_LOGOUT, CardinalDirection::SOUTHWEST, &HomeScreen::OnLogout, KeyCode::None);
    }
    buttonPanel->Build(PanelAnchorX, 0.5f);
    GetFrame().AddPanel(*buttonPanel, PanelPosition);
    // FitButtonColumn goes back to this place before each measurement, so it is stored before any
    // fitting has moved the panel.
    builtPanelPosition = buttonPanel->GetPosition();

    BuildAgeRating();
    // Must come before RepositionButtons below: the fit does nothing until the first publication
    // line exists.
    BuildIsbnLines();
    LocaleDatabase::Instance().AddLocalizedObject(*this);

    // Measured before RepositionButtons first moves the buttons; read later, the origin would
    // already hold a centring offset. Five buttons are added unconditionally, so the second one
    // exists.
    buttonOrigin = buttons[0]->GetPosition();
    buttonHeight = buttons[1]->GetPosition().y - buttons[0]->GetPosition().y;
    RepositionButtons();
}

HomeScreen::~HomeScreen() {
    Release();
}

void HomeScreen::BuildAgeRating() {
    const float s = MenuLayout::AspectScale();
    // The badge stands in the top-right corner of the screen.
    ageRatingBadge = std::make_unique<Label>(theme, LocalizedString(nullptr, "12+"), FontDatabase::Helvetica30Bold,
                                             UI::Constants::BLACK, TextJustification::DontBreak, -1.0f,
                                             Scene::Current() ? Scene::Current()->MenuDetailPartitionId() : 0, 1);
    ageBtnPanel = std::make_unique<Panel>(theme, -1.0f, false, nullptr);
    ageBtnPanel->CreateButtonContext();
    // Centres the touch area on the badge's origin: a size of 256 gives a rectangle from -128 to
    // 128 on both axes.
    auto hitbox = std::make_unique<HitboxButton>(Rect(-AgeRatingButtonSize.x * 0.5f, -AgeRatingButtonSize.y * 0.5f,
                                                      AgeRatingButtonSize.x, AgeRatingButtonSize.y),
                                                 0.0f, ageBtnPanel->GetButtonContext());
    ageRatingButton = hitbox.get();
    ageRatingButton->SignalRelease.Connect([this](UI::Button*, const FTouch*) { OnAgeRating(); });
    ageBtnPanel->AddLabel(*ageRatingBadge, {0.0f, 0.0f});
    ageBtnPanel->AddElement(*ageRatingButton, {0.0f, 0.0f});
    ageBtnPanel->Build(0.5f, 0.5f);
    // The screen keeps the hitbox while the panel refers to it. Moving the unique_ptr leaves the
    // button where it is, so `ageRatingButton` stays valid.
    ownedHitbox = std::move(hitbox);
    const Vector2 east = MenuLayout::SafeAreaOffset(CardinalDirection::EAST);
    const float size = 40.0f;
    // Worked out in screen points from the centre, then divided by the aspect scale to give frame
    // units. With half sizes of 512 and 384, no safe-area offset and a scale of 1, the badge's
    // centre is at 512 - 25 - 40 = 447 and 384 - 25 - 20 = 339.
    const Vector2 corner((MenuLayout::HalfWidth() - AgeRatingLogoMargin - size + east.x) / s,
                         (MenuLayout::HalfHeight() - AgeRatingLogoMargin - size * 0.5f) / s);
    GetFrame().AddPanel(*ageBtnPanel, corner);
    // Stays locked until HandleTransitionedIn, so the badge takes no press before the screen has
    // arrived.
    ageRatingButton->SetIsLocked(true);

    // The age notice.
    AgeNoticeCard::Layout layout;
    layout.width = AgeRatingPopupWidth();
    layout.headingFont = FontDatabase::Helvetica30Bold;
    layout.noticeFont = FontDatabase::Helvetica24;
    layout.headingY = 185.0f;
    layout.noticeY = 110.0f;
    layout.tickY = -250.0f;
    layout.backdropMargin = AgeRatingBackdropMargin;
    ageNotice = std::make_unique<AgeNoticeCard>(theme, layout, [this] { OnAgeRatingDismissed(); });
    ageRatingPopup = std::make_unique<PopupScreen>(GetMenu());
    ageNotice->AttachTo(ageRatingPopup->GetFrame());
    ageRatingPopup->SetScale(Scale());
}

void HomeScreen::BuildIsbnLines() {
    isbnPanel = std::make_unique<Panel>(theme, -1.0f, false, nullptr);
    Label* warning = isbnWarning =
        isbnPanel->AddText(ChineseText(StringId::AAK_ISBN_WARNING), FontDatabase::Helvetica18, UI::Constants::BLACK,
                           TextHeight::CHARACTER, 0.0f, 0.0f, false, TextJustification::Center);
    Label* info =
        isbnPanel->AddText(ChineseText(StringId::AAK_ISBN_INFO), FontDatabase::Helvetica14, UI::Constants::BLACK,
                           TextHeight::CHARACTER, 0.0f, 0.0f, false, TextJustification::Center);
    warning->SetAnchorX(0.5f);
    info->SetAnchorX(0.5f);
    info->SetPosition(IsbnInfoPosition);
    warning->SetPosition(0.0f, 0.0f);
    isbnPanel->Build(0.5f, 0.5f);
    const float s = MenuLayout::AspectScale();
    const float panelScale = IsbnPanelScale / s;
    // The last line stands inside the window's bottom edge, whatever the window's shape.
    Vector2 at = IsbnPanelPosition;
    const float lastLineBottom = info->GetPosition().y + info->textRect().y;
    const float lowest = (IsbnBottomMargin - MenuLayout::HalfHeight()) / s;
    // Raises the panel when its last line would fall below the margin. With a half height of 300
    // and an aspect scale of 1, `lowest` is -294; a last line ending at -60 in the panel, scaled
    // by 0.6, needs the panel at -294 + 36 = -258, which replaces the default -330.
    at.y = std::max(at.y, lowest - lastLineBottom * panelScale);
    GetFrame().AddPanel(*isbnPanel, at);
    isbnPanel->SetScale(panelScale);
}

void HomeScreen::Release() {
    if (released) {
        return;
    }
    released = true;
    // Unregisters first, so that no locale change reaches buttons whose panel has been released.
    LocaleDatabase::Instance().RemoveLocalizedObject(*this);
    if (ageRatingPopup) {
        ageRatingPopup->Hide();
        if (ageNotice) {
            // The notice is attached to the popup's frame, so it is released before the popup.
            ageNotice->Release();
        }
        ageRatingPopup->Release();
    }
    for (Panel* panel : {buttonPanel.get(), ageBtnPanel.get(), isbnPanel.get()}) {
        if (panel) {
            panel->Release();
        }
    }
    MenuScreen::Release();
}

StringKey HomeScreen::DailyChallengeLabel() const {
    return StringId::DAILY;
}

// Decides which buttons RepositionButtons shows. A new button with a handler needs its own case
// here; without one it reaches the exit button's branch and always shows.
bool HomeScreen::HasDestination(const LabelButton* button) const {
    const Menu& owner = GetMenu();
    if (button == playButton) {
        return owner.GetScreen(MenuOption::City) != nullptr;
    }
    if (button == resumeButton) {
        // Follows the same choice as OnResume: with foreign saves the resume screen must exist,
        // without them there must be a local save to start.
        const Profile& profile = Profile::Instance();
        return profile.HasAnySavedGames() &&
               (profile.ForeignSavedGames().empty() ? profile.LocalSavedGame() != nullptr
                                                    : owner.GetScreen(MenuOption::Resume) != nullptr);
    }
    if (button == dailyChallengeButton) {
        return owner.GetScreen(MenuOption::DailyChallenge) != nullptr;
    }
    if (button == achieveButton) {
        return owner.GetScreen(MenuOption::AchievementSystem) != nullptr;
    }
    if (button == logoutButton) {
        return owner.GetScreen(MenuOption::SelectProfile) != nullptr;
    }
    if (button != optionsButton) {
        return true; // the edition's exit button: always somewhere to go
    }
    return button == optionsButton && owner.GetScreen(MenuOption::Options) != nullptr;
}

// Recomputes the column from `buttonOrigin` rather than from the buttons' current places, so
// repeated calls do not drift.
void HomeScreen::RepositionButtons() {
    const bool rtl = IsRightToLeft();
    float widest = 0.0f;
    int visible = 0;
    for (LabelButton* button : buttons) {
        button->SetAnchorX(rtl ? 1.0f : 0.0f);
        const bool shown = HasDestination(button);
        button->SetIsVisible(shown);
        if (shown) {
            ++visible;
            // Anchored left, a button reaches to its rectangle's x plus its width: an offset of 10
            // and a width of 300 reach 310. Anchored right, the width alone counts.
            widest = std::max(widest, button->Dimensions().width + (rtl ? 0.0f : button->Dimensions().x));
        }
    }
    const float d = rtl ? -widest / 2.0f : widest / 2.0f;
    // Centres the widest button on the origin and lines the others up with its leading edge. For a
    // width of 400, left-to-right buttons start 200 left of the origin and right-to-left ones end
    // 200 right of it.
    const float x = buttonOrigin.x - d;
    // Hidden buttons leave no gap, and the shown ones stay centred in the full column. With 6
    // buttons and 4 shown, the first moves on by (6 - 4) / 2 = 1 row, leaving one row free at each
    // end.
    float y = buttonOrigin.y + buttonHeight * static_cast<float>(static_cast<int>(buttons.size()) - visible) / 2.0f;
    for (LabelButton* button : buttons) {
        if (button->isVisible()) {
            button->SetPosition(x, y);
            y += buttonHeight;
        }
    }
    // Comes last because the fit measures the shown buttons where they now stand.
    FitButtonColumn();
}

float HomeScreen::InFrame(const FNode& node, float y) {
    const FNode* own = &GetFrame();
    // Climbs from the node to this screen's frame, applying each level's scale and then its
    // position; the frame's own are left out. A height of 10 in an unscaled label at 50, inside a
    // panel at 40 with scale 0.5, becomes 60 and then 40 + 30 = 70.
    for (const FNode* n = &node; n && n != own; n = n->container()) {
        y = n->GetPosition().y + y * n->scaleY();
    }
    return y;
}

void HomeScreen::FitButtonColumn() {
    // Undoes the previous fit first. The measurements below pass through the panel's place and
    // scale, so an old fit would otherwise be counted twice. The early returns then leave the
    // column as built.
    buttonPanel->SetScale(1.0f);
    buttonPanel->SetPosition(builtPanelPosition);
    if (!isbnWarning) {
        return;
    }
    // What the shown buttons cover and the first publication line's top, in the frame's units, worked out from the
    // nodes' own places and scales (their drawn transforms are brought up to date only when drawn).
    std::optional<float> top;
    std::optional<float> bottom;
    for (LabelButton* button : buttons) {
        if (!button->isVisible()) {
            continue;
        }
        const Rect r = button->Dimensions();
        // Both edges go through the maximum and the minimum, so it does not matter which of them
        // is the upper one. The first edge seeds both values.
        for (const float edge : {InFrame(*button, r.y), InFrame(*button, r.y + r.height)}) {
            top = std::max(top.value_or(edge), edge);
            bottom = std::min(bottom.value_or(edge), edge);
        }
    }
    // Nothing is shown, or the column has no height to divide by below.
    if (!top || !bottom || *top <= *bottom) {
        return;
    }
    const float originY = builtPanelPosition.y;
    const Rect text = isbnWarning->textRect();
    const float lineTop = std::max(InFrame(*isbnWarning, text.y), InFrame(*isbnWarning, text.y + text.height));
    // The room between the window's top edge and the publication lines, as the lines themselves are placed.
    const float s = MenuLayout::AspectScale();
    const float ceiling = (MenuLayout::HalfHeight() - UI::Screen::MARGIN) / s;
    const float floor = lineTop + ColumnGapOverIsbn / s;
    // With no room at all between the two limits, the column also stays as built.
    if (ceiling <= floor || (*top <= ceiling && *bottom >= floor)) {
        return; // the column stands clear as built
    }
    // A column too tall for the room (long labels, every button shown, a short window) is drawn smaller; one that
    // fits is only moved, as little as it must.
    const float height = *top - *bottom;
    // Capped at 1, so a short column is never enlarged. A ceiling of 300 and a floor of -200 leave
    // 500; a column from 400 down to -225 is 625 tall and gets a scale of 0.8.
    const float scale = std::min(1.0f, (ceiling - floor) / height);
    buttonPanel->SetScale(scale);
    // The panel scales about its own origin: the column's edges move with it.
    float scaledTop = originY + (*top - originY) * scale;
    float scaledBottom = originY + (*bottom - originY) * scale;
    float shift = 0.0f;
    // One shift is enough, because the scaled column is no taller than the room, so both edges
    // cannot be outside together. In the example the top is 28 too high, and moving down by 28
    // puts the edges at 300 and -200.
    if (scaledBottom < floor) {
        shift = floor - scaledBottom;
    } else if (scaledTop > ceiling) {
        shift = ceiling - scaledTop;
    }
    buttonPanel->SetPosition(Vector2(builtPanelPosition.x, builtPanelPosition.y + shift));
}

void HomeScreen::OnPlay() {
    GetMenu().SetOption(MenuOption::City);
}

// Foreign saves lead to the resume screen, and this handler then leaves the local save alone.
// Without foreign saves the local one is restored and started straight from here.
void HomeScreen::OnResume() {
    Profile& profile = Profile::Instance();
    if (!profile.HasAnySavedGames()) {
        return;
    }
    if (!profile.ForeignSavedGames().empty()) {
        if (GetMenu().GetScreen(MenuOption::Resume)) {
            GetMenu().SetOption(MenuOption::Resume);
        }
        return;
    }
    const GameArchive* archive = profile.LocalSavedGame();
    if (!archive) {
        return;
    }
    // A restore that gives no game leaves the player on this menu.
    if (std::unique_ptr<Game> resumed = RestoreGame(*archive, "HomeScreen")) {
        StartGame(std::move(resumed));
    }
}

void HomeScreen::OnDailyChallenge() {
    GetMenu().SetOption(MenuOption::DailyChallenge);
}

void HomeScreen::OnOptions() {
    GetMenu().SetOption(MenuOption::Options);
}

void HomeScreen::OnLogout() {
    // The logout comes first, so the selection screen opens with the profile already logged out.
    Profile::Instance().LogoutAaProfile();
    GetMenu().SetOption(MenuOption::SelectProfile);
}

void HomeScreen::OnShowAgeOfRightPanel() {
    GetMenu().SetOption(MenuOption::AgeOfRight);
}

void HomeScreen::OnShowK4XAchievements() {
    GetMenu().SetOption(MenuOption::AchievementSystem);
    const HomeScreenEditionHooks& hooks = InstalledHooks();
    // The statistic is optional; the achievement screen has been asked for by this point either
    // way.
    if (!hooks.triggerStatistic) {
        return;
    }
    // Without a hook to ask, the press is reported as one with no new achievement.
    if (hooks.hasNewAchievement && hooks.hasNewAchievement()) {
        hooks.triggerStatistic("newAchieve_click", "newAchieve", "新成就解锁-点击");
    } else {
        hooks.triggerStatistic("achieve_click", "Achieve", "无新成就解锁-点击");
    }
}

void HomeScreen::OnAgeRating() {
    // While the notice is already the modal screen, another call changes nothing.
    if (ageRatingPopup && GetMenu().ModalScreen() != ageRatingPopup.get()) {
        // The column goes while the notice shows, so that the notice stands alone over the blurred menu.
        for (LabelButton* button : buttons) {
            button->SetIsLocked(true);
            button->SetIsEnabled(false);
            button->SetIsVisible(false);
        }
        ageRatingButton->SetIsLocked(true);
        ageBtnPanel->SetIsVisible(false);
        isbnPanel->SetIsVisible(false);
        // Brings the card to the current theme just before it shows, as the theme may have changed
        // since the card was built.
        ageNotice->UpdateCardColor(theme);
        ageRatingPopup->Show();
    }
}

// Reverses OnAgeRating. Locks and enabled states are restored for all the buttons, while
// visibility is left to RepositionButtons so that those without a destination stay hidden.
void HomeScreen::OnAgeRatingDismissed() {
    if (ageRatingPopup) {
        for (LabelButton* button : buttons) {
            button->SetIsLocked(false);
            button->SetIsEnabled(true);
        }
        RepositionButtons(); // the buttons with somewhere to go show again
        ageRatingButton->SetIsLocked(false);
        ageBtnPanel->SetIsVisible(true);
        isbnPanel->SetIsVisible(true);
        ageRatingPopup->Hide();
    }
}

void HomeScreen::HandleLocaleChanged(const Locale&) {
    dailyChallengeButton->SetStringKey(DailyChallengeLabel());
    RepositionButtons();
    // Asks the next Update for one more fit, once the labels have their new sizes.
    refitColumn = true;
}

void HomeScreen::Update(const TimeInterval& time) {
    MenuScreen::Update(time);
    if (refitColumn) {
        // Cleared before fitting, so one locale change costs one extra fit and not one per frame.
        refitColumn = false;
        FitButtonColumn();
    }
}

void HomeScreen::HandleGameArchivesChanged() {
    // Saves decide whether the resume button shows, so the column may gain or lose a row.
    RepositionButtons();
}

void HomeScreen::HandleTransitionIn(UI::Screen* previousScreen) {
    MenuScreen::HandleTransitionIn(previousScreen);
    RepositionButtons();
    const HomeScreenEditionHooks& hooks = InstalledHooks();
    // Gives null when there is no previous screen or it is not a menu screen; the refresh is then
    // skipped.
    MenuScreen* previous = dynamic_cast<MenuScreen*>(previousScreen);
    if (hooks.refreshAchievements && previous &&
        (previous->Option() == MenuOption::City || previous->Option() == MenuOption::Loading)) {
        hooks.refreshAchievements();
    }
}

void HomeScreen::HandleTransitionedIn() {
    MenuScreen::HandleTransitionedIn();
    if (const HomeScreenEditionHooks& hooks = InstalledHooks(); hooks.hideAchievementPanels) {
        hooks.hideAchievementPanels();
    }
    // The badge comes back only on arrival, and HandleTransitionOut hides and locks it as soon as
    // leaving begins, so it cannot be pressed during the flight away.
    ageBtnPanel->SetIsVisible(true);
    ageRatingButton->SetIsLocked(false);
}

void HomeScreen::HandleTransitionOut(UI::Screen* nextScreen) {
    MenuScreen::HandleTransitionOut(nextScreen);
    ageBtnPanel->SetIsVisible(false);
    ageRatingButton->SetIsLocked(true);
}
