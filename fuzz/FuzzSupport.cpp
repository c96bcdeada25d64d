/*
 * Gives the fuzz harnesses process-wide state that is built on first use and then kept across
 * inputs, plus stateless helpers for cutting up and writing input bytes. Engine setup goes through
 * the scratch folder, so the first Init also creates that folder on disk.
 */
#include "FuzzSupport.h"

#include "content/CityDefinition.h"
#include "content/ThemeDatabase.h"
#include "engine/Engine.h"
#include "text/LocaleDatabase.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <unistd.h>

namespace Fuzz {

namespace {

struct Scratch {
    std::filesystem::path folder;
    Scratch() {
        folder = std::filesystem::temp_directory_path() / ("quelmir-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
    }
    // The error code overload keeps a failed removal from throwing out of a destructor. An abort
    // skips this, so the folder then stays behind.
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

} // namespace

const std::filesystem::path& ScratchFolder() {
    static Scratch scratch;
    return scratch.folder;
}

void Init(bool content) {
    static bool engineReady = false;
    static bool contentReady = false;
    // Each flag is set before its work, so a step that throws is not retried. Init(false) followed
    // by Init(true) loads only the content.
    if (!engineReady) {
        engineReady = true;
        Engine::Get().ResetForTests((ScratchFolder() / "data").string());
        Engine::Get().SetLog(std::make_shared<NullLog>());
    }
    if (content && !contentReady) {
        contentReady = true;
        ThemeDatabase::Instance().Load();
        LocaleDatabase::Instance().Load();
    }
}

// The parts view the caller's bytes and must not outlive them. "a|b|c" cut at "|" with maxParts 2
// gives "a" and "b|c"; empty input gives one empty part.
std::vector<std::string_view> Split(const std::uint8_t* data, std::size_t size, std::string_view separator,
                                    std::size_t maxParts) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> parts;
    while (parts.size() + 1 < maxParts) {
        std::size_t at = rest.find(separator);
        if (at == std::string_view::npos) {
            break;
        }
        parts.push_back(rest.substr(0, at));
        rest.remove_prefix(at + separator.size());
    }
    parts.push_back(rest);
    return parts;
}

void WriteFile(const std::filesystem::path& path, std::string_view text) {
    std::filesystem::create_directories(path.parent_path());
    // Truncation matters because harnesses reuse a path: a shorter input must not keep the
    // previous one's tail.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

} // namespace Fuzz

const CityDefinition& Fuzz::SmallCity() {
    static const std::unique_ptr<CityDefinition> definition = [] {
        auto d = std::make_unique<CityDefinition>();
        d->SetId("fuzzcity");
        d->SetStationCapacity(6);
        d->SetInterchangeCapacity(18);
        d->SetLineCount(7);
        d->SetPassengerSpawnScale(1.0f);
        d->SetStartArea(Rect(-100, -100, 200, 200));
        return d;
    }();
    return *definition;
}
