/*
 * Turns a saved game into its byte record and back. Writing builds the body field by field in a
 * private buffer, puts version and length in front, reads the result back through the same parser
 * that loads a save, and only then hands the bytes to the caller's writer. Reading takes the
 * fields in the same order, skipping those an older version lacks, and a value out of bounds marks
 * the reader as failed so that the next Ok() test refuses the record. The two must therefore
 * change together, and a new layout needs a new version number.
 */
#include "save/GameArchive.h"

#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"
#include "base/Debug.h"
#include "content/CityDatabase.h"
#include "engine/Engine.h"
#include "save/DeviceProfileData.h"
#include "save/RecordChecks.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

namespace {

// Version and length come before the body.
constexpr std::size_t HeaderBytes = 4 + 8;

// Any negative expiry becomes -1, the lowest value FromStream accepts, so -500 still gives a
// readable record. The comparison is made in 64 bits before narrowing: 2147483648 is stored as
// 2147483647 instead of wrapping to a negative number.
std::int32_t ExpiryOnDisk(std::int64_t expiry) {
    if (expiry < 0) {
        return static_cast<std::int32_t>(GameArchive::NoDailyChallenge);
    }
    return static_cast<std::int32_t>(std::min<std::int64_t>(expiry, std::numeric_limits<std::int32_t>::max()));
}

} // namespace

std::uint64_t GameArchive::InstanceSerial::Next() {
    static std::atomic<std::uint64_t> next{1};
    // Relaxed order is enough because only the uniqueness of the number matters, and fetch_add
    // gives that even when records are made on several threads.
    return next.fetch_add(1, std::memory_order_relaxed);
}

// FromStream builds its record through this constructor too and then overwrites all three values,
// so loading a save, and the read-back in ToStream, also needs the engine's screen.
GameArchive::GameArchive()
    : utcTimestamp(ProfileTime::UtcNow()), deviceId(Device::Id()), deviceModel(Engine::Get().Screen().DeviceModel()) {}

GameArchive::RestrictedAssetTable GameArchive::FreshMinimum() {
    RestrictedAssetTable table;
    for (auto& row : table) {
        row.fill(NoMinimum);
    }
    return table;
}

void GameArchive::WriteRestrictedAssetArray(BinaryWriter& writer, const RestrictedAssetTable& restrictedAssetCount) {
    // Row by row, 7 x 5 values of 4 bytes make 140 bytes with no count in front. Another type or
    // scope would shift every field after the table, so the sizes are part of the format.
    for (const auto& row : restrictedAssetCount) {
        for (std::int32_t value : row) {
            writer.WriteInt32(value);
        }
    }
}

GameArchive::RestrictedAssetTable GameArchive::ReadRestrictedAssetArray(BinaryReader& reader) {
    RestrictedAssetTable table{};
    for (auto& row : table) {
        for (std::int32_t& value : row) {
            value = reader.ReadInt32();
        }
    }
    return table;
}

bool GameArchive::ToStream(BinaryWriter& writer) const {
    if (!city || !movie || !statistics) {
        return false;
    }
    // The timed-score and asset bounds are the ones FromStream applies. Testing them here refuses
    // an oversized record before a body is built, and keeps the two counts cast below within an
    // int32.
    if (timedScores.size() > static_cast<std::size_t>(MaxTimedScores) ||
        (totalAssets && totalAssets->size() > static_cast<std::size_t>(AssetTypeCount)) ||
        city->StationCount() > CityArchive::MaxStations || city->LineCount() > CityArchive::MaxLines) {
        return false;
    }
    // The body goes to its own buffer first, so that the length is known before the header is written and a
    // refused record leaves the writer as it was.
    BinaryWriter body(4096);
    body.WriteString(ProfileTime::ToText(utcTimestamp));
    body.WriteString(deviceId);
    body.WriteString(deviceModel);
    body.WriteInt32(static_cast<std::int32_t>(motive));
    body.WriteInt32(static_cast<std::int32_t>(mode));
    body.WriteInt32(ExpiryOnDisk(dailyChallengeExpiry));
    body.WriteBool(isFirstDailyChallengeAttempt);
    city->ToStream(body);
    movie->ToStream(body);
    body.WriteInt32(score);
    body.WriteInt32(peakRollingScore);
    body.WriteInt32(static_cast<std::int32_t>(timedScores.size()));
    for (float time : timedScores) {
        body.WriteSingle(time);
    }
    body.WriteInt32(nextMilestone);
    body.WriteInt32(pendingAssetCount);
    body.WriteInt32(lastWeekAwardsProcessed);
    body.WriteString(nextMapId);
    body.WriteBool(reachedEndZoom);
    body.WriteSingle(zoomStart);
    body.WriteSingle(zoomEnd);
    body.WriteSingle(zoomStartTime);
    body.WriteSingle(zoomEndTime);
    body.WriteSingle(zoomEarlyCoefficient);
    body.WriteSingle(zoomLateCoefficient);
    // The game always has a count for every kind; a record made without them says so with 10 zeros.
    if (totalAssets) {
        body.WriteInt32(static_cast<std::int32_t>(totalAssets->size()));
        for (std::int32_t count : *totalAssets) {
            body.WriteInt32(count);
        }
    } else {
        body.WriteInt32(AssetTypeCount);
        for (int i = 0; i < AssetTypeCount; ++i) {
            body.WriteInt32(0);
        }
    }
    statistics->ToStream(body);
    WriteRestrictedAssetArray(body, restrictedAssetMinimum);
    WriteRestrictedAssetArray(body, restrictedAssetMaximum);
    body.WriteInt32(harmonyIndex);
    body.WriteInt32(bassIndex);
    body.WriteString(activeChallengeAchievementId);
    if (runningState) {
        runningState->ToStream(body);
    } else {
        // FromStream requires this part from version 22 on, so it cannot be left out of a version
        // 23 record.
        RunningStateArchive().ToStream(body);
    }

    BinaryWriter record(HeaderBytes + body.Size());
    record.WriteInt32(Version);
    // The length counts its own header: a body of 5000 bytes is stored as 5012, the distance
    // FromStream measures from the first byte of the version.
    record.WriteInt64(static_cast<std::int64_t>(HeaderBytes + body.Size()));
    record.WriteBytes(body.Bytes().data(), body.Size());
    // Whatever the game holds, nothing is written that the reader would refuse: such a record would be lost at
    // the next start, and the file it replaced with it.
    BinaryReader check(record.Bytes());
    const CityDefinition* definition = city->Definition();
    const std::string ownId = city->DefinitionId();
    // The lookup answers only for the city's own id, with the definition it already holds, so the
    // check does not depend on what CityDatabase contains.
    if (!FromStream(check, [definition, &ownId](std::string_view id) { return id == ownId ? definition : nullptr; })) {
        Veldra::Debug::LogWarning("GameArchive: The record would not read back; it is not written.");
        return false;
    }
    writer.WriteBytes(record.Bytes().data(), record.Size());
    return true;
}

std::unique_ptr<GameArchive> GameArchive::FromStream(BinaryReader& reader) {
    return FromStream(reader,
                      [](std::string_view id) -> const CityDefinition* { return CityDatabase::Instance().Item(id); });
}

std::unique_ptr<GameArchive> GameArchive::FromStream(BinaryReader& reader, const CityArchive::CityLookup& lookup) {
    using Veldra::Debug;
    auto failed = [&reader]() {
        Debug::Log("GameArchive: Failed to load.");
        Debug::Log("The record ends early or holds a malformed value (reading stopped at byte {0}).",
                   static_cast<std::int64_t>(reader.Position()));
        return nullptr;
    };
    // The record may begin anywhere in the stream, so its size is later measured from here: from
    // byte 100 to byte 5112 is 5012.
    const std::size_t start = reader.Position();
    const std::int32_t version = reader.ReadInt32();
    if (!reader.Ok()) {
        return failed();
    }
    if (version < OldestSupportedVersion) {
        Debug::Log("GameArchive: Expected at least version {0}, found {1}.", OldestSupportedVersion, version);
        return nullptr;
    }
    // A later version may have moved or added fields anywhere: read with this layout it would give values that
    // were never written.
    if (version > Version) {
        Debug::Log("GameArchive: Expected at most version {0}, found {1}.", Version, version);
        return nullptr;
    }
    const std::int64_t length = reader.ReadInt64();
    auto archive = std::make_unique<GameArchive>();
    const std::string timestamp = reader.ReadString();
    if (!reader.Ok()) {
        return failed();
    }
    std::string error;
    std::optional<ProfileTime::Ticks> ticks =
        timestamp.empty() ? std::nullopt : ProfileTime::FromText(timestamp, error);
    if (!ticks) {
        Debug::LogWarning("GameArchive: Unable to parse timestamp {0} as binary timestamp.", timestamp);
        return nullptr;
    }
    archive->utcTimestamp = *ticks;
    archive->deviceId = reader.ReadString();
    archive->deviceModel = reader.ReadString();
    const std::int32_t motive = reader.ReadInt32();
    // A bad value does not return at once: the reader is marked as failed, reading goes on, and
    // the Ok() test before the city refuses the record. The cast value then goes no further than
    // this function.
    RecordChecks::InRange(reader, motive, 0, static_cast<std::int32_t>(GameArchiveMotive::AppDeactivated));
    archive->motive = static_cast<GameArchiveMotive>(motive);
    const std::int32_t mode = reader.ReadInt32();
    RecordChecks::InRange(reader, mode, 0, static_cast<std::int32_t>(GameMode::PLAYABLE_COUNT) - 1);
    archive->mode = static_cast<GameMode>(mode);
    archive->dailyChallengeExpiry = reader.ReadInt32();
    RecordChecks::Require(reader, archive->dailyChallengeExpiry >= NoDailyChallenge);
    archive->isFirstDailyChallengeAttempt = reader.ReadBool();
    if (!reader.Ok()) {
        return failed();
    }
    archive->city = CityArchive::FromStream(reader, lookup);
    if (!archive->city || !reader.Ok()) {
        return failed();
    }
    archive->movie = MovieArchive::FromStream(reader);
    if (!archive->movie || !reader.Ok()) {
        return failed();
    }
    archive->score = reader.ReadInt32();
    archive->peakRollingScore = reader.ReadInt32();
    const int timedCount = reader.ReadCount(MaxTimedScores, 4);
    // Read at once (a long game holds tens of thousands), then checked: a score time that is no number
    // refuses the record, as reading them one by one would.
    RecordChecks::ReadSingles(reader, static_cast<std::size_t>(timedCount), archive->timedScores);
    RecordChecks::Require(reader, std::all_of(archive->timedScores.begin(), archive->timedScores.end(),
                                              [](float value) { return std::isfinite(value); }));
    archive->nextMilestone = reader.ReadInt32();
    archive->pendingAssetCount = reader.ReadInt32();
    // Ok() is tested first so that a record that ended early is not reported as owing too many
    // choices.
    if (reader.Ok() && (archive->pendingAssetCount < 0 || archive->pendingAssetCount > MaxPendingAssets)) {
        Debug::Log("GameArchive: {0} pending upgrade choices, more than the {1} a game may owe.",
                   archive->pendingAssetCount, MaxPendingAssets);
        reader.Fail();
    }
    // A version 20 record goes straight from the pending count to the map id; reading a number
    // here would put every later field out of step, so the field keeps its 0.
    if (version > 20) {
        archive->lastWeekAwardsProcessed = reader.ReadInt32();
    }
    archive->nextMapId = reader.ReadString();
    archive->reachedEndZoom = reader.ReadBool();
    archive->zoomStart = RecordChecks::ReadFinite(reader);
    archive->zoomEnd = RecordChecks::ReadFinite(reader);
    archive->zoomStartTime = RecordChecks::ReadFinite(reader);
    archive->zoomEndTime = RecordChecks::ReadFinite(reader);
    archive->zoomEarlyCoefficient = RecordChecks::ReadFinite(reader);
    archive->zoomLateCoefficient = RecordChecks::ReadFinite(reader);
    // One count per asset kind, indexed by the kind: more entries than kinds would name a kind that is none.
    const int assetCount = reader.ReadCount(AssetTypeCount, 4);
    std::vector<std::int32_t> assets;
    for (int i = 0; i < assetCount && reader.Ok(); ++i) {
        const std::int32_t count = reader.ReadInt32();
        RecordChecks::InRange(reader, count, 0, MaxAssetsOfAType);
        assets.push_back(count);
    }
    if (reader.Ok()) {
        // Every kind must have room for all pending choices, as they might all go to it: 4086 held
        // with 10 pending makes 4096 and passes, 4087 is refused. Both numbers are already in
        // range here, so the sum is at most 4160.
        for (std::size_t type = 0; type < assets.size(); ++type) {
            if (assets[type] + archive->pendingAssetCount > MaxAssetsOfAType) {
                Debug::Log("GameArchive: {0} upgrades of kind {1} and {2} choices to come would pass the {3} a "
                           "game may hold.",
                           assets[type], static_cast<int>(type), archive->pendingAssetCount, MaxAssetsOfAType);
                reader.Fail();
                break;
            }
        }
    }
    archive->totalAssets = std::move(assets);
    if (!reader.Ok()) {
        return failed();
    }
    archive->statistics = StatisticsArchive::FromStream(reader);
    if (!archive->statistics || !reader.Ok()) {
        return failed();
    }
    archive->restrictedAssetMinimum = ReadRestrictedAssetArray(reader);
    archive->restrictedAssetMaximum = ReadRestrictedAssetArray(reader);
    archive->harmonyIndex = reader.ReadInt32();
    archive->bassIndex = reader.ReadInt32();
    archive->activeChallengeAchievementId = reader.ReadString();
    if (!reader.Ok()) {
        return failed();
    }
    // Versions 20 and 21 end before this part and leave it absent. The version is passed on
    // because the part's own layout differs between 22 and 23.
    if (version > 21) {
        archive->runningState = RunningStateArchive::FromStream(reader, version);
        if (!archive->runningState || !reader.Ok()) {
            return failed();
        }
    }
    const std::int64_t read = static_cast<std::int64_t>(reader.Position() - start);
    // The stored length bounds no read; it is compared only here, and catches a record whose
    // values all looked acceptable but were not laid out as expected. With 5012 stored, stopping
    // after 5008 bytes refuses it.
    if (read != length) {
        Debug::Log("GameArchive: Expected {0} bytes, read {1}.", length, read);
        return nullptr;
    }
    return archive;
}
