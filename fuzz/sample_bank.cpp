// Fuzzes the reader of a raw sample bank (AudioDataBank::Load) with a table of its own: the input's first byte
// gives up to four rows, each three bytes (byte offset, 16 bits little-endian; length in samples, one byte), and
// the rest is the bank's file, written to <scratch>/bank/Sounds/24000/fuzz.raw.bytes. A bank that loads must give
// every sample a window inside its one array, never longer than the sample; one that does not load holds nothing.
#include "music/AudioDataBank.h"

#include "FuzzSupport.h"
#include "engine/Engine.h"

#include <cstdlib>
#include <limits>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::Init();
    if (size == 0) {
        return 0;
    }
    const std::size_t rows = data[0] % 5;
    if (size < 1 + 3 * rows) {
        return 0;
    }
    AudioDataBank bank("fuzz", 24000, false);
    for (std::size_t i = 0; i < rows; ++i) {
        const std::uint8_t* row = data + 1 + 3 * i;
        bank.AddSampleData("s" + std::to_string(i), row[0] | (row[1] << 8), row[2]);
    }
    const std::size_t header = 1 + 3 * rows;
    const std::filesystem::path root = Fuzz::ScratchFolder() / "bank";
    Fuzz::WriteFile(root / "Sounds" / "24000" / "fuzz.raw.bytes",
                    std::string_view(reinterpret_cast<const char*>(data + header), size - header));
    Resources& resources = Engine::Get().GetResources();
    const std::string savedRoot = resources.Root();
    resources.SetRoot(root.string());
    const bool loaded = bank.Load();
    resources.SetRoot(savedRoot);

    const std::span<const std::int16_t> all = bank.UncompressedData();
    if (loaded != bank.IsLoaded() || (!loaded && !all.empty())) {
        std::abort();
    }
    if (loaded && bank.TableBytes() >= 0 && 2 * static_cast<long long>(all.size()) != bank.TableBytes()) {
        std::abort();
    }
    long long sum = 0;
    for (const auto& sample : bank.Samples()) {
        const std::span<const std::int16_t> values = sample->Values();
        if (values.size() > static_cast<std::size_t>(sample->Length()) ||
            (!values.empty() &&
             (values.data() < all.data() || values.data() + values.size() > all.data() + all.size()))) {
            std::abort();
        }
        for (std::int16_t v : values) {
            sum += v;
        }
    }
    // Every value was read (a read past the array is the sanitizer's to find); the sum only keeps the reads.
    return sum == std::numeric_limits<long long>::min() ? -1 : 0;
}
