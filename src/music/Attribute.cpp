/*
 * Turns JSON values into typed attributes and reads them back in the type a caller asks for.
 * FromJSON fixes the type once; each reader first tries the string as a constant's name, then
 * checks `type` before touching the variant, so the two must always agree. A type the reader does
 * not accept ends in Fail, which logs the attribute through ToString, and the reader returns a
 * default.
 */
#include "music/Attribute.h"

#include "base/Debug.h"
#include "base/Format.h"
#include "music/AudioLoadout.h"

std::optional<Attribute> Attribute::FromJSON(const JSON::Value& value) {
    switch (value.GetKind()) {
    case JSON::Kind::Null:
        return std::nullopt;
    case JSON::Kind::Bool:
        return Attribute(JSON::ToBool(value));
    case JSON::Kind::Integer:
        return Attribute(JSON::ToInt(value, 0));
    case JSON::Kind::String:
        return Attribute(JSON::ToString(value).value_or(""));
    case JSON::Kind::Float:
        return Attribute(JSON::ToFloat(value, 0.0f));
    case JSON::Kind::Dictionary:
        return std::nullopt;
    case JSON::Kind::Array:
        break;
    }
    auto array = JSON::ToArray(value);
    int count = array ? array->Count() : 0;
    if (count == 0) {
        return std::nullopt;
    }
    // The first item alone decides for strings: ["a", 3] gives "a" and an empty string, while [3,
    // "a"] becomes the floats 3 and 0.
    if (array->Item(0).GetKind() == JSON::Kind::String) {
        std::vector<std::string> strings;
        strings.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            JSON::Value item = array->Item(i);
            strings.push_back(item.GetKind() == JSON::Kind::String ? JSON::ToString(item).value_or("") : "");
        }
        return Attribute(std::move(strings));
    }
    // One item that is not an integer makes the whole array floats: [1, 2] stays integers, [1,
    // 2.5] becomes 1.0 and 2.5.
    bool allIntegers = true;
    for (int i = 0; i < count; ++i) {
        allIntegers = allIntegers && array->Item(i).GetKind() == JSON::Kind::Integer;
    }
    if (allIntegers) {
        std::vector<int> ints;
        ints.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            ints.push_back(JSON::ToInt(array->Item(i), 0));
        }
        return Attribute(std::move(ints));
    }
    std::vector<float> floats;
    floats.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        JSON::Value item = array->Item(i);
        // An item that is no number becomes 0 instead of being dropped, so later items keep their
        // index.
        bool isNumber = item.GetKind() == JSON::Kind::Integer || item.GetKind() == JSON::Kind::Float;
        floats.push_back(isNumber ? JSON::ToFloat(item, 0.0f) : 0.0f);
    }
    return Attribute(std::move(floats));
}

// Null tells the reader to use this attribute's own value; that covers a missing loadout, a value
// that is no string and a string that names no constant.
const Attribute* Attribute::Constant(const AudioLoadout* loadout) const {
    if (!loadout || type != ValueType::STRING) {
        return nullptr;
    }
    return loadout->GetConstant(std::get<std::string>(val));
}

// Logs before asserting, so the message is out even if the assertion stops the program.
void Attribute::Fail(const char* reader) const {
    Veldra::Debug::Log("{0}() failed for attribute {1}.", std::string(reader), ToString());
    Veldra::Debug::Assert(false);
}

bool Attribute::GetBool(const AudioLoadout* loadout) const {
    if (const Attribute* c = Constant(loadout)) {
        // The constant is read without a loadout, here and in the other readers, so a constant
        // naming another one is not followed and two that name each other cannot loop.
        return c->GetBool(nullptr);
    }
    if (type == ValueType::BOOLEAN) {
        return std::get<bool>(val);
    }
    Fail("GetBool");
    return false;
}

// A FLOAT is refused rather than rounded, even when its value is whole.
int Attribute::GetInt(const AudioLoadout* loadout) const {
    if (const Attribute* c = Constant(loadout)) {
        return c->GetInt(nullptr);
    }
    if (type == ValueType::INTEGER) {
        return std::get<int>(val);
    }
    Fail("GetInt");
    return 0;
}

float Attribute::GetFloat(const AudioLoadout* loadout) const {
    if (const Attribute* c = Constant(loadout)) {
        return c->GetFloat(nullptr);
    }
    // A whole number in the JSON is stored as INTEGER, so a float setting written as 1 has to be
    // accepted here.
    if (type == ValueType::INTEGER) {
        return static_cast<float>(std::get<int>(val));
    }
    if (type == ValueType::FLOAT) {
        return std::get<float>(val);
    }
    Fail("GetFloat");
    return 0.0f;
}

// If the string names a constant of another type, the inner call fails and nothing is returned;
// the name itself is not used as a fallback.
std::optional<std::string> Attribute::GetString(const AudioLoadout* loadout) const {
    if (const Attribute* c = Constant(loadout)) {
        return c->GetString(nullptr);
    }
    if (type == ValueType::STRING) {
        return std::get<std::string>(val);
    }
    Fail("GetString");
    return std::nullopt;
}

// A single integer reads as a one-element array. An array with any fraction was stored as floats
// and fails here instead of being cut to integers.
std::optional<std::vector<int>> Attribute::GetIntArray(const AudioLoadout* loadout) const {
    if (const Attribute* c = Constant(loadout)) {
        return c->GetIntArray(nullptr);
    }
    if (type == ValueType::INTEGER) {
        return std::vector<int>{std::get<int>(val)};
    }
    if (type == ValueType::INTEGER_ARRAY) {
        return std::get<std::vector<int>>(val);
    }
    Fail("GetIntArray");
    return std::nullopt;
}

std::optional<std::vector<float>> Attribute::GetFloatArray(const AudioLoadout* loadout) const {
    if (const Attribute* c = Constant(loadout)) {
        return c->GetFloatArray(nullptr);
    }
    switch (type) {
    case ValueType::INTEGER:
        return std::vector<float>{static_cast<float>(std::get<int>(val))};
    // FromJSON stores [1, 2] as integers even where floats are wanted, so the items are widened
    // here.
    case ValueType::INTEGER_ARRAY: {
        const auto& ints = std::get<std::vector<int>>(val);
        return std::vector<float>(ints.begin(), ints.end());
    }
    case ValueType::FLOAT:
        return std::vector<float>{std::get<float>(val)};
    case ValueType::FLOAT_ARRAY:
        return std::get<std::vector<float>>(val);
    default:
        Fail("GetFloatArray");
        return std::nullopt;
    }
}

// A lone string becomes a one-element array, so a loadout may leave out the brackets; numbers are
// not turned into text.
std::optional<std::vector<std::string>> Attribute::GetStringArray(const AudioLoadout* loadout) const {
    if (const Attribute* c = Constant(loadout)) {
        return c->GetStringArray(nullptr);
    }
    if (type == ValueType::STRING) {
        return std::vector<std::string>{std::get<std::string>(val)};
    }
    if (type == ValueType::STRING_ARRAY) {
        return std::get<std::vector<std::string>>(val);
    }
    Fail("GetStringArray");
    return std::nullopt;
}

// Shows the stored value without looking up constants, and covers each type because Fail depends
// on it. The integers 1 and 2 give "[Attribute Type=INTEGER_ARRAY, Value=1, 2]".
std::string Attribute::ToString() const {
    std::string value;
    auto join = [&value](const auto& items) {
        for (std::size_t i = 0; i < items.size(); ++i) {
            value += (i ? ", " : "") + Veldra::FormatV("{0}", items[i]);
        }
    };
    switch (type) {
    case ValueType::BOOLEAN:
        value = std::get<bool>(val) ? "True" : "False";
        break;
    case ValueType::INTEGER:
        value = std::to_string(std::get<int>(val));
        break;
    case ValueType::FLOAT:
        value = Veldra::FormatV("{0}", std::get<float>(val));
        break;
    case ValueType::STRING:
        value = std::get<std::string>(val);
        break;
    case ValueType::INTEGER_ARRAY:
        join(std::get<std::vector<int>>(val));
        break;
    case ValueType::FLOAT_ARRAY:
        join(std::get<std::vector<float>>(val));
        break;
    case ValueType::STRING_ARRAY:
        join(std::get<std::vector<std::string>>(val));
        break;
    }
    return Veldra::FormatV("[Attribute Type={0}, Value={1}]", EnumName(type), value);
}
