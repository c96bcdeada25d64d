#pragma once
// The row of offer buttons the weekly upgrade screen shows at a time, centred and spaced evenly; a released
// button is raised as SignalAsset.

#include "content/AssetType.h"
#include "engine/Signal.h"
#include "ui/Panel.h"

#include <memory>
#include <vector>

class City;
class NewAssetButton;

class NewAssetPanel final : public Panel {
public:
    static constexpr float PanelWidth = 350.0f;
    static constexpr float ButtonYMargin = 0.0f;
    static constexpr float ButtonXMargin = 150.0f;

    explicit NewAssetPanel(const Theme* theme);
    ~NewAssetPanel() override;

    // Appends an offer and lays the row out again. `pulseTip`: the player has never chosen the kind.
    NewAssetButton& AddButton(const City& city, AssetType type, int count, bool pulseTip);
    const std::vector<std::unique_ptr<NewAssetButton>>& Buttons() const { return buttons; }
    bool IsEnabled() const { return isEnabled; }
    void SetIsEnabled(bool value);
    // Per frame: the buttons' pulse tips.
    void Update(float deltaTime);

    Signal<NewAssetButton*> SignalAsset;

private:
    std::vector<std::unique_ptr<NewAssetButton>> buttons;
    bool isEnabled = true;
};
