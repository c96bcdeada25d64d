#pragma once
// The typed JSON access layer: every JSON text the game reads (built-in content, user-made content, profile files,
// web replies) is parsed here into a tree and read through two small wrappers whose getters answer a missing key or
// a value of another kind with a default.
//
// The tree maps JSON as follows: objects keep their members in document order (a repeated key keeps its first
// place and takes the last value), a number written without a decimal point is a 64-bit signed integer, one
// written with a decimal point is a 64-bit float. Numbers are read in the C number format whatever the process
// locale. A text that is not JSON, nests deeper than MaxDepth, or holds a number beyond the 64-bit range parses
// to no value; nothing in here crashes or hangs on any input.
//
// Wrappers share the parsed tree: copying a Value, Dictionary or Array copies a reference, never the tree, and
// each keeps the tree alive. The layer never changes a tree it has parsed.
//
// This header declares the tree type only (nlohmann/json_fwd.hpp); code that builds or walks a raw tree
// (Tree, Raw(), FromTree, the Merge steps) includes base/JSONTree.h, which brings the whole library.

#include "engine/Color.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class JSON {
public:
    using Tree = nlohmann::ordered_json;

    // Deepest nesting of objects and arrays a parsed text may have (the root container is depth 1).
    static constexpr int MaxDepth = 256;
    // Largest file that Load reads from a path ending in ".txt".
    static constexpr std::uint64_t MaxFileBytes = 64ull * 1024 * 1024;

    // Errors the getters raise for the few cases where a default would hide a fault in the data; loaders of
    // user-made content catch JSON::Error and log the item.
    class Error : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };
    class OverflowError : public Error { // an integer outside the 32-bit range read as an int
    public:
        using Error::Error;
    };
    class FormatError : public Error { // a string read as a float that is no number
    public:
        using Error::Error;
    };
    class InvalidCastError : public Error { // an object or array read as a float
    public:
        using Error::Error;
    };
    class IndexError : public Error { // an array index outside 0 .. Count - 1
    public:
        using Error::Error;
    };
    class FileError : public Error { // Load of a ".txt" path that cannot be read
    public:
        using Error::Error;
    };

    enum class Kind { Null, Bool, Integer, Float, String, Dictionary, Array };

    class Dictionary;
    class Array;

    // One value of a parsed tree, or no value (a missing key, a JSON null, a failed load).
    class Value {
    public:
        Value() = default;
        // Shares `node`'s ownership; a null pointer is no value.
        explicit Value(std::shared_ptr<const Tree> shared) : node(std::move(shared)) {}
        // Takes a tree built by hand (tests, records assembled in code).
        static Value FromTree(Tree tree);

        Kind GetKind() const;
        bool IsNull() const { return GetKind() == Kind::Null; }
        explicit operator bool() const { return !IsNull(); }

        // The underlying node, or nullptr when there is no value. Shared with every other wrapper of the tree.
        const Tree* Raw() const { return node.get(); }
        const std::shared_ptr<const Tree>& Shared() const { return node; }

    private:
        std::shared_ptr<const Tree> node;
    };

    // The parsed root of the text resource `filename` (no extension), or no value when there is no such resource
    // or its text does not parse. A name ending in ".txt" is a file path instead, read whole; a missing,
    // unreadable or oversized file raises FileError.
    static Value Load(std::string_view filename);
    // The parsed root of `jsonText`, or no value when it does not parse. A number beyond the 64-bit range is
    // logged as "JSON.LoadFromString: Unable to parse JSON '...'" (the text quoted up to MaxLoggedTextBytes).
    static Value LoadFromString(std::string_view jsonText);
    static constexpr std::size_t MaxLoggedTextBytes = 256;
    // As LoadFromString, but never logs the text (for texts that must not reach a log, as the profile's).
    static Value LoadFromStringQuietly(std::string_view jsonText);
    // Why a text gave no value: not JSON, nested deeper than MaxDepth, or a number beyond the 64-bit range.
    enum class ParseFailure { None, Syntax, TooDeep, Overflow };
    // As LoadFromStringQuietly, and `failure` says why no value came back (None when the text parsed).
    static Value LoadFromStringQuietly(std::string_view jsonText, ParseFailure& failure);

    // Conversions of single values; see the getters of Dictionary for what each gives per kind.
    static bool ToBool(const Value& value);
    static int ToInt(const Value& value, int defaultValue);
    static float ToFloat(const Value& value, float defaultValue);
    static std::optional<std::string> ToString(const Value& value);
    static Color32 ToColor(const Value& value);
    static std::optional<Array> ToArray(const Value& value);
    static std::optional<Dictionary> ToDictionary(const Value& value);

    // A float text in the C number format: optional surrounding white space, an optional sign, digits with an
    // optional '.' and exponent. Raises FormatError for anything else, infinities and NaN included.
    static float ParseFloat(std::string_view text);
};

// The wrapper of one parsed object.
class JSON::Dictionary {
public:
    // An empty object.
    Dictionary();
    // Shares `object`; a node that is not an object reads as an empty one.
    explicit Dictionary(std::shared_ptr<const Tree> object);
    // Takes an object built by hand.
    static Dictionary FromTree(Tree object);

    // The value under `key`, or no value when the key is absent.
    Value Item(std::string_view key) const;
    Value operator[](std::string_view key) const { return Item(key); }

    // Each getter reads Item(key) through the matching JSON::To... conversion:
    //   absent or null -> false / default / default / none / white / none / none
    //   boolean        -> GetBool its value, GetFloat 1 or 0
    //   integer        -> GetInt the value (OverflowError outside the 32-bit range), GetFloat converted
    //   float          -> GetInt the default, GetFloat converted
    //   string         -> GetString the text, GetFloat parsed (FormatError when no number)
    //   object         -> GetDictionary the wrapper, GetFloat InvalidCastError
    //   array          -> GetArray the wrapper, GetColor the colour when 3 or 4 elements, GetFloat InvalidCastError
    // and every other combination gives the first row's answer.
    bool GetBool(std::string_view key) const { return JSON::ToBool(Item(key)); }
    int GetInt(std::string_view key, int defaultValue) const { return JSON::ToInt(Item(key), defaultValue); }
    float GetFloat(std::string_view key, float defaultValue) const { return JSON::ToFloat(Item(key), defaultValue); }
    std::optional<std::string> GetString(std::string_view key) const { return JSON::ToString(Item(key)); }
    Color32 GetColor(std::string_view key) const { return JSON::ToColor(Item(key)); }
    std::optional<Array> GetArray(std::string_view key) const;
    std::optional<Dictionary> GetDictionary(std::string_view key) const;

    // True when the key is present, also when its value is null.
    bool ContainsKey(std::string_view key) const;
    // The keys in document order.
    std::vector<std::string> Keys() const;
    int Count() const;

    // Calls visit(key, value) for every member in document order (cheaper than Keys followed by Item).
    void ForEach(const std::function<void(std::string_view key, const Value& value)>& visit) const;

    // `right` laid over `left` into a new dictionary, key by key and to any depth: objects under the same key
    // merge, every other value of `right` (arrays and null included) replaces `left`'s whole, and keys that
    // `right` lacks keep `left`'s values. Neither input changes.
    static Dictionary Merge(const Dictionary& left, const Dictionary& right);
    // The steps of Merge over raw trees.
    static Tree MergeDictionary(const Tree& left, const Tree& right);
    static Tree MergeObject(const Tree* left, const Tree& right);
    static Tree CloneObject(const Tree* value);

    const Tree& Raw() const { return *object; }
    const std::shared_ptr<const Tree>& Shared() const { return object; }

private:
    std::shared_ptr<const Tree> object; // never null; always an object
};

// The wrapper of one parsed array.
class JSON::Array {
public:
    // An empty array.
    Array();
    // Shares `array`; a node that is not an array reads as an empty one.
    explicit Array(std::shared_ptr<const Tree> array);
    static Array FromTree(Tree array);

    int Count() const;
    // The element at `index`; IndexError when the index is below 0 or at or past Count.
    Value Item(int index) const;
    Value operator[](int index) const { return Item(index); }

    // Item(index) through the matching conversion, with the same answers per kind as Dictionary's getters.
    bool GetBool(int index) const { return JSON::ToBool(Item(index)); }
    int GetInt(int index, int defaultValue = 0) const { return JSON::ToInt(Item(index), defaultValue); }
    float GetFloat(int index, float defaultValue = 0.0f) const { return JSON::ToFloat(Item(index), defaultValue); }
    std::optional<std::string> GetString(int index) const { return JSON::ToString(Item(index)); }
    Color32 GetColor(int index) const { return JSON::ToColor(Item(index)); }
    std::optional<Array> GetArray(int index) const { return JSON::ToArray(Item(index)); }
    std::optional<Dictionary> GetDictionary(int index) const { return JSON::ToDictionary(Item(index)); }

    const Tree& Raw() const { return *array; }
    const std::shared_ptr<const Tree>& Shared() const { return array; }

private:
    std::shared_ptr<const Tree> array; // never null; always an array
};

inline std::optional<JSON::Array> JSON::Dictionary::GetArray(std::string_view key) const {
    return JSON::ToArray(Item(key));
}
inline std::optional<JSON::Dictionary> JSON::Dictionary::GetDictionary(std::string_view key) const {
    return JSON::ToDictionary(Item(key));
}
