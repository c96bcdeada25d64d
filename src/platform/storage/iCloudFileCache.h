#pragma once
// The local copy of the files cloud storage keeps in the cloud: one folder per cloud account and one for what was
// written while no account was signed in. Paths are relative to the game's data folder; problems are logged and
// answered with false, nothing or an empty list.

#include "base/Debug.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class IiCloudCache {
public:
    virtual ~IiCloudCache() = default;
    virtual std::optional<std::vector<std::uint8_t>> ReadFile(const std::string& filepath) = 0;
    virtual bool WriteFile(const std::string& filepath, const std::vector<std::uint8_t>& data) = 0;
    virtual bool HasSpaceToWriteFile(const std::string& filepath, std::int32_t dataLength,
                                     std::int32_t& bytesNeededToDelete) = 0;
    virtual std::vector<std::string> GetFilenamesInDirectory(const std::string& directory) = 0;
    virtual std::vector<std::string> GetDirectoriesInDirectory(const std::string& directory) = 0;
    virtual std::int32_t GetFileSize(const std::string& filepath) = 0;
    virtual bool MoveFile(const std::string& filepath, const std::string& directory) = 0;
    virtual bool DeleteFile(const std::string& filepath) = 0;
    virtual void CopyNewFilesInDirectory(const std::string& sourceDirectory,
                                         const std::string& destinationDirectory) = 0;
};

class iCloudFileCache final : public IiCloudCache {
public:
    // The most bytes one cached file may hold; a longer one is not read.
    static constexpr std::uint64_t MaxFileBytes = 16u * 1024 * 1024;

    // Over the engine's data folder as it is at each call.
    iCloudFileCache();
    // Over the given data folder (tests).
    explicit iCloudFileCache(std::string dataFolder);

    std::optional<std::vector<std::uint8_t>> ReadFile(const std::string& filepath) override;
    // Replaces the file whole: a write cut short leaves the previous file.
    bool WriteFile(const std::string& filepath, const std::vector<std::uint8_t>& data) override;
    bool HasSpaceToWriteFile(const std::string& filepath, std::int32_t dataLength,
                             std::int32_t& bytesNeededToDelete) override;
    // Bare names of the files directly in the folder (not the temporary files of writes cut short).
    std::vector<std::string> GetFilenamesInDirectory(const std::string& directory) override;
    std::vector<std::string> GetDirectoriesInDirectory(const std::string& directory) override;
    std::int32_t GetFileSize(const std::string& filepath) override;
    bool MoveFile(const std::string& filepath, const std::string& directory) override;
    // True when the file is gone afterwards (also when it was never there).
    bool DeleteFile(const std::string& filepath) override;
    void CopyNewFilesInDirectory(const std::string& sourceDirectory, const std::string& destinationDirectory) override;

    std::string GetAbsolutePath(const std::string& path) const;

private:
    std::optional<std::string> folder; // none: the engine's
    Veldra::Debug::AuditTrail& auditTrail;
};
