#pragma once
// The persistent data folder: $QUELMIR_DATA_DIR, else $XDG_DATA_HOME/quelmir, else ~/.local/share/quelmir.
// Files are written atomically (temporary file, fsync, rename, fsync of the folder): a failed or interrupted write
// leaves the old file as it was.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class Storage {
public:
    explicit Storage(std::string dataFolder);

    // The folder from the environment as described above.
    static std::string DefaultFolder();

    const std::string& Folder() const { return folder; }
    void SetFolder(std::string value) { folder = std::move(value); }

    // Paths are relative to the folder and may not leave it (see Resources::IsSafeName).
    std::string PathOf(std::string_view relative) const;
    bool Exists(std::string_view relative) const;
    std::optional<std::vector<std::uint8_t>> ReadBytes(std::string_view relative, std::uint64_t maxBytes) const;
    std::optional<std::string> ReadText(std::string_view relative, std::uint64_t maxBytes) const;
    // `durable` false: replaced atomically, but not synced to the disk (a write whose loss in a power cut leaves
    // a state that is safe anyway, such as a side file that only narrows what an earlier durable one says).
    bool WriteAtomic(std::string_view relative, const void* data, std::size_t size, bool durable = true) const;
    bool WriteAtomic(std::string_view relative, std::string_view text, bool durable = true) const {
        return WriteAtomic(relative, text.data(), text.size(), durable);
    }
    bool Delete(std::string_view relative) const;
    bool EnsureFolder(std::string_view relative = {}) const;
    // Removes the temporary files that writes killed before their rename left in the folder (not below it):
    // "<name>.tmp-<pid>" whose process is gone or runs another program. Those of a live process of this
    // program are left alone (it may be writing them). Returns the names removed.
    std::vector<std::string> RemoveStaleTemporaryFiles() const;

private:
    std::string folder;
};

// The temporary sibling WriteFileAtomic writes first: the path, ".tmp-" and the writing process's id.
std::string TemporaryPathFor(const std::string& path, long pid);

// Writes a file through a temporary sibling, fsync and rename (and an fsync of the folder); without `durable`
// the two fsyncs are left out. False (the old file untouched, errno saying why) on any failure.
bool WriteFileAtomic(const std::string& path, const void* data, std::size_t size, bool durable = true);
