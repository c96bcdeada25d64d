/*
 * Defines two bit-flag enumerations about the device, each with an EnumInfo table pairing its
 * values with names. A new enumerator needs a bit of its own and an entry in the table.
 */
#pragma once

#include "engine/EnumTable.h"

/* Mobile is Phone and Tablet combined (2 | 4 = 6), so it shares a bit with either. */
enum class DeviceTraits : int { Desktop = 1, Phone = 2, Tablet = 4, Mobile = 6 };
QUELMIR_FLAGS(DeviceTraits)

template <> struct EnumInfo<DeviceTraits> {
    static constexpr bool isFlags = true;
    static constexpr EnumEntry<DeviceTraits> entries[] = {{DeviceTraits::Desktop, "Desktop"},
                                                          {DeviceTraits::Phone, "Phone"},
                                                          {DeviceTraits::Tablet, "Tablet"},
                                                          {DeviceTraits::Mobile, "Mobile"}};
};

enum class DeviceGraphicsProperties : int { None = 0, FastMemoryAccess = 1 };
QUELMIR_FLAGS(DeviceGraphicsProperties)

template <> struct EnumInfo<DeviceGraphicsProperties> {
    static constexpr bool isFlags = true;
    static constexpr EnumEntry<DeviceGraphicsProperties> entries[] = {
        {DeviceGraphicsProperties::None, "None"}, {DeviceGraphicsProperties::FastMemoryAccess, "FastMemoryAccess"}};
};
