/*
 * Decides whether an audio event passes a filter, and builds such filters from loadout JSON.
 * FromJSON starts from a default filter, whose optional tests are off and whose type mask matches
 * nothing, and overwrites just the fields whose keys are present. IsEventFiltered then checks an
 * event against those fields. Bad enumeration names raise LoadoutError, while numbers and the
 * transfer flag of the wrong kind fall back to a plain value.
 */
#include "music/AudioEventFilter.h"

#include <string_view>

namespace {

// Member names separated by commas combine their bits ("PeepAppears, PeepEmbarks"); each is matched exactly.
template <typename E> E ParseNames(std::string_view text, std::string_view key) {
    using U = std::underlying_type_t<E>;
    U bits = 0;
    std::size_t start = 0;
    // The bound includes text.size(), so a trailing comma is not ignored: in "A," start becomes 2,
    // the size, and the empty last part still goes through EnumParse.
    while (start <= text.size()) {
        std::size_t comma = text.find(',', start);
        std::string_view part =
            text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        while (!part.empty() && part.front() == ' ') {
            part.remove_prefix(1);
        }
        while (!part.empty() && part.back() == ' ') {
            part.remove_suffix(1);
        }
        auto value = EnumParse<E>(part);
        if (!value) {
            throw LoadoutError("AudioEventFilter: unknown name '" + std::string(part) + "' under \"" +
                               std::string(key) + "\"");
        }
        // The OR promotes a U narrower than int, hence the cast back. Members worth 1 and 4 give
        // 5, and naming one twice changes nothing.
        bits = static_cast<U>(bits | static_cast<U>(*value));
        if (comma == std::string_view::npos) {
            break;
        }
        start = comma + 1;
    }
    return static_cast<E>(bits);
}

template <typename E> void ReadNames(const JSON::Dictionary& json, std::string_view key, E& field) {
    if (!json.ContainsKey(key)) {
        return;
    }
    JSON::Value value = json.Item(key);
    if (value.GetKind() != JSON::Kind::String) {
        throw LoadoutError("AudioEventFilter: \"" + std::string(key) + "\" is not a string");
    }
    field = ParseNames<E>(JSON::ToString(value).value_or(""), key);
}

// Present but no integer: 0. An integer beyond 32 bits raises JSON::OverflowError.
void ReadInt(const JSON::Dictionary& json, std::string_view key, int& field) {
    // Absence keeps the field's -1, which turns its test off, whereas the 0 for a non-integer
    // leaves it on: a lineIndex given as a string admits line index 0 alone.
    if (!json.ContainsKey(key)) {
        return;
    }
    JSON::Value value = json.Item(key);
    field = value.GetKind() == JSON::Kind::Integer ? JSON::ToInt(value, 0) : 0;
}

} // namespace

// True means the event passes, not that it is held back. A test is skipped while its field is
// neutral, and those that are set must all hold. Flag fields need one shared bit, so a filter with
// two station types accepts either.
bool AudioEventFilter::IsEventFiltered(const AudioEvent& e) const {
    using U64 = std::uint64_t;
    if ((static_cast<U64>(Type) & static_cast<U64>(e.Type())) == 0) {
        return false;
    }
    if (UIEventType != ::UIEventType::None && !HasAnyFlag(e.UIEventType(), UIEventType)) {
        return false;
    }
    if (UIAudioProfile != ::UIAudioProfile::None && !HasAnyFlag(e.UIAudioProfile(), UIAudioProfile)) {
        return false;
    }
    if (GameScreen != ::GameScreen::None && e.GameScreen() != GameScreen) {
        return false;
    }
    // The remainder keeps the day's sign: an event without a clock (day -1) fails every day test.
    if (MinDayOfTheWeek >= 0 && e.Day() % 7 < MinDayOfTheWeek) {
        return false;
    }
    if (StationType != ::StationType::NONE && !HasAnyFlag(e.StationType(), StationType)) {
        return false;
    }
    if (PeepType != ::StationType::NONE && !HasAnyFlag(e.PeepType(), PeepType)) {
        return false;
    }
    // One-sided: false admits transfers and other events alike.
    if (IsTransfer && !e.IsTransfer()) {
        return false;
    }
    if (LineIndex != -1 && e.LineIndex() != LineIndex) {
        return false;
    }
    if (LineChangeType != ::LineChangeType::None && !HasAnyFlag(e.LineChangeType(), LineChangeType)) {
        return false;
    }
    if (RouteLength != -1 && e.StationsUntilDestinationCount() != RouteLength) {
        return false;
    }
    // The railcar is tested before its id, so an event without one fails here and its RailcarId is
    // not consulted.
    if (RailcarId != -1 && (!e.GetRailcarObject() || e.RailcarId() != RailcarId)) {
        return false;
    }
    if (TrainIndex != -1 && e.TrainIndex() != TrainIndex) {
        return false;
    }
    return true;
}

AudioEventFilter AudioEventFilter::FromJSON(const JSON::Dictionary* jsonFilter) {
    AudioEventFilter filter;
    // Returning here leaves the other keys unread, so a wrong name under one of them raises
    // nothing.
    if (!jsonFilter || jsonFilter->Item("type").GetKind() != JSON::Kind::String) {
        return filter;
    }
    const JSON::Dictionary& json = *jsonFilter;
    ReadNames(json, "type", filter.Type);
    ReadNames(json, "uiEventType", filter.UIEventType);
    ReadNames(json, "uiProfile", filter.UIAudioProfile);
    // Read as a single name, not a comma list, because the test compares screens for equality.
    if (json.ContainsKey("gameScreen")) {
        JSON::Value value = json.Item("gameScreen");
        if (value.GetKind() != JSON::Kind::String) {
            throw LoadoutError("AudioEventFilter: \"gameScreen\" is not a string");
        }
        std::string name = JSON::ToString(value).value_or("");
        auto screen = EnumParse<::GameScreen>(name);
        if (!screen) {
            throw LoadoutError("AudioEventFilter: unknown name '" + name + "' under \"gameScreen\"");
        }
        filter.GameScreen = *screen;
    }
    ReadInt(json, "minDayOfTheWeek", filter.MinDayOfTheWeek);
    ReadNames(json, "stationType", filter.StationType);
    ReadNames(json, "peepType", filter.PeepType);
    if (json.ContainsKey("isTransfer")) {
        JSON::Value value = json.Item("isTransfer");
        // A value that is no boolean counts as false, which means no test rather than an error.
        filter.IsTransfer = value.GetKind() == JSON::Kind::Bool && JSON::ToBool(value);
    }
    ReadInt(json, "lineIndex", filter.LineIndex);
    ReadNames(json, "lineChangeType", filter.LineChangeType);
    ReadInt(json, "trainIndex", filter.TrainIndex);
    ReadInt(json, "railcarId", filter.RailcarId);
    ReadInt(json, "routeLength", filter.RouteLength);
    return filter;
}
