#pragma once
// Reading audio files into sample views: 16-bit PCM WAV through our own parser, Ogg Vorbis through the system's
// Vorbis decoder. A reader reports channels, rate and frames and hands out interleaved float frames in chunks.
//
// Readers take outside files: a header that lies (a data chunk longer than the file, a zero block size, a
// stream that claims more frames than its bytes can hold) is refused or cut to what the file holds, so nothing
// allocates more than the file can fill. Every failure is a TWKException with a message for the log.
//
// `TWKAudioLoader::LoadSync` reads a whole file into one view per channel, in the allocation mode asked for.

#include "audio/TWKData.h"
#include "audio/TWKDataAllocator.h"

#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <vector>

namespace Tonwerk {

enum class PathRelativeType { ApplicationDataPath = 0, ApplicationPersistentDataPath = 1, StreamingAssets = 2, Absolute = 3 };

// A view over a float array of its own, which goes with the last Release (or at once when released unretained).
class TWKOwnedData final : public TWKData {
public:
    static TWKOwnedData* Make(int length);

protected:
    void Discard() override { delete this; }

private:
    explicit TWKOwnedData(std::unique_ptr<float[]> values, int length);
    std::unique_ptr<float[]> storage;
};

class ATWKAudioFile {
public:
    virtual ~ATWKAudioFile() = default;

    // ".wav" or ".ogg" (the extension compared in lower case). Throws TWKException "Unrecognized extension: .x",
    // "No such file!", or the reader's header error.
    static std::unique_ptr<ATWKAudioFile> OpenAudioFileAtPath(const std::string& path);
    // `format` is "wav" or "ogg" exactly; throws TWKException "Unrecognized format: x" otherwise.
    static std::unique_ptr<ATWKAudioFile> OpenAudioFileFromStream(std::unique_ptr<std::istream> stream,
                                                                  const std::string& format);

    virtual int Channels() const = 0;
    virtual int SampleRate() const = 0;
    virtual int NumFrames() const = 0;
    virtual int ReadPosition() const = 0;
    virtual void SetReadPosition(int frames) = 0;
    // Reads up to `numFrames` interleaved frames into target[offset...]; returns the frames read (0 at the end).
    virtual int ReadNextChunk(float* target, int offset, int numFrames) = 0;

    // Null when opened from a stream.
    const std::string& FilePath() const { return filePath; }
    std::string FileName() const;

protected:
    std::string filePath;
};

class WavFile final : public ATWKAudioFile {
public:
    static constexpr int BUFFER_LENGTH = 16384;
    static constexpr int BYTES_BUFFER_LENGTH = 32768;

    // Parses the header (throws TWKException with the header error); the stream is left at the first sample.
    explicit WavFile(std::unique_ptr<std::istream> stream, std::string path = {});

    int Channels() const override { return channels; }
    int SampleRate() const override { return sampleRate; }
    int NumFrames() const override { return numFrames; }
    int ReadPosition() const override;
    void SetReadPosition(int frames) override;
    int ReadNextChunk(float* target, int offset, int numFrames) override;
    int HeaderSize() const { return headerSize; }

private:
    std::unique_ptr<std::istream> stream;
    long long eofPosition = 0;
    int channels = 0;
    int sampleRate = 0;
    int numFrames = 0;
    int blockAlign = 0;
    int headerSize = 44;
    std::vector<std::uint8_t> bytes; // this reader's own conversion buffer
};

class OggFile final : public ATWKAudioFile {
public:
    // Throws TWKException when the stream is not Ogg Vorbis.
    explicit OggFile(std::unique_ptr<std::istream> stream, std::string path = {});
    ~OggFile() override;

    int Channels() const override { return channels; }
    int SampleRate() const override { return sampleRate; }
    int NumFrames() const override { return numFrames; }
    int ReadPosition() const override;
    void SetReadPosition(int frames) override;
    int ReadNextChunk(float* target, int offset, int numFrames) override;

private:
    struct Decoder;
    std::unique_ptr<Decoder> decoder;
    int channels = 0;
    int sampleRate = 0;
    int numFrames = 0;
};

struct TWKPathsHelper {
    // Folders the relative types resolve against; set by the application at start (tests set their own).
    static std::string& ApplicationDataFolder();
    static std::string& PersistentDataFolder();
    static std::string& StreamingAssetsFolder();

    static std::string GetAbsolutePath(const std::string& relativePath, PathRelativeType type, bool createDirectory);
    // The path with ".wav" unless it ends in exactly ".wav", then resolved as GetAbsolutePath does.
    static std::string PathForWavFile(const std::string& relativePath, PathRelativeType type, bool createDirectory);
    static std::string URLFromFilePath(const std::string& path) { return "file://" + path; }
};

struct TWKAudioLoader {
    // One view per channel of the whole file, unretained and unnamed; empty when a container could not be had
    // (every container made is given back then). Unmanaged views own their array (TWKOwnedData).
    static std::vector<TWKData*> LoadSync(ATWKAudioFile& file, TWKDataAllocationMode allocationMode);
};

} // namespace Tonwerk
