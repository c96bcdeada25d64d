/*
 * Reads whole files through POSIX calls, refusing everything but a regular file within a byte cap.
 * Both readers first go through OpenRegular, which opens the path, checks the open descriptor and
 * reports its size; Read then grows a vector, while ReadInto fills memory its caller provides.
 * ReadText builds on ReadBytes, which builds on Read and adds the per-kind cap and the log line
 * for a refusal. A Descriptor local to each call owns the open file, so no state outlives a call.
 */
#include "engine/BoundedFile.h"

#include "engine/Engine.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Closes the descriptor on every way out.
class Descriptor {
public:
    // A negative value means no file is held, so the readers start with -1 and hand the object to
    // OpenRegular to fill.
    explicit Descriptor(int value) : fd(value) {}
    ~Descriptor() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    // Two copies would close the same number twice, and the second close could hit an unrelated
    // file opened in between.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd; }
    void Reset(int value) {
        if (fd >= 0) {
            ::close(fd);
        }
        fd = value;
    }

private:
    int fd;
};

// Opens `path` for reading when it is a regular file of at most `maxBytes`; `size` is what fstat says it holds.
FileReadStatus OpenRegular(const std::string& path, std::uint64_t maxBytes, Descriptor& file, std::uint64_t& size) {
    // An embedded zero byte would cut c_str() short and open a different path from the one the
    // string names.
    if (path.empty() || path.find('\0') != std::string::npos) {
        return FileReadStatus::Missing;
    }
    // Non-blocking, so that a pipe or a device named like a content file cannot stall the reader; fstat then
    // turns away everything but a regular file.
    file.Reset(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.Get() < 0) {
        // errno is still the one open set: the descriptor held -1 on entry, so Reset made no close
        // call in between. ENOTDIR means a parent in the path is itself a file, so nothing exists
        // at this path.
        if (errno == ENOENT || errno == ENOTDIR) {
            return FileReadStatus::Missing;
        }
        return errno == EISDIR ? FileReadStatus::NotAFile : FileReadStatus::Unreadable;
    }
    struct stat info {};
    // Asks about the open descriptor, not the path, so the file checked is the file read even if
    // the path is replaced meanwhile.
    if (::fstat(file.Get(), &info) != 0) {
        return FileReadStatus::Unreadable;
    }
    if (!S_ISREG(info.st_mode)) {
        return FileReadStatus::NotAFile;
    }
    // The sign is tested before the cast, which would turn a negative size into a huge one. A file
    // of exactly maxBytes passes.
    if (info.st_size < 0 || static_cast<std::uint64_t>(info.st_size) > maxBytes) {
        return FileReadStatus::TooLarge;
    }
    size = static_cast<std::uint64_t>(info.st_size);
    return FileReadStatus::Read;
}

} // namespace

FileReadStatus BoundedFile::Read(const std::string& path, std::uint64_t maxBytes, std::vector<std::uint8_t>& out) {
    out.clear();
    Descriptor file(-1);
    std::uint64_t size = 0;
    if (FileReadStatus opened = OpenRegular(path, maxBytes, file, size); opened != FileReadStatus::Read) {
        return opened;
    }
    // The size is a hint only (files in /proc report 0, a file may grow while read): the loop stops one buffer
    // past the cap whatever the size said.
    out.reserve(static_cast<std::size_t>(size));
    std::uint8_t buffer[65536];
    for (;;) {
        ssize_t n = ::read(file.Get(), buffer, sizeof buffer);
        if (n < 0) {
            // A signal interrupted the call before it read anything; the same read is tried again.
            if (errno == EINTR) {
                continue;
            }
            // clear() alone keeps the capacity; shrink_to_fit asks for the memory back as well.
            out.clear();
            out.shrink_to_fit();
            return FileReadStatus::Unreadable;
        }
        if (n == 0) {
            break;
        }
        // Checked before the insert, so `out` never holds more than the cap. With a cap of 100000,
        // a full first read of 65536 bytes fits; a second full one would make 131072 and is
        // refused, while one of 34464 lands exactly on the cap and is kept.
        if (out.size() + static_cast<std::size_t>(n) > maxBytes) {
            out.clear();
            out.shrink_to_fit();
            return FileReadStatus::TooLarge;
        }
        out.insert(out.end(), buffer, buffer + n);
    }
    return FileReadStatus::Read;
}

FileReadStatus BoundedFile::ReadInto(const std::string& path, std::uint64_t maxBytes,
                                     const std::function<std::span<std::uint8_t>(std::uint64_t size)>& room,
                                     std::uint64_t& bytesRead) {
    bytesRead = 0;
    Descriptor file(-1);
    std::uint64_t size = 0;
    if (FileReadStatus opened = OpenRegular(path, maxBytes, file, size); opened != FileReadStatus::Read) {
        return opened;
    }
    // Called at most once, and only after the file has passed the checks. From here on the span's
    // size sets the limit, not the file's.
    const std::span<std::uint8_t> target = room(size);
    while (bytesRead < target.size()) {
        // Asks for at most 1 GiB per call; the loop collects the rest, as it does after any short
        // read.
        const std::size_t want = std::min<std::size_t>(target.size() - bytesRead, std::size_t{1} << 30);
        const ssize_t n = ::read(file.Get(), target.data() + bytesRead, want);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            // Bytes read before the failure stay in the caller's room, and bytesRead still counts
            // them.
            return FileReadStatus::Unreadable;
        }
        // The file ended before the room was full. This still returns Read, so the caller has to
        // compare bytesRead with the room.
        if (n == 0) {
            break;
        }
        bytesRead += static_cast<std::uint64_t>(n);
    }
    return FileReadStatus::Read;
}

std::string BoundedFile::RefusalLine(std::string_view owner, const std::string& path, FileReadStatus status,
                                     std::uint64_t maxBytes) {
    std::string line(owner);
    switch (status) {
    case FileReadStatus::Read:
    case FileReadStatus::Missing:
        return {};
    case FileReadStatus::NotAFile:
        line += ": " + path + " is not a regular file; it was not read.";
        break;
    case FileReadStatus::TooLarge:
        line += ": " + path + " is larger than " + std::to_string(maxBytes) + " bytes; it was not read.";
        break;
    case FileReadStatus::Unreadable:
        line += ": " + path + " could not be read.";
        break;
    }
    return line;
}

std::optional<std::vector<std::uint8_t>> BoundedFile::ReadBytes(const std::string& path, FileKind kind,
                                                                std::string_view owner, FileReadStatus* status) {
    std::vector<std::uint8_t> bytes;
    FileReadStatus result = Read(path, MaxBytes(kind), bytes);
    // Written on success too, and before any logging, so the caller can tell a missing file from a
    // refused one.
    if (status != nullptr) {
        *status = result;
    }
    if (result == FileReadStatus::Read) {
        return bytes;
    }
    if (result != FileReadStatus::Missing) {
        Engine::Get().Log().Info(RefusalLine(owner, path, result, MaxBytes(kind)));
    }
    return std::nullopt;
}

std::optional<std::string> BoundedFile::ReadText(const std::string& path, FileKind kind, std::string_view owner,
                                                 FileReadStatus* status) {
    auto bytes = ReadBytes(path, kind, owner, status);
    if (!bytes) {
        return std::nullopt;
    }
    // Built from the byte range, so zero bytes inside the file are kept. The text is a second
    // copy, held beside the bytes until the return.
    return std::string(bytes->begin(), bytes->end());
}
