/*
 * Maps the daily boards' names to store ids for the leaderboard calls, and plays the store in
 * memory through a desktop plug-in. Its tasks share one slot: a call begins a task, polls count it
 * down, and the poll that finds the count spent does the work, sets the status code and, for a
 * download, the rows read by index. A task that is not polled therefore never finishes. Read the
 * status and rows before a later answer or download replaces them.
 */
#include "platform/stores/AppGalleryApi.h"

#include "base/Debug.h"

#include <algorithm>
#include <cstdio>

const std::map<std::string, std::string>& AppGalleryApi::LeaderboardIdsToAppGalleryIds() {
    // Built on the first call and kept from then on, so the returned reference stays valid.
    static const std::map<std::string, std::string> ids = [] {
        // The store console issues the ids; these are our desktop store's, of the console's shape: 64 upper-case
        // hexadecimal digits, made from the board's name (FNV-1a, widened).
        std::map<std::string, std::string> table;
        const char* const days[] = {"monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday"};
        for (int week = 0; week < 2; ++week) {
            for (const char* day : days) {
                const std::string name = std::string(day) + "_" + std::to_string(week);
                std::string hex;
                // Set once per board and carried through the four parts, so each group of digits
                // depends on those before it. For "monday_0" the parts feed in "monday_00" to
                // "monday_03", giving four groups of 16 digits.
                std::uint64_t hash = 14695981039346656037ull;
                for (int part = 0; part < 4; ++part) {
                    for (char c : name + std::to_string(part)) {
                        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
                    }
                    // Room for 16 digits and the terminator; the zero padding keeps every group at
                    // full width.
                    char digits[17];
                    std::snprintf(digits, sizeof digits, "%016llX", static_cast<unsigned long long>(hash));
                    hex += digits;
                }
                table.emplace(name, hex);
            }
        }
        return table;
    }();
    return ids;
}

std::string AppGalleryApi::StoreId(const std::string& leaderboardId) {
    const auto& ids = LeaderboardIdsToAppGalleryIds();
    auto found = ids.find(leaderboardId);
    if (found == ids.end()) {
        Veldra::Debug::Log("[AppGalleryApi] No matching leaderboard for {0}.", leaderboardId);
        return {};
    }
    return found->second;
}

bool AppGalleryApi::UploadScore(const std::string& leaderboardId, int score) {
    const std::string storeId = StoreId(leaderboardId);
    // False covers both a board without an id and a plug-in that would not start the upload; true
    // means started, not finished.
    return !storeId.empty() && services.leaderboards->uploadScore(storeId, score);
}

bool AppGalleryApi::DownloadTopLeaderboardEntries(const std::string& leaderboardId, bool weekOnly) {
    const std::string storeId = StoreId(leaderboardId);
    return !storeId.empty() && services.leaderboards->downloadTopScores(storeId, weekOnly);
}

bool AppGalleryApi::DownloadSurroundingEntries(const std::string& leaderboardId, bool weekOnly) {
    const std::string storeId = StoreId(leaderboardId);
    return !storeId.empty() && services.leaderboards->downloadSurroundingScores(storeId, weekOnly);
}

bool AppGalleryApi::GetLeaderboardEntry(int index, std::string& name, int& score, int& rank, int& entryType) {
    // For an index without a row the desktop getters give an empty name, rank 0 and score -1, so
    // the test below fails; a score of 0 passes.
    name = services.leaderboards->getLeaderboardEntryName(index);
    rank = services.leaderboards->getLeaderboardEntryRank(index);
    score = services.leaderboards->getLeaderboardEntryScore(index);
    entryType = services.leaderboards->getLeaderboardEntryType(index);
    return !name.empty() && rank >= 1 && score >= 0;
}

// ---- The desktop plug-in ----

void DesktopAppGalleryServices::Answer() {
    // Each answer replaces the last code: with only 7013 queued, the first answer reports 7013 and
    // the next one 0.
    if (statusCodes.empty()) {
        lastStatus = 0;
    } else {
        lastStatus = statusCodes.front();
        statusCodes.pop_front();
    }
}

void DesktopAppGalleryServices::attemptSilentSignIn() {
    calls.push_back("silent sign-in");
    if (silentSignInSucceeds && canSignInAnswer) {
        signedIn = true;
    }
    Answer();
}

void DesktopAppGalleryServices::signIn() {
    calls.push_back("sign in");
    if (signInSucceeds && canSignInAnswer) {
        signedIn = true;
    }
    Answer();
}

void DesktopAppGalleryServices::signOut() {
    calls.push_back("sign out");
    // Achievements have to be loaded again after the next sign-in; a task already in the slot is
    // left there.
    signedIn = false;
    achievementsLoaded = false;
    achievementsLoading = false;
}

bool DesktopAppGalleryServices::loadAchievements() {
    calls.push_back("load achievements");
    if (!signedIn) {
        return false;
    }
    achievementsLoading = true;
    pollsLeft = pollsPerTask;
    return true;
}

bool DesktopAppGalleryServices::areAchievementsLoaded() {
    if (achievementsLoading) {
        // With pollsPerTask at 1, the first poll sees 1 and answers false; the second sees 0 and
        // finishes the load, taking one status code.
        if (pollsLeft-- > 0) {
            return false;
        }
        achievementsLoading = false;
        achievementsLoaded = true;
        Answer();
    }
    return achievementsLoaded;
}

bool DesktopAppGalleryServices::Begin(Task kind, const std::string& storeId) {
    // The callers log before coming here, so a refused task still shows in calls, but it uses up
    // no status code.
    if (!signedIn || refuseTasks || task != Task::None) {
        return false;
    }
    task = kind;
    taskId = storeId;
    pollsLeft = pollsPerTask;
    return true;
}

bool DesktopAppGalleryServices::completeAchievement(const std::string& storeId) {
    calls.push_back("achievement " + storeId);
    return Begin(Task::Achievement, storeId);
}

bool DesktopAppGalleryServices::uploadScore(const std::string& storeId, int score) {
    calls.push_back("score " + storeId + " " + std::to_string(score));
    taskScore = score;
    return Begin(Task::Upload, storeId);
}

bool DesktopAppGalleryServices::downloadTopScores(const std::string& storeId, bool weekOnly) {
    calls.push_back("top " + storeId + (weekOnly ? " week" : ""));
    return Begin(Task::Top, storeId);
}

bool DesktopAppGalleryServices::downloadSurroundingScores(const std::string& storeId, bool weekOnly) {
    calls.push_back("surrounding " + storeId + (weekOnly ? " week" : ""));
    return Begin(Task::Surrounding, storeId);
}

bool DesktopAppGalleryServices::isRunningTask() {
    if (task == Task::None) {
        return false;
    }
    if (pollsLeft-- > 0) {
        return true;
    }
    const Task done = task;
    task = Task::None;
    Answer();
    if (done == Task::Achievement) {
        completed.insert(taskId);
    } else if (done == Task::Upload) {
        std::vector<Row>& rows = boards[taskId];
        // Uploads keep the player's best score in a single row: 300 after 500 leaves 500. A new
        // row's rank 0 is filled in at download.
        auto mine = std::find_if(rows.begin(), rows.end(), [](const Row& r) { return r.type == 1; });
        if (mine == rows.end()) {
            rows.push_back({playerName, taskScore, 0, 1});
        } else {
            mine->score = std::max(mine->score, taskScore);
        }
    } else if (useScriptedReply) {
        // Takes precedence over failDownloads and serves one download only.
        retrieved = scriptedRows;
        retrievedCount = scriptedCount;
        useScriptedReply = false;
    } else if (failDownloads) {
        retrieved.clear();
        retrievedCount = -1;
    } else {
        // A copy, so sorting and ranking leave the stored board alone. Equal scores keep their
        // stored order: unranked rows of 900, 700 and 700 get ranks 1, 2 and 3, while a rank
        // already set is kept.
        retrieved = boards[taskId];
        std::stable_sort(retrieved.begin(), retrieved.end(), [](const Row& a, const Row& b) { return a.score > b.score; });
        for (std::size_t i = 0; i < retrieved.size(); ++i) {
            if (retrieved[i].rank == 0) {
                retrieved[i].rank = static_cast<int>(i + 1);
            }
        }
        retrievedCount = static_cast<int>(retrieved.size());
    }
    return false;
}

const DesktopAppGalleryServices::Row* DesktopAppGalleryServices::RowAt(int index) const {
    // Checked against the rows held, not retrievedCount, because a scripted count may exceed its
    // rows.
    return index >= 0 && static_cast<std::size_t>(index) < retrieved.size() ? &retrieved[static_cast<std::size_t>(index)]
                                                                            : nullptr;
}

std::string DesktopAppGalleryServices::getLeaderboardEntryName(int index) {
    const Row* row = RowAt(index);
    return row ? row->name : std::string();
}

int DesktopAppGalleryServices::getLeaderboardEntryRank(int index) {
    const Row* row = RowAt(index);
    return row ? row->rank : 0;
}

int DesktopAppGalleryServices::getLeaderboardEntryScore(int index) {
    const Row* row = RowAt(index);
    return row ? row->score : -1;
}

int DesktopAppGalleryServices::getLeaderboardEntryType(int index) {
    const Row* row = RowAt(index);
    return row ? row->type : 0;
}
