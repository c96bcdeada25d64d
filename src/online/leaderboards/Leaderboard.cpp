/*
 * Keeps one board's rows sorted by falling score and steers its download through a small state
 * machine. DownloadScores marks the board Loading and asks the platform, which hands rows to
 * AddEntry and ends with OnLoad, setting Ready or Error. Without an available leaderboard service
 * the request is parked as Waiting, and the platform's connection signal starts it again later.
 * The row methods share two rules, the sort order and at most one LOCAL row, and the views of
 * GetFilteredEntries depend on both.
 */
#include "online/leaderboards/Leaderboard.h"

#include "base/Debug.h"
#include "base/Format.h"
#include "content/CityDefinition.h"
#include "online/leaderboards/Histogram.h"
#include "platform/Platform.h"
#include "text/Locale.h"
#include "text/LocaleDatabase.h"
#include "text/StringKey.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace {

// The search goes on behind the inserted text, so a `to` that contains `from` is not replaced
// again. `from` must not be empty: an empty text is found at every position and the loop would not
// end.
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
    std::size_t at = 0;
    while ((at = text.find(from, at)) != std::string::npos) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
    return text;
}

// A 32-bit decimal integer with an optional sign, nothing else.
std::optional<int> ParseInt32(std::string_view text) {
    // std::from_chars takes a minus sign but no plus, so the plus is cut off first.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end check refuses trailing characters such as "12a"; a number too large for an int comes
    // back as an error code.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// The LOCAL row's name in the current language, else in the fallback one; with no locale at all
// the id's own name is shown.
std::string YouText() {
    const LocaleDatabase& locales = LocaleDatabase::Instance();
    const std::shared_ptr<const Locale>& locale = locales.CurrentLocale() ? locales.CurrentLocale()
                                                                          : locales.FallbackLocale();
    return locale ? locale->GetString(StringKey(StringId::YOU)).Text() : std::string(EnumName(StringId::YOU));
}

std::string DateText(const std::optional<DateTime>& date) {
    if (!date) {
        return "";
    }
    return Veldra::FormatV("{0}-{1:D02}-{2:D02} {3:D02}:{4:D02}:{5:D02}", date->year, date->month, date->day, date->hour,
                  date->minute, date->second);
}

// Splits ranks the way IsRanked does: -1 and -7 are both unranked and so count as the same kind.
bool SameRankedness(std::int64_t a, std::int64_t b) {
    return (a >= 0) == (b >= 0);
}

} // namespace

std::string LeaderboardEntry::ToString() const {
    return Veldra::FormatV("[LeaderboardEntry: Name={0}, Type={1}, Score={2}, Rank={3}, Date={4}, DailyChallengeId={5}]", Name,
                  Type, Score, static_cast<long long>(Rank), DateText(Date), DailyChallengeId.value_or(""));
}

// ---- Construction ----

Leaderboard::Leaderboard() {
    // Both public constructors delegate here, so every board listens for connection changes. The
    // handler holds `this`, which is sound because a board cannot be copied and its
    // ScopedConnection goes with it.
    if (Platform::HasInstance()) {
        platformConnection = Platform::Instance().SignalConnectionChange.Connect(
            [this](Platform& platform) { OnPlatformConnectionChange(platform); });
    }
}

Leaderboard::Leaderboard(std::string platformId, std::string challengeId) : Leaderboard() {
    id = std::move(platformId);
    name = ReplaceAll(challengeId, "daily_", "Daily Challenge ");
    dailyChallengeIntegerId = ParseDailyChallengeId(challengeId);
    // An id that does not parse is only logged: the board is still built, with 0 as its integer
    // id.
    if (dailyChallengeIntegerId == 0) {
        Veldra::Debug::Log("Leaderboard: Unable to parse daily challenge id '{0}'.", challengeId);
    }
    histogram = std::make_unique<Histogram>(challengeId);
    // Moved last, because the name, the integer id and the histogram above are all made from
    // challengeId.
    dailyChallengeId = std::move(challengeId);
}

Leaderboard::Leaderboard(const CityDefinition& city, GameMode boardMode) : Leaderboard() {
    id = city.GetLeaderboardId(boardMode);
    name = city.GetLeaderboardName(boardMode);
    cityId = city.Id();
    mode = boardMode;
    // A city's histogram is looked up by the board's name, not by the platform's table id.
    histogram = std::make_unique<Histogram>(name);
}

// Defined here because the header only forward-declares Histogram, and unique_ptr needs the whole
// type to delete it.
Leaderboard::~Leaderboard() = default;

// Skips six characters, splits the rest at the dashes and packs the three numbers:
// "daily_2024-03-05" gives 2024 * 10000 + 3 * 100 + 5 = 20240305.
int Leaderboard::ParseDailyChallengeId(const std::string& challengeId) {
    if (challengeId.size() <= 6) {
        return 0;
    }
    const std::string_view rest = std::string_view(challengeId).substr(6);
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t dash = rest.find('-', start);
        parts.push_back(rest.substr(start, dash == std::string_view::npos ? std::string_view::npos : dash - start));
        // A fourth part already proves the id wrong, so splitting stops there however many dashes
        // follow.
        if (dash == std::string_view::npos || parts.size() > 3) {
            break;
        }
        start = dash + 1;
    }
    if (parts.size() != 3) {
        return 0;
    }
    std::optional<int> first = ParseInt32(parts[0]);
    std::optional<int> second = ParseInt32(parts[1]);
    std::optional<int> third = ParseInt32(parts[2]);
    if (!first || !second || !third) {
        return 0;
    }
    // The sum stays a 32-bit number or counts as unparsed.
    const std::int64_t value = std::int64_t{*first} * 10000 + std::int64_t{*second} * 100 + *third;
    // The sum is made in 64 bits so that this test can see an overflow: a first part of 214749
    // gives at least 2147490000, above the int limit of 2147483647.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
        return 0;
    }
    return static_cast<int>(value);
}

// ---- What the board is ----

bool Leaderboard::NeedsPopulating() const {
    // Waiting is left out: a parked board is started again by the connection signal, which first
    // sets it back to NotReady.
    return askingPlatform || state == LeaderboardState::NotReady || state == LeaderboardState::OutOfDate ||
           state == LeaderboardState::Error;
}

bool Leaderboard::IsDownloading() const {
    return Platform::HasInstance() && Platform::Instance().IsLeaderboardDownloading(*this);
}

LeaderboardFilter Leaderboard::SupportedFilters() const {
    LeaderboardFilter filters = LeaderboardFilter::None;
    if (!Platform::HasInstance()) {
        return filters;
    }
    const Platform& platform = Platform::Instance();
    if (platform.HasHistogram()) {
        filters = filters | LeaderboardFilter::Histogram;
    }
    if (platform.HasSocialLeaderboard()) {
        filters = filters | LeaderboardFilter::Friends;
    }
    // The day's boards and the city boards ask the platform about different abilities; Global is
    // offered for daily boards alone.
    if (!dailyChallengeId) {
        if (platform.HasPersistentLeaderboard()) {
            filters = filters | LeaderboardFilter::PlayerCentred;
        }
    } else if (platform.HasDailyLeaderboard()) {
        filters = filters | LeaderboardFilter::Global;
        if (platform.HasSurroundingDailyLeaderboard()) {
            filters = filters | LeaderboardFilter::PlayerCentred;
        }
    }
    return filters;
}

std::string Leaderboard::ToString() const {
    return Veldra::FormatV("[Leaderboard: Id={0}, DailyChallengeId={1}, State = {2}]", id, dailyChallengeId.value_or(""),
                  state);
}

// ---- Requests ----

bool Leaderboard::UploadScore(int score, int dayCount, bool force) {
    // Done before the upload and whatever its answer, so the next DownloadScores fetches the table
    // again. A board in another state keeps it.
    if (state == LeaderboardState::Ready) {
        state = LeaderboardState::OutOfDate;
    }
    return Platform::HasInstance() && Platform::Instance().UploadScore(*this, score, dayCount, force);
}

bool Leaderboard::DownloadScores(bool lowPriority) {
    const bool platformAvailable =
        Platform::HasInstance() && Platform::Instance().LeaderboardState() == PlatformLeaderboardState::Available;
    // The player's own ask is not answered by a background load: one still under way, or rows that only a
    // background load brought, are fetched again at the player's priority.
    const bool replacesBackgroundLoad =
        !lowPriority && platformAvailable && isLoadLowPriority &&
        (state == LeaderboardState::Loading || state == LeaderboardState::Ready);
    // True here means that nothing needs to be asked, not that rows have arrived: a Loading or
    // Waiting board also ends up here.
    if (!NeedsPopulating() && !replacesBackgroundLoad) {
        return true;
    }
    if (platformAvailable) {
        // Loading before the platform is asked: a platform that answers at once (OnLoad inside the call) is not
        // overwritten afterwards.
        state = LeaderboardState::Loading;
        // Noted before the call, as the platform may finish the load inside it. A later
        // normal-priority ask reads this flag to decide whether to load again.
        isLoadLowPriority = lowPriority;
        askingPlatform = true;
        const bool asked = Platform::Instance().DownloadScores(*this, lowPriority);
        askingPlatform = false;
        return asked;
    }
    // Parks the request together with its priority; OnPlatformConnectionChange repeats it with the
    // same priority once the service is available.
    state = LeaderboardState::Waiting;
    isWaitingRequestLowPriority = lowPriority;
    return false;
}

// ---- Rows ----

int Leaderboard::FirstLocalIndex() const {
    // AddEntry and AddLocalScore keep at most one LOCAL row, so the first one found is the only
    // one.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].Type == LeaderboardEntryType::LOCAL) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void Leaderboard::AddEntry(PlatformLeaderboardRow row) {
    AddEntry(LeaderboardEntry(std::move(row.name), row.type, row.score, row.rank));
}

std::vector<PlatformLeaderboardStoreRow> Leaderboard::StoreRows() const {
    std::vector<PlatformLeaderboardStoreRow> rows;
    rows.reserve(entries.size());
    for (const LeaderboardEntry& e : entries) {
        // Ranks are 64-bit here but 32-bit in the store row; clamping keeps a huge rank from
        // wrapping into a negative, unranked one.
        const int rank = static_cast<int>(std::clamp<std::int64_t>(e.Rank, std::numeric_limits<int>::min(),
                                                                    std::numeric_limits<int>::max()));
        rows.push_back({PlatformLeaderboardRow{e.Name, e.Type, e.Score, rank}, e.Id, e.DailyChallengeId});
    }
    return rows;
}

// Restored rows take the same way as downloaded ones, so the sort order and the duplicate checks
// hold whatever order they are handed over in. Date is not filled in.
void Leaderboard::AddStoreEntry(PlatformLeaderboardStoreRow row) {
    LeaderboardEntry entry(std::move(row.row.name), row.row.type, row.row.score, row.row.rank);
    entry.Id = std::move(row.playerId);
    entry.DailyChallengeId = std::move(row.dailyChallengeId);
    AddEntry(std::move(entry));
}

void Leaderboard::AddEntry(LeaderboardEntry entry) {
    Veldra::Debug::Assert(entry.Rank != 0, "Leaderboard: Entry {0} has rank 0.", entry.ToString());
    Veldra::Debug::Log("Leaderboard: Adding entry {0} to leaderboard {1}.", entry.ToString(), ToString());
    if (entry.Type == LeaderboardEntryType::LOCAL) {
        const int local = FirstLocalIndex();
        if (local >= 0) {
            const LeaderboardEntry& existing = entries[static_cast<std::size_t>(local)];
            // Of two ranked or two unranked local rows the newer wins, even with a lower score.
            if (SameRankedness(entry.Rank, existing.Rank)) {
                // Logged before the erase, since `existing` refers into the vector.
                Veldra::Debug::Log("Leaderboard: Replacing existing local entry {0}.", existing.ToString());
                entries.erase(entries.begin() + local);
            } else if (!entry.IsRanked()) {
                Veldra::Debug::Log(
                    "Leaderboard: Ignoring new unranked local entry, because the ranked local entry {0} already exists.",
                    existing.ToString());
                return;
            } else {
                Veldra::Debug::Log("Leaderboard: Replacing existing unranked local entry {0}.", existing.ToString());
                entries.erase(entries.begin() + local);
            }
        }
    }
    // The row already on the board wins over a later one with the same id. Rows without an id skip
    // this check, so they are not recognised as duplicates of each other.
    if (entry.Id) {
        for (const LeaderboardEntry& row : entries) {
            if (row.Id == entry.Id) {
                Veldra::Debug::Log("Leaderboard: Ignoring as duplicate entry {0} found.", row.ToString());
                return;
            }
        }
    }
    // Finds the first row the new one must stand before. Scores fall; within equal scores ranks
    // rise and unranked rows come last. With 500 points at ranks 3 and 5 and one unranked row, a
    // new 500 at rank 4 goes between 3 and 5, while a new unranked 500 goes behind all three.
    auto at = std::find_if(entries.begin(), entries.end(), [&](const LeaderboardEntry& row) {
        if (row.Score < entry.Score) {
            return true;
        }
        if (row.Score == entry.Score && entry.IsRanked()) {
            return !row.IsRanked() || row.Rank > entry.Rank;
        }
        return false;
    });
    entries.insert(at, std::move(entry));
}

// Works out the new place and ranks on the device. Take 900, 700, the player's 500 and 400 at
// ranks 1 to 4, and a new score of 800: removing the old row lifts 400 to rank 3, the new row
// takes rank 2 from 700, and 700 and 400 move down to 3 and 4.
void Leaderboard::AddLocalScore(int localScore) {
    const int local = FirstLocalIndex();
    if (local >= 0) {
        if (entries[static_cast<std::size_t>(local)].Score >= localScore) {
            return;
        }
        entries.erase(entries.begin() + local);
        for (std::size_t i = static_cast<std::size_t>(local); i < entries.size(); ++i) {
            // Unranked rows hold negative numbers, which must not be counted up or down.
            if (entries[i].Rank >= 1) {
                --entries[i].Rank;
            }
        }
    }
    // Strictly lower, so rows with the same score stay above the player.
    auto lower = std::find_if(entries.begin(), entries.end(),
                              [&](const LeaderboardEntry& row) { return row.Score < localScore; });
    // Read before the loop below raises it. With no lower row the true rank is unknown, as more
    // players may follow the loaded rows, so the player is unranked.
    const std::int64_t rank = lower == entries.end() ? -1 : lower->Rank;
    for (auto it = lower; it != entries.end(); ++it) {
        if (it->Rank >= 1) {
            ++it->Rank;
        }
    }
    entries.insert(lower, LeaderboardEntry(YouText(), LeaderboardEntryType::LOCAL, localScore, rank));
}

std::vector<LeaderboardEntry> Leaderboard::GetFilteredEntries(LeaderboardFilter filter) const {
    std::vector<LeaderboardEntry> result;
    const int n = EntryCount();
    switch (filter) {
    case LeaderboardFilter::PlayerCentred: {
        const int p = FirstLocalIndex();
        if (p < 0) {
            return result;
        }
        const std::int64_t r = entries[static_cast<std::size_t>(p)].Rank;
        int a = 0;
        // Counts up to ten neighbours above whose ranks follow on without a gap; the loop below
        // does the same downwards. A gap means rows that were not loaded, and the view must not
        // bridge it.
        while (a < 10 && p - a - 1 >= 0 && entries[static_cast<std::size_t>(p - a - 1)].Rank == r - (a + 1)) {
            ++a;
        }
        int b = 0;
        while (b < 10 && p + b + 1 < n && entries[static_cast<std::size_t>(p + b + 1)].Rank == r + (b + 1)) {
            ++b;
        }
        int first = p - a;
        int last = p + b;
        // The run with the player is longer than 11 rows, so an 11-row window is cut from it, with
        // five rows above the player where possible. With a = 10 and b = 10 it runs from p - 5 to
        // p + 5; with b = 2 it starts at p - 8 to fill up from above; with a = 2 and b = 10 it
        // runs from p - 2 to p + 8.
        if (a + b >= MaxFilteredEntries) {
            const int f = std::min(5, a);
            first = f + b >= 10 ? p - f : p - (10 - b);
            last = first + MaxFilteredEntries - 1;
        }
        for (int i = first; i <= last; ++i) {
            result.push_back(entries[static_cast<std::size_t>(i)]);
        }
        return result;
    }
    case LeaderboardFilter::Friends:
        for (const LeaderboardEntry& row : entries) {
            // The first 11 matches in board order; the player's own row has no reserved place.
            if (static_cast<int>(result.size()) == MaxFilteredEntries) {
                break;
            }
            if (row.Type == LeaderboardEntryType::LOCAL || row.Type == LeaderboardEntryType::FRIEND) {
                result.push_back(row);
            }
        }
        return result;
    case LeaderboardFilter::Global:
        for (int i = 0; i < n && i < MaxFilteredEntries; ++i) {
            // Shows the unbroken top of the table: ranks 1, 2, 4 give two rows, and a board whose
            // first row has rank 40 gives none.
            if (entries[static_cast<std::size_t>(i)].Rank != i + 1) {
                break;
            }
            result.push_back(entries[static_cast<std::size_t>(i)]);
        }
        return result;
    default:
        return result;
    }
}

const LeaderboardEntry* Leaderboard::GetLocalEntry() const {
    const int local = FirstLocalIndex();
    // Points into `entries`, so it holds only until rows are next added, removed or cleared.
    return local < 0 ? nullptr : &entries[static_cast<std::size_t>(local)];
}

void Leaderboard::ClearLocalScore() {
    const int local = FirstLocalIndex();
    if (local >= 0) {
        // Other rows keep their ranks here, unlike in AddLocalScore.
        entries.erase(entries.begin() + local);
    }
}

bool Leaderboard::HasScoreFromPlayerId(const std::optional<std::string>& playerId) const {
    // Optionals are compared as a whole: an empty playerId matches a row that has no Id.
    return std::any_of(entries.begin(), entries.end(), [&](const LeaderboardEntry& row) { return row.Id == playerId; });
}

// ---- Signals ----

void Leaderboard::OnPlatformConnectionChange(Platform& platform) {
    if (platform.LeaderboardState() == PlatformLeaderboardState::Available) {
        if (state == LeaderboardState::Waiting || state == LeaderboardState::OutOfDate ||
            state == LeaderboardState::Error) {
            // NotReady first, because DownloadScores does nothing for a Waiting board. A board
            // that was NotReady all along is not started here, since nobody has asked for its
            // rows.
            state = LeaderboardState::NotReady;
            DownloadScores(isWaitingRequestLowPriority);
            SignalChange.Raise(*this);
        }
        return;
    }
    // Even a Ready board falls back to Waiting, so it loads afresh when the service returns; its
    // rows stay readable until then.
    if (state == LeaderboardState::Loading || state == LeaderboardState::Ready ||
        state == LeaderboardState::OutOfDate || state == LeaderboardState::Error) {
        state = LeaderboardState::Waiting;
    }
    SignalChange.Raise(*this);
}

// Ends a load. A failure leaves the rows in place and marks the count as unknown; the signal comes
// last so that listeners see the new state.
void Leaderboard::OnLoad(bool success) {
    if (success) {
        state = LeaderboardState::Ready;
    } else {
        state = LeaderboardState::Error;
        count = -1;
    }
    SignalChange.Raise(*this);
}
