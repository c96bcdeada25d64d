#pragma once
// The player's profile service. This holds the values the application frame reads and writes; the profile files
// (reading, merging, enciphered writing) arrive with the profile's own work.

#include "engine/EnumTable.h"

#include <memory>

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

class Profile {
public:
    static Profile& Instance();

    void LoadLocal();
    void LoadRoaming();
    // Writes the device-local file; true when it was written.
    bool SaveLocal();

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

    int SaveLocalCount() const { return saveLocalCount; }
    // Back to a fresh profile (tests).
    void Reset();

private:
    FxSupport fxSupport = FxSupport::Unknown;
    std::unique_ptr<LocalSavedGameInfo> localSavedGame;
    int saveLocalCount = 0;
    bool nightMode = false;
    bool colorblindMode = false;
};
