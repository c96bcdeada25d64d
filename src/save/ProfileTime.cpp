/*
 * Converts between the system clock, tick counts and the profile's packed decimal text, keeping
 * every resulting tick count between Earliest and Latest.
 */
#include "save/ProfileTime.h"

#include <charconv>
#include <chrono>

namespace {
constexpr std::int64_t TickMask = (std::int64_t{1} << 62) - 1;
constexpr std::int64_t UtcKind = std::int64_t{1} << 62;
} // namespace

ProfileTime::Ticks ProfileTime::UtcNow() {
    using namespace std::chrono;
    const auto since =
        duration_cast<duration<std::int64_t, std::ratio<1, TicksPerSecond>>>(system_clock::now().time_since_epoch());
    const Ticks ticks = UnixEpoch + since.count();
    return ticks < Earliest ? Earliest : (ticks > Latest ? Latest : ticks);
}

std::string ProfileTime::ToText(Ticks ticks) {
    if (ticks <= Earliest) {
        return "0";
    }
    // Latest is below 2^62, so the clamped ticks never overlap the kind bit and the OR acts as an
    // addition.
    return std::to_string((ticks > Latest ? Latest : ticks) | UtcKind);
}

std::optional<ProfileTime::Ticks> ProfileTime::FromText(std::string_view text, std::string& error) {
    std::int64_t packed = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), packed);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) {
        // The text itself is not quoted: logs never show the profile's content.
        error = "A text of " + std::to_string(text.size()) + " characters is not a 64-bit integer.";
        return std::nullopt;
    }
    // The mask also drops the sign bit, so a negative packed value gives ticks of zero or more and
    // only the upper bound needs a clamp.
    const Ticks ticks = packed & TickMask;
    return ticks > Latest ? Latest : ticks;
}
