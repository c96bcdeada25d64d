#pragma once
// A (desktop, mobile) pair of values. Reading it yields the mobile value whenever the build is a mobile build,
// which this edition always is, whatever the phone/tablet class.

#include "base/BuildFlags.h"

#include <initializer_list>

template <typename T> class DeviceVariable {
public:
    // Exactly two values: desktop first, mobile second.
    DeviceVariable(std::initializer_list<T> values) {
        const T* v = values.begin();
        desktop = values.size() > 0 ? v[0] : T();
        mobile = values.size() > 1 ? v[1] : desktop;
    }
    DeviceVariable(T desktopValue, T mobileValue) : desktop(desktopValue), mobile(mobileValue) {}

    operator T() const { return Get(BuildFlags::IsMobile); }
    T Value() const { return Get(BuildFlags::IsMobile); }
    T Get(bool isMobile) const { return isMobile ? mobile : desktop; }
    T Desktop() const { return desktop; }
    T Mobile() const { return mobile; }

private:
    T desktop;
    T mobile;
};
