/*
 * Builds a card from a coloured face, a title, a blurb and a round icon button, laid out around a
 * face that may stand away from the card's origin. The constructor makes the children, registers
 * the card for locale changes, then runs the theme and layout steps that later changes run again.
 * A theme change only recolours, while a locale change only lays out anew. A release of the icon
 * is passed on as the card's own signal, so a listener needs to know the card alone.
 */
#include "menus/UgcHelpButton.h"

#include "content/UIConstants.h"
#include "framework/FInstancedGeoSprite.h"
#include "framework/Scene.h"
#include "framework/text/FontDatabase.h"
#include "geometry/GeoFactory.h"
#include "text/LocaleDatabase.h"
#include "ui/IconCircleButton.h"
#include "ui/Label.h"

const DeviceVariable<Vector2> UgcHelpButton::HelpTextPosition(Vector2(10.0f, -175.0f), Vector2(-14.0f, -215.0f));

namespace {

// Gives -1 while no scene is current. The id is read only during construction, so a card keeps the
// one it was made with.
int DetailPartition() {
    return Scene::Current() ? Scene::Current()->MenuDetailPartitionId() : -1;
}

// Card faces stand in the menu's background, over the screen's highlight and under its buttons.
int BackgroundPartition() {
    return Scene::Current() ? Scene::Current()->MenuBackgroundPartitionId() : -1;
}

constexpr float FacePadding = 24.0f; // between the face's edge and its texts

} // namespace

// `offset` is the centre of the face, while the hitbox starts from its lowest x and y: offset (0,
// 0) with size (200, 300) gives Rect(-100, -150, 200, 300).
UgcHelpButton::UgcHelpButton(const Theme* cardTheme, ButtonContext* context, Vector2 offset, Vector2 size)
    : HitboxButton(Rect(offset.x - size.x * 0.5f, offset.y - size.y * 0.5f, size.x, size.y), 0.0f, context),
      theme(cardTheme), faceOffset(offset), faceSize(size), textColor(UI::Constants::BLACK),
      backgroundColor(UI::Constants::CITY_BACKGROUND) {
    face = std::make_unique<FInstancedGeoSprite>(GeoFactory::Instance().UnitSquare(), BackgroundPartition(), 0);
    face->SetPosition(faceOffset);
    face->SetScaleX(faceSize.x * 0.5f);
    face->SetScaleY(faceSize.y * 0.5f);
    AddChild(face.get());
    const float textWidth = faceSize.x - 2.0f * FacePadding;
    title = std::make_unique<Label>(theme, StringKey(StringId::UGC_COMMUNITY_TITLE), FontDatabase::Helvetica28,
                                    textColor, TextJustification::Left, textWidth, DetailPartition(), 1);
    // Provisional, as is the blurb's anchor below: PositionElements sets both anew before the
    // constructor ends.
    title->SetAnchor(0.0f, 0.0f);
    AddChild(title.get());
    description = std::make_unique<Label>(theme, StringKey(StringId::UGC_COMMUNITY_BLURB), FontDatabase::Helvetica18,
                                          textColor, TextJustification::Left, textWidth, DetailPartition(), 1);
    description->SetAnchor(0.0f, 1.0f);
    AddChild(description.get());
    icon = std::make_unique<IconCircleButton>(theme, Icon::Type::DOWNLOAD, UI::Constants::WHITE, context, false, 1);
    icon->SetColor(UI::Constants::BLACK.GetColor(theme), false);
    icon->SetScale(IconSize);
    icon->SnapRadius();
    icon->SignalRelease.Connect([this](UI::Button*, const FTouch*) { OnHelp(); });
    AddChild(icon.get());
    LocaleDatabase::Instance().AddLocalizedObject(*this);
    // Needs all four children, since it uses each without a null check; the face gets its first
    // colour here.
    HandleThemeChanged(theme);
    PositionElements();
}

UgcHelpButton::~UgcHelpButton() {
    // The children belong to this class's members, which are destroyed before the base class, so
    // they are detached while still alive.
    RemoveAllChildren();
}

void UgcHelpButton::Release() {
    icon->Release();
    HitboxButton::Release();
}

void UgcHelpButton::PositionElements() {
    // The title stands over the middle of the face, the blurb under it; both start at the face's left edge, or
    // end at its right edge in a right-to-left locale.
    const float left = faceOffset.x - faceSize.x * 0.5f + FacePadding;
    const float right = faceOffset.x + faceSize.x * 0.5f - FacePadding;
    // y grows upwards. A 200 by 300 face at (0, 0) gives left -76, right 76 and top 126.
    const float top = faceOffset.y + faceSize.y * 0.5f - FacePadding;
    const bool rtl = title->GetDirection() == TextDirection::RIGHT_TO_LEFT;
    title->SetAnchor(rtl ? 1.0f : 0.0f, 1.0f);
    title->SetPosition(rtl ? right : left, top);
    description->SetAnchor(rtl ? 1.0f : 0.0f, 1.0f);
    // The title's current height sets the blurb's place: with top 126 and a title 30 high, it
    // hangs from 126 - 30 - 12 = 84.
    description->SetPosition(rtl ? right : left, top - title->textRect().height - FacePadding * 0.5f);
    icon->SetPosition(faceOffset.x, faceOffset.y - faceSize.y * 0.5f + FacePadding + icon->Radius() * IconSize);
}

void UgcHelpButton::HandleThemeChanged(const Theme* newTheme) {
    // Stored first, because the colours below are looked up through the member.
    theme = newTheme;
    HitboxButton::HandleThemeChanged(newTheme);
    face->SetColor(backgroundColor.GetColor(theme));
    title->HandleThemeChanged(newTheme);
    description->HandleThemeChanged(newTheme);
    icon->HandleThemeChanged(newTheme);
    // Comes after the icon's own handler so that the new theme's black is what remains.
    icon->SetColor(UI::Constants::BLACK.GetColor(theme), false);
}

void UgcHelpButton::HandleLocaleChanged(const Locale&) {
    // The labels take the new texts themselves (they registered first); the layout follows them.
    PositionElements();
}

void UgcHelpButton::OnHelp() {
    // The sender is the card, not the icon, and the touch is always null, so listeners must not
    // dereference it.
    SignalRelease.Raise(this, nullptr);
}
