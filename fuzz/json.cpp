// Fuzzes the JSON layer: parsing any text, then every getter on every value of the tree (the getters' own
// errors are JSON::Error, which callers catch), the number parser and Merge.
#include "base/JSON.h"

#include "FuzzSupport.h"

namespace {

void Visit(const JSON::Value& value, int depth);

void Read(const JSON::Value& value) {
    JSON::ToBool(value);
    JSON::ToInt(value, 7);
    JSON::ToColor(value);
    JSON::ToString(value);
    try {
        JSON::ToFloat(value, 0.5f);
    } catch (const JSON::Error&) {
    }
}

void Visit(const JSON::Value& value, int depth) {
    try {
        Read(value);
    } catch (const JSON::Error&) {
    }
    if (depth > JSON::MaxDepth + 1) {
        __builtin_trap(); // the parser let a deeper tree through
    }
    if (std::optional<JSON::Dictionary> dictionary = JSON::ToDictionary(value)) {
        for (const std::string& key : dictionary->Keys()) {
            if (!dictionary->ContainsKey(key)) {
                __builtin_trap();
            }
            try {
                dictionary->GetInt(key, 0);
                dictionary->GetFloat(key, 0.0f);
            } catch (const JSON::Error&) {
            }
        }
        dictionary->ForEach([depth](std::string_view, const JSON::Value& member) { Visit(member, depth + 1); });
    } else if (std::optional<JSON::Array> array = JSON::ToArray(value)) {
        for (int i = 0; i < array->Count(); ++i) {
            Visit(array->Item(i), depth + 1);
        }
        try {
            array->Item(array->Count());
            __builtin_trap(); // an index past the end must raise IndexError
        } catch (const JSON::IndexError&) {
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::Init();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    JSON::Value root = JSON::LoadFromString(text);
    Visit(root, 1);
    if (std::optional<JSON::Dictionary> dictionary = JSON::ToDictionary(root)) {
        JSON::Dictionary merged = JSON::Dictionary::Merge(*dictionary, *dictionary);
        Visit(JSON::Value(merged.Shared()), 1);
    }
    try {
        JSON::ParseFloat(text.substr(0, 64));
    } catch (const JSON::FormatError&) {
    }
    return 0;
}
