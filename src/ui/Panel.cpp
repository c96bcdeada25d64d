/*
 * Lays widgets out in a column from the top down and owns the ones it creates. A typical Add call
 * places its widget at -cursor inside body and moves cursor down past it, while margin remembers
 * how much of cursor is the gap under the last item, so neighbouring gaps merge and the final one
 * can be trimmed. Between BeginRow and EndRow, texts share one top edge instead. Build fixes the
 * size and anchor and ends the adding phase, and Clear starts it again. Buttons work through one
 * ButtonContext, either shared by the caller or made on first use.
 */
#include "ui/Panel.h"

#include "cityview/TimerSprite.h"

#include "base/BuildFlags.h"
#include "base/Debug.h"
#include "content/Theme.h"
#include "content/UIConstants.h"
#include "framework/FDashedBorderBrush.h"
#include "framework/FGeo.h"
#include "framework/FGeoSprite.h"
#include "framework/FPath.h"
#include "framework/Scene.h"
#include "framework/text/FontDatabase.h"
#include "simulation/DeviceClass.h"
#include "text/LocalizedString.h"
#include "ui/ButtonContext.h"
#include "ui/Element.h"
#include "ui/FontMetrics.h"
#include "ui/Icon.h"
#include "ui/LabelButton.h"
#include "ui/PlatformConnectionWidget.h"
#include "ui/RadioButton.h"
#include "ui/ReplayButton.h"
#include "ui/ScrollPanel.h"
#include "ui/UISizes.h"

#include <algorithm>

namespace {

// Calls the given Scene getter on the current scene; with no scene the partition id is -1.
int PartitionOr(int (Scene::*id)() const) {
    Scene* scene = Scene::Current();
    return scene ? (scene->*id)() : -1;
}

// The gap above a button placed at the cursor.
constexpr float ButtonTopGap = BuildFlags::IsMobile ? 8.0f : 4.0f;

} // namespace

Font* Panel::GenericFont() {
    if (!BuildFlags::IsMobile) {
        return FontDatabase::Helvetica28;
    }
    return SimulationDevice::IsPhone() ? FontDatabase::Helvetica38 : FontDatabase::Helvetica28;
}

// The first matching flag wins, in the order tested here: LARGE together with SMALL gives the
// LARGE font. On desktop MEDIUMLARGE, LARGE and SMALL end at the same font as no size flag, and
// XLARGE and XXLARGE share another.
Font* Panel::GetButtonFont(ButtonFlags flags) {
    Font* fallback = BuildFlags::IsMobile ? FontDatabase::Helvetica60Bold : FontDatabase::Helvetica45Bold;
    if (HasFlag(flags, ButtonFlags::MEDIUMLARGE)) {
        return BuildFlags::IsMobile ? FontDatabase::Helvetica72Bold : fallback;
    }
    if (HasFlag(flags, ButtonFlags::LARGE)) {
        return BuildFlags::IsMobile ? FontDatabase::Helvetica85Bold : fallback;
    }
    if (HasFlag(flags, ButtonFlags::XLARGE)) {
        return BuildFlags::IsMobile ? FontDatabase::Helvetica90Bold : FontDatabase::Helvetica55Bold;
    }
    if (HasFlag(flags, ButtonFlags::XXLARGE)) {
        return BuildFlags::IsMobile ? FontDatabase::Helvetica100Bold : FontDatabase::Helvetica55Bold;
    }
    if (HasFlag(flags, ButtonFlags::SMALL)) {
        return FontDatabase::Helvetica45Bold;
    }
    if (HasFlag(flags, ButtonFlags::TINY)) {
        return FontDatabase::Helvetica30Bold;
    }
    return fallback;
}

const CircadianColor& Panel::GetButtonTextColor(ButtonFlags flags) {
    return HasFlag(flags, ButtonFlags::DISABLED) ? UI::Constants::DIM_GREY : UI::Constants::PERSISTENT_WHITE;
}

CircadianColor Panel::GetButtonColor(const Theme* theme, ButtonFlags flags) {
    // Tested before RADIO, so a disabled radio button takes the grey too.
    if (HasFlag(flags, ButtonFlags::DISABLED)) {
        return theme ? theme->UiGreyColor() : UI::Constants::GREY;
    }
    return HasFlag(flags, ButtonFlags::RADIO) ? UI::Constants::DIM_GREY : UI::Constants::BLUE;
}

// A null sharedButtonContext makes the panel the owner of a context, but none exists until
// EnsureContext runs, so buttonContext can be null while ownsButtonContext is true. The height
// stays 0 until Build.
Panel::Panel(const Theme* panelTheme, float width, bool growsToWidest, ButtonContext* sharedButtonContext)
    : geoPartitionId(PartitionOr(&Scene::MenuGeoPartitionId)),
      detailPartitionId(PartitionOr(&Scene::MenuDetailPartitionId)), dimensions(0.0f, 0.0f, width, 0.0f),
      isWidthMaxElementWidth(growsToWidest), theme(panelTheme), buttonContext(sharedButtonContext),
      sharedContext(sharedButtonContext), ownsButtonContext(sharedButtonContext == nullptr) {
    AddChild(&body);
    ListenForEarlyUpdate([this] { HandleUpdate(); });
}

Panel::~Panel() {
    // Widgets go before the context they registered with, the latest first.
    while (!owned.empty()) {
        // Destroying a vector does not promise last-to-first order, so the widgets are popped one
        // at a time.
        owned.pop_back();
    }
}

void Panel::HandleUpdate() {
    // A shared context is left for its owner to update. Locking the panel clears isUpdating, which
    // stops an own context as well.
    if (isUpdating && ownsButtonContext && buttonContext) {
        buttonContext->Update();
    }
}

// Makes the context on demand, so a panel without buttons never needs one. Methods that build
// buttons call this before they pass buttonContext on.
void Panel::EnsureContext() {
    if (buttonContext) {
        return;
    }
    if (sharedContext) {
        buttonContext = sharedContext;
        return;
    }
    ownedContext = std::make_unique<ButtonContext>();
    buttonContext = ownedContext.get();
    ownsButtonContext = true;
}

// Gives the panel a fresh context of its own, even if it was using a shared one. Call it before
// adding buttons: those already built were handed the previous context, and the assignment below
// destroys that one if the panel owned it.
void Panel::CreateButtonContext() {
    if (ownsButtonContext && ownedContext) {
        ownedContext->Release();
    }
    ownedContext = std::make_unique<ButtonContext>();
    buttonContext = ownedContext.get();
    ownsButtonContext = true;
}

void Panel::AssertBuilding(const char* what) const {
    Veldra::Debug::Assert(isBuilding, std::string("Panel: ") + what + " after Build");
}

void Panel::ApplyTopMargin(float value) {
    // Since cursor already includes margin, only the excess is added: after a bottom margin of 3,
    // a top margin of 20 moves cursor by 17 and leaves a gap of 20, while a top margin of 2
    // changes nothing. At cursor 0 the top margin is dropped, so the first item sits flush with
    // the top.
    if (cursor != 0.0f && value > margin) {
        cursor += value - margin;
    }
}

void Panel::SetTopMargin(float value) {
    ApplyTopMargin(value);
}

void Panel::SetBottomMargin(float value) {
    // Adds to the gap already there: after an item with a bottom margin of 3, a value of 10 leaves
    // 13, of which Build trims the latest 10.
    margin = value;
    cursor += value;
}

void Panel::SetAutoWidth(float value) {
    // A panel without a width takes that of the first item. After that it grows only with
    // isWidthMaxElementWidth set: items of 200 and then 300 give 300 with it and 200 without.
    if (dimensions.width <= 0.0f || (isWidthMaxElementWidth && value > dimensions.width)) {
        dimensions.width = value;
    }
}

void Panel::SetIsLocked(bool value) {
    if (value == isLocked) {
        return;
    }
    isLocked = value;
    isUpdating = !value;
    // Reaches the elements present now; AddButtonCore and AddElement pass the current state to
    // later ones.
    for (Element* e : elements) {
        e->SetIsLocked(value);
    }
}

// ---- Rows ----

void Panel::BeginRow() {
    // Closes a row still open, without a fill. A rowHeight of 0 or more then means a row is open,
    // and -1 means none is.
    EndRow(nullptr);
    margin = 0.0f;
    rowHeight = 0.0f;
}

// Moves cursor past the tallest text of the row and, given a colour, paints a rectangle behind it.
// Without an open row it does nothing, so a repeated call is harmless.
void Panel::EndRow(const CircadianColor* color) {
    if (rowHeight < 0.0f) {
        return;
    }
    if (rowHeight > 0.0f && color) {
        // The fill is as wide as the panel is at this moment; items added later that widen the
        // panel do not stretch it.
        const float w = dimensions.width;
        FPath path(true);
        path.AddPoint({0.0f, 0.0f});
        path.AddPoint({w, 0.0f});
        path.AddPoint({w, -rowHeight});
        path.AddPoint({0.0f, -rowHeight});
        std::shared_ptr<FGeo> geo = path.Fill(FFillType::TriangleFanMidpoint, std::nullopt, true);
        geo->Build();
        FGeoSprite* fill = Own(std::make_unique<FGeoSprite>(geo, geoPartitionId, 0));
        fill->SetColor(color->GetColor(theme));
        // Texts put cursor back after themselves, so it still marks the top of the row here.
        fill->SetY(-cursor);
        // Placed ahead of the texts already in body, so that it lies behind them.
        body.AddChildAtStart(fill);
    }
    cursor += rowHeight;
    // The texts' bottom margins are already part of rowHeight, so no gap is left for the next item
    // to merge with or for Build to trim.
    margin = 0.0f;
    rowHeight = -1.0f;
}

// ---- Texts ----

void Panel::AddText(Label& label, TextHeight height, float topMargin, float bottomMargin, bool alignToPixel) {
    AssertBuilding("AddText");
    const float remembered = cursor;
    if (height != TextHeight::NONE) {
        ApplyTopMargin(topMargin);
    }
    const Rect rect = label.textRect();
    SetAutoWidth(rect.width);
    if (alignToPixel) {
        label.SetAlignToPixel(true);
    }
    // Anchors the label by its top left corner, so that -cursor is the text's top edge. Callers
    // wanting another anchor or position must set it after this call.
    label.SetAnchor(0.0f, 1.0f);
    label.SetPosition(0.0f, -cursor);
    float advance = 0.0f;
    if (height == TextHeight::LINE) {
        advance = rect.height;
    } else if (height == TextHeight::CHARACTER) {
        advance = rect.height;
        if (label.LineCount() <= 1 && !label.letterQuadLines().empty()) {
            // A single line takes the height of its tallest letter, so a title without descenders is shorter.
            float tallest = 0.0f;
            for (const FLetterQuad& quad : label.letterQuadLines().front().quads) {
                tallest = std::max(tallest, quad.rect.height);
            }
            advance = tallest;
        }
    }
    cursor += advance;
    if (height != TextHeight::NONE) {
        margin = bottomMargin;
        cursor += bottomMargin;
    }
    body.AddChild(&label);
    if (rowHeight >= 0.0f) {
        // In a row, cursor returns to where it was and rowHeight keeps the maximum. Starting at
        // 100 with margins of 5 above and 3 below, a text 20 high sits at -105 and makes the row
        // 28 high; EndRow then moves cursor to 128.
        rowHeight = std::max(rowHeight, cursor - remembered);
        cursor = remembered;
        margin = 0.0f;
    }
}

// Titles and paragraphs are texts in the panel's black: titles on one line, paragraphs wrapped when justified.
Label* Panel::AddTitle(const StringKey& titleText, Font* font, TextHeight height, float topMargin, float bottomMargin) {
    return AddText(titleText, font ? font : FontDatabase::Helvetica110Bold, UI::Constants::BLACK, height, topMargin,
                   bottomMargin, false, TextJustification::DontBreak, 1);
}

Label* Panel::AddTitle(const LocalizedString& titleText, Font* font, TextHeight height, float topMargin,
                       float bottomMargin) {
    return AddText(titleText, font ? font : FontDatabase::Helvetica110Bold, UI::Constants::BLACK, height, topMargin,
                   bottomMargin, false, TextJustification::DontBreak);
}

Label* Panel::AddParagraph(const StringKey& text, Font* font, TextJustification justify, float topMargin,
                           float bottomMargin, int layer) {
    return AddText(text, font ? font : FontDatabase::Helvetica18, UI::Constants::BLACK, TextHeight::LINE, topMargin,
                   bottomMargin, false, justify, layer);
}

Label* Panel::AddParagraph(const LocalizedString& text, Font* font, TextJustification justify, float topMargin,
                           float bottomMargin) {
    return AddText(text, font ? font : FontDatabase::Helvetica18, UI::Constants::BLACK, TextHeight::LINE, topMargin,
                   bottomMargin, false, justify);
}

Label* Panel::AddText(const StringKey& text, Font* font, const CircadianColor& color, TextHeight height,
                      float topMargin, float bottomMargin, bool alignToPixel, TextJustification justify, int layer) {
    AssertBuilding("AddText");
    Label* label = MakeLabel(text, font, color, justify, layer);
    AddText(*label, height, topMargin, bottomMargin, alignToPixel);
    return label;
}

Label* Panel::AddText(const LocalizedString& text, Font* font, const CircadianColor& color, TextHeight height,
                      float topMargin, float bottomMargin, bool alignToPixel, TextJustification justify) {
    AssertBuilding("AddText");
    Label* label = MakeLabel(text, font, color, justify, 1);
    AddText(*label, height, topMargin, bottomMargin, alignToPixel);
    return label;
}

// Places a label freely without moving cursor. The panel keeps a raw pointer for theme changes and
// does not take ownership, so the label must outlive its use here.
void Panel::AddLabel(Label& label, Vector2 position) {
    body.AddChild(&label);
    labels.push_back(&label);
    label.SetPosition(position);
}

void Panel::AddLabel(Label& label) {
    AddLabel(label, {0.0f, -cursor});
    // No margin is added or recorded, so margin still describes the gap of an earlier item.
    cursor += label.textRect().height;
}

// ---- Buttons ----

void Panel::AddButtonCore(LabelButton& button, TouchEventDelegate signalDelegate, bool useCursor) {
    AssertBuilding("AddButton");
    const Rect dims = button.Dimensions();
    // This is the right edge measured from the button's origin: a button 200 wide counts as 200
    // when its box starts at 0, and as 100 when it starts at -100.
    SetAutoWidth(dims.width + dims.x);
    if (useCursor) {
        ApplyTopMargin(ButtonTopGap);
        // The box's own offset puts its top edge at cursor. With cursor at 100, a height of 40 and
        // dims.y of -20, the button goes to -120 and covers -100 to -140.
        button.SetPosition(0.0f, -cursor + dims.y);
        // Adding margin again leaves the same gap under the button, so cursor still includes
        // margin, as ApplyTopMargin and Build expect.
        cursor += dims.height + margin;
    } else {
        button.SetPosition(0.0f, dims.y);
    }
    // An empty delegate is not connected, so a button can be added without a handler.
    if (signalDelegate) {
        button.SignalRelease.Connect(std::move(signalDelegate));
    }
    body.AddChild(&button);
    elements.push_back(&button);
    button.SetIsLocked(isLocked);
}

float Panel::PrimaryIconSize(ButtonFlags flags) const {
    // Follows the font that the same flags give a text button, so a change in GetButtonFont also
    // resizes the icon buttons.
    return UI::FallbackLineHeight(GetButtonFont(flags)) / FontMetrics::AspectRatioFactor();
}

LabelButton* Panel::AddButton(const StringKey& text, ButtonFlags flags, std::unique_ptr<Icon> icon,
                              TouchEventDelegate signalDelegate, float anchorX, KeyCode shortcutKey, int layer,
                              bool useCursor) {
    AssertBuilding("AddButton");
    EnsureContext();
    auto button = std::make_unique<LabelButton>(theme, text, GetButtonFont(flags), GetButtonTextColor(flags),
                                                GetButtonColor(theme, flags), std::move(icon), anchorX, 0.5f,
                                                buttonContext, layer, nullptr);
    button->SetShortcutKey(shortcutKey);
    // Ownership moves to the panel first; from here on, body, elements and the caller work with
    // the raw pointer.
    LabelButton* raw = Own(std::move(button));
    AddButtonCore(*raw, std::move(signalDelegate), useCursor);
    return raw;
}

// The font comes from the caller here, so size flags have no effect and flags choose just the
// colours.
LabelButton* Panel::AddButton(const StringKey& text, const std::string& textLocal, ButtonFlags flags, Font* font,
                              int fontSize, std::unique_ptr<Icon> icon, TouchEventDelegate signalDelegate,
                              float anchorX, KeyCode shortcutKey, int layer) {
    AssertBuilding("AddButton");
    EnsureContext();
    auto button = std::make_unique<LabelButton>(theme, text, textLocal, font, fontSize, GetButtonTextColor(flags),
                                                GetButtonColor(theme, flags), std::move(icon), anchorX, 0.5f,
                                                buttonContext, layer, nullptr);
    button->SetShortcutKey(shortcutKey);
    LabelButton* raw = Own(std::move(button));
    AddButtonCore(*raw, std::move(signalDelegate), true);
    return raw;
}

// The background is given by the caller, so DISABLED greys the text but not the button behind it.
LabelButton* Panel::AddButton(const StringKey& text, ButtonFlags flags, std::unique_ptr<Icon> icon,
                              std::unique_ptr<Icon> inlineIcon, const CircadianColor& backgroundColor,
                              TouchEventDelegate signalDelegate, float anchorX, KeyCode shortcutKey, int layer) {
    AssertBuilding("AddButton");
    EnsureContext();
    auto button =
        std::make_unique<LabelButton>(theme, text, GetButtonFont(flags), GetButtonTextColor(flags), backgroundColor,
                                      std::move(icon), anchorX, 0.5f, buttonContext, layer, std::move(inlineIcon));
    button->SetShortcutKey(shortcutKey);
    LabelButton* raw = Own(std::move(button));
    AddButtonCore(*raw, std::move(signalDelegate), true);
    return raw;
}

LabelButton* Panel::AddButton(std::unique_ptr<Icon> primaryIcon, ButtonFlags flags, std::unique_ptr<Icon> icon,
                              TouchEventDelegate signalDelegate, float anchorX, int layer) {
    AssertBuilding("AddButton");
    EnsureContext();
    // The icon must not be null. It is sized before the move, which leaves this pointer empty, and
    // before the button is built around it.
    primaryIcon->SetSize(PrimaryIconSize(flags));
    auto button = std::make_unique<LabelButton>(theme, std::move(primaryIcon), GetButtonColor(theme, flags),
                                                std::move(icon), anchorX, 0.5f, buttonContext, layer);
    LabelButton* raw = Own(std::move(button));
    AddButtonCore(*raw, std::move(signalDelegate), true);
    return raw;
}

ReplayButton* Panel::AddReplayButton(ButtonFlags flags, TouchEventDelegate signalDelegate, float anchorX) {
    AssertBuilding("AddReplayButton");
    EnsureContext();
    auto movie = std::make_unique<Icon>(theme, Icon::Type::MOVIE, UI::Constants::PERSISTENT_WHITE, false,
                                        PrimaryIconSize(flags), 1);
    auto button = std::make_unique<ReplayButton>(theme, std::move(movie), GetButtonColor(theme, flags), anchorX, 0.5f,
                                                 buttonContext);
    ReplayButton* raw = Own(std::move(button));
    AddButtonCore(*raw, std::move(signalDelegate), true);
    return raw;
}

RadioButton* Panel::AddRadioButton(const StringKey& text, const CircadianColor& selectedColor, ButtonFlags flags,
                                   TouchEventDelegate signalDelegate, float anchorX, KeyCode shortcutKey) {
    AssertBuilding("AddRadioButton");
    EnsureContext();
    auto button =
        std::make_unique<RadioButton>(theme, text, GetButtonFont(flags), GetButtonTextColor(flags),
                                      GetButtonColor(theme, flags), selectedColor, anchorX, 0.5f, buttonContext);
    button->SetShortcutKey(shortcutKey);
    RadioButton* raw = Own(std::move(button));
    AddButtonCore(*raw, std::move(signalDelegate), true);
    return raw;
}

// ---- Other widgets ----

ScrollPanel* Panel::AddScrollPanel(Vector2 localStart, Vector2 localEnd) {
    AssertBuilding("AddScrollPanel");
    ScrollPanel* raw = Own(std::make_unique<ScrollPanel>(localStart, localEnd));
    body.AddChild(raw);
    elements.push_back(raw);
    return raw;
}

// Adds a label with a connect and a disconnect button, wrapped in one widget. OPTION puts the
// label left of x = 0 and the buttons to its right; the other styles centre both on the panel,
// with the buttons below the label. Centring uses the current width, so that must be settled
// before the call.
PlatformConnectionWidget* Panel::AddPlatformConnectionWidget(const StringKey& labelId, PlatformConnectionStyle style) {
    AssertBuilding("AddPlatformConnectionWidget");
    EnsureContext();
    constexpr float Gap = 12.0f;
    const bool option = style == PlatformConnectionStyle::OPTION;
    if (style != PlatformConnectionStyle::DAILYCHALLENGE) {
        ApplyTopMargin(Gap);
    }
    // Leaderboards lay the other styles out at their own width; the panel's stands in for it here.
    Font* font = GenericFont();
    const int layer = option ? 0 : 1;
    Label* label = MakeLabel(labelId, font, UI::Constants::BLACK,
                             option ? TextJustification::DontBreak : TextJustification::Center, layer);
    if (option) {
        label->SetAnchor(1.0f, 1.0f);
        label->SetPosition(0.0f, -cursor);
    } else {
        label->SetAnchor(0.5f, 1.0f);
        label->SetPosition(dimensions.width / 2.0f, -cursor);
    }
    const ButtonFlags flags = ButtonFlags::SECONDARY | (BuildFlags::IsMobile ? ButtonFlags::SMALL : ButtonFlags::TINY);
    const float anchor = option ? 0.0f : 0.5f;
    LabelButton* connect = Own(std::make_unique<LabelButton>(
        theme, StringKey(StringId::FACEBOOK_CONNECT), GetButtonFont(flags), GetButtonTextColor(flags),
        GetButtonColor(theme, flags), nullptr, anchor, 0.5f, buttonContext, layer, nullptr));
    LabelButton* disconnect = Own(std::make_unique<LabelButton>(
        theme, StringKey(StringId::FACEBOOK_DISCONNECT), GetButtonFont(flags), GetButtonTextColor(flags),
        GetButtonColor(theme, flags), nullptr, anchor, 0.5f, buttonContext, layer, nullptr));
    // Created after the two buttons it refers to, so the last-first teardown destroys it before
    // them.
    PlatformConnectionWidget* widget = Own(std::make_unique<PlatformConnectionWidget>(*connect, *disconnect));
    const float labelHeight = label->textRect().height;
    const float buttonHeight = connect->Dimensions().height;
    if (option) {
        widget->SetPosition(LABEL_SPACING, -0.4f * buttonHeight - cursor);
    } else {
        // The button height is subtracted as well as the label height, with 14 more as spacing.
        widget->SetPosition(dimensions.width / 2.0f, -cursor - labelHeight - buttonHeight - 14.0f);
    }
    body.AddChild(label);
    body.AddChild(widget);
    elements.push_back(widget);
    // The advance depends on the label, not on the buttons: a label 20 high moves cursor by 52,
    // the last 12 of which are recorded as margin.
    cursor += 2.0f * labelHeight + Gap;
    margin = Gap;
    return widget;
}

FGeoSprite* Panel::AddLine(float overflow, float topMargin, float bottomMargin) {
    AssertBuilding("AddLine");
    ApplyTopMargin(topMargin);
    FPath path(false);
    path.AddPoint({-overflow, 0.0f});
    // Uses the width known now, so add the line after whatever sets the panel's width. The
    // overflow extends it by the same amount on both sides.
    path.AddPoint({dimensions.width + overflow, 0.0f});
    // No fade (a fade start of 0 with no length would leave nothing to draw).
    const FDashedBorderBrush brush(1.0f, 1.0f, 5.0f, 3.0f, -1.0f, 0.0f);
    std::shared_ptr<FGeo> geo = path.Stroke(brush, FStrokePosition::CENTER, true, 0.0f, std::nullopt, true);
    geo->Build();
    FGeoSprite* line = Own(std::make_unique<FGeoSprite>(geo, detailPartitionId, 1));
    line->SetColor(UI::Constants::BLACK.GetColor(theme));
    line->SetY(-cursor);
    body.AddChild(line);
    margin = bottomMargin;
    // The line's own thickness is not counted, just the margins around it.
    cursor += bottomMargin;
    return line;
}

// Placed by position alone and not entered in elements, so the panel does not pass its lock state
// or theme changes on to it.
TimerSprite* Panel::AddTimer(Vector2 position, float radius) {
    AssertBuilding("AddTimer");
    TimerSprite* timer = Own(std::make_unique<TimerSprite>(position, radius, detailPartitionId, 1));
    body.AddChild(timer);
    return timer;
}

// The caller keeps ownership and must call RemoveElement before destroying the element while the
// panel is in use.
void Panel::AddElement(Element& element, Vector2 position) {
    AssertBuilding("AddElement");
    body.AddChild(&element);
    elements.push_back(&element);
    element.SetIsLocked(isLocked);
    element.SetPosition(position);
}

void Panel::RemoveElement(Element& element) {
    // The element may have been moved to another container or taken out already, so it is detached
    // only if body still holds it. The space it took in the column stays.
    if (element.container() == &body) {
        body.RemoveChild(&element);
    }
    elements.erase(std::remove(elements.begin(), elements.end(), &element), elements.end());
}

// ---- Credits ----

Label* Panel::AddCreditTitle(StringId title) {
    Label* label = AddTitle(StringKey(title), FontDatabase::Helvetica30Bold, TextHeight::LINE, 20.0f, 3.0f);
    // Credits are centred on x = 0, not on the panel's width. AddText leaves the label at x = 0
    // with a left anchor, so changing the anchor afterwards centres it there.
    label->SetAnchorX(0.5f);
    return label;
}

Label* Panel::AddCreditSection(const LocalizedString& sectionTitle) {
    Label* label = AddTitle(sectionTitle, FontDatabase::Helvetica30Bold, TextHeight::LINE, 20.0f, 3.0f);
    label->SetAnchorX(0.5f);
    return label;
}

Label* Panel::AddSingleCredit(const LocalizedString& name) {
    Label* label = AddTitle(name, FontDatabase::Helvetica28, TextHeight::LINE, 0.0f, 3.0f);
    // Keeps the left anchor and shifts by half the width instead: a name 100 wide starts at -50.
    label->SetX(label->x() - label->textRect().width / 2.0f);
    return label;
}

std::vector<Label*> Panel::AddDoubleCredit(const LocalizedString& name) {
    Label* label = AddTitle(name, FontDatabase::Helvetica28, TextHeight::LINE, 0.0f, 3.0f);
    // Ends the name 10 left of the centre line: with a width of 100 it starts at -110.
    label->SetX(label->x() - label->textRect().width - 10.0f);
    return {label};
}

std::vector<Label*> Panel::AddDoubleCredit(const LocalizedString& name, const LocalizedString& secondary) {
    // Must come before the name, which advances cursor. With TextHeight::NONE the secondary text
    // takes no space, so both share a line, this one starting 10 right of the centre line.
    Label* second = AddTitle(secondary, FontDatabase::Helvetica22, TextHeight::NONE, 0.0f, 0.0f);
    second->SetPosition(10.0f, -cursor - 3.0f);
    std::vector<Label*> result = AddDoubleCredit(name);
    result.push_back(second);
    return result;
}

// ---- Build and after ----

void Panel::Build(float anchorX, float anchorY) {
    if (!isBuilding) {
        return;
    }
    // Trims the gap under the last item: cursor at 103 with a margin of 3 gives a height of 100.
    const float h = cursor - margin;
    const float w = dimensions.width;
    dimensions = Rect(-w * anchorX, -h * anchorY, w, h);
    // The origin of body is the panel's top left corner. For a size of 200 by 100 and both anchors
    // at 0.5, it goes to (-100, 50) and the bounds start at (-100, -50).
    body.SetPosition(-w * anchorX, h * anchorY);
    isBuilding = false;
}

void Panel::Reset(bool tween) {
    // Null until a first button needs a context, unless the caller shared one; a shared context is
    // reset for its other users too.
    if (buttonContext) {
        buttonContext->Reset(tween);
    }
}

void Panel::CancelButtonTouches() {
    if (buttonContext) {
        buttonContext->CancelTouches();
    }
}

// Reaches elements and registered labels. Row fills and lines got their colour when they were made
// and are not recoloured here.
void Panel::HandleThemeChanged(const Theme* newTheme) {
    for (Element* e : elements) {
        e->HandleThemeChanged(newTheme);
    }
    for (Label* l : labels) {
        l->HandleThemeChanged(newTheme);
    }
}

void Panel::Release() {
    if (ownsButtonContext && buttonContext) {
        buttonContext->Release();
    }
}

// Empties the panel for another round of Add calls and a new Build. The context object is kept for
// reuse, and so is the width, which means SetAutoWidth starts from the previous one.
void Panel::Clear() {
    // Widgets are detached before they are destroyed below, so body never holds a pointer to a
    // dead child.
    body.RemoveAllChildren();
    if (ownsButtonContext && buttonContext) {
        buttonContext->Clear();
    }
    // Both lists hold raw pointers, some to widgets in owned, so they are emptied before those go.
    elements.clear();
    labels.clear();
    while (!owned.empty()) {
        owned.pop_back();
    }
    margin = 0.0f;
    cursor = 0.0f;
    isBuilding = true;
    rowHeight = -1.0f;
}
