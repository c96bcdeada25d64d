/*
 * Renders a circle's centre and radius as one bracketed text.
 */
#include "math/Circle.h"

#include "base/Format.h"
#include "math/Vector2Extensions.h"

std::string Circle::ToString() const {
    return Veldra::FormatV("[Line: Origin={0}, Radius={1}]", Vector2Extensions::ToString(origin), radius);
}
