/*
 * Exercises the JSON tree from text to typed values: loading, the getters of dictionaries and
 * arrays, merging, files, and limits on numbers and nesting. Text goes through a load call to a
 * Value, which ToDictionary or ToArray wraps, and the getters then answer by the stored kind.
 * Unparseable text gives a null Value, while a stored value that cannot be converted may raise an
 * error derived from JSON::Error. Tests that touch process-wide state, namely the numeric locale
 * and the engine's resource root, save it first and put it back.
 */
#include "base/JSONTree.h"

#include "TestSupport.h"

#include <clocale>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <utility>
#include <unistd.h>

namespace {

// Records a failure when the text is not an object, then hands back an empty dictionary so that
// the calling test goes on instead of dereferencing an empty optional.
JSON::Dictionary Parse(std::string_view text) {
    std::optional<JSON::Dictionary> d = JSON::ToDictionary(JSON::LoadFromString(text));
    EXPECT_TRUE(d.has_value()) << text;
    return d.value_or(JSON::Dictionary());
}

// One key for each stored kind, plus variants that getters treat differently: a string holding a
// padded number, and arrays with enough and too few items for a colour.
const char* const Document = R"({
    "null": null, "true": true, "false": false, "int": 7, "negative": -3, "float": 3.0, "fraction": 2.75,
    "numeric": " 2.5 ", "word": "abc", "object": {"x": 1}, "array": [1, 2, 3], "pair": [1, 2]
})";

constexpr float D = -9.0f;      // the caller's default in the table below
constexpr float Throws = 1e30f; // marks a GetFloat that raises

// What each getter must answer for one key of the document. The last two fields say only whether a
// wrapper comes back, not what it holds.
struct GetterRow {
    const char* key;
    bool asBool;
    int asInt;
    float asFloat;
    std::optional<std::string> asString;
    Color32 asColor;
    bool hasArray;
    bool hasDictionary;
};

// The colour GetColor falls back to when the value is missing or is not an array of three or four
// items.
const Color32 White(255, 255, 255, 255);

// A -9 or D means the getter fell back to the caller's default. GetInt does so for 3.0, since a
// stored float is not converted even when whole, whereas GetFloat accepts integers, booleans and
// numeric strings.
const GetterRow GetterRows[] = {
    {"absent", false, -9, D, std::nullopt, White, false, false},
    {"null", false, -9, D, std::nullopt, White, false, false},
    {"true", true, -9, 1.0f, std::nullopt, White, false, false},
    {"false", false, -9, 0.0f, std::nullopt, White, false, false},
    {"int", false, 7, 7.0f, std::nullopt, White, false, false},
    {"negative", false, -3, -3.0f, std::nullopt, White, false, false},
    {"float", false, -9, 3.0f, std::nullopt, White, false, false},
    {"fraction", false, -9, 2.75f, std::nullopt, White, false, false},
    {"numeric", false, -9, 2.5f, std::string(" 2.5 "), White, false, false},
    {"word", false, -9, Throws, std::string("abc"), White, false, false},
    {"object", false, -9, Throws, std::nullopt, White, false, true},
    {"array", false, -9, Throws, std::nullopt, Color32(1, 2, 3, 255), true, false},
    {"pair", false, -9, Throws, std::nullopt, White, true, false},
};

} // namespace

TEST(JSON, GettersAnswerByStoredKind) {
    JSON::Dictionary d = Parse(Document);
    for (const GetterRow& row : GetterRows) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(d.GetBool(row.key), row.asBool);
        EXPECT_EQ(d.GetInt(row.key, -9), row.asInt);
        // Exact comparison is fine here, as the marker is copied from the table and not computed.
        if (row.asFloat == Throws) {
            EXPECT_THROW(d.GetFloat(row.key, D), JSON::Error);
        } else {
            EXPECT_EQ(d.GetFloat(row.key, D), row.asFloat);
        }
        EXPECT_EQ(d.GetString(row.key), row.asString);
        EXPECT_EQ(d.GetColor(row.key), row.asColor);
        EXPECT_EQ(d.GetArray(row.key).has_value(), row.hasArray);
        EXPECT_EQ(d.GetDictionary(row.key).has_value(), row.hasDictionary);
    }
    // The errors are the specific ones a loader can tell apart.
    EXPECT_THROW(d.GetFloat("word", 0), JSON::FormatError);
    // Text that is no number is a format error; a container can't be a number at all, so it is an
    // invalid cast.
    EXPECT_THROW(d.GetFloat("object", 0), JSON::InvalidCastError);
    EXPECT_THROW(d.GetFloat("array", 0), JSON::InvalidCastError);
}

// ContainsKey is what tells a stored null from an absent key, because the getters answer both
// alike.
TEST(JSON, NullValuedKeyIsPresentButReadsAsMissing) {
    JSON::Dictionary d = Parse(Document);
    EXPECT_TRUE(d.ContainsKey("null"));
    EXPECT_FALSE(d.ContainsKey("absent"));
    EXPECT_TRUE(d.Item("null").IsNull());
    EXPECT_EQ(d.Item("null").GetKind(), JSON::Kind::Null);
}

TEST(JSON, IntegersAndFloatsStayApart) {
    JSON::Dictionary d = Parse(R"({"i": 3, "f": 3.0, "e": 1e3, "ef": 1.5e3, "neg": -0, "small": 1e-2})");
    EXPECT_EQ(d.Item("i").GetKind(), JSON::Kind::Integer);
    EXPECT_EQ(d.Item("f").GetKind(), JSON::Kind::Float);
    // The 42 is the default coming back, which shows that 3.0 was not narrowed to 3.
    EXPECT_EQ(d.GetInt("f", 42), 42);
    EXPECT_EQ(d.GetFloat("i", 0), 3.0f);
    // Without a decimal point a whole value is an integer, exponent or not.
    EXPECT_EQ(d.Item("e").GetKind(), JSON::Kind::Integer);
    EXPECT_EQ(d.GetInt("e", 0), 1000);
    EXPECT_EQ(d.Item("ef").GetKind(), JSON::Kind::Float);
    // The default is 5, so the 0 must have been read from the "-0" in the text.
    EXPECT_EQ(d.GetInt("neg", 5), 0);
    EXPECT_EQ(d.Item("small").GetKind(), JSON::Kind::Float);
    EXPECT_FLOAT_EQ(d.GetFloat("small", 0), 0.01f);
}

// These numbers all fit in 64 bits, so parsing succeeds and the overflow appears only when GetInt
// narrows them. GetFloat has no such limit and reads "big" with rounding.
TEST(JSON, IntOutsideThirtyTwoBitsOverflows) {
    JSON::Dictionary d = Parse(R"({"max": 2147483647, "over": 2147483648, "min": -2147483648, "under": -2147483649,
                                    "big": 9223372036854775807})");
    EXPECT_EQ(d.GetInt("max", 0), 2147483647);
    EXPECT_EQ(d.GetInt("min", 0), std::numeric_limits<int>::min());
    EXPECT_THROW(d.GetInt("over", 0), JSON::OverflowError);
    EXPECT_THROW(d.GetInt("under", 0), JSON::OverflowError);
    EXPECT_THROW(d.GetInt("big", 0), JSON::OverflowError);
    EXPECT_FLOAT_EQ(d.GetFloat("big", 0), 9.223372e18f);
    // A colour component goes through GetInt, so it overflows the same way.
    JSON::Dictionary c = Parse(R"({"c": [4294967296, 0, 0]})");
    // 4294967296 is 2 to the 32nd, whose low 32 bits are zero; silent narrowing would turn it into
    // a valid-looking 0.
    EXPECT_THROW(c.GetColor("c"), JSON::OverflowError);
}

// The integers lie one past either end of the signed 64-bit range, and 1e400 is past the largest
// double. One such number costs the whole text its value, not just its own key.
TEST(JSON, NumbersBeyondSixtyFourBitsAreLoggedAndGiveNoValue) {
    for (const char* text : {R"({"a": 9223372036854775808})", R"([-9223372036854775809])", R"({"a": 1e400})",
                             R"([123456789012345678901234567890])"}) {
        SCOPED_TRACE(text);
        LogCapture log;
        EXPECT_TRUE(JSON::LoadFromString(text).IsNull());
        EXPECT_TRUE(log->Contains(std::string("JSON.LoadFromString: Unable to parse JSON '") + text + "'"));
    }
    // The logged text is bounded.
    LogCapture log;
    // White space is legal inside the array, so only the number at the end makes this long text
    // fail.
    std::string longText = "[" + std::string(1000, ' ') + "99999999999999999999]";
    EXPECT_TRUE(JSON::LoadFromString(longText).IsNull());
    ASSERT_EQ(log->Texts().size(), 1u);
    // The 100 leaves room for the fixed words around the quoted text.
    EXPECT_LT(log->Texts()[0].size(), JSON::MaxLoggedTextBytes + 100);
}

// Components keep their low eight bits: 300 becomes 44, -1 becomes 255 and 256 becomes 0. Items
// that are no integers count as 0, and alpha is 255 when only three are given.
TEST(JSON, Colours) {
    JSON::Dictionary d = Parse(R"({"wrap": [300, 0, 0], "two": [10, 20], "five": [1, 2, 3, 4, 5], "rgba": [1, 2, 3, 4],
                                    "low": [-1, 256, 511], "mixed": ["a", 1.5, 2], "object": {"r": 1}})");
    EXPECT_EQ(d.GetColor("wrap"), Color32(44, 0, 0, 255));
    EXPECT_EQ(d.GetColor("two"), White);
    EXPECT_EQ(d.GetColor("five"), White);
    EXPECT_EQ(d.GetColor("rgba"), Color32(1, 2, 3, 4));
    EXPECT_EQ(d.GetColor("low"), Color32(255, 0, 255, 255));
    EXPECT_EQ(d.GetColor("mixed"), Color32(0, 0, 2, 255));
    EXPECT_EQ(d.GetColor("object"), White);
    EXPECT_EQ(d.GetColor("absent"), White);
}

// Accepts forms that JSON itself refuses, such as "+4" and ".25", and surrounding white space. Too
// small a number becomes 0 and too large a one infinity, yet infinity and NaN spelled as words are
// refused.
TEST(JSON, FloatTextsReadInTheCNumberFormat) {
    struct Case {
        const char* text;
        float value;
    };
    for (const Case& c : {Case{"2.5", 2.5f}, Case{" -0.5\t", -0.5f}, Case{"+4", 4.0f}, Case{".25", 0.25f},
                          Case{"1e2", 100.0f}, Case{"1e-50", 0.0f}}) {
        EXPECT_EQ(JSON::ParseFloat(c.text), c.value) << c.text;
    }
    EXPECT_TRUE(std::isinf(JSON::ParseFloat("1e39")));
    for (const char* bad : {"", " ", "abc", "2,5", "1e", "nan", "inf", "-infinity", "0x10", "1 2", "--1"}) {
        EXPECT_THROW(JSON::ParseFloat(bad), JSON::FormatError) << bad;
    }
}

TEST(JSON, NumbersParseWhateverTheProcessLocale) {
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because a later setlocale call may overwrite the string the pointer refers to.
    std::string saved = previous ? previous : "C";
    const char* commaLocales[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"};
    bool switched = false;
    for (const char* name : commaLocales) {
        if (std::setlocale(LC_NUMERIC, name)) {
            switched = true;
            break;
        }
    }
    // A failed setlocale leaves the locale as it was, so there is nothing to restore before
    // skipping.
    if (!switched) {
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    }
    JSON::Dictionary d = Parse(R"({"f": 2.5, "s": "1.25"})");
    float f = d.GetFloat("f", 0);
    float s = d.GetFloat("s", 0);
    // Both values are read while the comma locale is active; the old locale returns before they
    // are compared.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(f, 2.5f);
    EXPECT_EQ(s, 1.25f);
}

TEST(JSON, Arrays) {
    JSON::Array a = JSON::ToArray(JSON::LoadFromString(R"([true, 5, 1.5, "x", [1], {"k": 2}, null])")).value();
    EXPECT_EQ(a.Count(), 7);
    EXPECT_TRUE(a.GetBool(0));
    EXPECT_EQ(a.GetInt(1), 5);
    EXPECT_EQ(a.GetInt(2), 0); // a float is no int: the default 0
    EXPECT_EQ(a.GetFloat(2), 1.5f);
    EXPECT_EQ(a.GetString(3), std::optional<std::string>("x"));
    EXPECT_EQ(a.GetArray(4)->GetInt(0), 1);
    EXPECT_EQ(a.GetDictionary(5)->GetInt("k", 0), 2);
    EXPECT_TRUE(a.Item(6).IsNull());
    EXPECT_THROW(a.Item(7), JSON::IndexError);
    // Negative indexes raise the same error as those past the end; they don't count from the back.
    EXPECT_THROW(a.Item(-1), JSON::IndexError);
}

TEST(JSON, WrappersShareTheTree) {
    JSON::Dictionary d = Parse(R"({"inner": {"list": [1, 2]}})");
    JSON::Dictionary first = d.GetDictionary("inner").value();
    JSON::Dictionary second = d.GetDictionary("inner").value();
    // Equal addresses show that both wrappers refer to one node and not to copies of it.
    EXPECT_EQ(&first.Raw(), &second.Raw());
    // A wrapper keeps its part of the tree alive after the root wrapper has gone.
    JSON::Array list = [] {
        JSON::Dictionary root = Parse(R"({"inner": {"list": [1, 2]}})");
        return root.GetDictionary("inner")->GetArray("list").value();
    }();
    EXPECT_EQ(list.GetInt(1), 2);
}

TEST(JSON, RepeatedKeysKeepTheFirstPlaceAndTheLastValue) {
    JSON::Dictionary d = Parse(R"({"b": 1, "a": 2, "b": 3})");
    EXPECT_EQ(d.Keys(), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(d.GetInt("b", 0), 3);
    // Past the size where the parser indexes keys, too.
    std::string big = "{";
    // Keys k0 to k39 come round again, so k0 is last written at 80 and k39 at 79. With "end" that
    // makes 41 distinct keys out of 101 entries.
    for (int i = 0; i < 100; ++i) {
        big += "\"k" + std::to_string(i % 40) + "\": " + std::to_string(i) + ",";
    }
    big += "\"end\": 0}";
    JSON::Dictionary many = Parse(big);
    EXPECT_EQ(many.Count(), 41);
    EXPECT_EQ(many.Keys()[0], "k0");
    EXPECT_EQ(many.GetInt("k0", -1), 80);
    EXPECT_EQ(many.GetInt("k39", -1), 79);
}

TEST(JSON, MergeLaysRightOverLeftDeeply) {
    JSON::Dictionary left = Parse(R"({"a": [1, 2], "b": {"x": 1, "y": 2}, "keep": "l"})");
    JSON::Dictionary right = Parse(R"({"a": [3], "b": {"y": 5}, "c": null, "keep2": {"z": true}})");
    // Dumps taken beforehand let the test show that merging changed neither input.
    std::string leftBefore = left.Raw().dump();
    std::string rightBefore = right.Raw().dump();

    JSON::Dictionary merged = JSON::Dictionary::Merge(left, right);
    // Objects merge key by key, but arrays are replaced whole. Keys of the left keep their place,
    // and new ones from the right follow in their own order.
    EXPECT_EQ(merged.Raw().dump(), R"({"a":[3],"b":{"x":1,"y":5},"keep":"l","c":null,"keep2":{"z":true}})");
    EXPECT_EQ(left.Raw().dump(), leftBefore);
    EXPECT_EQ(right.Raw().dump(), rightBefore);
    // The merge is a copy: nothing in it is shared with the inputs.
    EXPECT_NE(&merged.GetDictionary("keep2")->Raw(), &right.GetDictionary("keep2")->Raw());

    // A null on the right replaces an object on the left; an object on the right replaces a scalar.
    JSON::Dictionary replaced =
        JSON::Dictionary::Merge(Parse(R"({"o": {"x": 1}, "s": 2})"), Parse(R"({"o": null, "s": {"y": 1}})"));
    EXPECT_EQ(replaced.Raw().dump(), R"({"o":null,"s":{"y":1}})");
}

TEST(JSON, LoadReadsResourcesAndTxtFiles) {
    namespace fs = std::filesystem;
    // The process id keeps test programs running at the same time out of each other's directories.
    fs::path root = fs::temp_directory_path() / ("quelmir-json-" + std::to_string(::getpid()));
    fs::create_directories(root / "Trains");
    // Each stream is a temporary, closed at the end of its statement, so the file is complete
    // before anything loads it.
    std::ofstream(root / "Trains" / "default.json") << R"({"name": "default"})";
    std::ofstream(root / "Trains" / "broken.json") << R"({"name": )";
    std::ofstream(root / "notes.txt") << R"([1, 2])";
    std::string savedRoot = Engine::Get().GetResources().Root();
    Engine::Get().GetResources().SetRoot(root.string());

    EXPECT_EQ(JSON::ToDictionary(JSON::Load("Trains/default"))->GetString("name"),
              std::optional<std::string>("default"));
    // A resource that is missing or broken gives a null Value, whereas a missing .txt file given
    // by its full path raises FileError.
    EXPECT_TRUE(JSON::Load("Trains/missing").IsNull());
    EXPECT_TRUE(JSON::Load("Trains/broken").IsNull());
    EXPECT_TRUE(JSON::Load("../outside").IsNull());
    EXPECT_EQ(JSON::ToArray(JSON::Load((root / "notes.txt").string()))->Count(), 2);
    EXPECT_THROW(JSON::Load((root / "absent.txt").string()), JSON::FileError);

    // The root belongs to the shared engine, so leaving it changed would send later tests to a
    // deleted directory.
    Engine::Get().GetResources().SetRoot(savedRoot);
    fs::remove_all(root);
}

// A quiet load says why a text gave no value, without logging it.
TEST(JSON, QuietLoadSaysWhyATextGaveNoValue) {
    using Failure = JSON::ParseFailure;
    // The run of open brackets is also unclosed, but the depth limit is reached first, so TooDeep
    // is expected and not Syntax.
    const std::pair<std::string, Failure> cases[] = {
        {R"({"a": [1, 2.5]})", Failure::None},
        {R"({"a": })", Failure::Syntax},
        {"", Failure::Syntax},
        {std::string(JSON::MaxDepth + 1, '['), Failure::TooDeep},
        {R"({"a": 9223372036854775808})", Failure::Overflow},
        {R"([1e400])", Failure::Overflow},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        LogCapture log;
        // Starts as a failure so that the well-formed row proves the call writes None on success.
        Failure failure = Failure::Syntax;
        EXPECT_EQ(JSON::LoadFromStringQuietly(text, failure).IsNull(), expected != Failure::None);
        EXPECT_EQ(failure, expected);
        EXPECT_TRUE(log->Texts().empty());
    }
}

TEST(JSON, NestingIsBounded) {
    auto nested = [](int depth) {
        return std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']');
    };
    EXPECT_FALSE(JSON::LoadFromString(nested(JSON::MaxDepth)).IsNull());
    EXPECT_TRUE(JSON::LoadFromString(nested(JSON::MaxDepth + 1)).IsNull());
    // A parser that recursed once per bracket without a limit could exhaust the stack here; the
    // loop below does the same with objects.
    EXPECT_TRUE(JSON::LoadFromString(std::string(1'000'000, '[')).IsNull());
    std::string objects;
    for (int i = 0; i < 100'000; ++i) {
        objects += "{\"a\":";
    }
    EXPECT_TRUE(JSON::LoadFromString(objects).IsNull());
}

// Mutates valid and odd seeds at random. A text may parse or give no value, and getters may raise
// JSON::Error, but a crash or another exception fails the test.
TEST(JSON, AnyBytesParseOrGiveNoValue) {
    const std::string seeds[] = {
        Document,
        R"({"a": [1, 2.5, "x\u00e9", {"b": null}], "c": -1e3})",
        R"(["\ud800", "\\", "\"", 1e-400])",
        "\xEF\xBB\xBF{\"bom\": 1}",
    };
    std::mt19937 random(1234);
    // Drawn as int and cast later, because the standard does not allow character types in this
    // distribution.
    std::uniform_int_distribution<int> byte(0, 255);
    int parsed = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string text = seeds[static_cast<std::size_t>(round) % std::size(seeds)];
        int edits = 1 + round % 6;
        for (int e = 0; e < edits; ++e) {
            // The position may equal the size, which lets an insertion append; erasing and
            // overwriting must therefore check it first.
            std::size_t at = static_cast<std::size_t>(random()) % (text.size() + 1);
            switch (random() % 3) {
            case 0:
                text.insert(at, 1, static_cast<char>(byte(random)));
                break;
            case 1:
                if (at < text.size()) {
                    text.erase(at, 1);
                }
                break;
            default:
                if (at < text.size()) {
                    text[at] = static_cast<char>(byte(random));
                }
                break;
            }
        }
        JSON::Value value = JSON::LoadFromString(text);
        if (std::optional<JSON::Dictionary> d = JSON::ToDictionary(value)) {
            ++parsed;
            for (const std::string& key : d->Keys()) {
                try {
                    (void)d->GetInt(key, 0);
                    (void)d->GetFloat(key, 0);
                    (void)d->GetColor(key);
                } catch (const JSON::Error&) {
                }
            }
        }
    }
    // Makes sure that some mutated texts still reached the getters; otherwise the loop could pass
    // without testing them.
    EXPECT_GT(parsed, 0);
}
