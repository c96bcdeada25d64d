#pragma once
// Byte colours compared component by component.

#include "engine/Color.h"

class KQColor32Extensions {
public:
    static bool Equals(const Color32& lhs, const Color32& rhs) {
        return lhs.r == rhs.r && lhs.g == rhs.g && lhs.b == rhs.b && lhs.a == rhs.a;
    }
};
