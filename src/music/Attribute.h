#pragma once
// One value of an audio loadout: a boolean, an integer, a float, a string or an array of one of those. A
// string may name a constant of the loadout (or of its bases), which the readers then read in its place, once.

#include "base/JSON.h"
#include "engine/EnumTable.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

class AudioLoadout;

class Attribute {
public:
    enum class ValueType : std::int32_t {
        BOOLEAN = 0,
        INTEGER = 1,
        INTEGER_ARRAY = 2,
        FLOAT = 3,
        FLOAT_ARRAY = 4,
        STRING = 5,
        STRING_ARRAY = 6
    };

    // The attribute a JSON value gives, or none (null, an empty array, an object). An integer outside the
    // 32-bit range raises JSON::OverflowError.
    static std::optional<Attribute> FromJSON(const JSON::Value& value);

    explicit Attribute(bool value) : type(ValueType::BOOLEAN), val(value) {}
    explicit Attribute(int value) : type(ValueType::INTEGER), val(value) {}
    explicit Attribute(float value) : type(ValueType::FLOAT), val(value) {}
    explicit Attribute(std::string value) : type(ValueType::STRING), val(std::move(value)) {}
    explicit Attribute(std::vector<int> value) : type(ValueType::INTEGER_ARRAY), val(std::move(value)) {}
    explicit Attribute(std::vector<float> value) : type(ValueType::FLOAT_ARRAY), val(std::move(value)) {}
    // Entries that were not strings in the document are empty strings.
    explicit Attribute(std::vector<std::string> value) : type(ValueType::STRING_ARRAY), val(std::move(value)) {}

    ValueType Type() const { return type; }

    // Each reader accepts the types its comment names; any other logs "<Reader>() failed for attribute ...",
    // fails an assertion and gives false, 0 or nothing. With `loadout`, a STRING that names one of its constants
    // is read through that constant instead.
    bool GetBool(const AudioLoadout* loadout) const;                         // BOOLEAN
    int GetInt(const AudioLoadout* loadout) const;                           // INTEGER
    float GetFloat(const AudioLoadout* loadout) const;                       // INTEGER, FLOAT
    std::optional<std::string> GetString(const AudioLoadout* loadout) const; // STRING (the constant's, or itself)
    std::optional<std::vector<int>> GetIntArray(const AudioLoadout* loadout) const;     // INTEGER, INTEGER_ARRAY
    std::optional<std::vector<float>> GetFloatArray(const AudioLoadout* loadout) const; // numbers and their arrays
    // STRING_ARRAY; a STRING naming no constant (or a string constant) gives a one-element array.
    std::optional<std::vector<std::string>> GetStringArray(const AudioLoadout* loadout) const;

    std::string ToString() const;

private:
    const Attribute* Constant(const AudioLoadout* loadout) const;
    void Fail(const char* reader) const;

    ValueType type;
    std::variant<bool, int, std::vector<int>, float, std::vector<float>, std::string, std::vector<std::string>> val;
};

template <> struct EnumInfo<Attribute::ValueType> {
    static constexpr bool isFlags = false;
    static constexpr EnumEntry<Attribute::ValueType> entries[] = {
        {Attribute::ValueType::BOOLEAN, "BOOLEAN"},
        {Attribute::ValueType::INTEGER, "INTEGER"},
        {Attribute::ValueType::INTEGER_ARRAY, "INTEGER_ARRAY"},
        {Attribute::ValueType::FLOAT, "FLOAT"},
        {Attribute::ValueType::FLOAT_ARRAY, "FLOAT_ARRAY"},
        {Attribute::ValueType::STRING, "STRING"},
        {Attribute::ValueType::STRING_ARRAY, "STRING_ARRAY"},
    };
};
