#pragma once
// The player's profile service. This holds, in memory, the values the rest of the game reads and writes; the
// profile files (reading, merging, enciphered writing) arrive with the profile's own work. Until then nothing is
// written, and every save says so by returning false.

#include "engine/EnumTable.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

enum class FxSupport : int { Unknown = 0, Testing = 1, Unsupported = 2, Supported = 3 };

template <> struct EnumInfo<FxSupport> {
    static constexpr bool isFlags = false;
    static constexpr EnumEntry<FxSupport> entries[] = {{FxSupport::Unknown, "Unknown"},
                                                       {FxSupport::Testing, "Testing"},
                                                       {FxSupport::Unsupported, "Unsupported"},
                                                       {FxSupport::Supported, "Supported"}};
};

enum class ArchiveMotive : int { None = 0, AppDeactivated = 1, PlayerQuit = 2, DiagnosticsReport = 3 };

// What the application needs to know of the saved game kept in the profile.
struct LocalSavedGameInfo {
    ArchiveMotive motive = ArchiveMotive::None;
};

// The device's own record of one played daily challenge.
struct DailyChallengeResult {
    int Score = 0;
    // In-game days the player lasted; 0 when taken over from a leaderboard row, -1 when a stored result had none.
    int DayCount = -1;
};

class Profile {
public:
    // Created on first use; the one profile of the run.
    static Profile& Instance();

    void LoadLocal();
    void LoadRoaming();
    // Writes the device-local file; true only when it was written (never, until the files exist).
    bool SaveLocal();
    // Writes the profile files; true only when they were written (never, until the files exist).
    bool Save();

    FxSupport GetFxSupport() const { return fxSupport; }
    void SetFxSupport(FxSupport value);

    // Display settings every colour and theme resolves through.
    bool IsNightModeOn() const { return nightMode; }
    void SetIsNightModeOn(bool value) { nightMode = value; }
    bool IsColorblindModeOn() const { return colorblindMode; }
    void SetIsColorblindModeOn(bool value) { colorblindMode = value; }

    int ScreenWidth = -1;
    int ScreenHeight = -1;
    int DisplayIndex = -1;
    int IsScreenWindowedValue = -1;
    bool IsScreenWindowed() const { return IsScreenWindowedValue != 0; }
    void SetIsScreenWindowed(bool value) { IsScreenWindowedValue = value ? 1 : 0; }

    const LocalSavedGameInfo* LocalSavedGame() const { return localSavedGame.get(); }
    // Setting none also deletes the saved-game file.
    void SetLocalSavedGame(std::unique_ptr<LocalSavedGameInfo> value);

    // The result recorded for a daily challenge id ("daily_yyyy-MM-dd"), or none.
    const DailyChallengeResult* GetDailyChallengeResult(const std::string& leaderboardId) const;
    // Replaces any earlier result for the id.
    void AddDailyChallengeResult(const std::string& leaderboardId, int score, int dayCount);

    // Ids of remote messages already shown.
    bool HasMessageBeenViewed(int id) const;
    void MessageViewed(int id);

    // How many times a local save, and a save of the profile files, were asked for.
    int SaveLocalCount() const { return saveLocalCount; }
    int SaveCount() const { return saveCount; }
    // Back to a fresh profile (tests).
    void Reset();

private:
    Profile() = default;

    FxSupport fxSupport = FxSupport::Unknown;
    std::unique_ptr<LocalSavedGameInfo> localSavedGame;
    std::map<std::string, DailyChallengeResult> dailyChallengeResults;
    std::vector<int> viewedMessages;
    int saveLocalCount = 0;
    int saveCount = 0;
    bool nightMode = false;
    bool colorblindMode = false;
};
