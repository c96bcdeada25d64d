/*
 * Gives a circle's text form, with its origin formatted by Vector2Extensions.
 */
#include "app/Circle.h"

#include "app/Format.h"
#include "app/Vector2Extensions.h"

std::string Circle::ToString() const {
    return Veldra::FormatV("[Line: Origin={0}, Radius={1}]", Vector2Extensions::ToString(origin), radius);
}
