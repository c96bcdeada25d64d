// Record readers and the JSON parser fed with random and mutated bytes: whatever the input, a reader returns a
// record or nothing, never crashes, never reads out of bounds (the sanitizers watch) and never hangs.

#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"
#include "base/JSON.h"
#include "content/CircadianColor.h"
#include "content/CityAreaDefinition.h"
#include "content/LineDefinition.h"
#include "content/LinkStopDefinition.h"
#include "content/ObstacleDefinition.h"
#include "content/ScheduleDefinition.h"
#include "content/StationDefinition.h"
#include "content/StationSpawnDefinition.h"
#include "content/UpgradeDefinition.h"
#include "framework/FGeo.h"
#include "framework/FPath.h"
#include "math/Triangle.h"

#include <functional>
#include <gtest/gtest.h>
#include <random>

namespace {

// The readers return optionals or pointers; wrapping each in a function that returns bool lets one
// loop drive them all.
struct Reader {
    const char* name;
    std::function<bool(BinaryReader&)> read; // true when a record came back
};

// The readers draw from one random sequence in this order, so adding or moving an entry changes
// the bytes that the later ones receive.
std::vector<Reader> Readers() {
    return {
        {"Triangle", [](BinaryReader& r) { return Triangle::FromStream(r).has_value(); }},
        {"CircadianColor", [](BinaryReader& r) { return CircadianColor::FromStream(r).has_value(); }},
        {"FGeo", [](BinaryReader& r) { return FGeo::FromStream(r) != nullptr; }},
        {"FPath", [](BinaryReader& r) { return FPath::FromStream(r) != nullptr; }},
        {"StationDefinition", [](BinaryReader& r) { return StationDefinition::FromStream(r).has_value(); }},
        {"LinkStopDefinition", [](BinaryReader& r) { return LinkStopDefinition::FromStream(r).has_value(); }},
        {"LineDefinition", [](BinaryReader& r) { return LineDefinition::FromStream(r).has_value(); }},
        {"UpgradeDefinition", [](BinaryReader& r) { return UpgradeDefinition::FromStream(r).has_value(); }},
        {"StationSpawnDefinition", [](BinaryReader& r) { return StationSpawnDefinition::FromStream(r).has_value(); }},
        {"ScheduleDefinition", [](BinaryReader& r) { return ScheduleDefinition::FromStream(r).has_value(); }},
        {"CityAreaDefinition", [](BinaryReader& r) { return CityAreaDefinition::FromStream(r) != nullptr; }},
        {"ObstacleDefinition", [](BinaryReader& r) { return ObstacleDefinition::FromStream(r, nullptr) != nullptr; }},
    };
}

// Bytes that look like records: small counts and flags most of the time, so that readers get deep.
std::vector<std::uint8_t> PlausibleBytes(std::mt19937& rng, std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    std::uniform_int_distribution<int> pick(0, 9);
    std::uniform_int_distribution<int> any(0, 255);
    for (std::size_t i = 0; i < size; i += 4) {
        int kind = pick(rng);
        // Half of the words are small numbers from 0 to 9, a fifth are the bit pattern of 1.0f, a
        // tenth are zero, and the last fifth are replaced below.
        std::uint32_t word = kind < 5 ? static_cast<std::uint32_t>(pick(rng)) : (kind < 7 ? 0x3f800000u : 0u);
        if (kind >= 8) {
            // Only the lowest and highest bytes are random. A high byte of 128 or more sets the
            // sign bit, which makes a negative count, and smaller ones often give a huge count.
            word = static_cast<std::uint32_t>(any(rng)) | (static_cast<std::uint32_t>(any(rng)) << 24);
        }
        // The second condition cuts the last word short when the size is not a multiple of four:
        // with 6 bytes, the second word writes only two.
        for (std::size_t b = 0; b < 4 && i + b < size; ++b) {
            bytes[i + b] = static_cast<std::uint8_t>(word >> (8 * b));
        }
    }
    return bytes;
}

} // namespace

TEST(RandomBytes, RecordReadersNeverCrashOrOverread) {
    // A fixed seed lets a failure be repeated with the same standard library.
    std::mt19937 rng(20261226);
    // Size 0 is included, so the readers also meet empty input.
    std::uniform_int_distribution<int> sizes(0, 160);
    for (const auto& reader : Readers()) {
        for (int round = 0; round < 1500; ++round) {
            std::vector<std::uint8_t> bytes = PlausibleBytes(rng, static_cast<std::size_t>(sizes(rng)));
            BinaryReader r(bytes);
            bool gotRecord = reader.read(r);
            EXPECT_LE(r.Position(), bytes.size()) << reader.name;
            if (gotRecord) {
                // The rule is checked one way only: a returned record means that no read failed.
                // Bytes left over after a record are allowed.
                EXPECT_TRUE(r.Ok()) << reader.name;
            }
        }
    }
}

TEST(RandomBytes, JsonParserGivesNothingOnDamagedText) {
    const std::string good = R"({"id": "x", "n": [1, 2.5, -3e2, {"deep": [true, false, null]}], "s": "\u00e9\n"})";
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> byte(0, 255);
    int parsed = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string text = good;
        int edits = 1 + round % 4;
        for (int e = 0; e < edits; ++e) {
            // The text must not be empty here, because a remainder by zero is undefined. The
            // refill at the end of the loop guarantees that for the next edit.
            std::size_t at = static_cast<std::size_t>(rng() % text.size());
            switch (rng() % 3) {
            case 0:
                text[at] = static_cast<char>(byte(rng));
                break;
            case 1:
                // Erasing up to four characters near the end is fine, as std::string stops at its
                // last character.
                text.erase(at, 1 + rng() % 4);
                break;
            default:
                // The literal has ten characters, so the index stays below its terminating zero.
                text.insert(at, 1, "{}[],:\"0e-"[rng() % 10]);
                break;
            }
            if (text.empty()) {
                text = "[";
            }
        }
        JSON::Value v = JSON::LoadFromString(text);
        parsed += v.IsNull() ? 0 : 1;
    }
    EXPECT_GT(parsed, 0); // some edits keep the text valid
    // Deep nesting is refused rather than recursed into.
    EXPECT_TRUE(JSON::LoadFromString(std::string(100000, '[')).IsNull());
    // These brackets are balanced, so only their depth can be the reason for refusal; the unclosed
    // run above would be invalid at any depth.
    EXPECT_TRUE(JSON::LoadFromString(std::string(5000, '[') + std::string(5000, ']')).IsNull());
}
