/*
 * Presents the profile's saved games as a row of cards to resume or delete. Entering the screen
 * rebuilds the cards from the profile; the carousel handles scrolling and selection and calls back
 * through its hooks, and Update refreshes the details and colours to suit the selected card. A
 * change to the saved games only raises a flag, and Update rebuilds the row once the screen is at
 * rest and no deletion is being confirmed. Records are looked up by id at each use, since the
 * profile may drop one while its card still stands. Replaced panels are kept until the next
 * Update.
 */
#include "menus/ResumeScreen.h"

#include "base/Debug.h"
#include "base/DeviceVariable.h"
#include "content/UIConstants.h"
#include "engine/Engine.h"
#include "framework/FInstancedGeoSprite.h"
#include "framework/Scene.h"
#include "framework/text/Font.h"
#include "framework/text/FontDatabase.h"
#include "geometry/GeoFactory.h"
#include "math/Vector2Extensions.h"
#include "menus/CityButton.h"
#include "menus/IMenuCity.h"
#include "menus/Menu.h"
#include "menus/MenuLayout.h"
#include "menus/MenuScreenCarousel.h"
#include "menus/MenuServices.h"
#include "menus/PopupScreen.h"
#include "music/AudioEvent.h"
#include "music/AudioSystem.h"
#include "music/UIEventType.h"
#include "save/GameArchive.h"
#include "save/Profile.h"
#include "save/ProfileTime.h"
#include "simulation/City.h"
#include "simulation/Game.h"
#include "simulation/common/TimeInterval.h"
#include "text/DateTime.h"
#include "text/Locale.h"
#include "text/LocaleDatabase.h"
#include "ui/ButtonContext.h"
#include "ui/FontMetrics.h"
#include "ui/Icon.h"
#include "ui/IconCircleButton.h"
#include "ui/Label.h"
#include "ui/LabelButton.h"
#include "ui/Panel.h"
#include "ui/ScrollPanel.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <unordered_map>

namespace {

// Positions with Right in their name serve right-to-left text. There the labels end at x 204
// instead of starting at -2, and the bin moves from 175 to 30 to clear the way, taking the first
// value of each pair.
const DeviceVariable<Vector2> StationOffsetValue(Vector2(109.0f, -148.0f), Vector2(109.0f, -181.0f));
const DeviceVariable<Vector2> HighlightDimensionsValue(Vector2(118.0f, 275.0f), Vector2(140.0f, 318.0f));
const DeviceVariable<Vector2> HighlightPositionValue(Vector2(0.0f, 0.0f), Vector2(0.0f, 4.0f));
const DeviceVariable<Vector2> InfoPanelPositionValue(Vector2(-102.0f, -215.0f), Vector2(-118.0f, -245.0f));
const DeviceVariable<Vector2> MetadataLabelPositionValue(Vector2(-2.0f, 6.0f), Vector2(-1.0f, 13.0f));
const DeviceVariable<Vector2> MetadataLabelRightPositionValue(Vector2(204.0f, 6.0f), Vector2(232.0f, 13.0f));
const DeviceVariable<float> DeleteButtonScaleValue(1.2f, 1.8f);
const DeviceVariable<Vector2> DeleteButtonPositionValue(Vector2(175.0f, -10.0f), Vector2(203.0f, -8.0f));
const DeviceVariable<Vector2> DeleteButtonPositionRightValue(Vector2(30.0f, -10.0f), Vector2(38.0f, -8.0f));

// Blends through floating-point colours; t = 0 gives a and t = 1 gives b.
Color32 Lerp32(Color32 a, Color32 b, float t) {
    return Color::Lerp(a.ToColor(), b.ToColor(), t).ToColor32();
}

// With no current locale the layout counts as left to right.
bool IsLeftToRight() {
    const auto& locale = LocaleDatabase::Instance().CurrentLocale();
    return !locale || locale->TextDirection() == TextDirection::LEFT_TO_RIGHT;
}

int DetailPartition() {
    return Scene::Current() ? Scene::Current()->MenuDetailPartitionId() : 0;
}

// The local time of a profile time stamp.
DateTime LocalTimeOf(ProfileTime::Ticks ticks) {
    // Shifts the stamp to the Unix epoch and divides whole numbers, so any part of a second is
    // dropped.
    const std::int64_t seconds = (ticks - ProfileTime::UnixEpoch) / ProfileTime::TicksPerSecond;
    return DateTime::FromUnixSecondsLocal(seconds);
}

} // namespace

// Statics in one file are set up from top to bottom, so the device values above must stay above
// these lines. Static initialisers in other files can't count on these members being ready.
const Vector2 ResumeScreen::StationOffset = StationOffsetValue;
const Vector2 ResumeScreen::HighlightDimensions = HighlightDimensionsValue;
const Vector2 ResumeScreen::HighlightPosition = HighlightPositionValue;
const Vector2 ResumeScreen::InfoPanelPosition = InfoPanelPositionValue;
const Vector2 ResumeScreen::MetadataLabelPosition = MetadataLabelPositionValue;
const Vector2 ResumeScreen::MetadataLabelRightPosition = MetadataLabelRightPositionValue;
const Vector2 ResumeScreen::DeleteButtonPosition = DeleteButtonPositionValue;
const Vector2 ResumeScreen::DeleteButtonPositionRight = DeleteButtonPositionRightValue;
const float ResumeScreen::DeleteButtonScale = DeleteButtonScaleValue;

// ---- Device names ----

std::string DeviceNameLookup::GetDeviceNameFromModel(const std::string& model) {
    // Both tables are built on the first call and kept. An exact model wins; otherwise the text
    // before the first digit is looked up as a product family, and an unknown family is returned
    // unchanged. So "iPhone12,1" gives "iPhone 11", "iPhone14,2" gives just "iPhone", and
    // "MacBookPro16,1" gives "MacBook Pro".
    static const std::unordered_map<std::string, std::string> modelToDisplay = [] {
        std::unordered_map<std::string, std::string> table;
        auto add = [&](std::initializer_list<const char*> models, const char* display) {
            for (const char* m : models) {
                table.emplace(m, display);
            }
        };
        // Both ends are included: 1 to 4 enters iPad7,1 through iPad7,4 and leaves iPad7,5 and
        // iPad7,6 to the plain iPad entry.
        auto range = [&](const char* prefix, int from, int to, const char* display) {
            for (int i = from; i <= to; ++i) {
                table.emplace(std::string(prefix) + std::to_string(i), display);
            }
        };
        add({"i386", "x86_64"}, "iPhone Simulator");
        add({"iPhone8,1"}, "iPhone 6s");
        add({"iPhone8,2"}, "iPhone 6s Plus");
        add({"iPhone8,4", "iPhone12,8"}, "iPhone SE");
        add({"iPhone9,1", "iPhone9,3"}, "iPhone 7");
        add({"iPhone9,2", "iPhone9,4"}, "iPhone 7 Plus");
        add({"iPhone10,1", "iPhone10,4"}, "iPhone 8");
        add({"iPhone10,2", "iPhone10,5"}, "iPhone 8 Plus");
        add({"iPhone10,3", "iPhone10,6"}, "iPhone X");
        add({"iPhone11,2"}, "iPhone XS");
        add({"iPhone11,4", "iPhone11,6"}, "iPhone XS Max");
        add({"iPhone11,8"}, "iPhone XR");
        add({"iPhone12,1"}, "iPhone 11");
        add({"iPhone12,3"}, "iPhone 11 Pro");
        add({"iPhone12,5"}, "iPhone 11 Pro Max");
        add({"iPhone13,1"}, "iPhone 12 mini");
        add({"iPhone13,2"}, "iPhone 12");
        add({"iPhone13,3"}, "iPhone 12 Pro");
        add({"iPhone13,4"}, "iPhone 12 Pro Max");
        add({"iPod7,1", "iPod9,1"}, "iPod");
        add({"iPad4,7", "iPad4,8", "iPad4,9"}, "iPad mini 3");
        add({"iPad5,1", "iPad5,2"}, "iPad mini 4");
        add({"iPad5,3", "iPad5,4"}, "iPad Air 2");
        add({"iPad6,3", "iPad6,4", "iPad6,7", "iPad6,8"}, "iPad Pro");
        range("iPad7,", 1, 4, "iPad Pro");
        range("iPad8,", 1, 12, "iPad Pro");
        add({"iPad6,11", "iPad6,12", "iPad7,5", "iPad7,6", "iPad7,11", "iPad7,12", "iPad11,6", "iPad11,7"}, "iPad");
        add({"iPad11,1", "iPad11,2"}, "iPad mini");
        add({"iPad11,3", "iPad11,4", "iPad13,1", "iPad13,2"}, "iPad Air");
        add({"AppleTV5,3"}, "Apple TV");
        add({"AppleTV6,2"}, "Apple TV 4K");
        return table;
    }();
    static const std::unordered_map<std::string, std::string> formattedKeyToDisplay = {{"MacPro", "Mac Pro"},
                                                                                       {"MacBook", "MacBook"},
                                                                                       {"iMacPro", "iMac Pro"},
                                                                                       {"iMac", "iMac"},
                                                                                       {"Macmini", "Mac mini"},
                                                                                       {"MacBookPro", "MacBook Pro"},
                                                                                       {"MacBookAir", "MacBook Air"},
                                                                                       {"iPhone", "iPhone"},
                                                                                       {"iPad", "iPad"},
                                                                                       {"iPod", "iPod"},
                                                                                       {"AppleTV", "Apple TV"}};
    if (auto exact = modelToDisplay.find(model); exact != modelToDisplay.end()) {
        return exact->second;
    }
    // Without a digit the search gives npos, and substr then takes the whole string, so the prefix
    // is the model itself.
    const std::size_t firstDigit = model.find_first_of("0123456789");
    const std::string prefix = model.substr(0, firstDigit);
    if (auto formatted = formattedKeyToDisplay.find(prefix); formatted != formattedKeyToDisplay.end()) {
        return formatted->second;
    }
    return prefix;
}

// ---- Construction ----

std::unique_ptr<MenuScreen> ResumeScreen::Create(Menu& menu, const MenuScreenPlace&) {
    return std::make_unique<ResumeScreen>(menu);
}

ResumeScreen::ResumeScreen(Menu& menu) : MenuScreen(menu), buttonContext(std::make_unique<ButtonContext>()) {
    SetScale(ScreenScale);
    SetRotation(ScreenRotation);
    SetBackOption(MenuOption::Home, CardinalDirection::WEST, KeyCode::Escape);

    // The hooks use the carousel, the resume button and the detail labels, which are set further
    // down, so none of them may run before the constructor has got that far.
    MenuScreenCarousel::Hooks hooks;
    hooks.selectionChanged = [this] { resumeButton->SetIsEnabled(carousel->Selection() != nullptr); };
    hooks.selectedAtOnce = [this] { UpdateMetadataLabels(); };
    hooks.scrollStarted = [this] { OnScrollStart(); };
    hooks.scrollEnded = [this] { OnScrollEnd(); };
    carousel = std::make_unique<MenuScreenCarousel>(*this, std::move(hooks), HighlightDimensions, HighlightPosition, 0);

    // The info panel: device, date and time of the selected saved game, and the bin.
    infoPanel = std::make_unique<Panel>(theme, -1.0f, false, nullptr);
    infoPanel->CreateButtonContext();
    auto metadata = [&](const char* text, std::unique_ptr<Label>& owner) {
        owner = std::make_unique<Label>(theme, LocalizedString(LocaleDatabase::Instance().FallbackLocale(), text),
                                        FontDatabase::Helvetica18, carousel->TextColor(), TextJustification::DontBreak,
                                        -1.0f, DetailPartition(), 0);
        owner->SetBackgroundColor(carousel->BackgroundColor());
        owner->SetAnchorX(IsLeftToRight() ? 0.0f : 1.0f);
        return owner.get();
    };
    // The texts given here are only fillers; UpdateMetadataLabels writes the real ones once a card
    // with a held record is selected.
    deviceLabel = metadata("iPhone 12 Pro Max", ownedDeviceLabel);
    dateLabel = metadata("date", ownedDateLabel);
    timeLabel = metadata("time", ownedTimeLabel);
    infoPanel->AddLabel(*deviceLabel, IsLeftToRight() ? MetadataLabelPosition : MetadataLabelRightPosition);
    // Date and time are placed relative to the device label, so that label has to be added first.
    infoPanel->AddLabel(*dateLabel, DateLabelPosition());
    infoPanel->AddLabel(*timeLabel, TimeLabelPosition());
    ownedDeleteButton = std::make_unique<IconCircleButton>(theme, Icon::Type::DELETE_RUBBISH_BIN, UI::Constants::WHITE,
                                                           infoPanel->GetButtonContext(), true, 0);
    deleteButton = ownedDeleteButton.get();
    deleteButton->SetScale(DeleteButtonScale);
    deleteButton->SignalPress.Connect([this](UI::Button*, const FTouch*) { OnDelete(); });
    infoPanel->AddElement(*deleteButton, IsLeftToRight() ? DeleteButtonPosition : DeleteButtonPositionRight);
    infoPanel->Build(0.0f, 0.0f);
    GetFrame().AddPanel(*infoPanel, InfoPanelPosition);
    UpdateMetadataLabels();

    // The play panel: Resume, and the carousel's scroller.
    playPanel = std::make_unique<Panel>(theme, -1.0f, false, nullptr);
    const float s = MenuLayout::AspectScale();
    // Half of what remains beside the highlight in one half of the screen. With a half width of
    // 400, an aspect scale of 2 and a highlight of 140, the room is (200 - 70) / 2 = 65, and a
    // wider caption gets the small button. Tablets get the small one whatever the caption's width.
    const float room = (MenuLayout::HalfWidth() / s - HighlightDimensions.x / s) * 0.5f;
    const float wide = LocalizedString(Label::Lookup(StringKey(StringId::RESUME)))
                           .GetWidth(*Panel::GetButtonFont(ButtonFlags::MEDIUMLARGE));
    const ButtonFlags flags = MenuServices::IsTablet() || wide > room ? ButtonFlags::SMALL : ButtonFlags::MEDIUMLARGE;
    resumeButton = playPanel->AddButton(
        StringId::RESUME, flags, std::make_unique<Icon>(theme, CardinalDirection::EAST, UI::Constants::BLACK, -1.0f, 0),
        [this](UI::Button*, const FTouch*) { OnPlay(); }, 0.0f, KeyCode::Return, 0, true);
    resumeButton->SetAudioProfile(UIAudioProfile::StartGame);
    resumeButton->SetTouchPriorityOverride(UI::Constants::HIGH_TOUCH_PRIORITY);
    // Stays disabled until the carousel's selectionChanged hook finds a selected card.
    resumeButton->SetIsEnabled(false);
    Vector2 l0;
    Vector2 l1;
    ButtonLocations(l0, l1);
    // The span between two neighbouring card places is only a starting range; BuildCityPanel sets
    // the real one when it knows how many cards there are.
    scrollPanel = playPanel->AddScrollPanel(Position(), Position() + (l1 - l0));
    carousel->Attach(*scrollPanel);
    carousel->BlockScrollWhileOver(*resumeButton);
    if (UI::Button* back = BackButton()) {
        carousel->BlockScrollWhileOver(*back);
    }
    playPanel->Build(0.5f, 0.5f);
    GetFrame().AddPanel(*playPanel, Vector2());
    // Needs the panel's width and height, so it follows Build.
    PlacePlayPanel();

    MenuScreen::SetPosition(GetMenu().GetCity().HostStation(MenuOption::City), StationOffset);
    // The carousel's origin is read from the screen's position, so the position must be set first.
    carousel->SetOrigin(Position());
    deleteConfirmationPopup = std::make_unique<ConfirmationPopupScreen>(
        menu, Scale(), StringId::DELETE_SAVED_GAME_CONFIRM, [this] { OnDeleteConfirmed(); },
        [this] { OnDeleteCanceled(); });
    // Paired with RemoveLocalizedObject in Release; the database must not be left holding a screen
    // that is gone.
    LocaleDatabase::Instance().AddLocalizedObject(*this);
}

ResumeScreen::~ResumeScreen() {
    Release();
}

// Runs once, though the destructor calls it again. The locale database lets go of the screen
// first, and the popup is hidden before its release so that the menu doesn't keep it as the modal
// screen. The city panel may be null, because it is made only when there are saved games.
void ResumeScreen::Release() {
    if (released) {
        return;
    }
    released = true;
    LocaleDatabase::Instance().RemoveLocalizedObject(*this);
    deleteConfirmationPopup->Hide();
    deleteConfirmationPopup->Release();
    for (CityButton* card : resumeGameButtons) {
        card->Release();
    }
    for (Panel* panel : {cityPanel.get(), playPanel.get(), infoPanel.get()}) {
        if (panel) {
            panel->Release();
        }
    }
    scrollPanel->Release();
    MenuScreen::Release();
}

// Gives the places of the first two cards in the menu city; their difference sets the direction
// and spacing of the row. With no places at all, the screen's own position stands in for the
// first.
void ResumeScreen::ButtonLocations(Vector2& l0, Vector2& l1) const {
    const std::vector<Vector2>& locations = GetMenu().GetCity().CityButtonLocations();
    l0 = locations.empty() ? Position() : locations[0];
    if (locations.size() >= 2) {
        l1 = locations[1];
        return;
    }
    // One place only: the next card stands a card and a half to the right on the screen.
    const Vector2 step(HighlightDimensions.x * 1.5f, 0.0f);
    l1 = l0 + Vector2Extensions::GetRotatedVector(step * Scale(), -Rotation());
}

// Puts the panel in the lower right corner, inside the margin and safe area. Sums are done in
// scaled units and divided by s at the end: with half width 400, s 2, panel width 100, margin 10
// and no safe area, x is (400 - 100 - 10) / 2 = 145. The right edge is then at 195, or 390 when
// scaled, 10 short of the border.
void ResumeScreen::PlacePlayPanel() {
    const float s = MenuLayout::AspectScale();
    const float m = UI::Screen::MARGIN;
    const Vector2 east = MenuLayout::SafeAreaOffset(CardinalDirection::EAST);
    const float w = playPanel->Width();
    const float h = playPanel->Dimensions().height;
    playPanel->SetPosition((MenuLayout::HalfWidth() - w * 0.5f * s - m + east.x) / s,
                           (h * 0.5f * s - MenuLayout::HalfHeight() + m + east.y) / s);
}

Vector2 ResumeScreen::DateLabelPosition() const {
    return deviceLabel->GetPosition() - Vector2(0.0f, FontMetrics::CurrentLineHeight(deviceLabel->GetFont()));
}

// Two line heights below the device label, which leaves the line between them for the date.
Vector2 ResumeScreen::TimeLabelPosition() const {
    return deviceLabel->GetPosition() - Vector2(0.0f, 2.0f * FontMetrics::CurrentLineHeight(deviceLabel->GetFont()));
}

// ---- The cards ----

CityButton* ResumeScreen::Selection() const {
    // Every card of the carousel is one of resumeGameButtons.
    return static_cast<CityButton*>(carousel->Selection());
}

// Returns null for no card, for id 0 and for a record the profile no longer has, so callers must
// test the result. The local game is tried first, then the foreign ones. Use the pointer at once
// and don't store it, since the profile can let the record go.
const GameArchive* ResumeScreen::HeldArchive(const CityButton* card) {
    // By the record's id: a record the profile made since may stand at the address of one it let go.
    const std::uint64_t id = card ? card->GameArchiveId() : 0;
    if (id == 0) {
        return nullptr;
    }
    const Profile& profile = Profile::Instance();
    if (const GameArchive* local = profile.LocalSavedGame(); local && local->InstanceId() == id) {
        return local;
    }
    for (const auto& foreign : profile.ForeignSavedGames()) {
        if (foreign && foreign->InstanceId() == id) {
            return foreign.get();
        }
    }
    return nullptr;
}

// Takes the cards out of the button context and the carousel, so neither keeps pointers to cards
// that are about to go. The panel leaves the frame now but is only parked in retiredCityPanels,
// and Update releases it.
void ResumeScreen::RetireCards() {
    for (CityButton* card : resumeGameButtons) {
        buttonContext->RemoveButton(card);
        card->Release();
    }
    resumeGameButtons.clear();
    carousel->SetCards({});
    // The old cards and panel may be in the middle of a touch call: they go at the next update.
    if (cityPanel) {
        GlobalFrame().RemovePanel(*cityPanel, true);
        retiredCityPanels.push_back(std::move(cityPanel));
    }
}

// Replaces the whole row with one card for each saved game, the local one first. Returns false,
// with the old row removed, when the profile has none. Pass hotload as true to rebuild while the
// screen is already showing.
bool ResumeScreen::BuildCityPanel(bool hotload) {
    Veldra::Debug::Log("Building the resume screen's city panel.");
    Profile& profile = Profile::Instance();
    if (!profile.HasAnySavedGames()) {
        Veldra::Debug::Log("No archived games!");
        // Cards left from before would show saved games that are gone.
        RetireCards();
        return false;
    }
    Vector2 l0;
    Vector2 l1;
    ButtonLocations(l0, l1);
    // Turns the spacing from city space into the screen's own units by undoing its rotation and
    // scale.
    const Vector2 d = Vector2Extensions::GetRotatedVector(l1 - l0, Rotation()) / Scale();
    // The first card stands at the host station, which the screen stands off by the station offset, so that it
    // fills the highlight as the city screen's cards do; the row keeps the spacing of the menu city's card places
    // (whose first place need not lie at the host station).
    const Vector2 b = resumeGameButtons.empty() ? -StationOffset : resumeGameButtons[0]->GetPosition();

    // Read before RetireCards empties the carousel; afterwards the index would be lost.
    const int remembered = carousel->IndexOf(carousel->Selection());
    RetireCards();

    cityPanel = std::make_unique<Panel>(theme, -1.0f, false, buttonContext.get());
    std::vector<const GameArchive*> archives;
    if (const GameArchive* local = profile.LocalSavedGame()) {
        Veldra::Debug::Log("Adding the local archived game.");
        archives.push_back(local);
    }
    Veldra::Debug::Log("Adding {0} foreign archived games.", static_cast<int>(profile.ForeignSavedGames().size()));
    for (const auto& foreign : profile.ForeignSavedGames()) {
        archives.push_back(foreign.get());
    }
    std::vector<CityScreenButton*> cards;
    for (const GameArchive* archive : archives) {
        auto* card = dynamic_cast<CityButton*>(
            cityPanel->AddResumeGameButton(*archive, [this](UI::Button* button, const FTouch*) { OnCity(button); }));
        if (!card) {
            continue;
        }
        // Cards line up by the number already accepted, so a skipped archive leaves no gap.
        card->SetPosition(b + d * static_cast<float>(resumeGameButtons.size()));
        card->SetIsEnabled(false);
        resumeGameButtons.push_back(card);
        cards.push_back(card);
    }
    carousel->SetCards(std::move(cards));
    cityPanel->Build(0.0f, 0.0f);
    GlobalFrame().AddPanel(*cityPanel, Vector2());

    const int count = static_cast<int>(resumeGameButtons.size());
    // The scroll range runs from the focus of the first card to that of the last, so either end
    // can be brought into the highlight.
    scrollPanel->SetLocalCoordinates(carousel->FocusPosition(0), carousel->FocusPosition(count - 1));
    scrollPanel->Reset();
    // On a rebuild in place no transition follows to enable the cards, so it is done here. The old
    // index is kept for Update, which chooses the new selection.
    if (hotload) {
        carousel->EnableCards();
        previousSelectedCityIndex = remembered;
    }
    // An empty selection is the sign for Update to select a card from the new row.
    carousel->ClearSelection();
    return true;
}

bool ResumeScreen::FocusCity(CityButton* card, bool) {
    return carousel->FocusCard(card);
}

void ResumeScreen::SelectCard(CityButton* card, bool tween) {
    if (card) {
        carousel->SelectCard(card, tween);
    }
}

void ResumeScreen::OnScrollStart() {
    if (Panel* back = BackPanel()) {
        back->SetIsLocked(true);
    }
    // Keeps the bin from being pressed while the selected card may still change.
    deleteButton->SetIsLocked(true);
}

void ResumeScreen::OnScrollEnd() {
    if (Panel* back = BackPanel()) {
        back->SetIsLocked(false);
    }
    // While the popup is asking about a deletion the bin stays locked; the answer unlocks it.
    if (!isConfirmingDelete) {
        deleteButton->SetIsLocked(false);
    }
}

// ---- Transitions ----

void ResumeScreen::HandleTransitionIn(UI::Screen* previousScreen) {
    // Placed before the cards are built, because ButtonLocations may fall back on the screen's
    // position. Input stays locked and the focus held to the selection until HandleTransitionedIn.
    MenuScreen::SetPosition(GetMenu().GetCity().HostStation(MenuOption::City), StationOffset);
    BuildCityPanel(false);
    // With -1 the clamp in Update settles on the first card, so each entry starts at the beginning
    // of the row.
    previousSelectedCityIndex = -1;
    GetFrame().SetIsLocked(true);
    MenuScreen::HandleTransitionIn(previousScreen);
    resumeButton->SetBackgroundColor(GetMenu().GetModeColor(Profile::Instance().GetGameMode(), false), false);
    // BuildCityPanel has just cleared the selection, so the button waits for the hook to enable
    // it.
    resumeButton->SetIsEnabled(Selection() != nullptr);
    carousel->SetLockFocusToSelection(true);
    hasTransitionedIn = false;
}

void ResumeScreen::HandleTransitionedIn() {
    MenuScreen::HandleTransitionedIn();
    carousel->EnableCards();
    GetFrame().SetIsLocked(false);
    carousel->SetLockFocusToSelection(false);
    // With nothing to show, the screen leaves by its back option, but only now that its own
    // transition is over.
    if (resumeGameButtons.empty() || !Profile::Instance().HasAnySavedGames()) {
        GetMenu().SetOption(GetBackOption());
    }
    hasTransitionedIn = true;
}

void ResumeScreen::HandleTransitionOut(UI::Screen* nextScreen) {
    MenuScreen::HandleTransitionOut(nextScreen);
    carousel->DisableCards();
    GetFrame().SetIsLocked(true);
    carousel->SetLockFocusToSelection(true);
    hasTransitionedIn = false;
}

// Only notes the change, since the notice can come in the middle of a touch or a scroll. On other
// screens nothing need be noted, because entering this one builds the cards afresh.
void ResumeScreen::HandleGameArchivesChanged() {
    if (GetMenu().Option() == MenuOption::Resume) {
        hotloadArchives = true;
    }
}

// ---- Per frame ----

void ResumeScreen::Update(const TimeInterval& time) {
    MenuScreen::Update(time);
    // Panels retired since the last Update are released here, outside the touch call that may have
    // replaced them.
    for (auto& panel : retiredCityPanels) {
        panel->Release();
    }
    retiredCityPanels.clear();
    // The flag stays up until every condition holds, so a change that arrives during a scroll, a
    // transition or the delete question is delayed, not lost.
    if (hotloadArchives && !isConfirmingDelete && !scrollPanel->IsPressed() && scrollPanel->IsStopped() &&
        !scrollPanel->IsTweening() && hasTransitionedIn) {
        hotloadArchives = false;
        if (!BuildCityPanel(true)) {
            GetMenu().SetOption(GetBackOption());
            return;
        }
    }
    buttonContext->Update();
    if (!carousel->Selection() && !resumeGameButtons.empty()) {
        const int last = static_cast<int>(resumeGameButtons.size()) - 1;
        // Deleting the last of three cards leaves a remembered index of 2 and a last index of 1,
        // so the clamp picks the new last card. A value of -1 becomes 0. The empty test above
        // matters, as clamp needs a lower bound no greater than the upper one.
        SelectCard(resumeGameButtons[static_cast<std::size_t>(std::clamp(previousSelectedCityIndex, 0, last))], false);
        previousSelectedCityIndex = -1;
    }
    UpdateInfoPanel();
    if (carousel->Update()) {
        UpdateColors();
    }
    // Keeps the popup over this screen wherever the screen moves.
    deleteConfirmationPopup->SetPosition(Position());
}

// The carousel has blended its colours by the nearest card (dark for an alternate city); the details and the bin
// follow.
void ResumeScreen::UpdateColors() {
    for (Label* label : {deviceLabel, dateLabel, timeLabel}) {
        label->SetBackgroundColor(carousel->BackgroundColor());
        label->SetTextColor(carousel->TextColor());
    }
    // The blend takes the bin from the theme's black at 0 to the alternate city's white at 1.
    const float c = carousel->AlternateBlend();
    deleteButton->SetColor(
        Lerp32(UI::Constants::BLACK.GetColor(theme), UI::Constants::ALTERNATE_CITY_WHITE.GetColor(theme), c), false);
    deleteButton->SetIconColor(carousel->IconColor());
}

void ResumeScreen::FixedUpdate(const TimeInterval& time) {
    MenuScreen::FixedUpdate(time);
    scrollPanel->Update(time);
}

void ResumeScreen::UpdateInfoPanel() {
    const CityButton* selection = Selection();
    if (!selection) {
        infoPanel->SetAlpha(0);
        deleteButton->SetIsEnabled(false);
        return;
    }
    // The text is refreshed while the panel is invisible, so a newly selected card's details are
    // in place before they fade in.
    if (infoPanel->alpha() == 0) {
        UpdateMetadataLabels();
    }
    // Opacity follows the docking of the selected card, with fractions cut off: progress 0.5 gives
    // 127.
    const int a = selection->DockProgress() > 0.0f ? static_cast<int>(selection->DockProgress() * 255.0f) : 0;
    if (a != 0) {
        for (Label* label : {deviceLabel, dateLabel, timeLabel}) {
            label->SetOpacity(a);
        }
    }
    infoPanel->SetAlpha(a);
    deleteButton->SetIsEnabled(true);
}

// Fills the labels from the selected card's record and hides them when no card is selected. Date
// and time use the current locale, or the fallback one if there is none, and keep their old text
// if both are missing.
void ResumeScreen::UpdateMetadataLabels() {
    if (!Selection()) {
        for (Label* label : {deviceLabel, dateLabel, timeLabel}) {
            label->SetIsVisible(false);
        }
        return;
    }
    const GameArchive* held = HeldArchive(Selection());
    if (!held) {
        return; // gone; the rebuild that follows the change replaces the card
    }
    const GameArchive& archive = *held;
    const LocaleDatabase& locales = LocaleDatabase::Instance();
    // A device name isn't translated, so it goes in under the fallback locale.
    deviceLabel->SetText(
        LocalizedString(locales.FallbackLocale(), DeviceNameLookup::GetDeviceNameFromModel(archive.DeviceModel())));
    const std::shared_ptr<const Locale>& current =
        locales.CurrentLocale() ? locales.CurrentLocale() : locales.FallbackLocale();
    if (current) {
        const DateTime saved = LocalTimeOf(archive.UtcTimestamp());
        dateLabel->SetText(LocalizedString(current, current->FormatDate(saved)));
        timeLabel->SetText(LocalizedString(current, current->FormatTime(saved)));
    }
    const bool ltr = IsLeftToRight();
    deviceLabel->SetPosition(ltr ? MetadataLabelPosition : MetadataLabelRightPosition);
    for (Label* label : {deviceLabel, dateLabel, timeLabel}) {
        label->SetAnchorX(ltr ? 0.0f : 1.0f);
        label->SetIsVisible(true);
    }
    deviceLabel->SetBaseFont(FontDatabase::Helvetica18);
    // Both places depend on the device label's position and font, so those are set first.
    dateLabel->SetPosition(DateLabelPosition());
    timeLabel->SetPosition(TimeLabelPosition());
}

// ---- Buttons ----

void ResumeScreen::OnPlay() {
    // Ignored while the menu is moving between screens. If the record has gone or the game can't
    // be restored, the screen stays as it is; the carousel is told to leave only once there is a
    // game to start.
    if (GetMenu().IsTweening()) {
        return;
    }
    // Stops the press that starts the game from also acting on the scroll panel in this frame.
    scrollPanel->SetIgnoreInputOnFrame(Engine::Get().Time().FrameCount());
    const GameArchive* archive = HeldArchive(Selection());
    if (!archive) {
        return;
    }
    std::unique_ptr<Game> resumed = RestoreGame(*archive, "ResumeScreen");
    if (!resumed) {
        return;
    }
    carousel->LeaveForGame();
    StartGame(std::move(resumed));
}

void ResumeScreen::OnCity(UI::Button* button) {
    // When Tap answers true the card starts its game just as the Resume button does.
    if (carousel->Tap(dynamic_cast<CityScreenButton*>(button))) {
        OnPlay();
    }
}

void ResumeScreen::OnDelete() {
    if (!Selection()) {
        return;
    }
    // Holds back any rebuild in Update, so the cards aren't replaced while the player is being
    // asked about one of them.
    isConfirmingDelete = true;
    deleteButton->SetIsLocked(true);
    deleteConfirmationPopup->Show();
}

void ResumeScreen::OnDeleteConfirmed() {
    isConfirmingDelete = false;
    deleteConfirmationPopup->Hide();
    deleteButton->SetIsLocked(false);
    // Looks the record up again, because it may have gone while the popup was open; in that case
    // there is nothing left to delete.
    if (const GameArchive* archive = HeldArchive(Selection())) {
        // The profile's change notice rebuilds the cards.
        Profile::Instance().DeleteArchivedGame(*archive);
    }
}

// Clearing the flag also lets a rebuild that was waiting behind the popup go ahead in a later
// Update.
void ResumeScreen::OnDeleteCanceled() {
    isConfirmingDelete = false;
    deleteConfirmationPopup->Hide();
    deleteButton->SetIsLocked(false);
}

// ---- Notifications ----

void ResumeScreen::HandleLocaleChanged(const Locale& newLocale) {
    MenuScreen::HandleLocaleChanged(&newLocale);
    deviceLabel->HandleLocaleChanged(newLocale);
    // The new language may run the other way, so the bin changes sides here, and
    // UpdateMetadataLabels moves the labels to match.
    deleteButton->SetPosition(IsLeftToRight() ? DeleteButtonPosition : DeleteButtonPositionRight);
    for (CityButton* card : resumeGameButtons) {
        card->HandleLocaleChanged(newLocale);
    }
    UpdateMetadataLabels();
}

void ResumeScreen::HandleThemeChanged(const Theme* newTheme) {
    MenuScreen::HandleThemeChanged(newTheme);
    for (Label* label : {deviceLabel, dateLabel, timeLabel}) {
        label->HandleThemeChanged(newTheme);
    }
    deleteButton->HandleThemeChanged(newTheme);
    // Sets the unblended colour of the new theme; UpdateColors mixes in the alternate city's white
    // again when the carousel next reports a change.
    deleteButton->SetColor(UI::Constants::BLACK.GetColor(newTheme), false);
    deleteConfirmationPopup->HandleThemeChanged(newTheme);
}

void ResumeScreen::HandleOrientationChanged() {
    MenuScreen::HandleOrientationChanged();
    // The panel's corner is worked out from the screen's half sizes and safe area, which change
    // when the device is turned.
    PlacePlayPanel();
}

void ResumeScreen::HandleApplicationLostFocus() {
    // A press left open would also keep Update from rebuilding the cards, as it waits for the
    // scroll panel to be free.
    scrollPanel->CancelPress();
}
