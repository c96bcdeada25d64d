#include "engine/BoundedFile.h"

#include "engine/Engine.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Closes the descriptor on every way out.
class Descriptor {
public:
    explicit Descriptor(int value) : fd(value) {}
    ~Descriptor() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd; }

private:
    int fd;
};

} // namespace

FileReadStatus BoundedFile::Read(const std::string& path, std::uint64_t maxBytes, std::vector<std::uint8_t>& out) {
    out.clear();
    if (path.empty() || path.find('\0') != std::string::npos) {
        return FileReadStatus::Missing;
    }
    // Non-blocking, so that a pipe or a device named like a content file cannot stall the reader; fstat then
    // turns away everything but a regular file.
    Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.Get() < 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            return FileReadStatus::Missing;
        }
        return errno == EISDIR ? FileReadStatus::NotAFile : FileReadStatus::Unreadable;
    }
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0) {
        return FileReadStatus::Unreadable;
    }
    if (!S_ISREG(info.st_mode)) {
        return FileReadStatus::NotAFile;
    }
    if (info.st_size < 0 || static_cast<std::uint64_t>(info.st_size) > maxBytes) {
        return FileReadStatus::TooLarge;
    }
    // The size is a hint only (files in /proc report 0, a file may grow while read): the loop stops one buffer
    // past the cap whatever the size said.
    out.reserve(static_cast<std::size_t>(info.st_size));
    std::uint8_t buffer[65536];
    for (;;) {
        ssize_t n = ::read(file.Get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            out.clear();
            out.shrink_to_fit();
            return FileReadStatus::Unreadable;
        }
        if (n == 0) {
            break;
        }
        if (out.size() + static_cast<std::size_t>(n) > maxBytes) {
            out.clear();
            out.shrink_to_fit();
            return FileReadStatus::TooLarge;
        }
        out.insert(out.end(), buffer, buffer + n);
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
    return std::string(bytes->begin(), bytes->end());
}
