/*
 * Draws a statistic's toggle as a filled disc whose colour follows its checked state, and lays
 * such toggles out in a panel. The constructor, the colour setter and the two handlers all end in
 * UpdateColor, so the disc matches the state they share. AddLabel hangs the name on the left and
 * widens the touch area over it. AddStatisticsCheckbox makes both parts, joins and places them,
 * then moves the panel's cursor down for the next row.
 */
#include "ingame/StatisticsCheckbox.h"

#include "content/Theme.h"
#include "content/UIConstants.h"
#include "framework/FGeo.h"
#include "framework/FGeoSprite.h"
#include "framework/FPath.h"
#include "framework/Scene.h"
#include "framework/text/FontDatabase.h"
#include "ui/ButtonContext.h"
#include "ui/Label.h"
#include "ui/Panel.h"
#include "ui/UISizes.h"

#include <algorithm>

namespace {

std::shared_ptr<FGeo> Disc(float radius) {
    FPath path(true);
    path.AddCircle(Vector2::Zero(), radius, 1.0f);
    std::shared_ptr<FGeo> geo = path.Fill(FFillType::TriangleFanMidpoint, std::nullopt, true);
    if (geo) {
        geo->Build();
    }
    return geo;
}

} // namespace

StatisticsCheckbox::StatisticsCheckbox(const Theme* checkboxTheme, float size, bool initialState,
                                       ButtonContext* context)
    : Checkbox(initialState, context), theme(checkboxTheme) {
    audioProfile = UIAudioProfile::Statistic;
    const float r = size / 2.0f;
    const int partition = Scene::Current() ? Scene::Current()->MenuGeoPartitionId() : -1;
    circle = std::make_unique<FGeoSprite>(Disc(r), partition, 1);
    AddChild(circle.get());
    // The touch area is a square reaching 1.5 radii each way, larger than the disc: a size of 20
    // gives a radius of 10 and an area from -15 to 15.
    SetDimensions({-1.5f * r, -1.5f * r, 3.0f * r, 3.0f * r});
    UpdateColor();
}

StatisticsCheckbox::~StatisticsCheckbox() {
    // Detaches the disc before its unique_ptr destroys it, and the label, which belongs to someone
    // else.
    RemoveAllChildren();
}

void StatisticsCheckbox::SetSelectedColor(Color32 color) {
    selectedColor = color;
    UpdateColor();
}

void StatisticsCheckbox::UpdateColor() {
    const CircadianColor grey = theme ? theme->UiGreyColor() : UI::Constants::GREY;
    circle->SetColor(isChecked ? selectedColor : grey.GetColor(theme));
}

void StatisticsCheckbox::AddLabel(Label& text) {
    label = &text;
    text.SetAnchor(1.0f, 0.5f);
    text.SetPosition(-LABEL_MARGIN, 0.0f);
    AddChild(&text);
    // Only the left edge moves: an area from -15 to 15 with a label 80 wide becomes -120 to 15.
    const float xMin = dimensions.xMin() - text.textRect().width - LABEL_MARGIN;
    SetDimensions(Rect::MinMax(xMin, dimensions.yMin(), dimensions.xMax(), dimensions.yMax()));
}

void StatisticsCheckbox::HandleCheckedChanged(bool value) {
    (void)value;
    UpdateColor();
}

void StatisticsCheckbox::HandleThemeChanged(const Theme* newTheme) {
    Checkbox::HandleThemeChanged(newTheme);
    theme = newTheme;
    if (label) {
        label->HandleThemeChanged(newTheme);
    }
    UpdateColor();
}

StatisticsCheckbox* AddStatisticsCheckbox(Panel& panel, StringId labelId, bool initialState,
                                          std::function<void(Checkbox*)> changeDelegate,
                                          std::unique_ptr<Label>& labelOut,
                                          std::unique_ptr<StatisticsCheckbox>& checkboxOut) {
    constexpr float Gap = 4.0f;
    panel.SetTopMargin(Gap);
    Font* font = FontDatabase::Helvetica18;
    const int partition = Scene::Current() ? Scene::Current()->MenuDetailPartitionId() : -1;
    labelOut = std::make_unique<Label>(panel.GetTheme(), StringKey(labelId), font, UI::Constants::BLACK,
                                       TextJustification::DontBreak, -1.0f, partition, 1);
    if (!panel.GetButtonContext()) {
        panel.CreateButtonContext();
    }
    const float size = 1.2f * UI::FallbackLineHeight(font);
    checkboxOut = std::make_unique<StatisticsCheckbox>(panel.GetTheme(), size, initialState, panel.GetButtonContext());
    StatisticsCheckbox& box = *checkboxOut;
    const float labelHeight = labelOut->textRect().height;
    // Taken before AddLabel widens the area, so the width is still that of the disc's own square.
    // The row's centre lies half a label height below the cursor.
    const Vector2 position(box.Dimensions().width / 2.0f + Panel::LABEL_SPACING, -0.5f * labelHeight - panel.Cursor());
    if (changeDelegate) {
        box.SignalChange.Connect(std::move(changeDelegate));
    }
    box.AddLabel(*labelOut);
    panel.AddElement(box, position);
    panel.SetCursor(panel.Cursor() + 2.0f * labelHeight);
    panel.SetBottomMargin(Gap);
    // Read after AddLabel, so the width takes in the name too.
    panel.SetAutoWidth(box.Dimensions().width);
    return &box;
}
