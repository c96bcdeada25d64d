#pragma once
// Name tables for enumerations that content, logs and JSON name by text. Each such enumeration specialises
// EnumInfo next to its declaration:
//
//     template <> struct EnumInfo<GameMode> {
//         static constexpr bool isFlags = false;
//         static constexpr EnumEntry<GameMode> entries[] = {{GameMode::CLASSIC, "CLASSIC"}, ...};
//     };
//
// and then EnumName / EnumParse work both ways from the one table.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

template <typename E> struct EnumEntry {
    E value;
    std::string_view name;
};

template <typename E> struct EnumInfo; // specialised per enumeration

template <typename E, typename = void> struct HasEnumInfo : std::false_type {};
template <typename E> struct HasEnumInfo<E, std::void_t<decltype(EnumInfo<E>::entries)>> : std::true_type {};

// The name of a value: the table's name when the value is listed; for flag enumerations the names of the
// listed single flags joined by ", "; otherwise the number.
template <typename E> std::string EnumName(E value) {
    using U = std::underlying_type_t<E>;
    for (const auto& e : EnumInfo<E>::entries) {
        if (e.value == value) {
            return std::string(e.name);
        }
    }
    if constexpr (EnumInfo<E>::isFlags) {
        auto bits = static_cast<std::uint64_t>(static_cast<U>(value));
        std::string out;
        std::uint64_t covered = 0;
        for (const auto& e : EnumInfo<E>::entries) {
            auto flag = static_cast<std::uint64_t>(static_cast<U>(e.value));
            if (flag != 0 && (flag & (flag - 1)) == 0 && (bits & flag) == flag) {
                if (!out.empty()) {
                    out += ", ";
                }
                out += e.name;
                covered |= flag;
            }
        }
        if (covered == bits && !out.empty()) {
            return out;
        }
    }
    if constexpr (std::is_signed_v<U>) {
        return std::to_string(static_cast<long long>(static_cast<U>(value)));
    } else {
        return std::to_string(static_cast<unsigned long long>(static_cast<U>(value)));
    }
}

// Exact, case-sensitive match of a name in the table.
template <typename E> std::optional<E> EnumParse(std::string_view name) {
    for (const auto& e : EnumInfo<E>::entries) {
        if (e.name == name) {
            return e.value;
        }
    }
    return std::nullopt;
}

// Whether a raw number is one of the table's values (for checking numbers read from stored data).
template <typename E> bool EnumIsDefined(std::underlying_type_t<E> raw) {
    for (const auto& e : EnumInfo<E>::entries) {
        if (static_cast<std::underlying_type_t<E>>(e.value) == raw) {
            return true;
        }
    }
    return false;
}

// Bit operators for flag enumerations: declare QUELMIR_FLAGS(E) after the enumeration.
#define QUELMIR_FLAGS(E)                                                                                               \
    constexpr E operator|(E a, E b) {                                                                                  \
        return static_cast<E>(static_cast<std::underlying_type_t<E>>(a) | static_cast<std::underlying_type_t<E>>(b));  \
    }                                                                                                                  \
    constexpr E operator&(E a, E b) {                                                                                  \
        return static_cast<E>(static_cast<std::underlying_type_t<E>>(a) & static_cast<std::underlying_type_t<E>>(b));  \
    }                                                                                                                  \
    constexpr E operator~(E a) {                                                                                       \
        return static_cast<E>(~static_cast<std::underlying_type_t<E>>(a));                                             \
    }                                                                                                                  \
    constexpr E& operator|=(E& a, E b) {                                                                               \
        return a = a | b;                                                                                              \
    }                                                                                                                  \
    constexpr E& operator&=(E& a, E b) {                                                                               \
        return a = a & b;                                                                                              \
    }                                                                                                                  \
    constexpr bool HasFlag(E value, E flag) {                                                                          \
        return (value & flag) == flag;                                                                                 \
    }                                                                                                                  \
    constexpr bool HasAnyFlag(E value, E flags) {                                                                      \
        return static_cast<std::underlying_type_t<E>>(value & flags) != 0;                                             \
    }
