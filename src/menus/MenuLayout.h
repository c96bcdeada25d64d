#pragma once
// The front-end screens' measures of the screen: the interface scale the application settled on (1 without an
// application), the screen's half size in points and the platform's safe-area offsets.

#include "engine/Vector2.h"
#include "math/CardinalDirection.h"

namespace MenuLayout {

// Never 0.
float AspectScale();
float HalfWidth();
float HalfHeight();
// Towards `direction`; none without a platform.
Vector2 SafeAreaOffset(CardinalDirection direction);

} // namespace MenuLayout
