#include "ingame/NotificationSystem.h"

NotificationSystem& NotificationSystem::Instance() {
    static NotificationSystem system;
    return system;
}

void NotificationSystem::AddNotification(LocalizedString message, Position position, std::string link) {
    queue.push_back({std::move(message), position, std::move(link)});
}

void NotificationSystem::Update(float deltaTime) {
    if (current) {
        shownFor += deltaTime;
        if (shownFor >= DisplayDuration) {
            current.reset();
            gapLeft = GapDuration;
        }
        return;
    }
    if (gapLeft > 0.0f) {
        gapLeft -= deltaTime;
        if (gapLeft > 0.0f) {
            return;
        }
    }
    if (!queue.empty()) {
        current = std::move(queue.front());
        queue.pop_front();
        shownFor = 0.0f;
    }
}

float NotificationSystem::CurrentAlpha() const {
    if (!current) {
        return 0.0f;
    }
    float fadeStart = DisplayDuration - FadeOutDuration;
    if (shownFor <= fadeStart) {
        return 1.0f;
    }
    float a = 1.0f - (shownFor - fadeStart) / FadeOutDuration;
    return a < 0.0f ? 0.0f : a;
}

void NotificationSystem::Clear() {
    queue.clear();
    current.reset();
    shownFor = 0.0f;
    gapLeft = 0.0f;
}
