// Fuzzes the audio file readers (WAV header and samples, Ogg Vorbis through the system decoder) and the
// whole-file load into views per channel. The first byte chooses the reader.
#include "audio/TWKAudioFile.h"
#include "audio/TWKException.h"

#include "FuzzSupport.h"

#include <cstdlib>
#include <sstream>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::Init();
    if (size < 1) {
        return 0;
    }
    const std::string format = data[0] == 'o' ? "ogg" : "wav";
    auto stream = std::make_unique<std::istringstream>(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    try {
        auto file = Tonwerk::ATWKAudioFile::OpenAudioFileFromStream(std::move(stream), format);
        // Every reader holds its header to one rule: a stream it takes can be played.
        if (file->Channels() < 1 || file->SampleRate() < 1 || file->NumFrames() < 0) {
            std::abort();
        }
        std::vector<float> chunk(static_cast<std::size_t>(file->Channels()) * 512);
        (void)file->ReadNextChunk(chunk.data(), 0, 512);
        file->SetReadPosition(0);
        for (Tonwerk::TWKData* view : Tonwerk::TWKAudioLoader::LoadSync(*file, Tonwerk::TWKDataAllocationMode::Unmanaged)) {
            view->Release();
        }
    } catch (const Tonwerk::TWKException&) {
    }
    return 0;
}
