/*
 * Stores the values for a text's placeholders as a short list searched from the front, and turns a
 * fractional amount into the whole count of a plural key.
 */
#include "text/StringKey.h"

#include <cmath>
#include <limits>

// Going through Set merges duplicates: NUM "1", CITY "X", NUM "2" becomes NUM "2", CITY "X".
StringParameters::StringParameters(std::initializer_list<Entry> values) {
    for (const Entry& e : values) {
        Set(e.first, e.second);
    }
}

void StringParameters::Set(StringParameterId parameter, std::string value) {
    for (Entry& e : entries) {
        if (e.first == parameter) {
            e.second = std::move(value);
            return;
        }
    }
    entries.emplace_back(parameter, std::move(value));
}

const std::string* StringParameters::Get(StringParameterId parameter) const {
    for (const Entry& e : entries) {
        if (e.first == parameter) {
            return &e.second;
        }
    }
    return nullptr;
}

// Rounds away from 1 on both sides: 0.5 gives 0, -0.5 gives -1, and 1.2 gives 2.
int StringKey::CountOf(float number) {
    double rounded;
    if (number < 1.0f) {
        rounded = std::floor(static_cast<double>(number));
    } else if (number > 1.0f) {
        rounded = std::ceil(static_cast<double>(number));
    } else {
        return 1; // exactly 1, and NaN
    }
    // Infinite and huge amounts clamp to the int range rather than overflow.
    if (rounded <= static_cast<double>(std::numeric_limits<int>::min())) {
        return std::numeric_limits<int>::min();
    }
    if (rounded >= static_cast<double>(std::numeric_limits<int>::max())) {
        return std::numeric_limits<int>::max();
    }
    // The cast is defined because both range ends have returned above.
    return static_cast<int>(rounded);
}
