#pragma once
// Moments stored in the profile: 100-nanosecond ticks since 0001-01-01 00:00 UTC, 0 being the earliest moment.
// On disk a moment is the decimal text of its 64-bit packed form (bits 0-61 the ticks, bits 62-63 the kind, 1 for
// universal time), as "utcTimestamp" and "lastPlayed" have always been written.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct ProfileTime {
    using Ticks = std::int64_t;

    static constexpr Ticks Earliest = 0;
    // 9999-12-31 23:59:59.9999999, the latest moment the packed form is read as.
    static constexpr Ticks Latest = 3155378975999999999;
    static constexpr Ticks TicksPerSecond = 10000000;
    // Ticks at 1970-01-01 00:00 UTC.
    static constexpr Ticks UnixEpoch = 621355968000000000;

    // The current universal time (the system clock, to the tick it gives).
    static Ticks UtcNow();
    static Ticks FromUnixSeconds(std::int64_t seconds) { return UnixEpoch + seconds * TicksPerSecond; }

    // "0" for the earliest moment, else the packed form of a universal time.
    static std::string ToText(Ticks ticks);
    // The ticks of a packed form; none (with `error` saying why) when the text is not a 64-bit decimal integer.
    // Ticks beyond Latest are clamped to it; the kind bits are dropped.
    static std::optional<Ticks> FromText(std::string_view text, std::string& error);
};
