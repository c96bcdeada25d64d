#pragma once
// Debug text of values and the framework's log shortcut. Text: ToString() when the type has one, strings as
// they are, Vector2 as "(x, y)", numbers, booleans and named enumerations as the composite formatter writes
// them, anything else as "?".

#include "base/Debug.h"
#include "base/Format.h"
#include "math/Vector2Extensions.h"

#include <string>
#include <string_view>
#include <type_traits>

class KQDebug {
public:
    template <typename T> static std::string ToText(const T& value) {
        if constexpr (requires { value.ToString(); }) {
            return std::string(value.ToString());
        } else if constexpr (requires { value->ToString(); }) {
            return value ? std::string(value->ToString()) : std::string("null");
        } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
            return std::string(std::string_view(value));
        } else if constexpr (std::is_same_v<T, Vector2>) {
            return Vector2Extensions::ToString(value);
        } else if constexpr (std::is_constructible_v<Veldra::FormatArg, const T&>) {
            return Veldra::FormatV("{0}", value);
        } else {
            return "?";
        }
    }

    // One object: its text; several: their texts joined by ",".
    template <typename... A> static void Log(const A&... objects) {
        std::string line;
        bool first = true;
        ((line += (first ? "" : ","), line += ToText(objects), first = false), ...);
        Veldra::Debug::Log(std::string_view(line));
    }
};
