/*
 * Lets the user step through a list of options with two arrows, showing either the selected
 * option's text or a row of dots with one highlighted. The arrows, the search by data, the random
 * pick and Clear all end in SetSelectionIndex, which hides the old entry, shows the new one and
 * raises SignalChange; AddOption can preselect without that signal. Options and dots are parallel
 * lists, and an option's index is its place in both. An index outside the list, such as the -1
 * left by Clear, means that nothing is selected.
 */
#include "ui/Select.h"

#include "base/BuildFlags.h"
#include "content/Theme.h"
#include "content/UIConstants.h"
#include "framework/FInstancedGeoSprite.h"
#include "framework/KQRandom.h"
#include "framework/Scene.h"
#include "framework/text/FontDatabase.h"
#include "geometry/GeoFactory.h"
#include "ui/ButtonContext.h"
#include "ui/FontMetrics.h"
#include "ui/Icon.h"
#include "ui/IconButton.h"
#include "ui/Label.h"

namespace {

int DetailPartition() {
    Scene* scene = Scene::Current();
    return scene ? scene->MenuDetailPartitionId() : -1;
}

} // namespace

// ---- SelectOption ----

Font* SelectOption::LabelFont() {
    return BuildFlags::IsMobile ? FontDatabase::Helvetica30Bold : FontDatabase::Helvetica22Bold;
}

SelectOption::SelectOption(const Theme* theme, const StringKey& key, SelectData value, int layer)
    : optionData(std::move(value)) {
    Init(std::make_unique<Label>(theme, key, LabelFont(), UI::Constants::BLACK, TextJustification::DontBreak, -1.0f,
                                 DetailPartition(), layer, nullptr));
}

SelectOption::SelectOption(const Theme* theme, const LocalizedString& text, SelectData value, int layer)
    : optionData(std::move(value)) {
    Init(std::make_unique<Label>(theme, text, LabelFont(), UI::Constants::BLACK, TextJustification::DontBreak, -1.0f,
                                 DetailPartition(), layer, nullptr));
}

SelectOption::~SelectOption() = default;

void SelectOption::Init(std::unique_ptr<Label> optionLabel) {
    label = std::move(optionLabel);
    isEnabled = true;
    // Centres the text on the option's origin, so labels of different lengths share the same
    // middle between the arrows.
    label->SetAnchorX(0.5f);
    label->SetColor(UI::Constants::BLACK.Resolve());
    AddChild(label.get());
}

void SelectOption::SetIsEnabled(bool value) {
    if (value == isEnabled) {
        return;
    }
    isEnabled = value;
    UpdateColor();
}

void SelectOption::HandleThemeChanged(const Theme* theme) {
    // Remembered so that a later SetIsEnabled can pick the right shade without a theme at hand. A
    // null theme counts as light.
    isDark = theme && theme->IsDark();
    UpdateColor();
}

void SelectOption::UpdateColor() {
    const CircadianColor& c = isEnabled ? UI::Constants::BLACK : UI::Constants::DIM_GREY;
    label->SetColor(isDark ? c.NightColor() : c.DayColor());
}

// ---- Select ----

Select::Select(const Theme* selectTheme, bool loops, float optionWidth, int selectLayer, bool dotted)
    : theme(selectTheme), buttonContext(std::make_unique<ButtonContext>()), layer(selectLayer), canLoop(loops),
      useDots(dotted) {
    // Measured with Helvetica30Bold even where LabelFont returns the smaller font; the arrows take
    // their size from it too.
    const float h = FontMetrics::CurrentLineHeight(FontDatabase::Helvetica30Bold);
    textHeight = h;
    arrowSize = h;
    // The row is centred on the origin with a square of side h for each arrow. With h = 36 and an
    // option width of 200 it runs from -136 to 136, and the arrows sit at -118 and 118.
    dimensions = Rect(-(2.0f * h + optionWidth) / 2.0f, -h / 2.0f, 2.0f * h + optionWidth, h);

    leftButton = std::make_unique<IconButton>(
        std::make_unique<Icon>(theme, Icon::Type::ARROWHEAD, UI::Constants::BLACK, true, h, layer), ArrowTouchTolerance,
        buttonContext.get());
    leftButton->SetAudioProfile(UIAudioProfile::ArrowLeft);
    leftButton->SetX(dimensions.x + h / 2.0f);
    leftButton->SignalRelease.Connect([this](UI::Button*, const FTouch*) { OnLeft(); });
    AddChild(leftButton.get());

    rightButton = std::make_unique<IconButton>(
        std::make_unique<Icon>(theme, Icon::Type::ARROWHEAD, UI::Constants::BLACK, false, h, layer),
        ArrowTouchTolerance, buttonContext.get());
    rightButton->SetAudioProfile(UIAudioProfile::ArrowRight);
    rightButton->SetX(dimensions.x + dimensions.width - h / 2.0f);
    rightButton->SignalRelease.Connect([this](UI::Button*, const FTouch*) { OnRight(); });
    AddChild(rightButton.get());

    // A locked Select stops updating its buttons' context.
    ListenForUpdate([this] {
        if (!IsLocked()) {
            buttonContext->Update();
        }
    });
}

Select::~Select() {
    // The arrows leave their context's list before it goes.
    leftButton.reset();
    rightButton.reset();
}

void Select::AddOption(const StringKey& key, SelectData value, bool isSelected) {
    AddOption(std::make_unique<SelectOption>(theme, key, std::move(value), layer), isSelected);
}

void Select::AddOption(const LocalizedString& text, SelectData value, bool isSelected) {
    AddOption(std::make_unique<SelectOption>(theme, text, std::move(value), layer), isSelected);
}

// The index is taken before the option is appended, so it equals the option's place in the list,
// which Show and SelectOptionWithData rely on. The option starts hidden, and in dotted mode it
// stays so, because Show then changes only dots.
void Select::AddOption(std::unique_ptr<SelectOption> option, bool isSelected) {
    const int index = OptionCount();
    option->SetIndex(index);
    option->SetIsEnabled(isEnabled);
    option->SetIsVisible(false);
    AddChild(option.get());
    options.push_back(std::move(option));

    // A dot is made even when dots aren't in use, only hidden, so that both lists keep the same
    // length and PaintDot can be called for any option.
    auto dot = std::make_unique<FInstancedGeoSprite>(GeoFactory::Instance().UnitCircle(), DetailPartition(), layer);
    dot->SetIsVisible(useDots);
    AddChild(dot.get());
    dots.push_back(std::move(dot));
    PaintDot(index, false);
    UpdateDots();

    // Sets the index directly, so preselecting raises no SignalChange. If several options are
    // added as selected, the last one wins.
    if (isSelected) {
        Show(selectionIndex, false);
        selectionIndex = index;
        Show(index, true);
    }
    // Needed for unselected options too: without looping, a new last option can give the right
    // arrow somewhere to go.
    UpdateButtons();
}

void Select::Show(int index, bool shown) {
    // Lets callers pass the previous index without checking it, including -1 when nothing was
    // selected.
    if (index < 0 || index >= OptionCount()) {
        return;
    }
    if (useDots) {
        PaintDot(index, shown);
    } else {
        options[static_cast<std::size_t>(index)]->SetIsVisible(shown);
    }
}

// The value isn't checked against the list; with one outside it nothing is shown and Selection
// returns null. Listeners run after the new entry is shown but before the arrows are updated.
// UpdateButtons reads the stored index, so it still fits if a listener changes the selection
// again.
void Select::SetSelectionIndex(int value) {
    if (value == selectionIndex) {
        return;
    }
    Show(selectionIndex, false);
    selectionIndex = value;
    Show(selectionIndex, true);
    SignalChange.Raise(this);
    if (!canLoop) {
        UpdateButtons();
    }
}

SelectOption* Select::Selection() const {
    if (selectionIndex < 0 || selectionIndex >= OptionCount()) {
        return nullptr;
    }
    return options[static_cast<std::size_t>(selectionIndex)].get();
}

bool Select::SelectOptionWithData(const SelectData& wanted) {
    // With equal data the first option added wins. True is returned even if that option was
    // already selected, in which case no signal is raised.
    for (const auto& option : options) {
        if (option->Data() == wanted) {
            SetSelectionIndex(option->Index());
            return true;
        }
    }
    return false;
}

void Select::SelectRandomOption() {
    if (options.empty()) {
        return;
    }
    SetSelectionIndex(KQRandom::Int(OptionCount()));
}

void Select::Clear() {
    for (auto& option : options) {
        RemoveChild(option.get());
    }
    for (auto& dot : dots) {
        RemoveChild(dot.get());
    }
    // The lists are emptied before the index is reset, so Show skips the old index and listeners
    // to SignalChange already find no options.
    options.clear();
    dots.clear();
    SetSelectionIndex(-1);
}

// With five looping options, left from 0 goes to 4. Without looping the index stays at 0, and
// SetSelectionIndex returns without a signal.
void Select::OnLeft() {
    int i = selectionIndex - 1;
    if (i < 0) {
        i = canLoop ? OptionCount() - 1 : 0;
    }
    SetSelectionIndex(i);
}

// The mirror of OnLeft: with five options, right from 4 goes to 0 or stays at 4.
void Select::OnRight() {
    int i = selectionIndex + 1;
    if (i >= OptionCount()) {
        i = canLoop ? 0 : OptionCount() - 1;
    }
    SetSelectionIndex(i);
}

// Without looping, three options disable the left arrow at 0 and the right one at 2. At -1 only
// the right arrow works, and it leads to option 0.
void Select::UpdateButtons() {
    leftButton->SetIsEnabled(canLoop || selectionIndex > 0);
    rightButton->SetIsEnabled(canLoop || selectionIndex < OptionCount() - 1);
}

void Select::SetIsEnabled(bool value) {
    if (value == isEnabled) {
        return;
    }
    isEnabled = value;
    leftButton->SetIsEnabled(value);
    rightButton->SetIsEnabled(value);
    // Options added later take the same state in AddOption.
    for (auto& option : options) {
        option->SetIsEnabled(value);
    }
}

void Select::UpdateDots() {
    const int n = static_cast<int>(dots.size());
    for (int i = 0; i < n; ++i) {
        // Centres the row on the origin: three dots lie at -1, 0 and 1 spacings, four at -1.5,
        // -0.5, 0.5 and 1.5.
        dots[static_cast<std::size_t>(i)]->SetPosition(
            (static_cast<float>(i) - static_cast<float>(n - 1) / 2.0f) * DotSpacing, 0.0f);
    }
    if (useDots) {
        // Replaces the width set from the option width. Three dots take four spacings plus two
        // arrows, which leaves one spacing between an outer dot's centre and the edge of its
        // arrow.
        const float b = static_cast<float>(n + 1) * DotSpacing + 2.0f * arrowSize;
        dimensions = Rect(-b / 2.0f, dimensions.y, b, dimensions.height);
        leftButton->SetX(dimensions.x + arrowSize / 2.0f);
        rightButton->SetX(dimensions.x + dimensions.width - arrowSize / 2.0f);
    }
}

// The index must be valid, since nothing is checked here: AddOption calls it after appending the
// dot, and Show after its range test.
void Select::PaintDot(int index, bool selected) {
    FInstancedGeoSprite& dot = *dots[static_cast<std::size_t>(index)];
    if (selected) {
        dot.SetColor(UI::Constants::BLACK.GetColor(theme));
        dot.SetScale(DotSelectedScale);
    } else {
        const CircadianColor grey = theme ? theme->UiGreyColor() : UI::Constants::GREY;
        dot.SetColor(grey.Resolve());
        dot.SetScale(DotUnselectedScale);
    }
}

void Select::Release() {
    leftButton->Release();
    rightButton->Release();
}

void Select::HandleThemeChanged(const Theme* newTheme) {
    // Stored first, because PaintDot below reads its colours from this member.
    theme = newTheme;
    leftButton->HandleThemeChanged(newTheme);
    rightButton->HandleThemeChanged(newTheme);
    for (int i = 0; i < OptionCount(); ++i) {
        options[static_cast<std::size_t>(i)]->HandleThemeChanged(newTheme);
        PaintDot(i, i == selectionIndex);
    }
}

// The arrows are locked along with the Select, in step with the update listener that pauses their
// context.
void Select::HandleLockChanged() {
    Element::HandleLockChanged();
    leftButton->SetIsLocked(IsLocked());
    rightButton->SetIsLocked(IsLocked());
}
