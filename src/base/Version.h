#pragma once
// The build's identity: its name, the time stamp it was made at (0 for a development build, which turns the
// new-version check off) and the commit it was made from (empty here).

#include <cstdint>

namespace Version {
inline constexpr const char* Name = "dev";
inline constexpr std::uint64_t Timestamp = 0;
inline constexpr const char* CommitHash = "";
} // namespace Version
