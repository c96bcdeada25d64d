/*
 * Turns a touch on a small disc into a click, an immediate click when the touch is forceful, or a
 * drag signal. Each touch event goes to the base class first, then to the force test, and a move
 * then to the distance test. wasTouchCancelled links them: once a forceful touch has clicked, it
 * holds back further force clicks and drag signals until the next accepted press.
 */
#include "ingame/DeleteButton.h"

#include "content/CityDefinition.h"
#include "content/UIConstants.h"
#include "framework/FInstancedGeoSprite.h"
#include "framework/Scene.h"
#include "geometry/IconFactory.h"
#include "platform/Platform.h"
#include "simulation/City.h"
#include "simulation/Game.h"

namespace UI {

DeleteButton::DeleteButton(Game& game, ButtonContext* context, float deleteRadius, float deleteOverRadius,
                           Rect deleteHitbox, bool isOverParent)
    : CircleButton(game.GetCity().Definition().GetTheme(), context, 1,
                   Scene::Current() ? (isOverParent ? Scene::Current()->MenuDetailPartitionId()
                                                    : Scene::Current()->SubMenuGeoPartitionId())
                                    : -1,
                   true, 1.0f, true),
      touchHitbox(deleteHitbox) {
    activeRadius = deleteRadius;
    inactiveRadius = 0.0f;
    overRadius = selectedRadius = deleteOverRadius;
    SetAudioProfile(UIAudioProfile::MothballLine);
    const Scene* scene = Scene::Current();
    const int partition = scene ? (isOverParent ? scene->MenuDetailPartitionId() : scene->SubMenuGeoPartitionId()) : -1;
    icon = IconFactory::Instance().GetCross(1.5f, UI::Constants::WHITE.GetColor(GetTheme()), partition, 1);
    if (icon) {
        circleContainer.AddChild(icon.get());
    }
    SetHitbox(touchHitbox);
    // Called here because a virtual call made while the base class is being constructed cannot
    // reach this override.
    HandleThemeChanged(GetTheme());
}

DeleteButton::~DeleteButton() {
    if (icon) {
        icon->RemoveFromContainer();
    }
}

void DeleteButton::HandleThemeChanged(const Theme* newTheme) {
    CircleButton::HandleThemeChanged(newTheme);
    SetColor(UI::Constants::BLACK.GetColor(GetTheme()), false);
    if (icon) {
        icon->SetColor(UI::Constants::WHITE.GetColor(GetTheme()));
    }
}

bool DeleteButton::HandleSingleTouchBegan(const FTouch& touch) {
    if (!CircleButton::HandleSingleTouchBegan(touch)) {
        return false;
    }
    touchOrigin = touch.position;
    wasTouchCancelled = false;
    // Must follow the reset of the flag: a touch that is forceful from the start sets it again,
    // and clearing it afterwards would let the next move click a second time.
    HandleForceTouch(touch);
    return true;
}

void DeleteButton::HandleForceTouch(const FTouch& touch) {
    if (!touch.IsForceful()) {
        return;
    }
    wasTouchCancelled = true;
    if (Platform::HasInstance()) {
        Platform::Instance().TriggerHapticEvent(HapticEventType::CloseLine);
    }
    Click();
}

void DeleteButton::HandleSingleTouchMoved(const FTouch& touch) {
    CircleButton::HandleSingleTouchMoved(touch);
    if (!wasTouchCancelled) {
        HandleForceTouch(touch);
    }
    // The distance is compared squared: a move of (3, 4) gives 25 and drags, while (4, 2) gives 20
    // and does not. The signal repeats on each further move beyond the threshold.
    if (!wasTouchCancelled && (touch.position - touchOrigin).SqrMagnitude() > DragThreshold) {
        SignalDrag.Raise(this, touchOrigin, &touch);
    }
}

} // namespace UI
