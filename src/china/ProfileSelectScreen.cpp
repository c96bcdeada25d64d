/*
 * Shows the sub-profiles as a row of cards in a carousel, with login, edit, delete and create
 * buttons that act on the card selected there. The cards are rebuilt at each transition in and
 * after a deletion, and the next Update selects the first one. UpdateInfoPanel then fits the
 * buttons and the last-played labels to that selection at each update. Logging in or editing hands
 * the sub-profile to the profile service and locks the controls; the menu option is not changed
 * here. An age notice and a delete question appear as popups, for which the cards and publication
 * lines are hidden.
 */
#include "china/ProfileSelectScreen.h"

#include "base/Debug.h"
#include "base/DeviceVariable.h"
#include "content/UIConstants.h"
#include "engine/Engine.h"
#include "framework/Scene.h"
#include "framework/text/FontDatabase.h"
#include "math/Vector2Extensions.h"
#include "menus/AgeNoticeCard.h"
#include "menus/IMenuCity.h"
#include "menus/Menu.h"
#include "menus/MenuLayout.h"
#include "menus/MenuScreenCarousel.h"
#include "menus/MenuServices.h"
#include "menus/PopupScreen.h"
#include "music/UIEventType.h"
#include "platform/Platform.h"
#include "platform/stores/GameCenterChinaPlatform.h"
#include "save/Profile.h"
#include "save/ProfileTime.h"
#include "simulation/common/TimeInterval.h"
#include "text/DateTime.h"
#include "text/Locale.h"
#include "text/LocaleDatabase.h"
#include "ui/ButtonContext.h"
#include "ui/HitboxButton.h"
#include "ui/Icon.h"
#include "ui/IconCircleButton.h"
#include "ui/Label.h"
#include "ui/LabelButton.h"
#include "ui/Panel.h"
#include "ui/ProfileButton.h"
#include "ui/ScrollPanel.h"

#include <algorithm>

namespace {

// The publication and age texts are the "zh_CN" ones whatever the current locale.
LocalizedString ChineseText(StringId id) {
    std::shared_ptr<const Locale> zh = LocaleDatabase::Instance().GetLocale("zh_CN");
    // Without that locale the text comes from the ordinary lookup, so the lines are not left
    // empty.
    return zh ? zh->GetString(StringKey(id)) : Label::Lookup(StringKey(id));
}

// The class constants below are initialised from these values. Static initialisation follows the
// order of definition within a file, so these must stay above them.
const DeviceVariable<Vector2> StationOffsetValue(Vector2(109.0f, -148.0f), Vector2(109.0f, -181.0f));
const DeviceVariable<Vector2> HighlightDimensionsValue(Vector2(118.0f, 275.0f), Vector2(140.0f, 238.0f));
const DeviceVariable<Vector2> HighlightPositionValue(Vector2(0.0f, 0.0f), Vector2(0.0f, 4.0f));
const DeviceVariable<Vector2> InfoPanelPositionValue(Vector2(-102.0f, 0.0f), Vector2(-118.0f, 0.0f));
const DeviceVariable<Vector2> LastPlayedHeadingPositionValue(Vector2(105.0f, -100.0f), Vector2(5.0f, -55.0f));
const DeviceVariable<Vector2> LastPlayedValuePositionValue(Vector2(105.0f, -125.0f), Vector2(5.0f, -80.0f));
const DeviceVariable<float> ProfileButtonScaleValue(1.2f, 1.8f);
const DeviceVariable<Vector2> ProfileButtonPositionValue(Vector2(175.0f, -220.0f), Vector2(203.0f, -178.0f));
const DeviceVariable<Vector2> ProfileButtonOffsetValue(Vector2(55.0f, 0.0f), Vector2(80.0f, 0.0f));

int DetailPartition() {
    // Without a current scene the partition falls back to 0.
    return Scene::Current() ? Scene::Current()->MenuDetailPartitionId() : 0;
}

DateTime LocalTimeOf(ProfileTime::Ticks ticks) {
    // Ticks are counted from an earlier start than Unix time, so the epoch is taken off first. The
    // division drops part seconds: the epoch plus 90.5 seconds of ticks gives 90.
    const std::int64_t seconds = (ticks - ProfileTime::UnixEpoch) / ProfileTime::TicksPerSecond;
    return DateTime::FromUnixSecondsLocal(seconds);
}

// Null both for no card and for the card that creates a sub-profile; the screen tells the two
// kinds of card apart by this.
ProfileButton* AsProfileButton(CityScreenButton* card) {
    return dynamic_cast<ProfileButton*>(card);
}

} // namespace

const Vector2 ProfileSelectScreen::StationOffset = StationOffsetValue;
const Vector2 ProfileSelectScreen::HighlightDimensions = HighlightDimensionsValue;
const Vector2 ProfileSelectScreen::HighlightPosition = HighlightPositionValue;
const Vector2 ProfileSelectScreen::InfoPanelPosition = InfoPanelPositionValue;
const Vector2 ProfileSelectScreen::LastPlayedHeadingPosition = LastPlayedHeadingPositionValue;
const Vector2 ProfileSelectScreen::LastPlayedValuePosition = LastPlayedValuePositionValue;
const Vector2 ProfileSelectScreen::ProfileButtonPosition = ProfileButtonPositionValue;
const Vector2 ProfileSelectScreen::ProfileButtonOffset = ProfileButtonOffsetValue;
const Vector2 ProfileSelectScreen::IsbnPanelPosition(0.0f, -300.0f);
const Vector2 ProfileSelectScreen::IsbnInfoPosition(-520.0f, -65.0f);
const Vector2 ProfileSelectScreen::AgeRatingButtonSize(256.0f, 256.0f);
const float ProfileSelectScreen::ProfileButtonScale = ProfileButtonScaleValue;

std::unique_ptr<MenuScreen> ProfileSelectScreen::Create(Menu& menu, const MenuScreenPlace&) {
    return std::make_unique<ProfileSelectScreen>(menu);
}

ProfileSelectScreen::ProfileSelectScreen(Menu& menu)
    : MenuScreen(menu), buttonContext(std::make_unique<ButtonContext>()) {
    SetScale(ScreenScale);
    SetRotation(ScreenRotation);

    MenuScreenCarousel::Hooks hooks;
    // The hooks use buttons made further down in this constructor, so the carousel must not report
    // a selection or a scroll before those exist.
    hooks.selectionChanged = [this] { loginButton->SetIsEnabled(carousel->Selection() != nullptr); };
    hooks.selectedAtOnce = [this] { UpdateMetadataLabels(); };
    hooks.scrollStarted = [this] {
        editButton->SetIsLocked(true);
        deleteButton->SetIsLocked(true);
    };
    hooks.scrollEnded = [this] {
        // A scroll may still be running out when the delete question opens; its end must not
        // unlock the buttons behind the popup.
        if (!isConfirmingDelete) {
            editButton->SetIsLocked(false);
            deleteButton->SetIsLocked(false);
        }
    };
    carousel = std::make_unique<MenuScreenCarousel>(*this, std::move(hooks), HighlightDimensions, HighlightPosition, 0);

    infoPanel = std::make_unique<Panel>(theme, -1.0f, false, buttonContext.get());
    auto label = [&](const LocalizedString& text, Font* font, std::unique_ptr<Label>& owner) {
        // The screen owns the label and infoPanel gets a reference, so the label has to outlive
        // the panel's use of it. Its colours come from the carousel, which is why the carousel is
        // made first; Update keeps them in step.
        owner = std::make_unique<Label>(theme, text, font, carousel->TextColor(), TextJustification::DontBreak, -1.0f,
                                        DetailPartition(), 0);
        owner->SetBackgroundColor(carousel->BackgroundColor());
        owner->SetAnchorX(0.0f);
        return owner.get();
    };
    lastPlayedHeading = label(LocalizedString(Label::Lookup(StringKey(StringId::AAK_LAST_PLAYED))),
                              FontDatabase::Helvetica22, ownedHeading);
    lastPlayedValue =
        label(LocalizedString(LocaleDatabase::Instance().FallbackLocale(), "datetime"), FontDatabase::Helvetica22Bold,
              ownedValue);
    infoPanel->AddLabel(*lastPlayedHeading, LastPlayedHeadingPosition);
    infoPanel->AddLabel(*lastPlayedValue, LastPlayedValuePosition);
    auto circle = [&](Icon::Type type, std::unique_ptr<IconCircleButton>& owner, Vector2 position, auto onPress) {
        owner = std::make_unique<IconCircleButton>(theme, type, UI::Constants::WHITE, buttonContext.get(), true, 0);
        owner->SetColor(UI::Constants::BLACK.GetColor(theme), false);
        owner->SetScale(ProfileButtonScale);
        owner->SignalPress.Connect([onPress](UI::Button*, const FTouch*) { onPress(); });
        infoPanel->AddElement(*owner, position);
        return owner.get();
    };
    // Edit stands one offset to the left of delete: with the first value of each pair, 175 - 55 =
    // 120 across at the same height.
    editButton = circle(Icon::Type::EDIT, ownedEditButton, ProfileButtonPosition - ProfileButtonOffset,
                        [this] { OnEdit(); });
    deleteButton = circle(Icon::Type::DELETE_RUBBISH_BIN, ownedDeleteButton, ProfileButtonPosition,
                          [this] { OnDelete(); });
    infoPanel->Build(0.0f, 0.0f);
    GetFrame().AddPanel(*infoPanel, InfoPanelPosition);
    // Nothing is selected yet, so this hides both labels.
    UpdateMetadataLabels();

    playPanel = std::make_unique<Panel>(theme, -1.0f, false, nullptr);
    const ButtonFlags flags = MenuServices::IsTablet() ? ButtonFlags::SMALL : ButtonFlags::MEDIUM;
    loginButton = playPanel->AddButton(
        StringKey(StringId::AAK_LOGIN), flags,
        std::make_unique<Icon>(theme, CardinalDirection::SOUTH, UI::Constants::BLACK, -1.0f, 0),
        [this](UI::Button*, const FTouch*) { OnSelect(); }, 1.0f, KeyCode::Return, 0, true);
    // Login and create share the Return key and the OnSelect handler; UpdateInfoPanel shows one
    // and hides the other, and OnSelect decides by the kind of card.
    createButton = playPanel->AddButton(
        StringKey(StringId::AAK_CREATE_PROFILE), flags,
        std::make_unique<Icon>(theme, CardinalDirection::EAST, UI::Constants::BLACK, -1.0f, 0),
        [this](UI::Button*, const FTouch*) { OnSelect(); }, 1.0f, KeyCode::Return, 0, false);
    for (LabelButton* button : {loginButton, createButton}) {
        button->SetAudioProfile(UIAudioProfile::StartGame);
        button->SetTouchPriorityOverride(UI::Constants::HIGH_TOUCH_PRIORITY);
    }
    loginButton->SetIsEnabled(false);
    Vector2 l0;
    Vector2 l1;
    ButtonLocations(l0, l1);
    // A first track from one card place to the next, so that the carousel has a scroll panel to
    // attach to; BuildProfilePanel sets the real ends once the number of cards is known.
    scrollPanel = playPanel->AddScrollPanel(Position(), Position() + (l1 - l0));
    carousel->Attach(*scrollPanel);
    carousel->BlockScrollWhileOver(*loginButton);
    carousel->BlockScrollWhileOver(*createButton);
    playPanel->Build(0.5f, 0.5f);
    GetFrame().AddPanel(*playPanel, Vector2());
    // Must come before BuildIsbnPanel, which arranges its lines around the play panel's box.
    PlacePlayPanel();

    BuildAgeRating();
    BuildIsbnPanel();

    MenuScreen::SetPosition(GetMenu().GetCity().HostStation(MenuOption::SelectProfile), StationOffset);
    carousel->SetOrigin(Position());
    // Registered for locale changes until Release removes it again.
    LocaleDatabase::Instance().AddLocalizedObject(*this);
    deleteConfirmationPopup = std::make_unique<ConfirmationPopupScreen>(
        menu, Scale(), StringId::AAK_DELETE_PROFILE_CONFIRM, [this] { OnDeleteConfirmed(); },
        [this] { OnDeleteCanceled(); });
}

ProfileSelectScreen::~ProfileSelectScreen() {
    Release();
}

// The destructor calls this too, and the flag makes the second call do nothing. Locale notices
// stop first, and both popups are hidden before they are released. The age notice goes before the
// popup whose frame it is attached to, and the cards before the panel that made them.
void ProfileSelectScreen::Release() {
    if (released) {
        return;
    }
    released = true;
    LocaleDatabase::Instance().RemoveLocalizedObject(*this);
    deleteConfirmationPopup->Hide();
    deleteConfirmationPopup->Release();
    ageRatingPopup->Hide();
    ageNotice->Release();
    ageRatingPopup->Release();
    for (CityScreenButton* card : profileButtons) {
        card->Release();
    }
    for (Panel* panel : {profilePanel.get(), playPanel.get(), infoPanel.get(), ageBtnPanel.get(), isbnPanel.get()}) {
        if (panel) {
            panel->Release();
        }
    }
    // Panels retired since the last Update have not been released yet.
    for (auto& panel : retiredPanels) {
        panel->Release();
    }
    scrollPanel->Release();
    MenuScreen::Release();
}

// Gives the places of the first two cards in the city's coordinates; their difference sets the
// direction and spacing of the whole row.
void ProfileSelectScreen::ButtonLocations(Vector2& l0, Vector2& l1) const {
    const std::vector<Vector2>& locations = GetMenu().GetCity().ProfileCityButtonLocations();
    l0 = locations.empty() ? Position() : locations[0];
    if (locations.size() >= 2) {
        l1 = locations[1];
        return;
    }
    // A menu city with one place or none: the next card stands a card and a half further along the row.
    const Vector2 step(HighlightDimensions.x * 1.5f, 0.0f);
    // The step is scaled and turned into the city's coordinates, and BuildProfilePanel undoes
    // both. With a highlight width of 118 the step is 177, and the row's spacing there comes back
    // as (177, 0).
    l1 = l0 + Vector2Extensions::GetRotatedVector(step * Scale(), -Rotation());
}

// Keeps the buttons one margin from the right and bottom edges, in frame units. With half width
// 1000, panel width 300, s 2, margin 20 and no inset, x is (1000 - 300 - 20) / 2 = 340; the right
// edge is then at (340 + 150) * 2 = 980 in window units.
void ProfileSelectScreen::PlacePlayPanel() {
    const float s = MenuLayout::AspectScale();
    const float m = UI::Screen::MARGIN;
    const Vector2 east = MenuLayout::SafeAreaOffset(CardinalDirection::EAST);
    playPanel->SetPosition((MenuLayout::HalfWidth() - playPanel->Width() * 0.5f * s - m + east.x) / s,
                           (playPanel->Dimensions().height * 0.5f * s - MenuLayout::HalfHeight() + m + east.y) / s);
}

void ProfileSelectScreen::BuildAgeRating() {
    const float s = MenuLayout::AspectScale();
    // The badge stands in the top-right corner, as on the home screen; the hit area lies over it.
    ageRatingBadge = std::make_unique<Label>(theme, LocalizedString(nullptr, "12+"), FontDatabase::Helvetica30Bold,
                                             UI::Constants::BLACK, TextJustification::DontBreak, -1.0f,
                                             Scene::Current() ? Scene::Current()->MenuDetailPartitionId() : 0, 1);
    ageBtnPanel = std::make_unique<Panel>(theme, -1.0f, false, nullptr);
    ageBtnPanel->CreateButtonContext();
    // The touch area is centred on the badge and reaches 128 units to each side of it.
    ownedHitbox = std::make_unique<HitboxButton>(Rect(-AgeRatingButtonSize.x * 0.5f, -AgeRatingButtonSize.y * 0.5f,
                                                      AgeRatingButtonSize.x, AgeRatingButtonSize.y),
                                                 0.0f, ageBtnPanel->GetButtonContext());
    ageRatingButton = ownedHitbox.get();
    ageRatingButton->SignalRelease.Connect([this](UI::Button*, const FTouch*) { OnAgeRating(); });
    ageBtnPanel->AddLabel(*ageRatingBadge, {0.0f, 0.0f});
    ageBtnPanel->AddElement(*ageRatingButton, {0.0f, 0.0f});
    ageBtnPanel->Build(0.5f, 0.5f);
    const Vector2 east = MenuLayout::SafeAreaOffset(CardinalDirection::EAST);
    const float size = 40.0f;
    // Sets the badge's centre in from the corner, by the margin plus 40 across and the margin plus
    // 20 down. With a margin of 20, half sizes 1000 and 500, s 2 and no inset, that is (940 / 2,
    // 460 / 2) = (470, 230).
    GetFrame().AddPanel(*ageBtnPanel, Vector2((MenuLayout::HalfWidth() - AgeRatingLogoMargin - size + east.x) / s,
                                              (MenuLayout::HalfHeight() - AgeRatingLogoMargin - size * 0.5f) / s));
    // Hidden and locked until HandleTransitionedIn, so it takes no touches while the screen is
    // away or moving.
    ageBtnPanel->SetIsVisible(false);
    ageRatingButton->SetIsLocked(true);

    AgeNoticeCard::Layout layout;
    layout.width = AgeRatingPopupWidth;
    layout.headingFont = FontDatabase::Helvetica28;
    layout.noticeFont = FontDatabase::Helvetica18;
    layout.headingY = 220.0f;
    layout.noticeY = 170.0f;
    layout.tickY = -200.0f;
    ageNotice = std::make_unique<AgeNoticeCard>(theme, layout, [this] { OnAgeRatingDismissed(); });
    ageRatingPopup = std::make_unique<PopupScreen>(GetMenu());
    // The notice lives in the popup's frame but is owned by this screen, which is why Release
    // deals with the two separately.
    ageNotice->AttachTo(ageRatingPopup->GetFrame());
    ageRatingPopup->SetScale(Scale());
}

void ProfileSelectScreen::BuildIsbnPanel() {
    isbnPanel = std::make_unique<Panel>(theme, -1.0f, false, nullptr);
    isbnWarning =
        isbnPanel->AddText(ChineseText(StringId::AAK_ISBN_WARNING), FontDatabase::Helvetica18, UI::Constants::BLACK,
                           TextHeight::CHARACTER, 0.0f, 0.0f, false, TextJustification::Center);
    isbnInfo =
        isbnPanel->AddText(ChineseText(StringId::AAK_ISBN_INFO), FontDatabase::Helvetica14, UI::Constants::BLACK,
                           TextHeight::CHARACTER, 0.0f, 0.0f, false, TextJustification::Left);
    isbnWarning->SetAnchorX(0.5f);
    isbnWarning->SetPosition(0.0f, 0.0f);
    isbnInfo->SetAnchorX(0.0f);
    isbnInfo->SetPosition(IsbnInfoPosition);
    isbnPanel->Build(0.5f, 0.5f);
    GetFrame().AddPanel(*isbnPanel, Vector2());
    PlaceIsbnPanel();
}

// The two publication lines stand at their place below the carousel, to the left of the play button. A window
// too small for them there moves them in: left of the play button when they fit there, else above it; they
// shrink only when they are wider than the window.
void ProfileSelectScreen::PlaceIsbnPanel() {
    const float s = MenuLayout::AspectScale();
    // The lines' box in the panel's own coordinates.
    const Vector2 body = isbnPanel->Body().GetPosition();
    // Gathers one box around both labels. With the body at 0, a warning spanning -200 to 200 with
    // its bottom at -10, and an info line spanning -520 to -220 with its bottom at -95, give left
    // -520, right 200 and bottom -95. The first label sets the values, as starting from 0 would
    // stretch the box to include the origin.
    float left = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    bool first = true;
    for (Label* label : {isbnWarning, isbnInfo}) {
        const Rect r = label->textRect();
        const Vector2 at = body + label->GetPosition();
        const float l = at.x + r.x;
        const float b = at.y + r.y;
        left = first ? l : std::min(left, l);
        right = first ? l + r.width : std::max(right, l + r.width);
        bottom = first ? b : std::min(bottom, b);
        first = false;
    }
    const float width = right - left;
    const float edge = UI::Screen::MARGIN / s;
    // The window's usable left edge in frame units: the inset moves it inwards, and one margin is
    // kept free.
    const float west = (MenuLayout::SafeAreaOffset(CardinalDirection::WEST).x - MenuLayout::HalfWidth()) / s + edge;
    const float south = -MenuLayout::HalfHeight() / s + edge;
    // The play panel's box in frame coordinates: the lines stay left of it, or above it.
    const Vector2 play = playPanel->GetPosition();
    // The x and y of the panel's dimensions are the offset of its box from the panel's position,
    // so the two are added.
    const Rect playBox(play.x + playPanel->Dimensions().x, play.y + playPanel->Dimensions().y,
                       playPanel->Dimensions().width, playPanel->Dimensions().height);
    // The furthest right the lines may reach when they stand beside the play button.
    const float east = playBox.x - edge;

    const float windowEast =
        (MenuLayout::HalfWidth() + MenuLayout::SafeAreaOffset(CardinalDirection::EAST).x) / s - edge;

    float scale = IsbnPanelScale / s;
    Vector2 at = IsbnPanelPosition + Vector2(IsbnPanelX / (s * 2.0f), 0.0f);
    // Shrinks to the room between the window's edges: a width of 720 at scale 1.5 needs 1080, so
    // with 900 free the scale becomes 900 / 720 = 1.25. A window with no room at all gives 0, not
    // a negative scale.
    if (width > 0.0f && width * scale > windowEast - west) {
        scale = std::max(windowEast - west, 0.0f) / width;
    }
    // Left edge first, then right. The scale already makes the box fit between both, so moving it
    // in from the right cannot push it out on the left.
    at.x = std::max(at.x, west - left * scale);
    at.x = std::min(at.x, windowEast - right * scale);
    at.y = std::max(at.y, south - bottom * scale);
    // Running under the play button: the lines stand left of it when they fit there, else above it.
    const float boxRight = at.x + right * scale;
    const float boxBottom = at.y + bottom * scale;
    // Both must hold for a clash: the lines reach past the button's left side, and their bottom is
    // lower than the button's top plus a margin.
    if (boxRight > east && boxBottom < playBox.y + playBox.height + edge) {
        const float shifted = east - right * scale;
        // Tries the place where the lines end exactly at the limit. At scale 1 with right 200 and
        // limit 300, the panel moves to x 100 and a left of -520 lands at -420: that fits a west
        // edge of -900 but not one of -400, and then the lines go above the button instead.
        if (shifted + left * scale >= west) {
            at.x = shifted;
        } else {
            at.y = playBox.y + playBox.height + edge - bottom * scale;
        }
    }
    isbnPanel->SetPosition(at);
    isbnPanel->SetScale(scale);
}

CityScreenButton* ProfileSelectScreen::Selection() const {
    return carousel->Selection();
}

// Takes the cards out of everything that points to them before their panel goes. The shared button
// context, profileButtons and the carousel hold plain pointers to cards that profilePanel made, so
// none of them may keep one past the next Update.
void ProfileSelectScreen::RetireCards() {
    for (CityScreenButton* card : profileButtons) {
        buttonContext->RemoveButton(card);
        card->Release();
    }
    profileButtons.clear();
    carousel->SetCards({});
    // The old panel may be in the middle of a touch call: it goes at the next update.
    if (profilePanel) {
        GlobalFrame().RemovePanel(*profilePanel, true);
        retiredPanels.push_back(std::move(profilePanel));
    }
}

// Replaces the row of cards from the profile service. `hotload` is true when the screen is already
// in, as after a deletion: the cards are then enabled at once, while on a transition in
// HandleTransitionedIn does that later.
void ProfileSelectScreen::BuildProfilePanel(bool hotload) {
    Veldra::Debug::Log("Building the profile select screen's profile panel.");
    Vector2 l0;
    Vector2 l1;
    ButtonLocations(l0, l1);
    // The spacing between cards in the screen's own coordinates, with the screen's rotation and
    // scale taken out.
    const Vector2 d = Vector2Extensions::GetRotatedVector(l1 - l0, Rotation()) / Scale();
    // The first card keeps its place over a rebuild, so this is read before RetireCards empties
    // the list. On the first build it is the negated StationOffset, which cancels the offset the
    // screen was given from its station.
    const Vector2 b = profileButtons.empty() ? -StationOffset : profileButtons[0]->GetPosition();
    RetireCards();

    Profile& profile = Profile::Instance();
    // A copy, so that sorting for display leaves the service's own order alone.
    std::vector<std::shared_ptr<AaProfileData>> profiles = profile.AllAaProfiles();
    const std::shared_ptr<AaProfileData> active = profile.ActiveAaProfile();
    // The active sub-profile comes first whatever its time, then the latest played: an active one
    // played at 10 and others at 20 and 30 give 10, 30, 20. Equal times keep the service's order,
    // and with none active the times alone decide.
    std::stable_sort(profiles.begin(), profiles.end(),
                     [&active](const std::shared_ptr<AaProfileData>& x, const std::shared_ptr<AaProfileData>& y) {
                         if ((x == active) != (y == active)) {
                             return x == active;
                         }
                         return x->LastPlayedUtcTimestamp() > y->LastPlayedUtcTimestamp();
                     });

    profilePanel = std::make_unique<Panel>(theme, -1.0f, false, buttonContext.get());
    std::vector<CityScreenButton*> cards;
    auto place = [&](CityScreenButton* card) {
        // The list's size before the card is added is its position, so the cards stand at b, b +
        // d, b + 2d and so on. They stay disabled until the carousel enables them.
        card->SetPosition(b + d * static_cast<float>(profileButtons.size()));
        card->SetIsEnabled(false);
        profileButtons.push_back(card);
        cards.push_back(card);
    };
    auto onCard = [this](UI::Button* button, const FTouch*) { OnProfileButtonSelected(button); };
    for (const std::shared_ptr<AaProfileData>& entry : profiles) {
        place(profilePanel->AddProfileButton(entry, onCard));
    }
    // The create card comes last and is left out once the maximum number of sub-profiles is
    // reached.
    if (static_cast<int>(profile.AllAaProfiles().size()) < Profile::MaxAaProfileCount) {
        place(profilePanel->AddCreateProfileButton(onCard));
    }
    carousel->SetCards(std::move(cards));
    profilePanel->Build(0.0f, 0.0f);
    GlobalFrame().AddPanel(*profilePanel, Vector2());

    const int count = static_cast<int>(profileButtons.size());
    // The track runs from the first card's focus to the last one's; with a single card both ends
    // are the same.
    scrollPanel->SetLocalCoordinates(carousel->FocusPosition(0), carousel->FocusPosition(std::max(count - 1, 0)));
    scrollPanel->Reset();
    if (hotload) {
        carousel->SetTouchTrack();
        carousel->EnableCards();
    }
    // The old selection belonged to the retired cards. Clearing it makes the next Update pick the
    // new first card.
    carousel->ClearSelection();
}

void ProfileSelectScreen::SelectProfile(CityScreenButton* card, bool tween) {
    if (card) {
        carousel->SelectCard(card, tween);
        UpdateMetadataLabels();
    }
}

// Unlocking leaves the age button locked while its panel is hidden, so callers must show
// ageBtnPanel before they call this with false.
void ProfileSelectScreen::LockButtons(bool locked) {
    editButton->SetIsLocked(locked);
    deleteButton->SetIsLocked(locked);
    // The hit area takes touches only while the screen is in.
    ageRatingButton->SetIsLocked(locked || !ageBtnPanel->isVisible());
}

// ---- Transitions ----

void ProfileSelectScreen::HandleTransitionIn(UI::Screen* previousScreen) {
    MenuScreen::SetPosition(GetMenu().GetCity().HostStation(MenuOption::SelectProfile), StationOffset);
    // Rebuilt at each entry, so changes made on the edit screen and a new active sub-profile show
    // up in the order.
    BuildProfilePanel(false);
    // The frame stays locked during the move; HandleTransitionedIn unlocks it.
    GetFrame().SetIsLocked(true);
    MenuScreen::HandleTransitionIn(previousScreen);
    loginButton->SetBackgroundColor(GetMenu().GetModeColor(Profile::Instance().GetGameMode(), false), false);
    loginButton->SetIsEnabled(Selection() != nullptr);
    carousel->SetLockFocusToSelection(true);
}

void ProfileSelectScreen::HandleTransitionedIn() {
    MenuScreen::HandleTransitionedIn();
    carousel->EnableCards();
    LockButtons(false);
    GetFrame().SetIsLocked(false);
    carousel->SetLockFocusToSelection(false);
    ageBtnPanel->SetIsVisible(true);
    // LockButtons(false) ran while the badge was still hidden and so left this button locked; it
    // is unlocked here now that the badge is visible.
    ageRatingButton->SetIsLocked(false);
}

// Undoes HandleTransitionedIn: cards, frame and badge take no input again until the next visit has
// fully arrived.
void ProfileSelectScreen::HandleTransitionOut(UI::Screen* nextScreen) {
    MenuScreen::HandleTransitionOut(nextScreen);
    carousel->DisableCards();
    GetFrame().SetIsLocked(true);
    carousel->SetLockFocusToSelection(true);
    ageBtnPanel->SetIsVisible(false);
    ageRatingButton->SetIsLocked(true);
}

// ---- Per frame ----

void ProfileSelectScreen::Update(const TimeInterval& time) {
    MenuScreen::Update(time);
    // Retired panels are destroyed here because a rebuild can start inside the touch call of one
    // of their own buttons.
    for (auto& panel : retiredPanels) {
        panel->Release();
    }
    retiredPanels.clear();
    buttonContext->Update();
    // Gives the screen a selection after each rebuild, without an animation. The front card is the
    // active or the most recently played sub-profile, or the create card when there is no other.
    if (!carousel->Selection() && !profileButtons.empty()) {
        SelectProfile(profileButtons.front(), false);
    }
    UpdateInfoPanel();
    if (carousel->Update()) {
        for (Label* label : {lastPlayedHeading, lastPlayedValue}) {
            label->SetBackgroundColor(carousel->BackgroundColor());
            label->SetTextColor(carousel->TextColor());
        }
    }
    // The popup is placed apart from this screen, so its position is copied at each update.
    deleteConfirmationPopup->SetPosition(Position());
}

void ProfileSelectScreen::FixedUpdate(const TimeInterval& time) {
    MenuScreen::FixedUpdate(time);
    scrollPanel->Update(time);
}

void ProfileSelectScreen::UpdateInfoPanel() {
    CityScreenButton* selection = Selection();
    // Without a selection the create button is the one offered.
    if (!selection) {
        editButton->SetIsEnabled(false);
        deleteButton->SetIsEnabled(false);
        loginButton->SetIsVisible(false);
        createButton->SetIsVisible(true);
        return;
    }
    // The texts change while the panel is fully faded out, so the player does not see them switch.
    if (infoPanel->alpha() == 0) {
        UpdateMetadataLabels();
    }
    // The panel fades in as the card docks: a progress of 0.5 gives 127 and 1 gives 255, while
    // zero or less gives 0.
    const int a = selection->DockProgress() > 0.0f ? static_cast<int>(selection->DockProgress() * 255.0f) : 0;
    infoPanel->SetAlpha(a);
    if (a > 0) {
        for (Label* label : {lastPlayedHeading, lastPlayedValue}) {
            label->SetOpacity(a);
        }
    }
    const bool isProfile = AsProfileButton(selection) != nullptr;
    editButton->SetIsVisible(isProfile);
    editButton->SetIsEnabled(isProfile);
    deleteButton->SetIsVisible(isProfile);
    deleteButton->SetIsEnabled(isProfile);
    loginButton->SetIsVisible(isProfile);
    createButton->SetIsVisible(!isProfile);
}

// Three cases: a sub-profile shows when it was last played, the create card shows just a heading,
// and no selection hides both labels.
void ProfileSelectScreen::UpdateMetadataLabels() {
    CityScreenButton* selection = Selection();
    if (ProfileButton* card = AsProfileButton(selection)) {
        lastPlayedHeading->SetStringKey(StringKey(StringId::AAK_LAST_PLAYED));
        const ProfileTime::Ticks played = card->AaProfile()->LastPlayedUtcTimestamp();
        const LocaleDatabase& locales = LocaleDatabase::Instance();
        const std::shared_ptr<const Locale>& current =
            locales.CurrentLocale() ? locales.CurrentLocale() : locales.FallbackLocale();
        // The "never played" text also stands in when there is neither a current nor a fallback
        // locale to format the date with.
        if (played == ProfileTime::Earliest || !current) {
            lastPlayedValue->SetStringKey(StringKey(StringId::AAK_NEVER_PLAYED));
        } else {
            const DateTime local = LocalTimeOf(played);
            lastPlayedValue->SetText(
                LocalizedString(current, current->FormatDate(local) + " " + current->FormatTime(local)));
        }
        lastPlayedHeading->SetIsVisible(true);
        lastPlayedValue->SetIsVisible(true);
    } else if (selection) {
        lastPlayedHeading->SetStringKey(StringKey(StringId::AAK_NEW_PROFILE));
        lastPlayedHeading->SetIsVisible(true);
        lastPlayedValue->SetIsVisible(false);
    } else {
        lastPlayedHeading->SetIsVisible(false);
        lastPlayedValue->SetIsVisible(false);
    }
}

// ---- Buttons ----

void ProfileSelectScreen::OnSelect() {
    // A press during a menu move is dropped.
    if (GetMenu().IsTweening()) {
        return;
    }
    // The press that chose the card must not also count as scroll input in the same frame.
    scrollPanel->SetIgnoreInputOnFrame(Engine::Get().Time().FrameCount());
    CityScreenButton* selection = Selection();
    if (ProfileButton* card = AsProfileButton(selection)) {
        Select(card->AaProfile());
    } else if (selection) {
        // Creating is left to the platform. Without an instance, or with one of another type, the
        // cast gives null and the press is just logged.
        auto* china = Platform::HasInstance() ? dynamic_cast<GameCenterChinaPlatform*>(&Platform::Instance()) : nullptr;
        if (china) {
            china->AttemptCreateNewProfile();
        } else {
            Veldra::Debug::LogWarning("ProfileSelectScreen: The platform makes no sub-profiles.");
        }
    }
}

// Makes the sub-profile active and leaves cards and buttons locked, so a second press cannot
// choose again. The icons are refreshed on all profile cards, since the previously active one has
// to lose its mark as well.
void ProfileSelectScreen::Select(const std::shared_ptr<AaProfileData>& profile) {
    carousel->DisableCards();
    LockButtons(true);
    Profile::Instance().SelectAaProfile(profile);
    for (CityScreenButton* card : profileButtons) {
        if (ProfileButton* profileCard = AsProfileButton(card)) {
            profileCard->UpdateActiveIcon();
        }
    }
}

void ProfileSelectScreen::OnProfileButtonSelected(UI::Button* button) {
    // The carousel judges the tap first; the press counts as a choice only when Tap returns true.
    if (carousel->Tap(dynamic_cast<CityScreenButton*>(button))) {
        OnSelect();
    }
}

void ProfileSelectScreen::OnEdit() {
    ProfileButton* card = AsProfileButton(Selection());
    if (!card) {
        return;
    }
    carousel->DisableCards();
    LockButtons(true);
    card->AaProfile()->UpdateLastPlayedTimestamp();
    // Set before the sub-profile is selected, so that code reacting to the selection already finds
    // it marked for editing. ProfileCreateEditScreen::LogOut clears it again.
    card->AaProfile()->SetIsEditing(true);
    Profile::Instance().SelectAaProfile(card->AaProfile());
}

void ProfileSelectScreen::OnDelete() {
    // Stays set until the player answers, and keeps the scrollEnded hook from unlocking the
    // buttons meanwhile.
    isConfirmingDelete = true;
    LockButtons(true);
    // The cards' pictures and the publication lines are drawn in front of every popup: they step aside while it asks.
    if (profilePanel) {
        profilePanel->SetIsVisible(false);
    }
    ageBtnPanel->SetIsVisible(false);
    isbnPanel->SetIsVisible(false);
    deleteConfirmationPopup->Show();
}

void ProfileSelectScreen::OnDeleteCanceled() {
    isConfirmingDelete = false;
    if (profilePanel) {
        profilePanel->SetIsVisible(true);
    }
    deleteConfirmationPopup->Hide();
    ageBtnPanel->SetIsVisible(true);
    isbnPanel->SetIsVisible(true);
    // Comes after the badge is shown again; in the other order its button would stay locked.
    LockButtons(false);
}

void ProfileSelectScreen::OnDeleteConfirmed() {
    isConfirmingDelete = false;
    deleteConfirmationPopup->Hide();
    ageBtnPanel->SetIsVisible(true);
    isbnPanel->SetIsVisible(true);
    LockButtons(false);
    if (ProfileButton* card = AsProfileButton(Selection())) {
        // Holds the sub-profile itself, as the card it came from is retired by the rebuild below.
        const std::shared_ptr<AaProfileData> chosen = card->AaProfile();
        Profile& profile = Profile::Instance();
        // Logs out first, so that the sub-profile being deleted is no longer the active one, then
        // looks it up in the list as it stands after that.
        profile.LogoutAaProfile();
        const auto& all = profile.AllAaProfiles();
        if (std::find(all.begin(), all.end(), chosen) != all.end()) {
            profile.DeleteAaProfile(chosen);
        }
    }
    // Runs even when no profile card was selected, because OnDelete hid the old panel and this
    // replaces it with a visible one.
    BuildProfilePanel(true);
}

void ProfileSelectScreen::OnAgeRating() {
    // A further press while the notice is already open does nothing.
    if (GetMenu().ModalScreen() == ageRatingPopup.get()) {
        return;
    }
    LockButtons(true);
    ageRatingButton->SetIsLocked(true);
    // The cards' pictures and the publication lines are drawn in front of every popup: they step aside meanwhile.
    if (profilePanel) {
        profilePanel->SetIsVisible(false);
    }
    ageBtnPanel->SetIsVisible(false);
    isbnPanel->SetIsVisible(false);
    // HandleThemeChanged does not reach the notice, so its card takes the present theme's colour
    // just before it is shown.
    ageNotice->UpdateCardColor(theme);
    ageRatingPopup->Show();
}

void ProfileSelectScreen::OnAgeRatingDismissed() {
    if (profilePanel) {
        profilePanel->SetIsVisible(true);
    }
    ageRatingPopup->Hide();
    // Shown before LockButtons(false), which unlocks the age button only when its panel is
    // visible.
    ageBtnPanel->SetIsVisible(true);
    isbnPanel->SetIsVisible(true);
    LockButtons(false);
}

// ---- Notifications ----

void ProfileSelectScreen::HandleLocaleChanged(const Locale& newLocale) {
    MenuScreen::HandleLocaleChanged(&newLocale);
    lastPlayedHeading->HandleLocaleChanged(newLocale);
    lastPlayedValue->HandleLocaleChanged(newLocale);
    // The last-played value is text already formatted for one locale, not a key, so it has to be
    // written anew.
    UpdateMetadataLabels();
}

void ProfileSelectScreen::HandleThemeChanged(const Theme* newTheme) {
    MenuScreen::HandleThemeChanged(newTheme);
    for (Label* label : {lastPlayedHeading, lastPlayedValue}) {
        label->HandleThemeChanged(newTheme);
    }
    for (IconCircleButton* button : {editButton, deleteButton}) {
        button->HandleThemeChanged(newTheme);
        // The colour was resolved against the old theme when it was set, so it is resolved again
        // from the new one.
        button->SetColor(UI::Constants::BLACK.GetColor(newTheme), false);
    }
    deleteConfirmationPopup->HandleThemeChanged(newTheme);
}

void ProfileSelectScreen::HandleOrientationChanged() {
    MenuScreen::HandleOrientationChanged();
    // The play panel moves first, because PlaceIsbnPanel reads its new box to keep the lines clear
    // of it.
    PlacePlayPanel();
    PlaceIsbnPanel();
}

void ProfileSelectScreen::HandleApplicationLostFocus() {
    // A touch under way may never report its release once the application is in the background, so
    // it is ended here.
    scrollPanel->CancelPress();
}
