#pragma once
// Which audio events a listener or a pulsed module wants: a type mask plus optional tests, each with a value
// that matches any event. A type mask of 0 matches nothing. A plain value, copied freely.

#include "base/JSON.h"
#include "music/AudioEvent.h"

#include <stdexcept>

// A loadout that cannot be read: an unknown member name or a value of the wrong kind where one is required.
class LoadoutError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class AudioEventFilter {
public:
    AudioEventFilter() = default;
    // That type mask; every other test matches any event.
    explicit AudioEventFilter(AudioEventType typeMask) : Type(typeMask) {}
    // UserInterface events of those kinds, widget profiles and screen.
    AudioEventFilter(::UIEventType uiType, ::UIAudioProfile profile, ::GameScreen screen)
        : Type(AudioEventType::UserInterface), UIEventType(uiType), UIAudioProfile(profile), GameScreen(screen) {}

    AudioEventType Type = AudioEventType::None;
    ::UIEventType UIEventType = ::UIEventType::None;
    ::UIAudioProfile UIAudioProfile = ::UIAudioProfile::None;
    ::GameScreen GameScreen = ::GameScreen::None;
    int MinDayOfTheWeek = -1; // any negative value: any day
    ::StationType StationType = ::StationType::NONE;
    ::StationType PeepType = ::StationType::NONE;
    bool IsTransfer = false;
    int LineIndex = -1;
    ::LineChangeType LineChangeType = ::LineChangeType::None;
    int TrainIndex = -1;
    int RailcarId = -1;
    int RouteLength = -1;

    // The tests in order; false at the first that fails.
    bool IsEventFiltered(const AudioEvent& audioEvent) const;

    // A loadout's filter object. Without an object, or without a string under "type", the filter matches
    // nothing. An unknown member name, or an enumeration key whose value is no string, raises LoadoutError.
    static AudioEventFilter FromJSON(const JSON::Dictionary* jsonFilter);
};
