/*
 * Reads the identifier from the preferences and accepts it when it has the right form; otherwise
 * it draws a new one, stores it and saves at once.
 */
#include "platform/DeviceIdentifier.h"

#include "engine/Engine.h"
#include "engine/Preferences.h"

#include <random>

std::string DeviceIdentifier::MakeRandomId() {
    std::random_device source;
    static constexpr char Digits[] = "0123456789abcdef";
    std::string id;
    id.reserve(32);
    for (int word = 0; word < 4; ++word) {
        std::uint32_t bits = source();
        // Takes the lowest four bits first, so the word 0x1234abcd is written as "dcba4321".
        for (int i = 0; i < 8; ++i, bits >>= 4) {
            id.push_back(Digits[bits & 0xf]);
        }
    }
    return id;
}

std::string DeviceIdentifier::Get() {
    Preferences& prefs = Engine::Get().Prefs();
    std::string id = prefs.GetString(PreferenceKey);
    if (id.size() == 32 && id.find_first_not_of("0123456789abcdef") == std::string::npos) {
        return id;
    }
    id = MakeRandomId();
    prefs.SetString(PreferenceKey, id);
    prefs.Save();
    return id;
}
