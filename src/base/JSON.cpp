#include "base/JSONTree.h"

#include "base/Debug.h"
#include "engine/Engine.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace {

using Tree = JSON::Tree;

// Builds the tree from the parser's events, so that the layer decides the number kinds, bounds the nesting and
// keeps duplicate-key handling linear. Returning false from any event stops the parse.
class TreeBuilder {
public:
    using Failure = JSON::ParseFailure;

    Failure GetFailure() const { return failure; }
    Tree TakeResult() { return std::move(result); }

    bool null() { return Add(Tree(nullptr)); }
    bool boolean(bool value) { return Add(Tree(value)); }
    bool number_integer(std::int64_t value) { return Add(Tree(value)); }
    bool number_unsigned(std::uint64_t value) {
        if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return Fail(Failure::Overflow);
        }
        return Add(Tree(static_cast<std::int64_t>(value)));
    }
    bool number_float(double value, const std::string& text) {
        // The parser gives floats for everything it could not hold as a 64-bit integer. A number written without
        // a decimal point is an integer to us: a plain one that landed here is beyond 64 bits; one with only an
        // exponent ("1e3") is an integer when its value is whole and fits.
        // The parser hands over its number text with the decimal point replaced by the process locale's one
        // (a comma under de_DE, for instance); a comma cannot stand in a JSON number otherwise.
        bool hasPoint = text.find_first_of(".,") != std::string::npos;
        bool hasExponent = text.find_first_of("eE") != std::string::npos;
        if (!std::isfinite(value)) {
            return Fail(Failure::Overflow);
        }
        if (!hasPoint) {
            if (!hasExponent) {
                return Fail(Failure::Overflow);
            }
            // 2^63 is exactly representable; the range check keeps the cast defined.
            if (value == std::floor(value) && value >= -9223372036854775808.0 && value < 9223372036854775808.0) {
                return Add(Tree(static_cast<std::int64_t>(value)));
            }
        }
        return Add(Tree(value));
    }
    bool string(std::string& value) { return Add(Tree(std::move(value))); }
    bool binary(Tree::binary_t&) { return Fail(Failure::Syntax); }

    bool start_object(std::size_t) { return Open(Tree::object()); }
    bool key(std::string& value) {
        frames.back().key = std::move(value);
        return true;
    }
    bool end_object() { return Close(); }
    bool start_array(std::size_t) { return Open(Tree::array()); }
    bool end_array() { return Close(); }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
        // 406: a float literal beyond the range of a double.
        return Fail(error.id == 406 ? Failure::Overflow : Failure::Syntax);
    }

private:
    // Objects with more members than this keep a hash index of their keys while they are built.
    static constexpr std::size_t IndexThreshold = 16;

    struct Frame {
        Tree container;
        std::string key; // the pending member name (objects)
        std::unique_ptr<std::unordered_map<std::string, std::size_t>> index;
    };

    bool Fail(Failure value) {
        if (failure == Failure::None) {
            failure = value;
        }
        return false;
    }

    bool Open(Tree container) {
        if (frames.size() >= static_cast<std::size_t>(JSON::MaxDepth)) {
            return Fail(Failure::TooDeep);
        }
        frames.push_back(Frame{std::move(container), {}, nullptr});
        return true;
    }

    bool Close() {
        Tree done = std::move(frames.back().container);
        frames.pop_back();
        return Add(std::move(done));
    }

    bool Add(Tree value) {
        if (frames.empty()) {
            result = std::move(value);
            return true;
        }
        Frame& top = frames.back();
        if (top.container.is_array()) {
            top.container.get_ref<Tree::array_t&>().push_back(std::move(value));
            return true;
        }
        auto& members = top.container.get_ref<Tree::object_t&>();
        if (top.index) {
            auto found = top.index->find(top.key);
            if (found != top.index->end()) {
                (members.begin() + static_cast<std::ptrdiff_t>(found->second))->second = std::move(value);
                return true;
            }
        } else {
            for (auto& member : members) {
                if (member.first == top.key) {
                    member.second = std::move(value);
                    return true;
                }
            }
        }
        if (top.index) {
            top.index->emplace(top.key, members.size());
        }
        members.emplace_back(std::move(top.key), std::move(value));
        if (!top.index && members.size() >= IndexThreshold) {
            top.index = std::make_unique<std::unordered_map<std::string, std::size_t>>();
            for (std::size_t i = 0; i < members.size(); ++i) {
                top.index->emplace((members.begin() + static_cast<std::ptrdiff_t>(i))->first, i);
            }
        }
        return true;
    }

    std::vector<Frame> frames;
    Tree result;
    Failure failure = Failure::None;
};

struct ParseOutcome {
    std::optional<Tree> tree;
    TreeBuilder::Failure failure = TreeBuilder::Failure::None;
};

ParseOutcome Parse(std::string_view text) {
    TreeBuilder builder;
    bool ok = false;
    try {
        ok = Tree::sax_parse(text.begin(), text.end(), &builder, nlohmann::detail::input_format_t::json, true, false);
    } catch (const std::exception&) {
        // The parser reports problems through the builder; anything thrown past it is still no tree.
        ok = false;
    }
    ParseOutcome outcome;
    if (ok && builder.GetFailure() == TreeBuilder::Failure::None) {
        outcome.tree = builder.TakeResult();
    } else {
        outcome.failure =
            builder.GetFailure() == TreeBuilder::Failure::None ? TreeBuilder::Failure::Syntax : builder.GetFailure();
    }
    return outcome;
}

JSON::Value Wrap(std::optional<Tree>&& tree) {
    if (!tree) {
        return {};
    }
    return JSON::Value::FromTree(std::move(*tree));
}

bool EndsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// A double as a float: out-of-range values become infinities instead of an undefined conversion.
float NarrowToFloat(double value) {
    if (std::isnan(value)) {
        return std::numeric_limits<float>::quiet_NaN();
    }
    if (value > std::numeric_limits<float>::max()) {
        return std::numeric_limits<float>::infinity();
    }
    if (value < -std::numeric_limits<float>::max()) {
        return -std::numeric_limits<float>::infinity();
    }
    return static_cast<float>(value);
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

} // namespace

// ---- Value ----

JSON::Value JSON::Value::FromTree(Tree tree) {
    return Value(std::make_shared<const Tree>(std::move(tree)));
}

JSON::Kind JSON::Value::GetKind() const {
    if (!node) {
        return Kind::Null;
    }
    switch (node->type()) {
    case nlohmann::json::value_t::boolean:
        return Kind::Bool;
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
        return Kind::Integer;
    case nlohmann::json::value_t::number_float:
        return Kind::Float;
    case nlohmann::json::value_t::string:
        return Kind::String;
    case nlohmann::json::value_t::object:
        return Kind::Dictionary;
    case nlohmann::json::value_t::array:
        return Kind::Array;
    default:
        return Kind::Null;
    }
}

// ---- loading ----

JSON::Value JSON::Load(std::string_view filename) {
    std::optional<std::string> text;
    if (EndsWith(filename, ".txt")) {
        std::string path(filename);
        text = ReadFileText(path, MaxFileBytes);
        if (!text) {
            throw FileError("JSON.Load: Unable to read file '" + path + "'");
        }
    } else {
        text = Engine::Get().GetResources().LoadText(filename);
        if (!text) {
            return {};
        }
    }
    return Wrap(Parse(*text).tree);
}

JSON::Value JSON::LoadFromString(std::string_view jsonText) {
    ParseOutcome outcome = Parse(jsonText);
    if (outcome.failure == TreeBuilder::Failure::Overflow) {
        std::string quoted(jsonText.substr(0, MaxLoggedTextBytes));
        if (jsonText.size() > MaxLoggedTextBytes) {
            quoted += "...";
        }
        Veldra::Debug::Log("JSON.LoadFromString: Unable to parse JSON '{0}'", quoted);
    }
    return Wrap(std::move(outcome.tree));
}

JSON::Value JSON::LoadFromStringQuietly(std::string_view jsonText) {
    return Wrap(Parse(jsonText).tree);
}

JSON::Value JSON::LoadFromStringQuietly(std::string_view jsonText, ParseFailure& failure) {
    ParseOutcome outcome = Parse(jsonText);
    failure = outcome.failure;
    return Wrap(std::move(outcome.tree));
}

// ---- conversions ----

bool JSON::ToBool(const Value& value) {
    const Tree* node = value.Raw();
    return node && node->is_boolean() && node->get<bool>();
}

int JSON::ToInt(const Value& value, int defaultValue) {
    const Tree* node = value.Raw();
    if (!node || !node->is_number_integer()) {
        return defaultValue;
    }
    std::int64_t v = node->is_number_unsigned()
                         ? static_cast<std::int64_t>(std::min<std::uint64_t>(node->get<std::uint64_t>(),
                                                                             std::numeric_limits<std::int64_t>::max()))
                         : node->get<std::int64_t>();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
        throw OverflowError("JSON: Value " + std::to_string(v) + " is outside the 32-bit integer range");
    }
    return static_cast<int>(v);
}

float JSON::ToFloat(const Value& value, float defaultValue) {
    const Tree* node = value.Raw();
    if (!node || node->is_null()) {
        return defaultValue;
    }
    switch (node->type()) {
    case nlohmann::json::value_t::boolean:
        return node->get<bool>() ? 1.0f : 0.0f;
    case nlohmann::json::value_t::number_integer:
        return static_cast<float>(node->get<std::int64_t>());
    case nlohmann::json::value_t::number_unsigned:
        return static_cast<float>(node->get<std::uint64_t>());
    case nlohmann::json::value_t::number_float:
        return NarrowToFloat(node->get<double>());
    case nlohmann::json::value_t::string:
        return ParseFloat(node->get_ref<const std::string&>());
    case nlohmann::json::value_t::object:
    case nlohmann::json::value_t::array:
        throw InvalidCastError("JSON: An object or array cannot be read as a number");
    default:
        return defaultValue;
    }
}

float JSON::ParseFloat(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsSpace(text[begin])) {
        ++begin;
    }
    while (end > begin && IsSpace(text[end - 1])) {
        --end;
    }
    std::string_view body = text.substr(begin, end - begin);
    bool negative = false;
    if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
        negative = body.front() == '-';
        body.remove_prefix(1);
    }
    // from_chars would also take "inf" and "nan"; a number here starts with a digit or a point.
    bool startsWell = !body.empty() && ((body.front() >= '0' && body.front() <= '9') || body.front() == '.');
    double parsed = 0.0;
    auto [ptr, ec] = std::from_chars(body.data(), body.data() + body.size(), parsed, std::chars_format::general);
    bool consumed = startsWell && ptr == body.data() + body.size();
    if (!consumed || (ec != std::errc() && ec != std::errc::result_out_of_range)) {
        throw FormatError("JSON: '" + std::string(text.substr(0, 64)) + "' is not a number");
    }
    if (ec == std::errc::result_out_of_range) {
        // from_chars leaves the value alone when it is out of range: decide by the exponent's sign.
        std::size_t e = body.find_first_of("eE");
        bool tiny = e != std::string_view::npos && e + 1 < body.size() && body[e + 1] == '-';
        parsed = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    }
    return NarrowToFloat(negative ? -parsed : parsed);
}

std::optional<std::string> JSON::ToString(const Value& value) {
    const Tree* node = value.Raw();
    if (!node || !node->is_string()) {
        return std::nullopt;
    }
    return node->get<std::string>();
}

Color32 JSON::ToColor(const Value& value) {
    std::optional<Array> array = ToArray(value);
    if (!array || (array->Count() != 3 && array->Count() != 4)) {
        return Color32(255, 255, 255, 255);
    }
    auto low8 = [](int component) { return static_cast<std::uint8_t>(static_cast<unsigned int>(component) & 0xffu); };
    return Color32(low8(array->GetInt(0)), low8(array->GetInt(1)), low8(array->GetInt(2)),
                   array->Count() == 4 ? low8(array->GetInt(3)) : std::uint8_t{255});
}

std::optional<JSON::Array> JSON::ToArray(const Value& value) {
    if (value.GetKind() != Kind::Array) {
        return std::nullopt;
    }
    return Array(value.Shared());
}

std::optional<JSON::Dictionary> JSON::ToDictionary(const Value& value) {
    if (value.GetKind() != Kind::Dictionary) {
        return std::nullopt;
    }
    return Dictionary(value.Shared());
}

// ---- Dictionary ----

namespace {
const std::shared_ptr<const Tree>& EmptyObject() {
    static const std::shared_ptr<const Tree> empty = std::make_shared<const Tree>(Tree::object());
    return empty;
}
const std::shared_ptr<const Tree>& EmptyArray() {
    static const std::shared_ptr<const Tree> empty = std::make_shared<const Tree>(Tree::array());
    return empty;
}
} // namespace

JSON::Dictionary::Dictionary() : object(EmptyObject()) {}

JSON::Dictionary::Dictionary(std::shared_ptr<const Tree> value)
    : object(value && value->is_object() ? std::move(value) : EmptyObject()) {}

JSON::Dictionary JSON::Dictionary::FromTree(Tree value) {
    return Dictionary(std::make_shared<const Tree>(std::move(value)));
}

JSON::Value JSON::Dictionary::Item(std::string_view key) const {
    auto found = object->find(key);
    if (found == object->end()) {
        return {};
    }
    return Value(std::shared_ptr<const Tree>(object, &found.value()));
}

bool JSON::Dictionary::ContainsKey(std::string_view key) const {
    return object->find(key) != object->end();
}

std::vector<std::string> JSON::Dictionary::Keys() const {
    std::vector<std::string> keys;
    keys.reserve(object->size());
    for (auto it = object->begin(); it != object->end(); ++it) {
        keys.push_back(it.key());
    }
    return keys;
}

int JSON::Dictionary::Count() const {
    return static_cast<int>(object->size());
}

JSON::Dictionary JSON::Dictionary::Merge(const Dictionary& left, const Dictionary& right) {
    return FromTree(MergeDictionary(left.Raw(), right.Raw()));
}

JSON::Tree JSON::Dictionary::MergeDictionary(const Tree& left, const Tree& right) {
    Tree merged = Tree::object();
    auto& members = merged.get_ref<Tree::object_t&>();
    std::unordered_map<std::string_view, std::size_t> index;
    members.reserve(left.size() + right.size());
    if (left.is_object()) {
        for (auto it = left.begin(); it != left.end(); ++it) {
            index.emplace(it.key(), members.size());
            members.emplace_back(it.key(), CloneObject(&it.value()));
        }
    }
    if (right.is_object()) {
        for (auto it = right.begin(); it != right.end(); ++it) {
            auto found = index.find(it.key());
            if (found != index.end()) {
                Tree& slot = (members.begin() + static_cast<std::ptrdiff_t>(found->second))->second;
                slot = MergeObject(&slot, it.value());
            } else {
                // The key views point into `right`, which outlives the merge.
                index.emplace(it.key(), members.size());
                members.emplace_back(it.key(), CloneObject(&it.value()));
            }
        }
    }
    return merged;
}

JSON::Tree JSON::Dictionary::MergeObject(const Tree* left, const Tree& right) {
    if (left && left->is_object() && right.is_object()) {
        return MergeDictionary(*left, right);
    }
    return CloneObject(&right);
}

JSON::Tree JSON::Dictionary::CloneObject(const Tree* value) {
    if (!value) {
        return Tree(nullptr);
    }
    return *value; // a deep copy
}

// ---- Array ----

JSON::Array::Array() : array(EmptyArray()) {}

JSON::Array::Array(std::shared_ptr<const Tree> value)
    : array(value && value->is_array() ? std::move(value) : EmptyArray()) {}

JSON::Array JSON::Array::FromTree(Tree value) {
    return Array(std::make_shared<const Tree>(std::move(value)));
}

int JSON::Array::Count() const {
    return static_cast<int>(array->size());
}

JSON::Value JSON::Array::Item(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= array->size()) {
        throw IndexError("JSON: Index " + std::to_string(index) + " is outside an array of " +
                         std::to_string(array->size()));
    }
    return Value(std::shared_ptr<const Tree>(array, &(*array)[static_cast<std::size_t>(index)]));
}

void JSON::Dictionary::ForEach(const std::function<void(std::string_view key, const Value& value)>& visit) const {
    for (auto it = object->begin(); it != object->end(); ++it) {
        visit(std::string_view(it.key()), Value(std::shared_ptr<const Tree>(object, &it.value())));
    }
}
