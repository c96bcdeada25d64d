/*
 * Turns a resource name into a file under the root and hands back its contents as a string, a byte
 * vector or a read-only mapping. The loaders go through Resolve, which checks the name before it
 * touches the disk, and they take its empty path to mean that nothing was found. The copying
 * loaders end in the free functions at the bottom, which leave the size limit to BoundedFile,
 * while MapBytes opens and checks the file itself.
 */
#include "engine/Resources.h"

#include "engine/BoundedFile.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

Resources::Resources(std::string rootFolder) : root(std::move(rootFolder)) {}

bool Resources::IsSafeName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos) {
        return false;
    }
    std::size_t start = 0;
    // The bound is inclusive so that a trailing slash is caught: for "a/" the second round starts
    // at 2, the name's size, finds an empty part and refuses the name.
    while (start <= name.size()) {
        std::size_t slash = name.find('/', start);
        std::string_view part =
            name.substr(start, slash == std::string_view::npos ? name.size() - start : slash - start);
        if (part.empty() || part == "." || part == "..") {
            return false;
        }
        if (slash == std::string_view::npos) {
            break;
        }
        start = slash + 1;
    }
    return true;
}

std::string Resources::Resolve(std::string_view name, ResourceKind kind) const {
    if (!IsSafeName(name)) {
        return {};
    }
    std::string base = root + "/" + std::string(name);
    // The error_code overload turns a failed lookup into false where the plain one would throw.
    auto tryPath = [](const std::string& p) {
        std::error_code ec;
        return fs::is_regular_file(p, ec);
    };
    switch (kind) {
    case ResourceKind::Text:
        if (tryPath(base + ".json")) {
            return base + ".json";
        }
        if (tryPath(base + ".txt")) {
            return base + ".txt";
        }
        return {};
    case ResourceKind::Binary:
        return tryPath(base + ".bytes") ? base + ".bytes" : std::string();
    case ResourceKind::Image:
        return tryPath(base + ".png") ? base + ".png" : std::string();
    case ResourceKind::RleImage:
        return tryPath(base + "_rle.bytes") ? base + "_rle.bytes" : std::string();
    }
    return {};
}

std::optional<std::string> Resources::LoadText(std::string_view name) const {
    std::string path = Resolve(name, ResourceKind::Text);
    if (path.empty()) {
        return std::nullopt;
    }
    return ReadFileText(path, MaxResourceBytes);
}

std::optional<std::vector<std::uint8_t>> Resources::LoadBytes(std::string_view name, ResourceKind kind) const {
    std::string path = Resolve(name, kind);
    if (path.empty()) {
        return std::nullopt;
    }
    return ReadFileBytes(path, MaxResourceBytes);
}

MappedResource::~MappedResource() {
    ::munmap(const_cast<void*>(start), size);
}

std::shared_ptr<const MappedResource> Resources::MapBytes(std::string_view name, std::uint64_t maxBytes,
                                                          ResourceKind kind) const {
    const std::string path = Resolve(name, kind);
    if (path.empty()) {
        return nullptr;
    }
    // The file is opened first and then examined through the descriptor, so the checks and the
    // mapping concern the same file even if the path is replaced meanwhile.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    struct stat info {};
    // An empty file is refused here because mmap rejects a length of zero. A caller's limit can
    // only tighten MaxResourceBytes, not raise it.
    const bool fits = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
                      static_cast<std::uint64_t>(info.st_size) <= std::min(maxBytes, MaxResourceBytes);
    void* at = fits ? ::mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0)
                    : MAP_FAILED;
    ::close(fd);
    if (at == MAP_FAILED) {
        return nullptr;
    }
    // The mapping outlasts the closed descriptor; the last owner of this object unmaps it.
    return std::make_shared<const MappedResource>(at, static_cast<std::size_t>(info.st_size));
}

std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::string& path, std::uint64_t maxBytes) {
    std::vector<std::uint8_t> data;
    if (BoundedFile::Read(path, maxBytes, data) != FileReadStatus::Read) {
        return std::nullopt;
    }
    return data;
}

// The bytes are copied unchanged, with no decoding, so a byte order mark or an embedded NUL stays
// in the string.
std::optional<std::string> ReadFileText(const std::string& path, std::uint64_t maxBytes) {
    auto bytes = ReadFileBytes(path, maxBytes);
    if (!bytes) {
        return std::nullopt;
    }
    return std::string(bytes->begin(), bytes->end());
}
