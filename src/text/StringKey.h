#pragma once
// StringKey: how game code names a visible text. A key is a StringId, optionally a count that selects the plural
// variant, and optionally named parameters that fill placeholders such as {CITY}. A locale resolves it into a
// LocalizedString. Keys are small values, copied freely; the parameter list is shared, never copied.

#include "text/StringId.h"
#include "engine/EnumTable.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The placeholder names; in a text a parameter is written as its name in braces: {NUM}, {CITY}.
enum class StringParameterId : std::int32_t {
    PASSENGER = 0,
    SCORE,
    DURATION,
    DAY,
    WEEK,
    EFFICIENCY,
    EFFICIENCY_MILESTONE,
    NUM_UPGRADES,
    MODE,
    CITY,
    REQUIREMENT,
    ONE,
    TWO,
    THREE,
    PERCENTILE,
    NUM,
    UPDATE_VERSION,
    UPDATE_URL,
    QUELMIR,
    URL,
    SERVICE,
    UGC_ERROR
};

template <> struct EnumInfo<StringParameterId> {
    static constexpr bool isFlags = false;
    static constexpr EnumEntry<StringParameterId> entries[] = {
        {StringParameterId::PASSENGER, "PASSENGER"},
        {StringParameterId::SCORE, "SCORE"},
        {StringParameterId::DURATION, "DURATION"},
        {StringParameterId::DAY, "DAY"},
        {StringParameterId::WEEK, "WEEK"},
        {StringParameterId::EFFICIENCY, "EFFICIENCY"},
        {StringParameterId::EFFICIENCY_MILESTONE, "EFFICIENCY_MILESTONE"},
        {StringParameterId::NUM_UPGRADES, "NUM_UPGRADES"},
        {StringParameterId::MODE, "MODE"},
        {StringParameterId::CITY, "CITY"},
        {StringParameterId::REQUIREMENT, "REQUIREMENT"},
        {StringParameterId::ONE, "ONE"},
        {StringParameterId::TWO, "TWO"},
        {StringParameterId::THREE, "THREE"},
        {StringParameterId::PERCENTILE, "PERCENTILE"},
        {StringParameterId::NUM, "NUM"},
        {StringParameterId::UPDATE_VERSION, "UPDATE_VERSION"},
        {StringParameterId::UPDATE_URL, "UPDATE_URL"},
        {StringParameterId::QUELMIR, "QUELMIR"},
        {StringParameterId::URL, "URL"},
        {StringParameterId::SERVICE, "SERVICE"},
        {StringParameterId::UGC_ERROR, "UGC_ERROR"}};
};
static_assert(static_cast<int>(StringParameterId::UGC_ERROR) == 21);

// Values for a key's placeholders, kept in the order they were first set (substitution follows that order).
class StringParameters {
public:
    using Entry = std::pair<StringParameterId, std::string>;

    StringParameters() = default;
    StringParameters(std::initializer_list<Entry> values);

    // Sets a value; a parameter set again keeps its place and takes the new value.
    void Set(StringParameterId parameter, std::string value);
    // The value of a parameter, or nullptr.
    const std::string* Get(StringParameterId parameter) const;
    const std::vector<Entry>& Entries() const { return entries; }
    bool Empty() const { return entries.empty(); }

private:
    std::vector<Entry> entries;
};

using StringParametersPtr = std::shared_ptr<const StringParameters>;

inline StringParametersPtr MakeStringParameters(std::initializer_list<StringParameters::Entry> values) {
    return std::make_shared<const StringParameters>(values);
}

class StringKey {
public:
    StringKey() = default;
    // A plain key: no parameters, not plural.
    StringKey(StringId key) : id(key) {} // NOLINT(google-explicit-constructor): keys convert implicitly
    StringKey(StringId key, StringParametersPtr values) : id(key), parameters(std::move(values)) {}
    // A plural key.
    StringKey(StringId key, int number, StringParametersPtr values = nullptr)
        : id(key), parameters(std::move(values)), count(number), isPlural(true) {}
    // A plural key from a fractional amount: below 1 rounded down, above 1 rounded up, so that only exactly 1 reads
    // as singular.
    StringKey(StringId key, float number, StringParametersPtr values = nullptr)
        : id(key), parameters(std::move(values)), count(CountOf(number)), isPlural(true) {}

    StringId Id() const { return id; }
    const StringParametersPtr& Parameters() const { return parameters; }
    int Count() const { return count; }
    bool IsPlural() const { return isPlural; }

    // Equal when id, count and plural flag are equal and both refer to the very same parameter list (or both to
    // none): equal lists in different objects are different keys.
    bool operator==(const StringKey& other) const {
        return id == other.id && count == other.count && isPlural == other.isPlural && parameters == other.parameters;
    }
    bool operator!=(const StringKey& other) const { return !(*this == other); }

    std::size_t Hash() const {
        return std::hash<std::int32_t>()(static_cast<std::int32_t>(id)) ^
               std::hash<const StringParameters*>()(parameters.get()) ^ std::hash<int>()(count) ^
               std::hash<bool>()(isPlural);
    }

    static int CountOf(float number);

private:
    StringId id = StringId::NONE;
    StringParametersPtr parameters;
    int count = 0;
    bool isPlural = false;
};

template <> struct std::hash<StringKey> {
    std::size_t operator()(const StringKey& key) const { return key.Hash(); }
};
