/*
 * Owns a row of offer buttons that is centred again with each one added, and passes a button's
 * release on as SignalAsset while the row is enabled.
 */
#include "ingame/NewAssetPanel.h"

#include "ingame/NewAssetButton.h"

NewAssetPanel::NewAssetPanel(const Theme* rowTheme) : Panel(rowTheme, PanelWidth, false, nullptr) {
    CreateButtonContext();
}

NewAssetPanel::~NewAssetPanel() {
    // The vector still owns the buttons here, so they leave the body before they are destroyed.
    for (auto& button : buttons) {
        button->RemoveFromContainer();
    }
}

NewAssetButton& NewAssetPanel::AddButton(const City& city, AssetType type, int count, bool pulseTip) {
    const float delay = 0.25f * static_cast<float>(buttons.size());
    auto button = std::make_unique<NewAssetButton>(city, type, count, GetButtonContext(), pulseTip, delay);
    NewAssetButton* raw = button.get();
    button->SignalRelease.Connect([this, raw](UI::Button*, const FTouch*) {
        if (isEnabled) {
            SignalAsset.Raise(raw);
        }
    });
    Body().AddChild(button.get());
    buttons.push_back(std::move(button));
    const float w = raw->Dimensions().width;
    const float h = raw->Dimensions().height;
    // The first button takes the row's height from the cursor. Later ones take it from the front
    // button, because the cursor has been moved by then.
    const float y0 = buttons.size() == 1 ? -Cursor() - ButtonYMargin : buttons.front()->y() + h / 2.0f;
    const float n = static_cast<float>(buttons.size());
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        // Taking Width() as 350 and w as 100, the step is 250: a single button stands at x = 175,
        // two stand at 50 and 300.
        buttons[i]->SetPosition((w + ButtonXMargin) * static_cast<float>(i) +
                                    (0.5f * Width() - 0.5f * (w + ButtonXMargin) * (n - 1.0f)),
                                y0 - 0.5f * h);
    }
    SetCursor(h);
    return *raw;
}

void NewAssetPanel::SetIsEnabled(bool value) {
    isEnabled = value;
    for (auto& button : buttons) {
        button->SetIsEnabled(value);
    }
}

void NewAssetPanel::Update(float deltaTime) {
    for (auto& button : buttons) {
        button->Update(deltaTime);
    }
}
