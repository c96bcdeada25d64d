#pragma once
// The build's identity: its name and the time stamp it was made at (0 for a development build).

#include <cstdint>

namespace Version {
inline constexpr const char* Name = "dev";
inline constexpr std::uint64_t Timestamp = 0;
} // namespace Version
