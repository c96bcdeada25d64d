#include "ingame/NotificationSystem.h"

#include <algorithm>

NotificationSystem& NotificationSystem::Instance() {
    static NotificationSystem system;
    return system;
}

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
        timer -= deltaTime;
        if (timer > 0.0f) {
            return;
        }
    }
    if (current) {
        // Its display time is over: it fades out while the gap runs.
        fading = std::move(current);
        fadingAge = 0.0f;
        current.reset();
        timer = GapDuration;
        return;
    }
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
    if (!notification.link.empty()) {
        currentLink = notification.link;
        currentLinkPosition = notification.position;
    }
    current = std::move(notification);
    currentAge = 0.0f;
}

void NotificationSystem::DismissNotifications() {
    if (timer > 0.0f) {
        timer = 0.0f;
    }
    queue.clear();
}

void NotificationSystem::Clear() {
    *this = NotificationSystem();
}
