#pragma once
// Notifications raised by simulation, editing and interface code, shown one at a time: 9 s each, a 0.45 s
// fade-out at the end, then a 2 s gap before the next.

#include "text/LocalizedString.h"
#include "engine/EnumTable.h"

#include <deque>
#include <optional>
#include <string>

class NotificationSystem {
public:
    enum class Position : int { BOTTOM_LEFT = 0, TOP_CENTRE = 1 };

    static constexpr float DisplayDuration = 9.0f;
    static constexpr float FadeOutDuration = 0.45f;
    static constexpr float GapDuration = 2.0f;

    struct Notification {
        LocalizedString message;
        Position position = Position::BOTTOM_LEFT;
        std::string link; // may be empty
    };

    static NotificationSystem& Instance();

    void AddNotification(LocalizedString message, Position position, std::string link = {});
    void Update(float deltaTime);

    // The notification on screen, if any, and its opacity (1 while shown, falling to 0 over the fade-out).
    const Notification* Current() const { return current ? &*current : nullptr; }
    float CurrentAlpha() const;
    std::size_t QueuedCount() const { return queue.size(); }
    void Clear();

private:
    std::deque<Notification> queue;
    std::optional<Notification> current;
    float shownFor = 0.0f;
    float gapLeft = 0.0f;
};

template <> struct EnumInfo<NotificationSystem::Position> {
    static constexpr bool isFlags = false;
    static constexpr EnumEntry<NotificationSystem::Position> entries[] = {
        {NotificationSystem::Position::BOTTOM_LEFT, "BOTTOM_LEFT"},
        {NotificationSystem::Position::TOP_CENTRE, "TOP_CENTRE"}};
};
