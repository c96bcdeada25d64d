// Turns a built-in city source into its binary city file:
//
//     quelmir-citycompiler <source.json> <output.bytes> <resource root>
//
// The resource root must already hold the themes (the build copies them there first); the train sets are read
// from it too. Exits non-zero with one line on stderr when the source is faulty; the output is then not
// written, so the build stops instead of shipping a city that the game cannot read.

#include "base/JSON.h"
#include "content/CitySource.h"
#include "content/ContentError.h"
#include "content/ThemeDatabase.h"
#include "engine/BoundedFile.h"
#include "engine/Engine.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <source.json> <output.bytes> <resource root>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path sourcePath = argv[1];
    const std::filesystem::path outputPath = argv[2];
    Engine::Get().GetResources().SetRoot(argv[3]);
    Engine::Get().SetLog(std::make_shared<NullLog>());

    std::vector<std::uint8_t> raw;
    FileReadStatus status =
        BoundedFile::Read(sourcePath.string(), BoundedFile::MaxBytes(FileKind::AuthoredSource), raw);
    if (status != FileReadStatus::Read) {
        std::fprintf(stderr, "citycompiler: cannot read %s%s\n", sourcePath.string().c_str(),
                     status == FileReadStatus::TooLarge ? " (too large)" : "");
        return 1;
    }
    const std::string text(raw.begin(), raw.end());
    std::optional<JSON::Dictionary> source = JSON::ToDictionary(JSON::LoadFromString(text));
    if (!source) {
        std::fprintf(stderr, "citycompiler: %s is not a JSON object\n", sourcePath.string().c_str());
        return 1;
    }
    ThemeDatabase::Instance().Load();
    std::vector<std::uint8_t> bytes;
    try {
        bytes = CitySource::Compile(*source);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "citycompiler: %s: %s\n", sourcePath.string().c_str(), error.what());
        return 1;
    }
    std::error_code error;
    std::filesystem::create_directories(outputPath.parent_path(), error);
    std::filesystem::path temporary = outputPath;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "citycompiler: cannot write %s\n", temporary.string().c_str());
            return 1;
        }
    }
    std::filesystem::rename(temporary, outputPath, error);
    if (error) {
        std::fprintf(stderr, "citycompiler: cannot write %s\n", outputPath.string().c_str());
        return 1;
    }
    return 0;
}
