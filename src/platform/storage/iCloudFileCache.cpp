/*
 * Keeps a folder tree of cloud files on the local disk through std::filesystem. Every operation
 * first turns its relative path into an absolute one with GetAbsolutePath, then works on the disk
 * and reports trouble through the log and its return value. Filesystem calls take an error_code,
 * so their failures come back as codes and are not thrown. No state changes between calls; the
 * path root is either fixed at construction or asked from the engine each time.
 */
#include "platform/storage/iCloudFileCache.h"

#include "engine/BoundedFile.h"
#include "engine/Engine.h"
#include "engine/Storage.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// What went wrong in a read, as the warning's last line gives it.
std::string ReadError(FileReadStatus status, const std::string& path) {
    // MaxFileBytes appears in the text because ReadFile passes that same bound to
    // BoundedFile::Read. Statuses without a case of their own share the general text.
    switch (status) {
    case FileReadStatus::Missing:
        return "Could not find file '" + path + "'.";
    case FileReadStatus::NotAFile:
        return "'" + path + "' is not a file.";
    case FileReadStatus::TooLarge:
        return "'" + path + "' is larger than " + std::to_string(iCloudFileCache::MaxFileBytes) + " bytes.";
    default:
        return "'" + path + "' could not be read.";
    }
}

// A temporary file of a write that was cut short: "<name>.tmp-<process id>".
bool IsTemporaryName(const std::string& name) {
    // The last marker counts, and at least one digit must follow it. In "save.tmp-412" the mark is
    // 4, so the check starts at index 9 and finds only digits: temporary. "save.tmp-" ends at the
    // marker and "save.tmp-4a" has a letter, so both stay ordinary names.
    const std::size_t mark = name.rfind(".tmp-");
    if (mark == std::string::npos || mark + 5 >= name.size()) {
        return false;
    }
    return name.find_first_not_of("0123456789", mark + 5) == std::string::npos;
}

} // namespace

// Leaves folder without a value, which makes GetAbsolutePath ask the engine at each call.
iCloudFileCache::iCloudFileCache() : auditTrail(Veldra::Debug::StorageAuditTrail::Instance()) {}

iCloudFileCache::iCloudFileCache(std::string dataFolder)
    : folder(std::move(dataFolder)), auditTrail(Veldra::Debug::StorageAuditTrail::Instance()) {}

std::string iCloudFileCache::GetAbsolutePath(const std::string& path) const {
    const std::string root = folder ? *folder : Engine::Get().GetStorage().Folder();
    // Appending an empty path would leave a trailing separator on the root, so the root is
    // returned as it stands.
    if (path.empty()) {
        return root;
    }
    return (fs::path(root) / path).string();
}

// Gives nullopt for a failed read, so that a caller can tell it from a file's content. The warning
// names the path as the caller gave it, and its second line the absolute one.
std::optional<std::vector<std::uint8_t>> iCloudFileCache::ReadFile(const std::string& filepath) {
    std::vector<std::uint8_t> bytes;
    const std::string path = GetAbsolutePath(filepath);
    const FileReadStatus status = BoundedFile::Read(path, MaxFileBytes, bytes);
    if (status != FileReadStatus::Read) {
        Veldra::Debug::LogWarning("[iCloudFileCache] Unable to read from {0}.\n{1}", filepath, ReadError(status, path));
        return std::nullopt;
    }
    return bytes;
}

bool iCloudFileCache::WriteFile(const std::string& filepath, const std::vector<std::uint8_t>& data) {
    const fs::path path(GetAbsolutePath(filepath));
    if (path.has_parent_path()) {
        std::error_code ec;
        fs::create_directories(path.parent_path(), ec);
        // A folder that could not be made is only logged. The write is still tried, and its
        // outcome alone decides the result.
        if (ec) {
            Veldra::Debug::LogWarning("[iCloudFileCache] Unable to create directory {0}.\n{1}",
                                      path.parent_path().string(), ec.message());
        }
    }
    // Cleared first, so that a value left by an earlier call is not reported as the reason for
    // this failure.
    errno = 0;
    if (!WriteFileAtomic(path.string(), data.data(), data.size())) {
        // Taken before the logging and string work below, which may change errno. If it is still
        // 0, no system error was recorded and the fixed text is used instead.
        const int error = errno;
        Veldra::Debug::LogWarning("[iCloudFileCache] Unable to write to {0}.\n{1}", path.string(),
                                  error != 0 ? std::strerror(error) : "The file could not be replaced.");
        return false;
    }
    return true;
}

// Sets no limit of its own: any length fits and nothing needs deleting. A caller that makes room
// only after a false here never does so with this cache.
bool iCloudFileCache::HasSpaceToWriteFile(const std::string&, std::int32_t, std::int32_t& bytesNeededToDelete) {
    bytesNeededToDelete = 0;
    return true;
}

std::vector<std::string> iCloudFileCache::GetFilenamesInDirectory(const std::string& directory) {
    std::vector<std::string> names;
    const std::string absolute = GetAbsolutePath(directory);
    std::error_code ec;
    // A folder nobody has written to yet is a normal case, so it gets a plain log line and an
    // empty list, not a warning.
    if (!fs::exists(absolute, ec)) {
        Veldra::Debug::Log("[iCloudFileCache] Directory {0} does not exist yet.", absolute);
        return names;
    }
    Veldra::Debug::Log("[iCloudFileCache] Enumerating files in directory {0}.", absolute);
    fs::directory_iterator it(absolute, ec);
    // The increment that takes an error_code ends the walk on failure without throwing. The names
    // found until then are still returned, after the warning below.
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        // Kept apart from ec so that trouble with one entry does not end the walk. An entry whose
        // type cannot be read counts as no folder and is listed.
        std::error_code entryError;
        if (it->is_directory(entryError)) {
            continue;
        }
        const std::string name = it->path().filename().string();
        if (IsTemporaryName(name)) {
            continue;
        }
        Veldra::Debug::Log("[iCloudFileCache] Found file {0}.", name);
        names.push_back(name);
    }
    if (ec) {
        Veldra::Debug::LogWarning("[iCloudFileCache] Unable to enumerate files in {0}.\n{1}", directory, ec.message());
    }
    return names;
}

// Lists bare folder names in the order the walk meets them, which the filesystem does not specify.
// Unlike GetFilenamesInDirectory it has no separate check for a missing folder: opening the
// iterator fails, which gives a warning and an empty list.
std::vector<std::string> iCloudFileCache::GetDirectoriesInDirectory(const std::string& directory) {
    std::vector<std::string> names;
    std::set<std::string> seen;
    std::error_code ec;
    fs::directory_iterator it(GetAbsolutePath(directory), ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code entryError;
        // An entry whose type cannot be read gives false here and is left out.
        if (!it->is_directory(entryError)) {
            continue;
        }
        const std::string name = it->path().filename().string();
        // The set only remembers what was seen; the vector keeps the order of the walk.
        if (!name.empty() && seen.insert(name).second) {
            names.push_back(name);
        }
    }
    if (ec) {
        Veldra::Debug::LogWarning("[iCloudFileCache] Unable to enumerate directories in {0}.\n{1}", directory,
                                  ec.message());
    }
    return names;
}

// Answers 0 for a file that is missing or cannot be measured, the same as for an empty one.
std::int32_t iCloudFileCache::GetFileSize(const std::string& filepath) {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(GetAbsolutePath(filepath), ec);
    if (ec) {
        return 0;
    }
    // Caps the size at the largest int32: 2147483648 bytes would turn negative in the cast, so it
    // is given as 2147483647.
    return size >= 2147483648u ? 2147483647 : static_cast<std::int32_t>(size);
}

// Keeps the file's name and changes only its folder: "a/b.dat" moved to "c" becomes "c/b.dat".
// Both paths are relative to the same root.
bool iCloudFileCache::MoveFile(const std::string& filepath, const std::string& directory) {
    const std::string target = GetAbsolutePath(directory);
    if (target.empty()) {
        Veldra::Debug::LogWarning("[iCloudFileCache] Could not move file at {0} to {1}.", filepath, directory);
        return false;
    }
    std::error_code ec;
    fs::create_directories(target, ec);
    // Not final: if the folder is really unusable, the rename below fails and gives the result.
    if (ec) {
        Veldra::Debug::LogWarning("[iCloudFileCache] Unable to create directory {0}.\n{1}", target, ec.message());
    }
    const std::string name = fs::path(filepath).filename().string();
    // A path that ends in a separator, such as "a/b/", has no filename part.
    if (name.empty()) {
        Veldra::Debug::LogWarning("[iCloudFileCache] Could not extract filename from filepath {0}.", filepath);
        return false;
    }
    const std::string source = GetAbsolutePath(filepath);
    const std::string destination = (fs::path(target) / name).string();
    std::error_code moveError;
    // Lets only regular files through, since rename would move a whole folder as well. Whatever
    // the check found, the failure is reported as a missing file.
    if (!fs::is_regular_file(source, moveError)) {
        moveError = std::make_error_code(std::errc::no_such_file_or_directory);
    } else {
        // Replaces a file of the same name already in the target folder.
        fs::rename(source, destination, moveError);
    }
    if (moveError) {
        Veldra::Debug::LogWarning("[iCloudFileCache] Unable to move file {0} to {1}.\n{2}", source, directory,
                                  moveError.message());
        return false;
    }
    Veldra::Debug::Log("[iCloudFileCache] Moved file {0} to {1}.", source, destination);
    return true;
}

bool iCloudFileCache::DeleteFile(const std::string& filepath) {
    const std::string path = GetAbsolutePath(filepath);
    // A file that is not there is as deleted as one removed; a folder in its place is no file to delete.
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
        ec = std::make_error_code(std::errc::is_a_directory);
    } else {
        // Removing a missing file is no error for fs::remove, and it sets ec anew, so a "not
        // found" left there by is_directory does not count.
        fs::remove(path, ec);
    }
    if (ec) {
        Veldra::Debug::LogWarning("[iCloudFileCache] Unable to delete file at {0}.\n{1}", path, ec.message());
        return false;
    }
    Veldra::Debug::Log("[iCloudFileCache] Deleted file at {0}.", path);
    return true;
}

// Copies the files directly in the source folder that the destination lacks; subfolders are not
// entered. The first error ends the work, and files copied before it stay. A missing source is no
// error and does nothing.
void iCloudFileCache::CopyNewFilesInDirectory(const std::string& sourceDirectory,
                                              const std::string& destinationDirectory) {
    const std::string source = GetAbsolutePath(sourceDirectory);
    const std::string destination = GetAbsolutePath(destinationDirectory);
    Veldra::Debug::Log("[iCloudFileCache] Copying all files from {0} to {1}.", source, destination);
    std::error_code ec;
    if (!fs::is_directory(source, ec)) {
        return;
    }
    bool madeDestination = false;
    fs::directory_iterator it(source, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code entryError;
        if (it->is_directory(entryError)) {
            continue;
        }
        const std::string name = it->path().filename().string();
        const fs::path target = fs::path(destination) / name;
        // A file already in the destination wins over the one in the source, whatever their
        // contents or ages.
        if (fs::exists(target, entryError)) {
            Veldra::Debug::Log("[iCloudFileCache] Skipping {0}, because it already exists in the destination "
                               "directory.",
                               name);
            continue;
        }
        // Made only when there is a first file to copy, so a source with nothing new leaves no
        // empty folder behind.
        if (!madeDestination) {
            fs::create_directories(destination, ec);
            if (ec) {
                break;
            }
            madeDestination = true;
        }
        // With copy_options::none an existing target is an error, so even a file that appeared
        // after the check above is not overwritten. Using ec, not entryError, carries the failure
        // to the warning after the loop.
        fs::copy_file(it->path(), target, fs::copy_options::none, ec);
        if (ec) {
            break;
        }
        Veldra::Debug::Log("[iCloudFileCache] Copied file {0} to {1}.", it->path().string(), target.string());
        const std::string from = it->path().string();
        const std::string to = target.string();
        auditTrail.RecordEvent("iCloudFileCache.CopyFile", [&](std::map<std::string, std::string>& m) {
            m["fromFilepath"] = from;
            m["toFilepath"] = to;
        });
    }
    if (ec) {
        Veldra::Debug::LogWarning("[iCloudFileCache] Failed to copy files.\n{0}", ec.message());
    }
}
