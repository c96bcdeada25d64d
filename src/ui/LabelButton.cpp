/*
 * Lays out a button from a label or a primary icon, with an optional icon on its left, an inline
 * icon beside the text and a dot for new content. The constructors make the content and call
 * Initialise, which attaches the parts and sizes the button. Later changes go through Relayout:
 * with a label, RecalculateSize looks up and measures the text and passes the total to
 * SetButtonSize, which places the parts and sets the hitbox. Colours take another path, from the
 * enabled state and theme to the background, and then to the label, which is mixed with the
 * background when the button is translucent.
 */
#include "ui/LabelButton.h"

#include "base/BuildFlags.h"
#include "content/UIConstants.h"
#include "engine/TweenManager.h"
#include "framework/FInstancedGeoSprite.h"
#include "framework/Scene.h"
#include "framework/text/FFont.h"
#include "framework/text/FLabel.h"
#include "framework/text/Font.h"
#include "geometry/GeoFactory.h"
#include "text/Locale.h"
#include "text/LocaleDatabase.h"
#include "ui/Label.h"

#include <algorithm>
#include <cctype>

const DeviceVariable<float> LabelButton::LabelPadding{2.0f, 4.0f};
const DeviceVariable<float> LabelButton::LabelPaddingTop{1.0f, 2.0f};
const DeviceVariable<float> LabelButton::LabelPaddingBottom{3.0f, 6.0f};
const DeviceVariable<float> LabelButton::LabelPaddingLeft{4.0f, 8.0f};
const DeviceVariable<float> LabelButton::LabelPaddingRight{12.0f, 24.0f};
const DeviceVariable<float> LabelButton::NewIndicatorSize{7.0f, 14.0f};
const DeviceVariable<float> LabelButton::NewIndicatorPadding{20.0f, 30.0f};
const DeviceVariable<Vector2> LabelButton::NewIndicatorOffset{Vector2(-14.0f, -14.0f), Vector2(-24.0f, -24.0f)};
// The font size at which the dot has scale 1: against 55, a font of size 110 doubles its size,
// offset and padding.
const DeviceVariable<float> LabelButton::NewIndicatorFontSize{55.0f, 90.0f};
const CircadianColor& LabelButton::DisabledLabelColor = UI::Constants::DIM_GREY;
const CircadianColor& LabelButton::DisabledBackgroundColor = UI::Constants::GREY;
const CircadianColor& LabelButton::DisabledIconColor = UI::Constants::GREY;
const CircadianColor& LabelButton::DisabledInlineIconColor = UI::Constants::DIM_GREY;

namespace {

// Asked when a part is created, so a button built while no scene is current gets -1.
int DetailPartition() {
    return Scene::Current() ? Scene::Current()->MenuDetailPartitionId() : -1;
}

int GeoPartition() {
    return Scene::Current() ? Scene::Current()->MenuGeoPartitionId() : -1;
}

// Returns a bare pointer, which is null when the text has no locale and no fallback is set;
// callers then go without a face and read left to right.
const Locale* LocaleOf(const LocalizedString& text) {
    if (text.GetLocale()) {
        return text.GetLocale().get();
    }
    return LocaleDatabase::Instance().FallbackLocale().get();
}

} // namespace

LabelButton::LabelButton(const Theme* buttonTheme, StringKey text, Font* labelFont, CircadianColor textColor,
                         std::optional<CircadianColor> buttonColor, std::unique_ptr<Icon> leadingIcon,
                         float buttonAnchorX, float buttonAnchorY, ButtonContext* context, int buttonLayer,
                         std::unique_ptr<Icon> trailingIcon)
    : AnimButton(context), theme(buttonTheme), backgroundColor(buttonColor), labelColor(textColor), labelKey(text),
      anchorX(buttonAnchorX), anchorY(buttonAnchorY), font(labelFont), icon(std::move(leadingIcon)),
      inlineIcon(std::move(trailingIcon)), layer(buttonLayer) {
    audioProfile = UIAudioProfile::Button;
    const LocalizedString shown = Label::Lookup(labelKey);
    const Locale* locale = LocaleOf(shown);
    FFont* face = (font && locale) ? font->GetFFont(*locale) : nullptr;
    label = std::make_unique<FLabel>(
        face, shown.Text(), locale ? locale->TextDirection() : TextDirection::LEFT_TO_RIGHT, DetailPartition(), layer);
    label->SetAnchor(0.0f, 1.0f);
    opaqueLabelColor = labelColor.GetColor(theme);
    label->SetColor(opaqueLabelColor);
    // Measured from the top left corner of the background with y pointing up, hence the negative
    // top padding.
    contentOrigin = {LabelPaddingLeft, -LabelPaddingTop};
    // The text must be measured after the face is set. A text 100 wide that starts with "t" makes
    // a button of 100 + 4 + 12 = 116 with the smaller paddings.
    const Rect r = label->textRect();
    Initialise({r.width, r.height},
               {r.width + LeftPadding() + LabelPaddingRight, r.height + LabelPaddingTop + LabelPaddingBottom});
    // Registered last, so that a locale change finds the label and layout in place.
    LocaleDatabase::Instance().AddLocalizedObject(*this);
}

// Shows textLocal directly and keeps the key, which RecalculateSize looks up when it runs. The
// label's vertical position follows fontSize instead of the top padding, and the height gets a
// fixed addition.
LabelButton::LabelButton(const Theme* buttonTheme, StringKey text, const std::string& textLocal, Font* labelFont,
                         int fontSize, CircadianColor textColor, std::optional<CircadianColor> buttonColor,
                         std::unique_ptr<Icon> leadingIcon, float buttonAnchorX, float buttonAnchorY,
                         ButtonContext* context, int buttonLayer, std::unique_ptr<Icon> trailingIcon)
    : AnimButton(context), theme(buttonTheme), backgroundColor(buttonColor), labelColor(textColor), labelKey(text),
      anchorX(buttonAnchorX), anchorY(buttonAnchorY), font(labelFont), icon(std::move(leadingIcon)),
      inlineIcon(std::move(trailingIcon)), layer(buttonLayer) {
    audioProfile = UIAudioProfile::Button;
    const std::shared_ptr<const Locale>& current = LocaleDatabase::Instance().CurrentLocale()
                                                       ? LocaleDatabase::Instance().CurrentLocale()
                                                       : LocaleDatabase::Instance().FallbackLocale();
    FFont* face = (font && current) ? font->GetFFont(*current) : nullptr;
    label = std::make_unique<FLabel>(face, textLocal, current ? current->TextDirection() : TextDirection::LEFT_TO_RIGHT,
                                     DetailPartition(), layer);
    label->SetAnchor(0.0f, 1.0f);
    opaqueLabelColor = labelColor.GetColor(theme);
    label->SetColor(opaqueLabelColor);
    const float size = static_cast<float>(fontSize);
    // A font size of 20 puts the label 14 below the top edge on mobile and 13 elsewhere.
    contentOrigin = {LabelPaddingLeft, -(BuildFlags::IsMobile ? 0.7f : 0.65f) * size};
    const Rect r = label->textRect();
    Initialise({r.width, r.height},
               {r.width + LeftPadding() + LabelPaddingRight,
                r.height + LabelPaddingTop + LabelPaddingBottom + (BuildFlags::IsMobile ? 12.0f : 9.0f)});
    LocaleDatabase::Instance().AddLocalizedObject(*this);
}

// Has no label and so is not registered for locale changes; Relayout reuses its last size instead
// of measuring text.
LabelButton::LabelButton(const Theme* buttonTheme, std::unique_ptr<Icon> shownIcon,
                         std::optional<CircadianColor> buttonColor, std::unique_ptr<Icon> leadingIcon,
                         float buttonAnchorX, float buttonAnchorY, ButtonContext* context, int buttonLayer)
    : AnimButton(context), theme(buttonTheme), backgroundColor(buttonColor), anchorX(buttonAnchorX),
      anchorY(buttonAnchorY), primaryIcon(std::move(shownIcon)), icon(std::move(leadingIcon)), layer(buttonLayer) {
    const float s = primaryIcon ? primaryIcon->Size() : 0.0f;
    // Centres the icon: size 20 with padding 2 gives a button of 24 by 24 and an origin of 12,
    // -12.
    contentOrigin = {s * 0.5f + LabelPadding, -s * 0.5f - LabelPadding};
    Initialise({s, s}, {s + 2.0f * LabelPadding, s + 2.0f * LabelPadding});
}

LabelButton::~LabelButton() {
    // The tween's callbacks use this object, so it is stopped before anything is taken apart.
    backgroundColorTween.Stop();
    // Only the constructors that make a label register the button, so the label tells whether
    // there is an entry to remove.
    if (label) {
        LocaleDatabase::Instance().RemoveLocalizedObject(*this);
    }
    RemoveAllChildren();
}

// Expects the label or primary icon and contentOrigin to be set already. The icons get their size
// here because SetButtonSize reads it.
void LabelButton::Initialise(Vector2 contentSize, Vector2 buttonSize) {
    content = label ? static_cast<FNode*>(label.get()) : static_cast<FNode*>(primaryIcon.get());
    if (content) {
        content->SetPosition(contentOrigin);
        AddChild(content);
    }
    if (font) {
        indicatorScale = static_cast<float>(font->GetSize()) / NewIndicatorFontSize;
    }
    if (icon) {
        icon->SetSize(IconScale * contentSize.y);
        // The icon's colour must be saved before SetButtonSize, whose first call runs UpdateColors
        // and writes iconColor back to the icon.
        iconColor = icon->Color();
        AddChild(icon.get());
    }
    if (inlineIcon) {
        inlineIcon->SetSize(contentSize.y);
        inlineIconColor = inlineIcon->Color();
        AddChild(inlineIcon.get());
    }
    SetButtonSize(buttonSize.x, buttonSize.y);
    // The size passed in does not count the inline icon, so the button is measured again with it.
    if (inlineIcon) {
        RecalculateSize();
    }
}

bool LabelButton::IsRightToLeft() const {
    // Read from the label, so it describes the text now shown; RecalculateSize sets the new text
    // before anything asks.
    return label && label->GetDirection() == TextDirection::RIGHT_TO_LEFT;
}

float LabelButton::LeftPadding() const {
    float padding = LabelPaddingLeft;
    if (label && !label->GetText().empty()) {
        // A text starting with c, o or q in either case sits one unit further left: "Continue"
        // gets 3 where "Play" gets 4. Only the first byte is tested, and the cast to unsigned char
        // keeps tolower defined for bytes above 127.
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(label->GetText().front())));
        if (c == 'c' || c == 'o' || c == 'q') {
            padding -= 1.0f;
        }
    }
    return padding;
}

void LabelButton::SetButtonSize(float w, float h) {
    // Stored before the extra and minimum widths are applied, so that Relayout can pass it in
    // again without the button growing each time.
    lastSize = {w, h};
    const float extra = GetExtraWidth({w, h});
    const float widened = w + extra;
    const float width = std::max(widened, minWidth);
    // The anchor is a fraction of the size: with anchorX 0.5 a width of 140 starts at -70.
    dimensions = {-anchorX * width, -anchorY * h, width, h};
    // Moves right-to-left text to the other end. With w 100, a minimum of 140, anchorX 0.5 and no
    // extra, the shift is 12 - 4 + 40 = 48, so content starts at 4 - 70 + 48 = -18. Text 84 wide
    // then ends at 66, 4 short of the right edge.
    float shift = extra + LabelPaddingRight - LabelPaddingLeft;
    if (minWidth > widened) {
        shift += minWidth - widened;
    }
    float contentX = contentOrigin.x + extra + dimensions.x;
    const float contentY = contentOrigin.y + h * (1.0f - anchorY);
    const bool rtl = IsRightToLeft();
    if (inlineIcon) {
        // The icon's x is still an offset from the left edge here, as RecalculateSize set it, and
        // becomes a position in the button. Calling this twice without setting x again would add
        // the edge twice.
        inlineIcon->SetPosition(inlineIcon->x() + dimensions.x + (rtl ? LabelIconPadding : 0.0f),
                                dimensions.y + h * 0.5f);
    }
    if (rtl) {
        contentX += shift;
        if (inlineIcon) {
            contentX += inlineIcon->Size() * 0.5f + 2.0f * LabelIconPadding;
        }
        if (newIndicatorVisible) {
            contentX += NewIndicatorPadding * indicatorScale;
        }
    } else {
        // Applies the one-unit correction for round first letters, which contentOrigin does not
        // include.
        contentX += LeftPadding() - LabelPaddingLeft;
    }
    if (content) {
        content->SetPosition(contentX, contentY);
    }
    // Made on the first sizing. UpdateColors has to follow, since the background colour cannot be
    // applied while there is no sprite.
    if (!background) {
        background = std::make_unique<FInstancedGeoSprite>(GeoFactory::Instance().UnitSquare(), GeoPartition(), layer);
        AddChildAtStart(background.get());
        UpdateColors();
    }
    // Placed by its centre and scaled by half of each side, so a width of 140 gives a scale of 70.
    background->SetPosition(dimensions.x + dimensions.width * 0.5f, dimensions.y + h * 0.5f);
    background->SetScaleX(dimensions.width * 0.5f);
    background->SetScaleY(h * 0.5f);
    if (icon) {
        icon->SetPosition(dimensions.x - h * 0.5f, dimensions.y + h * 0.5f);
        // Widened only after the background is placed, so the square stays behind the content
        // while the dimensions and hitbox also cover the icon. With a left edge of -50, a width of
        // 100 and an icon of 30, this gives -80 and 130, and the hitbox adds 4 on each side.
        dimensions.x -= icon->Size();
        dimensions.width += icon->Size();
    }
    SetHitbox({dimensions.x - 4.0f, dimensions.y - 4.0f, dimensions.width + 8.0f, dimensions.height + 8.0f});
}

// Adds up the width in a, and notes the inline icon's offset from the left edge on the way. The
// inline icon comes before the text in right-to-left languages and after it otherwise. Does
// nothing for an icon button.
void LabelButton::RecalculateSize() {
    if (!label) {
        return;
    }
    const LocalizedString text = Label::Lookup(labelKey);
    const Locale* locale = LocaleOf(text);
    const TextDirection direction = locale ? locale->TextDirection() : TextDirection::LEFT_TO_RIGHT;
    const bool rtl = direction == TextDirection::RIGHT_TO_LEFT;
    float a = 0.0f;
    if (rtl && inlineIcon) {
        a = inlineIcon->Size() * 0.5f + 2.0f * LabelIconPadding;
        inlineIcon->SetX(inlineIcon->Size() * 0.5f);
    }
    label->SetFont((font && locale) ? font->GetFFont(*locale) : nullptr);
    // Text and direction must be set before LeftPadding and SetButtonSize, which read them from
    // the label.
    label->SetText(text.Text(), direction);
    const Rect r = label->textRect();
    a += r.width + LeftPadding();
    if (!rtl && inlineIcon) {
        inlineIcon->SetX(LabelIconPadding * 0.5f + a + LabelIconPadding + inlineIcon->Size() * 0.5f);
        a += LabelIconPadding + inlineIcon->Size();
    }
    a += LabelPaddingRight;
    if (newIndicatorVisible) {
        a += NewIndicatorPadding * indicatorScale;
    }
    SetButtonSize(a, r.height + LabelPaddingTop + LabelPaddingBottom);
    // Follows SetButtonSize because the dot is placed from the new dimensions.
    if (newIndicatorVisible) {
        RepositionNewIndicator();
    }
}

void LabelButton::Relayout() {
    if (label) {
        RecalculateSize();
    } else {
        SetButtonSize(lastSize.x, lastSize.y);
    }
}

void LabelButton::SetMinWidth(float value) {
    minWidth = value;
    Relayout();
}

void LabelButton::SetAnchorX(float value) {
    anchorX = value;
    Relayout();
}

void LabelButton::SetStringKey(StringKey value) {
    labelKey = value;
    Relayout();
}

void LabelButton::SetFont(Font* value) {
    font = value;
    // Without a font the dot keeps its previous scale.
    if (font) {
        indicatorScale = static_cast<float>(font->GetSize()) / NewIndicatorFontSize;
    }
    Relayout();
}

// The offset is absolute, but only the difference is applied: going from 3 to 5 moves the content
// by 2. contentOrigin moves too, so the next layout keeps the offset.
void LabelButton::SetContentOffset(Vector2 value) {
    const Vector2 d = value - contentOffset;
    if (d.x * d.x + d.y * d.y < 1e-10f) {
        return;
    }
    contentOffset = value;
    contentOrigin = contentOrigin + d;
    if (content) {
        content->SetPosition(content->GetPosition() + d);
    }
}

LocalizedString LabelButton::LocalizedLabel() const {
    return Label::Lookup(labelKey);
}

void LabelButton::UpdateColors() {
    // The background goes first because the label's colour may be mixed with it.
    UpdateBackgroundColor(false);
    opaqueLabelColor = (IsEnabled() ? labelColor : DisabledLabelColor).GetColor(theme);
    UpdateLabelColor();
    if (icon) {
        icon->SetColor(IsEnabled() ? iconColor : DisabledIconColor);
        icon->UpdateColor();
    }
    if (inlineIcon) {
        inlineIcon->SetColor(IsEnabled() ? inlineIconColor : DisabledInlineIconColor);
        inlineIcon->UpdateColor();
    }
}

void LabelButton::UpdateLabelColor() {
    if (!label) {
        return;
    }
    if (buttonAlpha >= 255 || !background) {
        label->SetColor(opaqueLabelColor);
        return;
    }
    // The label stays opaque and imitates translucency by mixing with the background: at alpha
    // 128, a channel of 255 over 55 gives (32640 + 6985) / 255 = 155.
    const Color32 b = background->color();
    const int a = buttonAlpha;
    auto mix = [a](int fg, int bg) { return static_cast<std::uint8_t>((a * fg + (255 - a) * bg) / 255); };
    label->SetColor(
        Color32(mix(opaqueLabelColor.r, b.r), mix(opaqueLabelColor.g, b.g), mix(opaqueLabelColor.b, b.b), 255));
}

void LabelButton::SetLabelColor(Color32 value) {
    // Lasts until UpdateColors or a theme change derives the colour from labelColor again.
    opaqueLabelColor = value;
    UpdateLabelColor();
}

void LabelButton::SetAlpha(int value) {
    value = std::clamp(value, 0, 255);
    if (value == buttonAlpha) {
        return;
    }
    buttonAlpha = value;
    if (background) {
        background->SetAlpha(value);
    }
    UpdateLabelColor();
    // The label shows alpha through its mixed colour, so only a primary icon takes the value
    // directly.
    if (content && content != label.get()) {
        content->SetAlpha(value);
    }
    if (icon) {
        icon->SetAlpha(value);
    }
}

Color32 LabelButton::CurrentBackgroundColor() const {
    return background ? background->color() : Color32(255, 255, 255, 255);
}

void LabelButton::SetCurrentBackgroundColor(Color32 value) {
    if (!background) {
        return;
    }
    background->SetColor(value);
    // The label's mix depends on the background, so it is redone on each step of a colour tween.
    UpdateLabelColor();
}

// Changes what is shown but not the stored backgroundColor, which UpdateBackgroundColor returns
// to. Has no effect on a button without a background colour.
void LabelButton::SetBackgroundColor(const CircadianColor& color, bool tween) {
    if (!background || !backgroundColor) {
        return;
    }
    // Stopped even for an immediate change, otherwise the running tween would overwrite the new
    // colour on its next step.
    backgroundColorTween.Stop();
    const Color32 target = color.GetColor(theme);
    if (!tween) {
        SetCurrentBackgroundColor(target);
        return;
    }
    TweenConfig config;
    config.SetTarget(Watch(), this)
        .ColorProp([this] { return CurrentBackgroundColor().ToColor(); },
                   [this](::Color c) { SetCurrentBackgroundColor(c.ToColor32()); }, target.ToColor())
        .SetEaseType(EaseType::SineInOut);
    backgroundColorTween = TweenManager::Instance().To(TweenDuration, std::move(config));
}

void LabelButton::UpdateBackgroundColor(bool tween) {
    if (!backgroundColor) {
        return;
    }
    SetBackgroundColor(IsEnabled() ? *backgroundColor : DisabledBackgroundColor, tween);
}

void LabelButton::SetBackgroundColor(std::optional<CircadianColor> value) {
    backgroundColor = value;
    // A disabled button only stores the colour; HandleEnabledChanged applies it later through
    // UpdateColors.
    if (IsEnabled()) {
        UpdateBackgroundColor(true);
    }
}

bool LabelButton::IsIconVisible() const {
    return icon && icon->isVisible();
}

void LabelButton::SetIsIconVisible(bool value) {
    if (icon) {
        icon->SetIsVisible(value);
    }
}

bool LabelButton::IsPrimaryIconVisible() const {
    return primaryIcon && primaryIcon->isVisible();
}

void LabelButton::SetIsPrimaryIconVisible(bool value) {
    if (primaryIcon) {
        primaryIcon->SetIsVisible(value);
    }
}

void LabelButton::SetIsNewIndicatorVisible(bool value) {
    if (value == newIndicatorVisible) {
        return;
    }
    newIndicatorVisible = value;
    // The dot is made when first shown and afterwards only hidden, so its colour and scale are
    // those of that moment.
    if (value && !newIndicator) {
        newIndicator = std::make_unique<FInstancedGeoSprite>(GeoFactory::Instance().UnitCircle(), DetailPartition(), 1);
        Color32 c = opaqueLabelColor;
        c.a = 128;
        newIndicator->SetColor(c);
        newIndicator->SetScale(NewIndicatorSize * indicatorScale);
        AddChild(newIndicator.get());
    }
    if (newIndicator) {
        newIndicator->SetIsVisible(value);
    }
    Relayout();
    // Relayout already places the dot for a label, but an icon button only gets its size again and
    // needs this call.
    if (value) {
        RepositionNewIndicator();
    }
}

void LabelButton::RepositionNewIndicator() {
    if (!newIndicator) {
        return;
    }
    const Vector2 offset = NewIndicatorOffset;
    const float s = indicatorScale;
    // The offsets are negative, so they pull the dot in from the top right corner when anchorY is
    // 0.5: a height of 40 with -14 gives 6.
    const float y = offset.y * s + dimensions.height * 0.5f;
    if (IsRightToLeft()) {
        // Mirrors the dot to the left end. dimensions.x includes the icon there, so its size is
        // added to get back to the background's edge.
        newIndicator->SetPosition(dimensions.x + (icon ? icon->Size() : 0.0f) - offset.x * s, y);
    } else {
        newIndicator->SetPosition(dimensions.x + dimensions.width + offset.x * s, y);
    }
}

void LabelButton::AddtionButtonHide(bool isHide) {
    if (IsEnabled() == isHide) {
        return;
    }
    SetIsEnabled(isHide);
    for (FNode* n : {static_cast<FNode*>(background.get()), static_cast<FNode*>(label.get()),
                     static_cast<FNode*>(icon.get()), static_cast<FNode*>(inlineIcon.get())}) {
        if (n) {
            n->SetIsVisible(isHide);
        }
    }
}

void LabelButton::HandleThemeChanged(const Theme* newTheme) {
    theme = newTheme;
    if (label) {
        opaqueLabelColor = (IsEnabled() ? labelColor : DisabledLabelColor).GetColor(theme);
        UpdateLabelColor();
    }
    // Applied without a tween, which also stops a running one whose target came from the previous
    // theme.
    UpdateBackgroundColor(false);
    if (icon) {
        icon->HandleThemeChanged(theme);
    }
    if (primaryIcon) {
        primaryIcon->HandleThemeChanged(theme);
    }
}

void LabelButton::HandleEnabledChanged(bool value) {
    AnimButton::HandleEnabledChanged(value);
    // Comes after the base call because UpdateColors reads IsEnabled() rather than value.
    UpdateColors();
}

void LabelButton::HandleLocaleChanged(const Locale&) {
    // The new text, face and direction are all fetched again there, so the passed locale is not
    // needed.
    RecalculateSize();
}

std::string LabelButton::ToString() const {
    if (label) {
        return "[UI.LabelButton: Label=" + label->GetText() + "]";
    }
    if (primaryIcon) {
        return "[UI.LabelButton: Icon=" + std::to_string(static_cast<int>(primaryIcon->IconType())) + "]";
    }
    return "[UI.LabelButton]";
}
