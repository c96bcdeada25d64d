/*
 * Puts an upgrade's disc and descriptor into one pressable button and times the pulses that draw
 * attention to it, with `timer` negative for a button that never pulses.
 */
#include "ingame/NewAssetButton.h"

#include "base/Format.h"
#include "ingame/AssetCircle.h"
#include "ingame/AssetDescriptor.h"
#include "music/UIEventType.h"
#include "save/Profile.h"
#include "simulation/City.h"

NewAssetButton::NewAssetButton(const City& city, AssetType kind, int assetCount, ButtonContext* buttonContext,
                               bool pulseTip, float pulseDelay)
    : AnimButton(buttonContext), type(kind), count(assetCount), dimensions(-Size / 2.0f, -Size / 2.0f, Size, Size) {
    SetAudioProfile(UIAudioProfile::NewAsset);
    assetCircle = std::make_unique<AssetCircle>(city, kind, assetCount, 0.0f, false);
    AddChild(assetCircle.get());
    descriptor =
        std::make_unique<AssetDescriptor>(city, kind, !Profile::Instance().HasAssetBeenChosen(kind), assetCount);
    descriptor->SetPosition(0.0f, DescriptorY);
    AddUnscaledChild(descriptor.get());
    if (pulseTip) {
        timer = pulseDelay + INITIAL_PULSE_DELAY;
    }
}

NewAssetButton::~NewAssetButton() {
    if (descriptor) {
        descriptor->RemoveFromContainer();
    }
    if (assetCircle) {
        assetCircle->RemoveFromContainer();
    }
}

bool NewAssetButton::ContainsPoint(Vector2 p) {
    // The square is centred on the button's origin, so a press counts from -71 - 45 = -116 to 116
    // on both axes, edges included.
    return p.x >= dimensions.x - TouchMargin && p.x <= dimensions.x + dimensions.width + TouchMargin &&
           p.y >= dimensions.y - TouchMargin && p.y <= dimensions.y + dimensions.height + TouchMargin;
}

void NewAssetButton::Update(float deltaTime) {
    if (timer < 0.0f) {
        return;
    }
    timer -= deltaTime;
    if (timer < 0.0f) {
        // Restarted in the same call that sees it run out: left negative, the timer would read as
        // switched off and the disc would pulse only once.
        timer = PULSE_INTERVAL;
        assetCircle->Pulse();
    }
}

std::string NewAssetButton::ToString() const {
    return Veldra::Format("[NewAssetButton Type={0}, Count={1}]", {type, count});
}
