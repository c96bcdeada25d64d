/*
 * Keeps files under one data folder, chosen by default from the environment. The methods that take
 * a relative name pass it through PathOf and give up when it answers with an empty path, so the
 * rule for names sits in one place. Writes go to a temporary file that carries the process id and
 * is then renamed over the target. RemoveStaleTemporaryFiles recognises such names and clears what
 * interrupted writes left behind.
 */
#include "engine/Storage.h"

#include "engine/Resources.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

Storage::Storage(std::string dataFolder) : folder(std::move(dataFolder)) {}

// The first variable that is set and not empty wins; the last resort is relative to the working
// directory.
std::string Storage::DefaultFolder() {
    if (const char* dir = std::getenv("QUELMIR_DATA_DIR"); dir && *dir) {
        return dir;
    }
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        return std::string(xdg) + "/quelmir";
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return std::string(home) + "/.local/share/quelmir";
    }
    return "./quelmir-data";
}

std::string Storage::PathOf(std::string_view relative) const {
    // An empty name means the data folder itself, which lets EnsureFolder create it; an empty
    // result means the name was refused.
    if (relative.empty()) {
        return folder;
    }
    if (!Resources::IsSafeName(relative)) {
        return {};
    }
    return folder + "/" + std::string(relative);
}

bool Storage::Exists(std::string_view relative) const {
    std::string p = PathOf(relative);
    std::error_code ec;
    return !p.empty() && fs::exists(p, ec);
}

std::optional<std::vector<std::uint8_t>> Storage::ReadBytes(std::string_view relative, std::uint64_t maxBytes) const {
    std::string p = PathOf(relative);
    if (p.empty()) {
        return std::nullopt;
    }
    return ReadFileBytes(p, maxBytes);
}

std::optional<std::string> Storage::ReadText(std::string_view relative, std::uint64_t maxBytes) const {
    std::string p = PathOf(relative);
    if (p.empty()) {
        return std::nullopt;
    }
    return ReadFileText(p, maxBytes);
}

bool Storage::EnsureFolder(std::string_view relative) const {
    std::string p = PathOf(relative);
    if (p.empty()) {
        return false;
    }
    std::error_code ec;
    fs::create_directories(p, ec);
    // create_directories also returns false when the folder already exists, so the answer comes
    // from looking at the result instead.
    return fs::is_directory(p, ec);
}

bool Storage::WriteAtomic(std::string_view relative, const void* data, std::size_t size, bool durable) const {
    std::string p = PathOf(relative);
    if (p.empty()) {
        return false;
    }
    std::error_code ec;
    // An error here is not checked because it shows up at once: without the parent folder the
    // temporary file cannot be opened and the write returns false.
    fs::create_directories(fs::path(p).parent_path(), ec);
    return WriteFileAtomic(p, data, size, durable);
}

bool Storage::Delete(std::string_view relative) const {
    std::string p = PathOf(relative);
    if (p.empty()) {
        return false;
    }
    std::error_code ec;
    fs::remove(p, ec);
    // Removing a file that does not exist sets no error, so it counts as success.
    return !ec;
}

namespace {

constexpr std::string_view TemporaryMark = ".tmp-";

// The program a live process runs; empty when it is gone or cannot be looked at.
std::string ProgramOf(long pid) {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec);
    return ec ? std::string() : exe.string();
}

} // namespace

// The temporary file sits beside its target because a rename is atomic only within one file
// system. Process 412 writing "save.json" uses "save.json.tmp-412", so two live processes do not
// share one.
std::string TemporaryPathFor(const std::string& path, long pid) {
    return path + std::string(TemporaryMark) + std::to_string(pid);
}

// Looks only at the data folder's own entries, not into subfolders, and returns the names it
// removed.
std::vector<std::string> Storage::RemoveStaleTemporaryFiles() const {
    std::vector<std::string> removed;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec || folder.empty()) {
        return removed;
    }
    const long self = static_cast<long>(::getpid());
    const std::string program = ProgramOf(self);
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) {
            break;
        }
        const std::string name = it->path().filename().string();
        // The last mark counts, since the target's own name may contain one: "a.tmp-1.tmp-412"
        // yields 412. A mark at position 0 leaves no target name, so the file is not taken for one
        // of ours.
        const std::size_t mark = name.rfind(TemporaryMark);
        if (mark == std::string::npos || mark == 0) {
            continue;
        }
        const std::string digits = name.substr(mark + TemporaryMark.size());
        // Nine digits fit a long, so stol below cannot throw. A leading zero is refused because
        // to_string does not write one for a process id.
        if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos ||
            digits[0] == '0') {
            continue;
        }
        std::error_code typeError;
        // is_regular_file follows links, so a link to a regular file passes it and needs the
        // second test.
        if (!it->is_regular_file(typeError) || it->is_symlink(typeError)) {
            continue;
        }
        // Process ids are reused, so a live process with this id is not enough to keep the file;
        // it must run the same executable.
        const long pid = std::stol(digits);
        // This process writes nothing while it looks; another one of this program may be writing right now.
        if (pid != self && !program.empty() && ProgramOf(pid) == program) {
            continue;
        }
        std::error_code removeError;
        if (fs::remove(it->path(), removeError)) {
            removed.push_back(name);
        }
    }
    return removed;
}

// Fills a temporary file and renames it over the path, so a reader sees the old contents or the
// new, not a mixture. A failure before the rename leaves the target untouched. Writes of one path
// within a process must not overlap, as they would share the temporary file.
bool WriteFileAtomic(const std::string& path, const void* data, std::size_t size, bool durable) {
    std::string temp = TemporaryPathFor(path, static_cast<long>(::getpid()));
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::size_t written = 0;
    bool ok = true;
    while (written < size) {
        // A write may take fewer bytes than asked: if 60 of 100 are taken, the next round offers
        // the remaining 40. An interrupted call is simply repeated.
        ssize_t n = ::write(fd, bytes + written, size - written);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            ok = false;
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    // The data must reach the disk before the rename, or a power cut could leave the final name on
    // an incomplete file.
    if (ok && durable && ::fsync(fd) != 0) {
        ok = false;
    }
    // Some file systems report a delayed write error only on close, so that too stops the rename.
    if (::close(fd) != 0) {
        ok = false;
    }
    if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
    }
    if (!ok) {
        const int error = errno;
        std::remove(temp.c_str());
        errno = error; // callers report why the write failed
        return false;
    }
    if (!durable) {
        return true;
    }
    // The rename itself lasts through a power cut only once the folder's entry is on disk too. The new file is
    // in place whatever this answers, so a folder that cannot be synced does not fail the write.
    const std::string parent = fs::path(path).parent_path().string();
    const int folder = ::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}
