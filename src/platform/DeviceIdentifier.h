#pragma once
// The device's unique identifier as the engine reports it: 32 lower-case hexadecimal digits drawn from the
// system's random source the first time it is asked for, stored in the player preferences
// ("deviceUniqueIdentifier") and the same on every later run. It is personal: never logged. Main thread only.

#include <string>

namespace DeviceIdentifier {

inline constexpr const char* PreferenceKey = "deviceUniqueIdentifier";

std::string Get();
// 32 random hexadecimal digits.
std::string MakeRandomId();

} // namespace DeviceIdentifier
