/*
 * Adds interactive widgets to the panel's vertical flow. Icon buttons, checkboxes and selects are
 * placed at the cursor, added to the body and elements, and the cursor then moves past them.
 * Checkboxes and selects apply their top margin before the cursor is read and leave the same gap
 * in margin for the next item. Tick and cross buttons stay outside the flow.
 */
#include "ui/Panel.h"

#include "content/UIConstants.h"
#include "framework/text/FontDatabase.h"
#include "ui/ButtonContext.h"
#include "ui/FontMetrics.h"
#include "ui/Icon.h"
#include "ui/IconButton.h"
#include "ui/IconCheckbox.h"
#include "ui/OutlineIconCheckbox.h"
#include "ui/Select.h"
#include "ui/SliderCheckbox.h"
#include "ui/TickButton.h"
#include "ui/UISizes.h"

// The panel's adders of icon buttons, checkboxes and selects.

IconButton* Panel::AddIconButton(std::unique_ptr<Icon> icon, TouchEventDelegate signalDelegate, float touchThreshold,
                                 KeyCode shortcutKey) {
    AssertBuilding("AddIconButton");
    EnsureContext();
    auto button = std::make_unique<IconButton>(std::move(icon), touchThreshold, buttonContext);
    button->SetShortcutKey(shortcutKey);
    IconButton* raw = Own(std::move(button));
    // The rect's own offset is taken into account. With x and y of -20, a 40 by 40 size and the
    // cursor at 100, the width passed on is 20, the button's y is -120 and the cursor ends at 140.
    const Rect dims = raw->Dimensions();
    SetAutoWidth(dims.width + dims.x);
    raw->SetPosition(0.0f, dims.y - cursor);
    cursor += dims.height;
    if (signalDelegate) {
        raw->SignalRelease.Connect(std::move(signalDelegate));
    }
    body.AddChild(raw);
    elements.push_back(raw);
    return raw;
}

TickButton* Panel::AddTickButton(float size, int layer, TouchEventDelegate signalDelegate) {
    AssertBuilding("AddTickButton");
    EnsureContext();
    // Owned and connected, but neither added to the body nor listed in elements, and the cursor
    // stays put. The caller has to parent and position the button.
    TickButton* raw = Own(std::make_unique<TickButton>(theme, size, layer, buttonContext));
    if (signalDelegate) {
        raw->SignalRelease.Connect(std::move(signalDelegate));
    }
    return raw;
}

CrossButton* Panel::AddCrossButton(float size, int layer, TouchEventDelegate signalDelegate) {
    AssertBuilding("AddCrossButton");
    EnsureContext();
    CrossButton* raw = Own(std::make_unique<CrossButton>(theme, size, layer, buttonContext));
    if (signalDelegate) {
        raw->SignalRelease.Connect(std::move(signalDelegate));
    }
    return raw;
}

OutlineIconCheckbox* Panel::AddCheckbox(StringId labelId, CheckboxStyle style, bool initialState,
                                        std::function<void(Checkbox*)> changeDelegate, float anchorX, bool isEnabled,
                                        int layer) {
    AssertBuilding("AddCheckbox");
    EnsureContext();
    constexpr float Gap = 12.0f;
    ApplyTopMargin(Gap);
    const bool menu = style == CheckboxStyle::MENU;
    Font* font = menu ? FontDatabase::Helvetica45Bold : GenericFont();
    Label* label = MakeLabel(StringKey(labelId), font, isEnabled ? UI::Constants::BLACK : UI::Constants::DIM_GREY,
                             TextJustification::DontBreak, layer);
    // A negative anchorX means the style decides: 0 for MENU, 1 for OPTION.
    if (anchorX < 0.0f) {
        anchorX = menu ? 0.0f : 1.0f;
    }
    const float labelHeight = label->textRect().height;
    label->SetAnchor(anchorX, 1.0f);
    // A menu label's y leaves out the cursor because the label is handed to the box below instead
    // of being added to the body.
    label->SetPosition(0.0f, menu ? labelHeight / 2.0f : -cursor);
    // Box and icons scale with the font: a line height of 20 gives 13 for MENU and 24 for OPTION.
    const float s = UI::FallbackLineHeight(font) * (menu ? 0.65f : 1.2f);
    OutlineIconCheckbox* box = Own(std::make_unique<OutlineIconCheckbox>(
        theme, std::make_unique<Icon>(theme, Icon::Type::TICK, UI::Constants::BLACK, false, s, 1),
        std::make_unique<Icon>(theme, Icon::Type::CROSS, UI::Constants::BLACK, false, s, 1), s, initialState,
        buttonContext, layer));
    box->SetIsEnabled(isEnabled);
    const float w = box->Dimensions().width;
    if (menu) {
        // anchorX mirrors the pair. With w = 40, anchorX 0 puts the box at x 20 and the label at
        // 20 + 10 = 30; anchorX 1 gives -20 and -20 + 10 - 20 = -30. The label's x is derived from
        // the box's, so the box must be placed first.
        box->SetPosition(w / 2.0f - anchorX * w, -0.45f * labelHeight - cursor);
        label->SetX(box->x() + SPACE_SPACING - 2.0f * anchorX * SPACE_SPACING);
        box->AddLabel(label);
    } else {
        box->SetPosition(w / 2.0f + LABEL_SPACING, -0.5f * labelHeight - cursor);
        body.AddChild(label);
    }
    if (changeDelegate) {
        box->SignalChange.Connect(std::move(changeDelegate));
    }
    body.AddChild(box);
    elements.push_back(box);
    // For a label 20 high, MENU advances by 20 + 12 = 32 and OPTION by 40 + 12 = 52. margin
    // records how much of that is trailing gap.
    cursor += (menu ? labelHeight : 2.0f * labelHeight) + Gap;
    margin = Gap;
    SetAutoWidth(w);
    return box;
}

// Shared last step of the checkbox adders that have no label. The x matches the column of OPTION
// checkboxes: a width of 60 gives 30 + 40 = 70.
void Panel::PlaceCheckbox(Checkbox& box, bool isEnabled, std::function<void(Checkbox*)> changeDelegate) {
    constexpr float Gap = 12.0f;
    ApplyTopMargin(Gap);
    box.SetIsEnabled(isEnabled);
    const Rect dims = box.Dimensions();
    box.SetPosition(dims.width / 2.0f + LABEL_SPACING, -cursor);
    if (changeDelegate) {
        box.SignalChange.Connect(std::move(changeDelegate));
    }
    body.AddChild(&box);
    elements.push_back(&box);
    cursor += dims.height + Gap;
    margin = Gap;
    SetAutoWidth(dims.width);
}

IconCheckbox* Panel::AddIconCheckbox(std::unique_ptr<Icon> icon, bool initialState,
                                     std::function<void(Checkbox*)> changeDelegate, bool isEnabled) {
    AssertBuilding("AddIconCheckbox");
    EnsureContext();
    IconCheckbox* box = Own(std::make_unique<IconCheckbox>(theme, std::move(icon), initialState, buttonContext));
    PlaceCheckbox(*box, isEnabled, std::move(changeDelegate));
    return box;
}

SliderCheckbox* Panel::AddSliderCheckbox(bool initialState, float width, float radius,
                                         std::function<void(Checkbox*)> changeDelegate, bool isEnabled) {
    AssertBuilding("AddSliderCheckbox");
    EnsureContext();
    SliderCheckbox* box = Own(std::make_unique<SliderCheckbox>(theme, initialState, width, radius, UI::Constants::BLACK,
                                                               UI::Constants::GREEN, buttonContext));
    PlaceCheckbox(*box, isEnabled, std::move(changeDelegate));
    return box;
}

Select* Panel::AddSelect(StringId labelId, std::function<void(Select*)> changeDelegate, bool canLoop, bool isEnabled,
                         int layer, float width, bool useDots) {
    AssertBuilding("AddSelect");
    constexpr float Gap = 8.0f;
    ApplyTopMargin(Gap);
    Font* font = GenericFont();
    Label* label = nullptr;
    // With StringId::NONE no label is made, the select keeps its initial x, and its own height
    // sets the row height instead of the label's.
    if (labelId != StringId::NONE) {
        label = MakeLabel(StringKey(labelId), font, isEnabled ? UI::Constants::BLACK : UI::Constants::DIM_GREY,
                          TextJustification::DontBreak, layer);
        label->SetAnchor(1.0f, 1.0f);
        label->SetPosition(0.0f, -cursor);
        body.AddChild(label);
    }
    Select* select = Own(std::make_unique<Select>(theme, canLoop, width, layer, useDots));
    select->SetIsEnabled(isEnabled);
    float h = 0.0f;
    if (label) {
        h = label->textRect().height;
        select->SetX(select->Dimensions().width / 2.0f + LABEL_SPACING);
    } else {
        h = select->Dimensions().height;
    }
    // The select sits half a row below the cursor, and the flow then advances two rows plus the
    // gap. With h = 20 and the cursor at 100, y is -110 and the cursor ends at 148.
    select->SetY(-0.5f * h - cursor);
    if (changeDelegate) {
        select->SignalChange.Connect(std::move(changeDelegate));
    }
    body.AddChild(select);
    elements.push_back(select);
    cursor += 2.0f * h + Gap;
    margin = Gap;
    return select;
}
