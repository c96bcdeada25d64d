/*
 * Runs queued messages through one timer: 9 seconds on screen, a 2 second gap in which the box
 * fades, then the next in line. Update makes each change of phase and calls Show, which builds the
 * box and, for a message with a link, registers the system for touches. A tap on the link or a
 * dismissal does not touch the box itself: it sets the timer to 0 and the next Update moves on.
 */
#include "ingame/NotificationSystem.h"

#include "base/Debug.h"
#include "engine/UrlOpener.h"
#include "framework/Corvane.h"
#include "framework/FContainerExtensions.h"
#include "framework/FScreen.h"
#include "framework/FStage.h"
#include "framework/FTouchManager.h"
#include "framework/Scene.h"
#include "framework/text/FontDatabase.h"
#include "ingame/TextMessage.h"

#include <algorithm>

NotificationSystem& NotificationSystem::Instance() {
    static NotificationSystem system;
    return system;
}

NotificationSystem::~NotificationSystem() {
    ListenForInput(false);
}

// The fading message does not count, so its text can be queued again while it fades.
bool NotificationSystem::IsShowingMessage(std::string_view text) const {
    if (current && current->message.Text() == text) {
        return true;
    }
    return std::any_of(queue.begin(), queue.end(),
                       [text](const Notification& queued) { return queued.message.Text() == text; });
}

void NotificationSystem::AddNotification(LocalizedString message, Position position, std::string link) {
    if (IsShowingMessage(message.Text())) {
        return;
    }
    queue.push_back({std::move(message), position, std::move(link)});
}

void NotificationSystem::Update(float deltaTime) {
    // The boxes' own animations run whatever phase the timer is in.
    if (current) {
        currentAge += deltaTime;
    }
    if (fading) {
        fadingAge += deltaTime;
        if (fadingAge >= FadeOutDuration) {
            fading.reset();
        }
    }

    if (timer > 0.0f) {
        // Time beyond the end of a phase is dropped: the next phase starts with its full length.
        timer -= deltaTime;
        if (timer > 0.0f) {
            return;
        }
    }
    if (current) {
        // Its display time is over: it fades out while the gap runs.
        fading = std::move(current);
        fadingAge = 0.0f;
        // An optional that was moved from still holds a value, so without the reset Current()
        // would go on returning the old message.
        current.reset();
        fadingBox = std::move(box);
        if (fadingBox) {
            FContainerExtensions::FadeOut(*fadingBox, FadeOutDuration, 0.0f);
        }
        timer = GapDuration;
        return;
    }
    // The box outlives its 0.45 second fade until the gap ends. If a dismissal cuts the gap short,
    // the fade may still be running and the box is kept for it.
    if (!fading) {
        fadingBox.reset();
    }
    // The touch registration lasts through the gap and ends here, before the next message can
    // bring a link of its own.
    ListenForInput(false);
    currentLink.clear();
    if (queue.empty()) {
        return; // the timer stays at 0 or below, so a new notification shows on the next update
    }
    Notification next = std::move(queue.front());
    queue.pop_front();
    Show(std::move(next));
    timer = DisplayDuration;
}

void NotificationSystem::Show(Notification notification) {
    Scene* scene = Scene::Current();
    if (scene != nullptr && Corvane::screen && FontDatabase::Helvetica28 != nullptr) {
        box = std::make_unique<TextMessage>(notification.message, nullptr, 1);
        // A hidden box is still built and placed, so SetIsVisible(true) can put it on the stage
        // part way through its time.
        if (isVisible) {
            scene->OverlayStage().AddChild(box.get());
        }
        const Rect& size = box->Dimensions();
        const float halfWidth = Corvane::screen->halfWidth;
        const float halfHeight = Corvane::screen->halfHeight;
        // The box's own centre may lie off its origin (the label's rectangle), so it is placed by its centre.
        const Vector2 centre(size.x + size.width * 0.5f, size.y + size.height * 0.5f);
        Vector2 at;
        if (notification.position == Position::TOP_CENTRE) {
            at = Vector2(0.0f, halfHeight - size.height * 0.5f - EdgeMargin);
        } else {
            // On a screen with half size 600 by 400, a box of 200 by 60 gets its centre at (-450,
            // -320), which puts its left edge at -550 and its lower edge at -350, both 50 units
            // in.
            at = Vector2(size.width * 0.5f - halfWidth + EdgeMargin, size.height * 0.5f - halfHeight + EdgeMargin);
        }
        box->SetPosition(at - centre);
        box->Show();
    }
    if (!notification.link.empty()) {
        currentLink = notification.link;
        currentLinkPosition = notification.position;
        ListenForInput(true);
    }
    current = std::move(notification);
    currentAge = 0.0f;
}

void NotificationSystem::SetIsVisible(bool value) {
    if (value == isVisible) {
        return;
    }
    isVisible = value;
    Scene* scene = Scene::Current();
    if (!box) {
        return;
    }
    if (!value) {
        box->RemoveFromContainer();
    } else if (scene != nullptr && box->container() == nullptr) {
        scene->OverlayStage().AddChild(box.get());
    }
}

void NotificationSystem::ListenForInput(bool listen) {
    // Repeated calls change nothing, so callers need not know whether the system is registered.
    if (listen == isListeningForInput) {
        return;
    }
    isListeningForInput = listen;
    hasCapturedTouch = false;
    if (Corvane::touchManager == nullptr) {
        return;
    }
    if (listen) {
        Corvane::touchManager->AddSingleTouchTarget(this);
    } else {
        Corvane::touchManager->RemoveSingleTouchTarget(this);
    }
}

bool NotificationSystem::IsNearLink(Vector2 position) const {
    if (currentLinkPosition != Position::BOTTOM_LEFT) {
        return false;
    }
    const float halfHeight = Corvane::screen ? Corvane::screen->halfHeight : 0.0f;
    // Only the height counts, not x: with a half height of 400, a touch below y = -250 is near the
    // link.
    return position.y < LinkTouchHeight - halfHeight;
}

bool NotificationSystem::HandleSingleTouchBegan(const FTouch& touch) {
    hasCapturedTouch = !currentLink.empty() && IsNearLink(touch.position);
    return hasCapturedTouch;
}

void NotificationSystem::HandleSingleTouchEnded(const FTouch& touch) {
    if (!hasCapturedTouch) {
        return;
    }
    hasCapturedTouch = false;
    if (currentLink.empty() || !IsNearLink(touch.position)) {
        return;
    }
    // Links come from the network: the opener hands only an https address to the browser.
    if (UrlOpener::IsOpenable(currentLink)) {
        UrlOpener::Open(currentLink);
    } else {
        Veldra::Debug::Log("NotificationSystem: Not opening the link '{0}': only https addresses are opened.",
                           currentLink);
    }
    // Emptied so that a second tap during the fade cannot open the link again.
    currentLink.clear();
    if (timer > 0.0f) {
        timer = 0.0f;
    }
}

void NotificationSystem::DropBoxes() {
    box.reset();
    fadingBox.reset();
}

// During the display time this makes the next Update start the fade; during the gap it ends the
// gap early.
void NotificationSystem::DismissNotifications() {
    if (timer > 0.0f) {
        timer = 0.0f;
    }
    queue.clear();
}

void NotificationSystem::Clear() {
    ListenForInput(false);
    DropBoxes();
    queue.clear();
    current.reset();
    fading.reset();
    currentAge = 0.0f;
    fadingAge = 0.0f;
    timer = -1.0f;
    currentLink.clear();
    currentLinkPosition = Position::BOTTOM_LEFT;
    isVisible = true;
}
