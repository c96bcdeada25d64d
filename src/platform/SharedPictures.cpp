/*
 * Turns a caller's word into an unused name in the pictures folder by trying numbers in turn. Save
 * gets its name from FreePath, which checks the words, has Folder check or make the folder, and
 * probes each candidate with Taken; NewFolder goes the same way for a folder. Names are built
 * relative to the data folder, and the storage's PathOf turns them into full paths.
 */
#include "platform/SharedPictures.h"

#include "base/Debug.h"
#include "engine/Engine.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace SharedPictures {

namespace {

// Whether anything stands at `path`, a dangling link included.
bool Taken(const std::string& path) {
    std::error_code ec;
    // An error other than "not found" yields another file type, so a path that cannot be examined
    // counts as taken.
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found;
}

} // namespace

// Dots and slashes fail here, so no word can form ".." or lead into a deeper folder.
bool IsPlainWord(std::string_view word) {
    if (word.empty() || word.size() > 32) {
        return false;
    }
    for (char c : word) {
        const bool plain =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!plain) {
            return false;
        }
    }
    return true;
}

std::optional<std::string> Folder() {
    const Storage& storage = Engine::Get().GetStorage();
    const std::string path = storage.PathOf(FolderName);
    std::error_code ec;
    // The link test comes before EnsureFolder; a missing folder is no link and goes on to be made.
    if (path.empty() || fs::is_symlink(path, ec)) {
        Veldra::Debug::LogWarning("SharedPictures: {0} is not a folder of the data folder.", path);
        return std::nullopt;
    }
    if (!storage.EnsureFolder(FolderName)) {
        Veldra::Debug::LogWarning("SharedPictures: Cannot make the folder {0}.", path);
        return std::nullopt;
    }
    return path;
}

std::optional<std::string> FreePath(std::string_view stem, std::string_view extension) {
    // The words are tested before Folder runs, so a refused word makes no folder.
    if (!IsPlainWord(stem) || !IsPlainWord(extension) || !Folder()) {
        return std::nullopt;
    }
    const Storage& storage = Engine::Get().GetStorage();
    // With photo-1.png and photo-2.png present, "photo" and "png" give "Pictures/photo-3.png"; the
    // number of a deleted picture is used again.
    for (int n = 1; n <= MaxNumbered; ++n) {
        std::string relative =
            std::string(FolderName) + "/" + std::string(stem) + "-" + std::to_string(n) + "." + std::string(extension);
        if (!Taken(storage.PathOf(relative))) {
            return relative;
        }
    }
    Veldra::Debug::LogWarning("SharedPictures: Every name of {0}.{1} is taken.", stem, extension);
    return std::nullopt;
}

std::optional<std::string> Save(std::string_view stem, std::string_view extension,
                                std::span<const std::uint8_t> bytes) {
    std::optional<std::string> relative = FreePath(stem, extension);
    if (!relative) {
        return std::nullopt;
    }
    const Storage& storage = Engine::Get().GetStorage();
    if (!storage.WriteAtomic(*relative, bytes.data(), bytes.size())) {
        return std::nullopt;
    }
    return storage.PathOf(*relative);
}

std::optional<std::string> NewFolder(std::string_view base) {
    if (!IsPlainWord(base) || !Folder()) {
        return std::nullopt;
    }
    const Storage& storage = Engine::Get().GetStorage();
    // 0 stands for the bare word: with "run" and "run1" present the answer is "Pictures/run2".
    for (int n = 0; n <= MaxNumbered; ++n) {
        std::string relative = std::string(FolderName) + "/" + std::string(base) + (n == 0 ? "" : std::to_string(n));
        if (!Taken(storage.PathOf(relative))) {
            if (!storage.EnsureFolder(relative)) {
                return std::nullopt;
            }
            return relative;
        }
    }
    return std::nullopt;
}

} // namespace SharedPictures
