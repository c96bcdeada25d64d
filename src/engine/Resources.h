#pragma once
// Built-in resources by name without extension ("Cities/london", "Locales/zh_CN"), resolved under the resource
// root by kind. Names are relative and may not leave the root.

#include "engine/BoundedFile.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

enum class ResourceKind { Text, Binary, Image, RleImage };

// A resource file mapped read-only into memory, for as long as the object lives. Its pages are the file's: only
// those read become resident, and the system may drop them again, where a copy read whole stays on the heap.
class MappedResource {
public:
    MappedResource(const void* at, std::size_t length) : start(at), size(length) {}
    ~MappedResource();
    MappedResource(const MappedResource&) = delete;
    MappedResource& operator=(const MappedResource&) = delete;

    std::span<const std::uint8_t> Bytes() const { return {static_cast<const std::uint8_t*>(start), size}; }

private:
    const void* start;
    std::size_t size;
};

class Resources {
public:
    explicit Resources(std::string rootFolder);

    const std::string& Root() const { return root; }
    void SetRoot(std::string value) { root = std::move(value); }

    // The file a name resolves to for a kind ("" when the name is unsafe or nothing exists): text tries ".json"
    // then ".txt", binary ".bytes", images ".png", RLE images "_rle.bytes".
    std::string Resolve(std::string_view name, ResourceKind kind) const;
    bool Exists(std::string_view name, ResourceKind kind) const { return !Resolve(name, kind).empty(); }

    std::optional<std::string> LoadText(std::string_view name) const;
    std::optional<std::vector<std::uint8_t>> LoadBytes(std::string_view name,
                                                       ResourceKind kind = ResourceKind::Binary) const;
    // The resource's file mapped read-only; null when it is missing, empty, not a regular file, larger than
    // `maxBytes` (and MaxResourceBytes) or cannot be mapped.
    std::shared_ptr<const MappedResource> MapBytes(std::string_view name, std::uint64_t maxBytes,
                                                   ResourceKind kind = ResourceKind::Binary) const;

    // A resource name is a relative path of plain components: no "..", no absolute path, no backslash, no NUL.
    static bool IsSafeName(std::string_view name);

    // Largest file a resource may be (bytes); larger ones are refused rather than read.
    static constexpr std::uint64_t MaxResourceBytes = BoundedFile::MaxBytes(FileKind::Resource);

private:
    std::string root;
};

// Reads a whole regular file with an upper bound on its size (BoundedFile::Read); nothing when it is missing,
// unreadable, not a regular file or too large.
std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::string& path, std::uint64_t maxBytes);
std::optional<std::string> ReadFileText(const std::string& path, std::uint64_t maxBytes);
