// Cloud file names and stored bytes: which names each kind of record claims (and which it refuses), how stored JSON
// is decoded, and that a record only ever reaches the profile through the handler of its own kind.

#include "platform/storage/StorableTypeHandlers.h"
#include "save/CloudRecords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Carries a kind and two plain settings but no payload, so the tests can tell which handler took a
// record and nothing about its content.
class FakeRecord final : public StorableRecord {
public:
    explicit FakeRecord(StorableType type) : kind(type) {}
    StorableType Type() const override { return kind; }
    std::int64_t UtcTimestamp() const override { return ticks; }
    void SetUtcTimestamp(std::int64_t value) override { ticks = value; }
    bool IsAuthoritative() const override { return authoritative; }
    void SetIsAuthoritative(bool value) override { authoritative = value; }

    StorableType kind;
    std::int64_t ticks = 0;
    bool authoritative = false;
};

// Records every call the handlers make on the profile.
class RecordingRecords final : public ICloudRecords {
public:
    // Logs the number of top-level keys, so a decoded {} leaves "profile 0". The entry also proves
    // that decoding succeeded, since a dictionary has to exist before this call can be made.
    std::unique_ptr<StorableRecord> ProfileFromJson(const JSON::Dictionary& json) override {
        calls.push_back("profile " + std::to_string(json.Keys().size()));
        return std::make_unique<FakeRecord>(StorableType::ProfileData);
    }
    // The call is logged before the empty check, so an empty span leaves "archive 0" as well as
    // giving null.
    std::unique_ptr<StorableRecord> GameArchiveFromBytes(std::span<const std::uint8_t> data) override {
        calls.push_back("archive " + std::to_string(data.size()));
        return data.empty() ? nullptr : std::make_unique<FakeRecord>(StorableType::GameArchive);
    }
    // Accepts a record of whatever kind and returns true. A false result for a wrong kind further
    // down must therefore come from the handler.
    bool MergeCloudProfile(StorableRecord&) override {
        calls.push_back("merge");
        return true;
    }
    // Takes ownership and lets the record die on return; just the fact of the call is kept.
    void AddSavedGame(std::unique_ptr<StorableRecord>) override { calls.push_back("add"); }
    void RemoveSavedGame(const std::string& deviceId) override { calls.push_back("remove " + deviceId); }

    std::vector<std::string> calls;
};

// Taking int lets character literals and values such as 0xFF stand side by side in one list; each
// is then narrowed to a single byte.
std::vector<std::uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<std::uint8_t> bytes;
    for (int v : values) {
        bytes.push_back(static_cast<std::uint8_t>(v));
    }
    return bytes;
}

} // namespace

TEST(StorableTypeHandlers, FileNamesOfBothKinds) {
    RecordingRecords records;
    // The true switches cloud saved games on; with false, as in the next test, the archive lookup
    // gives null.
    const StorableTypeHandlerRegistry registry(records, true);
    IStorableTypeHandler* profile = registry.GetHandlerForType(StorableType::ProfileData);
    IStorableTypeHandler* archive = registry.GetHandlerForType(StorableType::GameArchive);
    // The two pointers are dereferenced just below, so a missing handler must end the test here
    // instead of crashing it.
    ASSERT_NE(profile, nullptr);
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(profile->GetFilename("default", "default"), "profile_default.json");
    EXPECT_EQ(archive->GetFilename("default", "default"), "gameArchive_default_default.dat");
    EXPECT_EQ(archive->GetFilename("player", "dev"), "gameArchive_dev_player.dat") << "the device id comes first";

    struct Case {
        const char* name;
        // Compared by address with the two handlers fetched above, so a name claimed by the wrong
        // kind fails as surely as one that is not claimed.
        IStorableTypeHandler* handler; // nullptr: no handler claims it
        const char* player;            // nullptr: no id
        const char* device;
    };
    // A profile id is whatever stands between "profile_" and ".json", underscores included, so
    // "a_b" is one player. An archive name must split at exactly one underscore after its prefix:
    // "dev_player" gives device dev and player player, while "devplayer" and "a_b_c" are refused.
    // An empty device is accepted, an empty player is not, and letter case counts in both prefix
    // and extension.
    const Case cases[] = {
        {"profile_default.json", profile, "default", nullptr},
        {"profile_.json", nullptr, nullptr, nullptr},
        {"profile_default.JSON", nullptr, nullptr, nullptr},
        {"Profile_default.json", nullptr, nullptr, nullptr},
        {"profile_a_b.json", profile, "a_b", nullptr},
        {"gameArchive_dev_player.dat", archive, "player", "dev"},
        {"gameArchive_devplayer.dat", nullptr, nullptr, nullptr},
        {"gameArchive_a_b_c.dat", nullptr, nullptr, nullptr},
        {"gameArchive__pl.dat", archive, "pl", ""},
        {"gameArchive_a_.dat", nullptr, nullptr, nullptr},
        {"gameArchive_a_b.json", nullptr, nullptr, nullptr},
        {"profile_x_y.dat", nullptr, nullptr, nullptr},
        {"", nullptr, nullptr, nullptr},
        // Names the cloud reports are later used as paths in the cache folder: none may leave it.
        {"profile_../../etc/passwd.json", nullptr, nullptr, nullptr},
        {"profile_a/b.json", nullptr, nullptr, nullptr},
        {"profile_a\\b.json", nullptr, nullptr, nullptr},
        {"profile_...json", nullptr, nullptr, nullptr},
        {"gameArchive_.._x.dat", nullptr, nullptr, nullptr},
        {"gameArchive_a/b_c.dat", nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled beforehand so that a refusal has to clear both ids; with empty optionals, a
        // lookup that left its outputs untouched would pass unseen.
        std::optional<std::string> player = "stale";
        std::optional<std::string> device = "stale";
        EXPECT_EQ(registry.GetHandlerForFilename(c.name, player, device), c.handler);
        EXPECT_EQ(player, c.player ? std::optional<std::string>(c.player) : std::nullopt);
        // A null in the table means no id at all, while "" means an id that is present but empty.
        // "gameArchive__pl.dat" needs the difference: its device is the empty string, not nullopt.
        EXPECT_EQ(device, c.device ? std::optional<std::string>(c.device) : std::nullopt);
        EXPECT_EQ(registry.IsFilenameRecognized(c.name), c.handler != nullptr);
    }
    // The length is passed because the plain constructor would stop at the NUL and keep just
    // "profile_a". The count is 8 for "profile_", 3 for a, NUL and b, and 5 for ".json", which
    // makes 16. The table cannot hold this name, as its names are C strings.
    const std::string withNul("profile_a\0b.json", 16);
    EXPECT_FALSE(registry.IsFilenameRecognized(withNul));
}

TEST(StorableTypeHandlers, WithoutCloudSavedGamesOnlyTheProfileIsKnown) {
    RecordingRecords records;
    const StorableTypeHandlerRegistry registry(records, false);
    EXPECT_EQ(registry.GetHandlerForType(StorableType::GameArchive), nullptr);
    std::optional<std::string> player = "stale";
    std::optional<std::string> device = "stale";
    // The name is well formed and would be claimed with saved games on; here it finds no handler,
    // and the stale ids must still be cleared.
    EXPECT_EQ(registry.GetHandlerForFilename("gameArchive_x_y.dat", player, device), nullptr);
    EXPECT_EQ(player, std::nullopt);
    EXPECT_EQ(device, std::nullopt);
    EXPECT_TRUE(registry.IsFilenameRecognized("profile_default.json"));
}

TEST(StorableTypeHandlers, RegisteringAgainKeepsTheOrder) {
    RecordingRecords records;
    StorableTypeHandlerRegistry registry;
    // The local pointer keeps this handler alive to the end of the test, so the replacement cannot
    // be given the same address and the comparisons below stay meaningful.
    auto first = std::make_shared<GameArchiveStorableTypeHandler>(records);
    auto second = std::make_shared<ProfileDataStorableTypeHandler>(records);
    registry.RegisterHandler(StorableType::GameArchive, first);
    registry.RegisterHandler(StorableType::ProfileData, second);
    auto replacement = std::make_shared<GameArchiveStorableTypeHandler>(records);
    // A second registration for a type takes the place of the first: lookups by type and by file
    // name must both give the replacement, and the profile handler must stay as it was.
    registry.RegisterHandler(StorableType::GameArchive, replacement);
    EXPECT_EQ(registry.GetHandlerForType(StorableType::GameArchive), replacement.get());
    EXPECT_EQ(registry.GetHandlerForStorable(FakeRecord(StorableType::ProfileData)), second.get());
    std::optional<std::string> player;
    std::optional<std::string> device;
    EXPECT_EQ(registry.GetHandlerForFilename("gameArchive_d_p.dat", player, device), replacement.get());
}

TEST(StorableTypeHandlers, StoredJsonDecoding) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        // Zero and -1 are different answers: {} decodes to a dictionary without keys, while a
        // refusal gives no dictionary.
        int keys; // -1: no dictionary
    };
    // The encoding is told from the bytes: FF FE, FE FF and EF BB BF are marks, and without one 7B
    // 00 reads as UTF-16 LE and 7B 7D as UTF-8. A mark with nothing after it is refused, and so is
    // a root that is not an object. Five bytes of UTF-16 are two units and a half, which is
    // refused, not cut. Broken text inside a string does not cost the document: both such rows
    // still give one key.
    const std::vector<Case> cases = {
        {"nothing", {}, -1},
        {"one byte", Bytes({'{'}), -1},
        {"UTF-16 LE mark alone", Bytes({0xFF, 0xFE}), -1},
        {"UTF-16 BE mark alone", Bytes({0xFE, 0xFF}), -1},
        {"UTF-8 mark alone", Bytes({0xEF, 0xBB, 0xBF}), -1},
        {"UTF-16 LE {} without mark", Bytes({'{', 0, '}', 0}), 0},
        {"UTF-16 LE {} after mark", Bytes({0xFF, 0xFE, '{', 0, '}', 0}), 0},
        {"UTF-16 BE {} after mark", Bytes({0xFE, 0xFF, 0, '{', 0, '}'}), 0},
        {"UTF-8 {}", Bytes({'{', '}'}), 0},
        {"UTF-8 {} after mark", Bytes({0xEF, 0xBB, 0xBF, '{', '}'}), 0},
        {"UTF-8 object", Bytes({'{', '"', 'a', '"', ':', '1', '}'}), 1},
        {"UTF-16 LE object", Bytes({'{', 0, '"', 0, 'a', 0, '"', 0, ':', 0, '1', 0, '}', 0}), 1},
        {"array root", Bytes({'[', ']'}), -1},
        {"UTF-16 LE array root", Bytes({'[', 0, ']', 0}), -1},
        {"single value", Bytes({'4', '2'}), -1},
        {"not JSON", Bytes({'{', 'x'}), -1},
        {"odd UTF-16 length", Bytes({'{', 0, '}', 0, 0x20}), -1},
        {"lone surrogate in a string", Bytes({'{', 0, '"', 0, 0x00, 0xD8, '"', 0, ':', 0, '1', 0, '}', 0}), 1},
        {"bad UTF-8 in a string", Bytes({'{', '"', 0xC3, '"', ':', '1', '}'}), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<JSON::Dictionary> json = StorableUtilities::LoadJson(c.bytes);
        if (c.keys < 0) {
            EXPECT_FALSE(json.has_value());
        } else {
            // Stops before the empty optional would be dereferenced on the next line.
            ASSERT_TRUE(json.has_value());
            EXPECT_EQ(static_cast<int>(json->Keys().size()), c.keys);
        }
    }
    // A replaced code unit still decodes as text: the key is U+FFFD.
    std::optional<JSON::Dictionary> replaced =
        StorableUtilities::LoadJson(Bytes({'{', '"', 0xC3, '"', ':', '1', '}'}));
    ASSERT_TRUE(replaced);
    // C3 opens a two-byte sequence, but the closing quote follows. That quote must not be
    // swallowed as the second byte, or the key would run on into the rest of the text. The lone
    // byte becomes the three bytes EF BF BD.
    EXPECT_TRUE(replaced->ContainsKey("\xEF\xBF\xBD"));
}

TEST(StorableTypeHandlers, RecordsReachTheProfileOnlyThroughTheirOwnHandler) {
    RecordingRecords records;
    ProfileDataStorableTypeHandler profile(records);
    GameArchiveStorableTypeHandler archive(records);

    // One byte is too short to decode, so Load gives null and leaves the recorder alone.
    EXPECT_EQ(profile.Load(Bytes({'['})), nullptr);
    EXPECT_TRUE(records.calls.empty()) << "bytes that do not decode never reach the profile";
    ASSERT_NE(profile.Load(Bytes({'{', 0, '}', 0})), nullptr);
    EXPECT_EQ(records.calls, std::vector<std::string>{"profile 0"});
    // Drops the entry of the load, so that the emptiness check below speaks for the four refusals
    // alone.
    records.calls.clear();

    EXPECT_FALSE(profile.ProcessLoadedStorable(std::make_unique<FakeRecord>(StorableType::GameArchive), "p", {}));
    EXPECT_FALSE(profile.ProcessLoadedStorable(nullptr, "p", {}));
    EXPECT_FALSE(archive.ProcessLoadedStorable(std::make_unique<FakeRecord>(StorableType::ProfileData), "p", "d"));
    EXPECT_FALSE(archive.ProcessLoadedStorable(nullptr, "p", "d"));
    EXPECT_TRUE(records.calls.empty());

    EXPECT_TRUE(profile.ProcessLoadedStorable(std::make_unique<FakeRecord>(StorableType::ProfileData), "p", {}));
    EXPECT_TRUE(archive.ProcessLoadedStorable(std::make_unique<FakeRecord>(StorableType::GameArchive), "p", "d"));
    // Passes through without an entry: a profile deletion asks nothing of the records, which is
    // why the list below has three entries and not four.
    profile.ProcessDeletedStorable("p", {});
    // The entry carries the device id, "phone", and not the player "p": a saved game is removed by
    // the device it came from.
    archive.ProcessDeletedStorable("p", "phone");
    EXPECT_EQ(records.calls, (std::vector<std::string>{"merge", "add", "remove phone"}));
}

TEST(StorableTypeHandlers, TheSaveLayerDecodesItsRecords) {
    // The save layer's own implementation stands in for the recorder here. It is declared before
    // the handlers built on it, so it is destroyed after them.
    ProfileCloudRecords records;
    ProfileDataStorableTypeHandler profile(records);
    GameArchiveStorableTypeHandler archive(records);
    std::unique_ptr<StorableRecord> loaded = profile.Load(Bytes({'{', 0, '}', 0}));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->Type(), StorableType::ProfileData);
    EXPECT_EQ(archive.Load(Bytes({1, 2, 3})), nullptr) << "a truncated saved game does not read";
    // Unlike the recorder, this implementation checks the kind itself. The temporary pointer lives
    // to the end of the full expression, so the reference stays valid during the call.
    EXPECT_FALSE(records.MergeCloudProfile(*std::make_unique<FakeRecord>(StorableType::GameArchive)));
}
