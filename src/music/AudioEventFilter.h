#pragma once
// Which audio events a listener or a pulsed module wants: a type mask plus optional tests, each with a value
// that matches any event. A type mask of 0 matches nothing. Tests on game objects (stations, passengers,
// trains, widgets) come with the events that carry them.

#include "music/AudioEvent.h"

struct AudioEventFilter {
    AudioEventFilter() = default;
    explicit AudioEventFilter(AudioEventType typeMask) : Type(typeMask) {}

    AudioEventType Type = AudioEventType::None;
    int MinDayOfTheWeek = -1; // any negative value: any day
    int LineIndex = -1;       // -1: any line

    bool IsEventFiltered(const AudioEvent& audioEvent) const {
        if (!HasAnyOf(audioEvent.Type(), Type)) {
            return false;
        }
        if (MinDayOfTheWeek >= 0 && audioEvent.Day() % 7 < MinDayOfTheWeek) {
            return false;
        }
        if (LineIndex != -1 && audioEvent.LineIndex() != LineIndex) {
            return false;
        }
        return true;
    }
};
