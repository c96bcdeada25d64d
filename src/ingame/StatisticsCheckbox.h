#pragma once
// The small coloured toggle of a statistic on the statistics screen: a filled disc in the line colour of the
// graph it shows while checked, in the theme's interface grey while not, with the statistic's name to its left.

#include "engine/Color.h"
#include "text/StringId.h"
#include "ui/Checkbox.h"

#include <functional>
#include <memory>

class FGeoSprite;
class Label;
class Panel;

class StatisticsCheckbox : public Checkbox {
public:
    static constexpr float LABEL_MARGIN = 25.0f;

    StatisticsCheckbox(const Theme* theme, float size, bool initialState, ButtonContext* context);
    ~StatisticsCheckbox() override;

    Color32 SelectedColor() const { return selectedColor; }
    void SetSelectedColor(Color32 color);
    // The label goes to the left of the disc, its right edge LABEL_MARGIN away; the touch area takes it in.
    void AddLabel(Label& label);
    Label* GetLabel() const { return label; }
    const FGeoSprite& Circle() const { return *circle; }

    void HandleCheckedChanged(bool value) override;
    void HandleThemeChanged(const Theme* newTheme) override;

private:
    void UpdateColor();

    std::unique_ptr<FGeoSprite> circle;
    const Theme* theme = nullptr;
    Label* label = nullptr; // its owner's; a child while added
    Color32 selectedColor{255, 0, 0, 255};
};

// Adds a statistics checkbox named by `labelId` to `panel` (which must still be building) below what it holds:
// the label and the checkbox are made into `labelOut` and `checkboxOut`, which the caller keeps for as long as
// the panel shows them; the panel gets a button context when it has none.
StatisticsCheckbox* AddStatisticsCheckbox(Panel& panel, StringId labelId, bool initialState,
                                          std::function<void(Checkbox*)> changeDelegate,
                                          std::unique_ptr<Label>& labelOut,
                                          std::unique_ptr<StatisticsCheckbox>& checkboxOut);
