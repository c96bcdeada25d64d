/*
 * Lets the player pick a picture and a colour for the active sub-profile and previews them on a
 * coloured square. The constructor builds three panels: the choices and the identity field, the
 * preview, and the confirm button. SetupForProfile then fills them from Profile::ActiveAaProfile,
 * so a sub-profile must be selected before the visit begins. The two selects hold the choice until
 * OnConfirm writes it to the record and saves. Both ways out go through LogOut before the menu
 * moves on.
 */
#include "china/ProfileCreateEditScreen.h"

#include "base/Debug.h"
#include "content/AssetType.h"
#include "content/Theme.h"
#include "content/UIConstants.h"
#include "framework/FInstancedGeoSprite.h"
#include "framework/Scene.h"
#include "framework/text/FontDatabase.h"
#include "geometry/GeoFactory.h"
#include "math/CardinalDirection.h"
#include "menus/Menu.h"
#include "menus/MenuLayout.h"
#include "menus/MenuServices.h"
#include "menus/TextField.h"
#include "music/UIEventType.h"
#include "save/Profile.h"
#include "save/ProfileTime.h"
#include "ui/Frame.h"
#include "ui/Icon.h"
#include "ui/Label.h"
#include "ui/LabelButton.h"
#include "ui/Panel.h"
#include "ui/ScenePartition.h"
#include "ui/Select.h"

#include <algorithm>
#include <variant>

namespace {

// The icons a sub-profile may take, in the order offered (no ferry).
constexpr AssetType ProfileIcons[] = {AssetType::Line,     AssetType::Locomotive, AssetType::Shinkansen,
                                      AssetType::Tram,     AssetType::Carriage,   AssetType::Crossing,
                                      AssetType::Interchange, AssetType::Bridge};
constexpr float SelectWidth = 230.0f;
constexpr float HeadingGap = 24.0f;

// Falls back to 0 when no option is selected or the option carries something other than an int, so
// callers need no check of their own.
int SelectedValue(Select& select) {
    if (select.SelectionIndex() < 0 || select.SelectionIndex() >= select.OptionCount()) {
        return 0;
    }
    const SelectData& data = select.Option(select.SelectionIndex()).Data();
    const int* value = std::get_if<int>(&data);
    return value ? *value : 0;
}

// Selects the option carrying `value`; a value that no option carries leaves the choice as it was.
void SelectValue(Select& select, int value) {
    for (int i = 0; i < select.OptionCount(); ++i) {
        const int* carried = std::get_if<int>(&select.Option(i).Data());
        if (carried && *carried == value) {
            select.SetSelectionIndex(i);
            return;
        }
    }
}

// Clamps the index, so a number outside the list still gives a colour: with six colours, 9 gives
// colour 5 and -1 gives colour 0.
const CircadianColor& ProfileColorAt(int index) {
    const auto& colors = UI::Constants::PROFILE_COLORS;
    return colors[static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(colors.size()) - 1))];
}

} // namespace

const Vector2 ProfileCreateEditScreen::HeaderDimensions(294.0f, 294.0f);

std::unique_ptr<MenuScreen> ProfileCreateEditScreen::Create(Menu& menu, const MenuScreenPlace& place) {
    return std::make_unique<ProfileCreateEditScreen>(menu, place.position.x, place.position.y, place.rotation,
                                                     place.scale);
}

ProfileCreateEditScreen::ProfileCreateEditScreen(Menu& menu, float selectX, float selectY, float selectRotation,
                                                 float selectScale)
    : MenuScreen(menu) {
    SetBackOption(MenuOption::SelectProfile, CardinalDirection::SOUTH, KeyCode::Escape);
    SetScale(selectScale);
    SetRotation(selectRotation);
    // The offset from the select screen's place is the window height in this screen's units, at
    // most 600. With a half height of 500, scale 2 gives 1000 / 2 = 500, while scale 1 gives 1000
    // and is cut to 600. The floor of 0.01 keeps a zero scale from dividing.
    const float m = std::min(MenuLayout::HalfHeight() * 2.0f / std::max(selectScale, 0.01f), 600.0f);
    SetPosition(Vector2(selectX + m, selectY + m));

    Font* headingFont = FontDatabase::Helvetica30Bold;
    leftPanel = std::make_unique<Panel>(theme, -1.0f, false, nullptr);
    leftPanel->CreateButtonContext();
    // A heading stands centred over the control below it, clear of it.
    auto heading = [&](StringId id) {
        Label* text = leftPanel->AddText(StringKey(id), headingFont, UI::Constants::BLACK, TextHeight::CHARACTER, 0.0f,
                                         0.0f, true, TextJustification::Center);
        text->SetAnchorX(0.5f);
        leftPanel->AddWhitespace(HeadingGap);
    };
    heading(StringId::AAK_PROFILE_ICON);
    profileIconSelect = leftPanel->AddSelect(
        StringId::NONE, [this](Select*) { OnProfileIcon(); }, true, true, 0, SelectWidth, true);
    for (std::size_t i = 0; i < std::size(ProfileIcons); ++i) {
        // The option carries the AssetType number, not its place in the row, so reordering
        // ProfileIcons does not change what a stored choice means.
        profileIconSelect->AddOption(LocalizedString(), SelectData(static_cast<int>(ProfileIcons[i])), i == 0);
    }
    leftPanel->AddWhitespace(50.0f);
    heading(StringId::AAK_PROFILE_COLOR);
    colorSelect = leftPanel->AddSelect(StringId::NONE, [this](Select*) { OnColor(); }, true, true, 0, SelectWidth, true);
    for (std::size_t i = 0; i < UI::Constants::PROFILE_COLORS.size(); ++i) {
        // Here the value is the position in PROFILE_COLORS, and OnConfirm stores it as it is:
        // reordering that list would recolour existing sub-profiles.
        colorSelect->AddOption(LocalizedString(), SelectData(static_cast<int>(i)), i == 0);
    }
    // Marks where the icon and colour part ends; RepositionPanels needs it to centre the preview
    // square on that part rather than on the whole panel.
    profileConfigHeight = leftPanel->Cursor();
    leftPanel->AddWhitespace(40.0f);
    dividerLine = std::make_unique<FInstancedGeoSprite>(GeoFactory::Instance().UnitSquare(),
                                                        CurrentPartition(&Scene::MenuGeoPartitionId), 0);
    dividerLine->SetColor((theme ? theme->UiGreyColor() : UI::Constants::GREY).GetColor(theme));
    dividerLine->SetScaleX(HeaderDimensions.x * 0.7f);
    dividerLine->SetScaleY(4.0f * 0.5f);
    dividerLine->SetPosition(Vector2(0.0f, -leftPanel->Cursor()));
    leftPanel->Body().AddChild(dividerLine.get());
    leftPanel->AddWhitespace(40.0f);
    heading(StringId::AAK_ACCOUNT_ID);
    leftPanel->AddWhitespace(10.0f);
    aaIdTextField = std::make_unique<TextField>(theme, menu, FontDatabase::Helvetica22, 500.0f, 4.0f, true,
                                                StringId::NONE, StringId::NONE, 1);
    aaIdTextField->SetIsEnabled(false);
    leftPanel->AddElement(*aaIdTextField, Vector2(0.0f, -leftPanel->Cursor()));
    // The field was placed by hand at the cursor, so the cursor has to be moved past it by its
    // height before Build.
    leftPanel->AddWhitespace(aaIdTextField->Dimensions().height);
    leftPanel->Build(0.5f, 0.5f);
    GetFrame().AddPanel(*leftPanel);

    rightPanel = std::make_unique<Panel>(theme, HeaderDimensions.x, false, nullptr);
    header = std::make_unique<FInstancedGeoSprite>(GeoFactory::Instance().UnitSquare(),
                                                   CurrentPartition(&Scene::MenuGeoPartitionId), 0);
    header->SetScaleX(HeaderDimensions.x * 0.5f);
    header->SetScaleY(HeaderDimensions.y * 0.5f);
    rightPanel->Body().AddChild(header.get());
    rightPanel->Build(0.5f, 0.5f);
    GetFrame().AddPanel(*rightPanel);

    playPanel = std::make_unique<Panel>(theme, -1.0f, false, nullptr);
    ButtonFlags flags = ButtonFlags::MEDIUM;
    if (MenuServices::IsTablet()) {
        flags = ButtonFlags::SMALL;
    } else {
        const float wide = LocalizedString(Label::Lookup(StringKey(StringId::RESUME)))
                               .GetWidth(*Panel::GetButtonFont(ButtonFlags::MEDIUM));
        // Off tablets the button drops to the small size when the measured text is wider than a
        // quarter of the window. With a half width of 960 and an aspect scale of 1 the limit is
        // 960 * 0.5 = 480.
        if (wide > MenuLayout::HalfWidth() / MenuLayout::AspectScale() * 0.5f) {
            flags = ButtonFlags::SMALL;
        }
    }
    confirmButton = playPanel->AddButton(
        StringKey(StringId::PLAY), flags,
        std::make_unique<Icon>(theme, CardinalDirection::SOUTH, UI::Constants::BLACK, -1.0f, 0),
        [this](UI::Button*, const FTouch*) { OnConfirm(); }, 1.0f, KeyCode::Return, 0, true);
    confirmButton->SetAudioProfile(UIAudioProfile::Save);
    confirmButton->SetTouchPriorityOverride(UI::Constants::HIGH_TOUCH_PRIORITY);
    playPanel->Build(0.5f, 0.5f);
    GetFrame().AddPanel(*playPanel);

    // Needs the three built panels and profileConfigHeight; the two calls after it need the header
    // and both selects.
    RepositionPanels();
    OnColor();
    OnProfileIcon();
}

ProfileCreateEditScreen::~ProfileCreateEditScreen() {
    Release();
}

// Also called by the destructor, so the flag turns a second call into nothing. The text field is
// released before the panel that holds it, and the base class comes last.
void ProfileCreateEditScreen::Release() {
    if (released) {
        return;
    }
    released = true;
    aaIdTextField->Release();
    for (Panel* panel : {leftPanel.get(), rightPanel.get(), playPanel.get()}) {
        panel->Release();
    }
    MenuScreen::Release();
}

void ProfileCreateEditScreen::RepositionPanels() {
    const float s = MenuLayout::AspectScale();
    // The two panels stand at -a and a, so the west inset moves both towards the middle: half
    // width 1000, inset 50 and scale 1 give 400 - 50 = 350.
    const float a = (MenuLayout::HalfWidth() * 0.4f - MenuLayout::SafeAreaOffset(CardinalDirection::WEST).x) / s;
    leftPanel->SetPosition(-a, 0.0f);
    // Lifts the square to the middle of the icon and colour part. With a left panel 800 high and
    // that part 500 high, the panel's top is at 400 and the part's middle at 400 - 250 = 150,
    // which is (800 - 500) * 0.5.
    rightPanel->SetPosition(a, (leftPanel->Dimensions().height - profileConfigHeight) * 0.5f);
    const float m = UI::Screen::MARGIN;
    const Vector2 east = MenuLayout::SafeAreaOffset(CardinalDirection::EAST);
    // Puts the button one margin from the right and bottom edges. The panel's size is multiplied
    // by s because the frame is scaled, and the sum is divided by s to return to frame units. For
    // height, with panel 100, s 2, half height 500, margin 20 and no inset: (100 - 500 + 20) / 2 =
    // -190.
    playPanel->SetPosition((MenuLayout::HalfWidth() - playPanel->Width() * 0.5f * s - m + east.x) / s,
                           (playPanel->Dimensions().height * 0.5f * s - MenuLayout::HalfHeight() + m + east.y) / s);
}

std::unique_ptr<Icon> ProfileCreateEditScreen::CreateBackIcon(CardinalDirection, float size, int layer) {
    return std::make_unique<Icon>(theme, Icon::Type::CROSS, UI::Constants::BLACK, false, size, layer);
}

// Remakes the picture as well, because the icon is built with the profile colour as one of its own
// colours.
void ProfileCreateEditScreen::OnColor() {
    header->SetColor(ProfileColorAt(SelectedValue(*colorSelect)).GetColor(theme));
    OnProfileIcon();
}

void ProfileCreateEditScreen::OnProfileIcon() {
    if (profileIcon) {
        // The body holds a plain pointer to the icon, so the icon is taken out before it is
        // destroyed.
        rightPanel->Body().RemoveChild(profileIcon.get());
        profileIcon.reset();
    }
    const auto type = static_cast<AssetType>(SelectedValue(*profileIconSelect));
    // The two values that are no picture leave the square empty, with profileIcon null.
    if (type == AssetType::None || type == AssetType::Count) {
        return;
    }
    profileIcon = std::make_unique<Icon>(theme, type, UI::Constants::WHITE,
                                         ProfileColorAt(SelectedValue(*colorSelect)), IconSize, 1);
    profileIcon->SetPartitionId(CurrentPartition(&Scene::MenuDetailPartitionId));
    rightPanel->Body().AddChild(profileIcon.get());
}

void ProfileCreateEditScreen::SetupForProfile() {
    const std::shared_ptr<AaProfileData>& active = Profile::Instance().ActiveAaProfile();
    if (!active) {
        Veldra::Debug::LogWarning("ProfileCreateEditScreen: No sub-profile is active.");
        return;
    }
    // A saved sub-profile shows its stored look; an icon or colour that no option carries leaves
    // the select where it stood. An unsaved one gets a random look, and OnColor alone is enough
    // there since it remakes the picture too.
    if (active->IsSaved()) {
        SelectValue(*profileIconSelect, static_cast<int>(active->ProfileIcon()));
        SelectValue(*colorSelect, active->ProfileColorIndex());
        confirmButton->SetStringKey(StringKey(StringId::AAK_SAVE_PROFILE));
        OnProfileIcon();
        OnColor();
    } else {
        profileIconSelect->SelectRandomOption();
        colorSelect->SelectRandomOption();
        confirmButton->SetStringKey(StringKey(StringId::AAK_CREATE_PROFILE));
        OnColor();
    }
    aaIdTextField->SetValue(active->RealNameId().value_or(""));
    aaIdTextField->SetIsEnabled(false);
}

void ProfileCreateEditScreen::Update(const TimeInterval& time) {
    MenuScreen::Update(time);
    const std::shared_ptr<AaProfileData>& active = Profile::Instance().ActiveAaProfile();
    // Checked at each update, so a real-name id that arrives while the screen is open, as through
    // ProfileAaProfiles::SetActiveRealNameId, enables the button.
    confirmButton->SetIsEnabled(active && (active->IsSaved() || active->RealNameId().has_value()));
}

// The editing flag is cleared first, since the active sub-profile can no longer be reached through
// the service once the selection is null.
void ProfileCreateEditScreen::LogOut() {
    Profile& profile = Profile::Instance();
    if (const std::shared_ptr<AaProfileData>& active = profile.ActiveAaProfile()) {
        active->SetIsEditing(false);
    }
    profile.SelectAaProfile(nullptr);
}

void ProfileCreateEditScreen::OnConfirm() {
    Profile& profile = Profile::Instance();
    // A copy of the pointer, not a reference, keeps the sub-profile alive and in hand while the
    // service's own selection changes.
    std::shared_ptr<AaProfileData> active = profile.ActiveAaProfile();
    if (!active) {
        return;
    }
    // The fresh time also puts this card near the front of the selection screen, which sorts by
    // last played.
    active->SetLastPlayedUtcTimestamp(ProfileTime::UtcNow());
    active->SetProfileIcon(static_cast<AssetType>(SelectedValue(*profileIconSelect)));
    active->SetProfileColorIndex(SelectedValue(*colorSelect));
    const auto& all = profile.AllAaProfiles();
    // A sub-profile being edited is already in the list and was changed in place; one not yet
    // listed is added now, before the save, so that the save includes it.
    if (std::find(all.begin(), all.end(), active) == all.end()) {
        profile.CreateNewAaProfile(active);
    }
    profile.SaveLocal();
    // Comes before the menu option changes, so the selection screen starts with no active
    // sub-profile.
    LogOut();
    GetMenu().SetOption(MenuOption::SelectProfile);
}

// The selects' choices are not written to the sub-profile on this path, and nothing is saved.
void ProfileCreateEditScreen::OnBack(UI::Button* button, const FTouch* touch) {
    LogOut();
    MenuScreen::OnBack(button, touch);
}

void ProfileCreateEditScreen::HandleThemeChanged(const Theme* newTheme) {
    MenuScreen::HandleThemeChanged(newTheme);
    // Resolves the square's colour again and remakes the picture for the new theme; it reads the
    // `theme` member, so it follows the base call.
    OnColor();
}

void ProfileCreateEditScreen::HandleOrientationChanged() {
    MenuScreen::HandleOrientationChanged();
    RepositionPanels();
}
