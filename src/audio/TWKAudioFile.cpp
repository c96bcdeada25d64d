/*
 * Reads WAV and Ogg Vorbis files as interleaved float frames and spreads them into sample views,
 * one per channel. WavFile and OggFile check the header and bound the length in their
 * constructors; after that, reading and seeking count in frames. TWKAudioLoader runs one operation
 * at a time: EnqueueOperation starts a worker thread or queues, Work decodes into plain vectors
 * and posts events, and Update makes the views, calls the handlers and starts the next operation.
 * Without calls to Update no handler runs and the queue stands still. LoadSync loads one open file
 * on the caller's thread instead.
 */
#include "audio/TWKAudioFile.h"

#include "audio/TWKException.h"
#include "audio/TWKSampleBank.h"
#include "audio/TWKInfo.h"
#include "audio/TWKManager.h"
#include "audio/TWKWavHelper.h"
#include "engine/BoundedFile.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace Tonwerk {

namespace {

// An Ogg stream cannot hold more than this many frames per byte of the file: beyond it the length it claims is
// a lie, and a reader would allocate for samples that are not there.
constexpr long long MaxOggFramesPerByte = 256;
// Floor of the allowance, so that a very small file is not cut too hard: 100 bytes times 256 would
// allow 25600 frames, and this raises it to 65536.
constexpr long long MinOggFrameAllowance = 1 << 16;
// 67108864 frames, about 23 minutes at 48000 Hz. Both readers cut longer files to this length,
// which also keeps the frame count well inside an int.
constexpr long long MaxFramesInFile = 1LL << 26;

// Keeps the dot, so "Take.WAV" gives ".wav" and a name without an extension gives an empty string.
// The lambda takes unsigned char because tolower is undefined for negative values.
std::string LowerExtension(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

// Leaves the stream where it was. The state is cleared before seeking back, as a failed seek to
// the end would otherwise block the return; a stream that cannot tell its end counts as empty.
long long StreamLength(std::istream& stream) {
    const auto here = stream.tellg();
    stream.seekg(0, std::ios::end);
    const auto end = stream.tellg();
    stream.clear();
    stream.seekg(here);
    return end < 0 ? 0 : static_cast<long long>(end);
}

// Goes from the last byte to the first, so the first ends up lowest: 0x44 0xAC 0x00 0x00 gives
// 0x0000AC44, which is 44100. The result holds at most four bytes.
std::uint32_t ReadLE(const std::uint8_t* bytes, int count) {
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) {
        value = (value << 8) | bytes[i];
    }
    return value;
}

// Exactly `count` bytes or false.
bool ReadExactly(std::istream& stream, std::uint8_t* into, std::size_t count) {
    stream.read(reinterpret_cast<char*>(into), static_cast<std::streamsize>(count));
    return static_cast<std::size_t>(stream.gcount()) == count;
}

// The caller must have four readable bytes at this address; the span is built without a check.
bool IdIs(const std::uint8_t* bytes, const TWKWavHelper::Id& id) {
    return TWKWavHelper::IsEqualTo(std::span<const std::uint8_t>(bytes, 4), id);
}

// A read-only stream over the bytes of a whole file, read at once through the bounded reader.
class ByteStream final : public std::istream {
public:
    // The base class is constructed before the member view exists, so it starts with a null buffer
    // and gets the view here; rdbuf also clears the error state that the null buffer had set. The
    // view points into buffer, which therefore must not be resized afterwards.
    explicit ByteStream(std::vector<std::uint8_t> data) : std::istream(nullptr), buffer(std::move(data)) {
        rdbuf(&view);
        char* begin = reinterpret_cast<char*>(buffer.data());
        view.Set(begin, begin + buffer.size());
    }

private:
    struct View final : std::streambuf {
        void Set(char* begin, char* end) { setg(begin, begin, end); }
        // tellg and seekg both end up here, and the base class version fails by default, so
        // without this override neither StreamLength nor a frame seek would work.
        pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode) override {
            const off_type base = dir == std::ios_base::beg ? 0 : dir == std::ios_base::cur ? gptr() - eback()
                                                                                             : egptr() - eback();
            const off_type target = base + off;
            // The end itself is a valid target, which StreamLength needs. A target outside the
            // bytes is refused and the read position stays where it was.
            if (target < 0 || target > egptr() - eback()) {
                return pos_type(off_type(-1));
            }
            setg(eback(), eback() + target, egptr());
            return pos_type(target);
        }
        pos_type seekpos(pos_type pos, std::ios_base::openmode mode) override {
            return seekoff(off_type(pos), std::ios_base::beg, mode);
        }
    };
    std::vector<std::uint8_t> buffer;
    View view;
};

} // namespace

// --- owned views ---

TWKOwnedData::TWKOwnedData(std::unique_ptr<float[]> values, int length)
    : TWKData(values.get(), length), storage(std::move(values)) {}

namespace {

// A view of `length` samples in the allocation mode asked for; null when none could be had.
TWKData* MakeView(int length, TWKDataAllocationMode mode, const std::string& fixedName) {
    // A TWKException from the allocator turns into null, so callers test one result for every
    // mode. A length of 0 gives null in the Managed and Fixed modes but an empty view in
    // Unmanaged. The caller gives the view back with Release.
    try {
        switch (mode) {
        case TWKDataAllocationMode::Unmanaged:
            return TWKOwnedData::Make(length);
        case TWKDataAllocationMode::Managed:
            return length > 0 ? TWKManager::GetDataContainer(length) : nullptr;
        case TWKDataAllocationMode::Fixed:
            return length > 0 ? TWKManager::GetFixedDataContainer(length, fixedName) : nullptr;
        }
    } catch (const TWKException&) {
    }
    return nullptr;
}

} // namespace

// A negative length counts as 0, and make_unique sets the samples to zero. The bare pointer passes
// ownership to the caller.
TWKOwnedData* TWKOwnedData::Make(int length) {
    const int count = std::max(0, length);
    auto values = std::make_unique<float[]>(static_cast<std::size_t>(count));
    return new TWKOwnedData(std::move(values), count);
}

// --- opening ---

std::string ATWKAudioFile::FileName() const {
    return std::filesystem::path(filePath).filename().string();
}

// The extension is checked before the disk is touched, and it alone chooses the reader; the
// content is checked by the reader's constructor. The whole file is in memory by then, so later
// reads do not go back to the disk.
std::unique_ptr<ATWKAudioFile> ATWKAudioFile::OpenAudioFileAtPath(const std::string& path) {
    const std::string extension = LowerExtension(path);
    if (extension != ".wav" && extension != ".ogg") {
        throw TWKException("Unrecognized extension: " + extension);
    }
    // Tells a path with no file behind it from a file that is there but could not be read, which
    // get different messages below.
    FileReadStatus status = FileReadStatus::Missing;
    auto bytes = BoundedFile::ReadBytes(path, FileKind::Resource, "ATWKAudioFile", &status);
    if (!bytes) {
        throw TWKException(status == FileReadStatus::Missing || status == FileReadStatus::NotAFile
                               ? "No such file!"
                               : "Cannot read " + path + ".");
    }
    // The stream owns the bytes and the reader owns the stream, so the returned object needs
    // nothing else to stay alive.
    auto stream = std::make_unique<ByteStream>(std::move(*bytes));
    if (extension == ".wav") {
        return std::make_unique<WavFile>(std::move(stream), path);
    }
    return std::make_unique<OggFile>(std::move(stream), path);
}

// Used by both readers. The wide parameters keep a 32-bit unsigned rate positive: 4000000000 would
// turn negative as an int and be refused for the wrong reason.
void ATWKAudioFile::CheckStreamFormat(long long channelCount, long long rate) {
    if (channelCount < 1) {
        throw TWKException("Header error: the file has no channels.");
    }
    if (channelCount > TWKInfo::MaxIOChannels()) {
        throw TWKException("File has more channels than than set in TWKManager.MaxIOChannels");
    }
    if (rate < 1) {
        throw TWKException("Header error: a sample rate of " + std::to_string(rate) + " Hz.");
    }
}

// The format is matched exactly, in lower case and without a dot: "wav" works, while ".wav" and
// "WAV" throw. The reader takes over the stream, and a null one makes its constructor throw.
std::unique_ptr<ATWKAudioFile> ATWKAudioFile::OpenAudioFileFromStream(std::unique_ptr<std::istream> stream,
                                                                      const std::string& format) {
    if (format == "wav") {
        return std::make_unique<WavFile>(std::move(stream));
    }
    if (format == "ogg") {
        return std::make_unique<OggFile>(std::move(stream));
    }
    throw TWKException("Unrecognized format: " + format);
}

// --- WAV ---

WavFile::WavFile(std::unique_ptr<std::istream> source, std::string path) : stream(std::move(source)) {
    filePath = std::move(path);
    if (!stream) {
        throw TWKException("No such file!");
    }
    // Taken before the first read; the chunk search and the data size are later held against this
    // real length instead of the sizes in the header.
    const long long length = StreamLength(*stream);
    // Filled in three reads: bytes 0 to 11 are the RIFF header, 12 to 19 the format chunk's id and
    // size, 20 to 35 its 16 fixed bytes. The zeros mean nothing is read uninitialized.
    std::array<std::uint8_t, 36> head{};
    if (!ReadExactly(*stream, head.data(), 12) || !IdIs(head.data(), TWKWavHelper::riffBytes)) {
        throw TWKException("File is not 'RIFF'");
    }
    if (!IdIs(head.data() + 8, TWKWavHelper::waveBytes)) {
        throw TWKException("File is not 'WAVE'");
    }
    if (!ReadExactly(*stream, head.data() + 12, 8) || !IdIs(head.data() + 12, TWKWavHelper::fmtBytes)) {
        throw TWKException("Header error (subchunk1_ID is not 'fmt ' )");
    }
    const std::uint32_t fmtSize = ReadLE(head.data() + 16, 4);
    // 18 is the same layout with two more bytes, which are read past further down. Other sizes are
    // refused because the steps below count on one of these two.
    if (fmtSize != 16 && fmtSize != 18) {
        throw TWKException("Header error: fmt size is not 16 or 18.");
    }
    if (!ReadExactly(*stream, head.data() + 20, 16)) {
        throw TWKException("Header error: the format chunk is cut short.");
    }
    // Format tag 1 is plain PCM; the sample conversion in ReadNextChunk understands nothing else.
    if (ReadLE(head.data() + 20, 2) != 1) {
        throw TWKException("Compressed wav files not supported.");
    }
    channels = static_cast<int>(ReadLE(head.data() + 22, 2));
    CheckStreamFormat(channels, ReadLE(head.data() + 24, 4));
    sampleRate = static_cast<int>(std::min<std::uint32_t>(ReadLE(head.data() + 24, 4), INT_MAX));
    blockAlign = static_cast<int>(ReadLE(head.data() + 32, 2));
    if (ReadLE(head.data() + 34, 2) != 16) {
        throw TWKException("Only 16 bit wav files are supported.");
    }
    // Frames are read as `channels` 16-bit values each: a block size that says otherwise would make a read
    // write past the frames asked for.
    if (channels < 1 || blockAlign != channels * 2) {
        throw TWKException("Header error: block align does not match the channels.");
    }
    // Byte offset of the next unread byte, counted by hand so it can be compared with the file's
    // length before seeking there.
    long long position = 36;
    if (fmtSize == 18) {
        std::array<std::uint8_t, 2> extra{};
        if (!ReadExactly(*stream, extra.data(), extra.size())) {
            throw TWKException("Header error: the format chunk is cut short.");
        }
        headerSize += 2;
        position += 2;
    }
    std::uint32_t dataSize = 0;
    // Walks the chunks until 'data'. With a 16-byte format chunk and then a 26-byte 'LIST' chunk,
    // its header moves position from 36 to 44 and its body to 70; the 'data' header follows, and
    // the samples start at 78.
    for (;;) {
        std::array<std::uint8_t, 8> chunk{};
        if (!ReadExactly(*stream, chunk.data(), chunk.size())) {
            throw TWKException("Header error: no 'data' chunk.");
        }
        position += 8;
        const std::uint32_t size = ReadLE(chunk.data() + 4, 4);
        if (IdIs(chunk.data(), TWKWavHelper::dataBytes)) {
            dataSize = size;
            break;
        }
        position += size;
        // A size that leads past the end of the file ends the search. As each pass moves on by at
        // least 8 bytes, the loop cannot run forever.
        if (position > length) {
            throw TWKException("Header error: no 'data' chunk.");
        }
        stream->seekg(static_cast<std::streamoff>(position));
        headerSize += static_cast<int>(std::min<long long>(size + 8LL, INT_MAX - headerSize));
    }
    // The data ends with the file, whatever its chunk says.
    const long long available = std::max(0LL, length - position);
    const long long data = std::min<long long>(dataSize, available);
    // A frame cut off at the end is dropped: 1003 bytes of stereo data with a block of 4 give 250
    // frames, and eofPosition lies 1000 bytes after the start.
    numFrames = static_cast<int>(std::min<long long>(data / blockAlign, MaxFramesInFile));
    eofPosition = position + static_cast<long long>(numFrames) * blockAlign;
    // From here on headerSize is the offset of the first sample byte, the base that ReadPosition
    // and SetReadPosition calculate from.
    headerSize = static_cast<int>(std::min<long long>(position, INT_MAX));
    // Rounded down to whole frames, so that a full buffer never ends in the middle of one.
    bytes.resize(static_cast<std::size_t>(BYTES_BUFFER_LENGTH / blockAlign * blockAlign));
}

// Worked out from the stream's own position, so there is no counter to keep in step: with samples
// starting at 44 and a block of 4, byte 444 is frame 100. A stream in a failed state reports 0.
int WavFile::ReadPosition() const {
    const auto here = stream->tellg();
    return here < 0 ? 0 : static_cast<int>((static_cast<long long>(here) - headerSize) / blockAlign);
}

void WavFile::SetReadPosition(int frames) {
    const long long clamped = std::clamp<long long>(frames, 0, numFrames);
    // A read that ran into the end leaves error bits set, and seekg does nothing while the fail
    // bit stands.
    stream->clear();
    stream->seekg(static_cast<std::streamoff>(headerSize + clamped * blockAlign));
}

// offset counts floats while frames and the result count frames, so target needs room for offset +
// frames * channels values. A result below frames means that the data ended or could not be read
// further.
int WavFile::ReadNextChunk(float* target, int offset, int frames) {
    if (frames <= 0) {
        return 0;
    }
    const auto here = stream->tellg();
    if (here < 0) {
        return 0;
    }
    // Bounded by the end of the samples and not of the file, otherwise chunks that follow the data
    // would be played as sound.
    const long long left = std::max(0LL, eofPosition - static_cast<long long>(here));
    const long long total = std::min(static_cast<long long>(frames) * blockAlign, left);
    long long done = 0;
    int value = 0;
    while (done < total) {
        const auto ask = static_cast<std::size_t>(std::min<long long>(total - done, static_cast<long long>(bytes.size())));
        stream->read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(ask));
        const auto got = static_cast<std::size_t>(stream->gcount());
        // After a short read the bytes of an incomplete frame are left out, so the returned count
        // matches what was written to target.
        const std::size_t whole = got / static_cast<std::size_t>(blockAlign) * static_cast<std::size_t>(blockAlign);
        for (std::size_t i = 0; i + 1 < whole; i += 2) {
            // Low byte first, then read as signed: 0x00 0x80 becomes -32768. Divided by 32767 that
            // lies slightly below -1, while 32767 gives exactly 1.
            const auto bits = static_cast<std::uint16_t>(bytes[i] | (bytes[i + 1] << 8));
            target[offset + value++] = static_cast<float>(static_cast<std::int16_t>(bits)) / 32767.0f;
        }
        done += static_cast<long long>(whole);
        if (got < ask) {
            break;
        }
    }
    return static_cast<int>(done / blockAlign);
}

// --- Ogg Vorbis ---

struct OggFile::Decoder {
    // The callbacks below get the address of this struct as their source, so it lives on the heap
    // and stays put while OggFile holds it.
    std::unique_ptr<std::istream> stream;
    OggVorbis_File file{};
    // Set once vorbisfile has accepted the stream; the destructor calls ov_clear only then.
    bool open = false;

    static std::size_t Read(void* into, std::size_t size, std::size_t count, void* source) {
        auto* self = static_cast<Decoder*>(source);
        const std::size_t bytes = size * count;
        // Also keeps the division by size at the end from dividing by zero.
        if (bytes == 0) {
            return 0;
        }
        self->stream->read(static_cast<char*>(into), static_cast<std::streamsize>(bytes));
        const auto got = static_cast<std::size_t>(self->stream->gcount());
        if (got < bytes) {
            // A short read sets the fail bit together with the end bit. Only the end bit is kept,
            // since running out of bytes is normal here and the returned count already tells the
            // decoder.
            self->stream->clear(std::ios::eofbit);
        }
        return got / size;
    }
    // The state is cleared first so that a seek back from the end works. The result follows the
    // callback's convention: 0 for success, -1 for failure.
    static int Seek(void* source, ogg_int64_t offset, int whence) {
        auto* self = static_cast<Decoder*>(source);
        self->stream->clear();
        const auto direction = whence == SEEK_SET ? std::ios::beg : whence == SEEK_CUR ? std::ios::cur : std::ios::end;
        self->stream->seekg(static_cast<std::streamoff>(offset), direction);
        return self->stream->fail() ? -1 : 0;
    }
    static long Tell(void* source) {
        auto* self = static_cast<Decoder*>(source);
        return static_cast<long>(self->stream->tellg());
    }
};

OggFile::OggFile(std::unique_ptr<std::istream> source, std::string path) : decoder(std::make_unique<Decoder>()) {
    filePath = std::move(path);
    if (!source) {
        throw TWKException("No such file!");
    }
    const long long length = StreamLength(*source);
    decoder->stream = std::move(source);
    // The close callback is null because the unique_ptr in Decoder owns the stream; vorbisfile
    // must not close it as well.
    const ov_callbacks callbacks{&Decoder::Read, &Decoder::Seek, nullptr, &Decoder::Tell};
    if (const int code = ov_open_callbacks(decoder.get(), &decoder->file, nullptr, 0, callbacks); code != 0) {
        throw TWKException("Not an Ogg Vorbis file (" + std::to_string(code) + ").");
    }
    decoder->open = true;
    const vorbis_info* info = ov_info(&decoder->file, -1);
    // Link -1 asks for the total over all logical streams in the file, and the result is negative
    // when it cannot be found.
    const ogg_int64_t total = ov_pcm_total(&decoder->file, -1);
    if (!info || total < 0) {
        throw TWKException("Ogg Vorbis file without a readable length.");
    }
    CheckStreamFormat(info->channels, info->rate);
    channels = info->channels;
    sampleRate = static_cast<int>(std::min<long>(info->rate, INT_MAX));
    // A file of 10000 bytes that claims a billion frames is held to 2560000; one of 1000000 bytes
    // would be allowed 256000000, so MaxFramesInFile takes over.
    const long long allowance = std::max(MinOggFrameAllowance, length * MaxOggFramesPerByte);
    numFrames = static_cast<int>(std::min({static_cast<long long>(total), allowance, MaxFramesInFile}));
}

// The body runs before the members are destroyed, so the decoder is cleared while its stream still
// exists.
OggFile::~OggFile() {
    if (decoder && decoder->open) {
        ov_clear(&decoder->file);
    }
}

// A failed query counts as the start. The cap at numFrames keeps the subtraction in ReadNextChunk
// from going negative when the stream is longer than the length reported.
int OggFile::ReadPosition() const {
    const ogg_int64_t at = ov_pcm_tell(&decoder->file);
    return at < 0 ? 0 : static_cast<int>(std::min<ogg_int64_t>(at, numFrames));
}

void OggFile::SetReadPosition(int frames) {
    ov_pcm_seek(&decoder->file, std::clamp(frames, 0, numFrames));
}

int OggFile::ReadNextChunk(float* target, int offset, int frames) {
    const int wanted = std::min(frames, numFrames - ReadPosition());
    int done = 0;
    while (done < wanted) {
        float** pcm = nullptr;
        int section = 0;
        // Returns at most the frames asked for and often fewer, hence the loop. pcm then points at
        // the decoder's own arrays, one per channel, which are interleaved into target before the
        // next call.
        const long got = ov_read_float(&decoder->file, &pcm, wanted - done, &section);
        if (got <= 0) {
            break; // the end, or a hole the decoder cannot get past
        }
        // A chained stream may change its channel count mid-way: only the channels this reader reported.
        const int have = std::min(channels, ov_info(&decoder->file, section) ? ov_info(&decoder->file, section)->channels : 0);
        for (long f = 0; f < got; ++f) {
            // The layout of target stays at the reported channel count. If the file opened as
            // stereo and this section is mono, the second channel is filled with silence.
            for (int c = 0; c < channels; ++c) {
                target[offset + (done + f) * channels + c] = c < have ? pcm[c][f] : 0.0f;
            }
        }
        done += static_cast<int>(got);
    }
    return done;
}

// --- paths ---

std::string& TWKPathsHelper::ApplicationDataFolder() {
    // Returned by reference, so the program can set the folder by assignment; until then it is the
    // working directory. The two folders below work the same way.
    static std::string folder = ".";
    return folder;
}

std::string& TWKPathsHelper::PersistentDataFolder() {
    static std::string folder = ".";
    return folder;
}

std::string& TWKPathsHelper::StreamingAssetsFolder() {
    static std::string folder = ".";
    return folder;
}

// Joins with the path operator, so an absolute relativePath replaces the folder. The result is
// only as absolute as its folder: with the default "." the name "a.wav" gives "./a.wav".
std::string TWKPathsHelper::GetAbsolutePath(const std::string& relativePath, PathRelativeType type,
                                            bool createDirectory) {
    std::filesystem::path result;
    switch (type) {
    case PathRelativeType::StreamingAssets:
        result = std::filesystem::path(StreamingAssetsFolder()) / relativePath;
        break;
    case PathRelativeType::ApplicationPersistentDataPath:
        result = std::filesystem::path(PersistentDataFolder()) / relativePath;
        break;
    case PathRelativeType::ApplicationDataPath:
        result = std::filesystem::path(ApplicationDataFolder()) / relativePath;
        break;
    case PathRelativeType::Absolute:
        result = relativePath;
        break;
    }
    // Creates the folders above the file, not the file. An error is not reported here; it shows
    // when the file is opened.
    if (createDirectory && result.has_parent_path()) {
        std::error_code error;
        std::filesystem::create_directories(result.parent_path(), error);
    }
    return result.string();
}

std::string TWKPathsHelper::PathForWavFile(const std::string& relativePath, PathRelativeType type,
                                           bool createDirectory) {
    std::string path = relativePath;
    // Compared with case, and another extension is kept in front: "take" gives "take.wav",
    // "mix.ogg" gives "mix.ogg.wav" and "take.WAV" gives "take.WAV.wav".
    if (std::filesystem::path(path).extension().string() != ".wav") {
        path += ".wav";
    }
    return GetAbsolutePath(path, type, createDirectory);
}

// --- background loading ---

class TWKAudioLoader::LoadingOperation final : public ATWKLoadingOperation {
public:
    LoadingOperation(TWKDataAllocationMode mode, bool mono) : allocationMode(mode), forceMono(mono) {}

    // Works only before the operation starts, because the worker walks the path list without a
    // lock. False means that the file was not added: wrong state, unknown extension or no regular
    // file there.
    bool AddFile(const std::string& relativePath, PathRelativeType pathType) override {
        if (Status() != LoadOperationStatus::Configuring) {
            return false;
        }
        const std::string extension = LowerExtension(relativePath);
        if (extension != ".wav" && extension != ".ogg") {
            return false;
        }
        const std::string path = TWKPathsHelper::GetAbsolutePath(relativePath, pathType, false);
        std::error_code error;
        if (!std::filesystem::is_regular_file(path, error)) {
            return false;
        }
        paths.push_back(path);
        return true;
    }

    std::vector<std::string> paths;
    TWKDataAllocationMode allocationMode;
    bool forceMono;
    // Noted by StartNext before the thread starts, so the worker need not look at the handler,
    // which belongs to the calling side.
    bool reportsProgress = false;

    void SetStatus(LoadOperationStatus value) { status.store(value, std::memory_order_release); }
    // The reason is written before the status is published with release order, so that it is in
    // place when Failed becomes visible.
    void Fail(LoadOperationFailReason reason) {
        failReason = reason;
        SetStatus(LoadOperationStatus::Failed);
    }
    void SetCurrentFileName(const std::string& name) { currentFileName = name; }
};

struct TWKAudioLoader::Event {
    // For one operation the events come in the order of the work: progress for a file, then the
    // file, and Completed as the last. The shared pointer keeps the operation alive until its
    // events are handed out.
    enum class Kind { Progress, File, Completed } kind;
    std::shared_ptr<LoadingOperation> operation;
    float progress = 0.0f;
    std::string fileName;
    std::vector<std::vector<float>> channels; // a finished file's samples, one list per channel
};

TWKAudioLoader& TWKAudioLoader::SharedInstance() {
    static TWKAudioLoader loader;
    return loader;
}

TWKAudioLoader::~TWKAudioLoader() {
    // The worker looks at this flag before each chunk, so the join waits for little more than the
    // chunk in hand. It must end first because it posts into this object's members.
    cancel.store(true, std::memory_order_release);
    if (worker.joinable()) {
        worker.join();
    }
}

bool TWKAudioLoader::IsIdle() const {
    // The lock is needed for events, which the worker also writes; current and pending are not
    // touched by the worker. Events not yet handed out by Update count as work.
    std::lock_guard<std::mutex> guard(eventsLock);
    return !current && pending.empty() && events.empty();
}

// The file count is not used. The operation is not queued yet: files and the remaining handlers
// are to be set before EnqueueOperation.
std::shared_ptr<ATWKLoadingOperation> TWKAudioLoader::NewOperation(int, TWKDataAllocationMode allocationMode,
                                                                   ATWKLoadingOperation::FileLoadedHandler onFileWasLoaded,
                                                                   bool forceMono) {
    auto operation = std::make_shared<LoadingOperation>(allocationMode, forceMono);
    operation->OnFileWasLoaded = std::move(onFileWasLoaded);
    return operation;
}

// Ignores null, foreign operation types and operations that have already started. With nothing
// running the work starts at once, otherwise Update starts it when its turn comes.
void TWKAudioLoader::EnqueueOperation(const std::shared_ptr<ATWKLoadingOperation>& operation) {
    auto own = std::dynamic_pointer_cast<LoadingOperation>(operation);
    if (!own || own->Status() != LoadOperationStatus::Configuring) {
        return;
    }
    pending.push_back(own);
    if (!current) {
        StartNext();
    }
}

void TWKAudioLoader::StartNext() {
    // Assigning to a std::thread that is still joinable would end the program. The wait is short,
    // as the previous worker posts Completed as its last step.
    if (worker.joinable()) {
        worker.join();
    }
    if (pending.empty()) {
        current.reset();
        return;
    }
    current = pending.front();
    pending.erase(pending.begin());
    current->SetStatus(LoadOperationStatus::Loading);
    current->reportsProgress = static_cast<bool>(current->OnFileLoadProgress);
    // Cleared for each operation, so that cancelling one does not stop the next, and before the
    // thread starts, so that a later cancel is not wiped out.
    cancel.store(false, std::memory_order_release);
    worker = std::thread([this, operation = current] { Work(operation); });
}

void TWKAudioLoader::Post(Event event) {
    std::lock_guard<std::mutex> guard(eventsLock);
    events.push_back(std::move(event));
}

// Runs on the worker thread and keeps to plain vectors: views are made and handlers called in
// Update. Completed is posted after a failure or a cancel too, since Update starts the next
// operation on that event.
void TWKAudioLoader::Work(std::shared_ptr<LoadingOperation> operation) {
    constexpr int ChunkFrames = 16384;
    bool cancelled = cancel.load(std::memory_order_acquire);
    for (const std::string& path : operation->paths) {
        // Failed can also come from the other side, when Update found no memory for an earlier
        // file.
        if (cancelled || operation->Status() == LoadOperationStatus::Failed) {
            break;
        }
        std::unique_ptr<ATWKAudioFile> file;
        try {
            file = ATWKAudioFile::OpenAudioFileAtPath(path);
        } catch (const TWKException&) {
            // One file that cannot be opened ends the operation. Files decoded before it but not
            // yet handed out are dropped as well, because Update skips file events of a failed
            // operation.
            operation->Fail(LoadOperationFailReason::CannotOpenFile);
            break;
        }
        const std::string name = file->FileName();
        const int frames = file->NumFrames();
        const int channels = file->Channels();
        const int kept = operation->forceMono ? 1 : channels;
        std::vector<std::vector<float>> data(static_cast<std::size_t>(kept),
                                             std::vector<float>(static_cast<std::size_t>(std::max(0, frames))));
        std::vector<float> chunk(static_cast<std::size_t>(ChunkFrames) * static_cast<std::size_t>(channels));
        int done = 0;
        while (done < frames) {
            if (cancel.load(std::memory_order_acquire)) {
                cancelled = true;
                break;
            }
            const int ask = std::min(ChunkFrames, frames - done);
            const int got = file->ReadNextChunk(chunk.data(), 0, ask);
            for (int f = 0; f < got; ++f) {
                const float* frame = chunk.data() + static_cast<std::ptrdiff_t>(f) * channels;
                if (operation->forceMono) {
                    // Mono is the plain sum of the first two channels, without scaling: 0.6 and
                    // 0.7 give 1.3. Further channels are left out.
                    data[0][static_cast<std::size_t>(done + f)] = channels > 1 ? frame[0] + frame[1] : frame[0];
                } else {
                    for (int c = 0; c < channels; ++c) {
                        data[static_cast<std::size_t>(c)][static_cast<std::size_t>(done + f)] = frame[c];
                    }
                }
            }
            done += got;
            if (operation->reportsProgress) {
                Post({Event::Kind::Progress, operation, static_cast<float>(done) / static_cast<float>(frames), name, {}});
            }
            // Fewer frames than asked for means the data ended before the length in the header;
            // asking again could loop without progress.
            if (got < ask) {
                break;
            }
        }
        if (cancelled) {
            break;
        }
        // Cuts the lists to the frames really read, so a file that ended early does not carry a
        // tail of zeros.
        for (auto& channel : data) {
            channel.resize(static_cast<std::size_t>(done));
        }
        Post({Event::Kind::File, operation, 1.0f, name, std::move(data)});
    }
    // Set before Completed is posted, so that Update finds Cancelled and does not turn it into
    // Done.
    if (cancelled) {
        operation->SetStatus(LoadOperationStatus::Cancelled);
    }
    Post({Event::Kind::Completed, operation, 1.0f, {}, {}});
}

// The events are swapped out under the lock and handled without it. The worker can go on posting
// meanwhile, and a handler may call IsIdle or enqueue more work without a deadlock.
void TWKAudioLoader::Update() {
    std::vector<Event> due;
    {
        std::lock_guard<std::mutex> guard(eventsLock);
        due.swap(events);
    }
    for (Event& event : due) {
        LoadingOperation& operation = *event.operation;
        switch (event.kind) {
        case Event::Kind::Progress:
            if (operation.OnFileLoadProgress) {
                operation.OnFileLoadProgress(event.progress, event.fileName);
            }
            break;
        case Event::Kind::File: {
            // Events may still be queued from before the failure; their samples are dropped here.
            if (operation.Status() == LoadOperationStatus::Failed) {
                break;
            }
            operation.SetCurrentFileName(event.fileName);
            std::vector<TWKData*> views;
            bool failed = false;
            for (const auto& channel : event.channels) {
                const int length = static_cast<int>(channel.size());
                TWKData* view = MakeView(length, operation.allocationMode, event.fileName);
                // A file is delivered with all its channels or not at all, so one missing view
                // gives back those already made.
                if (!view) {
                    failed = true;
                    break;
                }
                view->CopyFrom(channel.data(), 0, 0, length);
                views.push_back(view);
            }
            if (failed) {
                for (TWKData* view : views) {
                    view->Release();
                }
                operation.Fail(operation.allocationMode == TWKDataAllocationMode::Fixed
                                   ? LoadOperationFailReason::OutOfPreAllocatedMemory
                                   : LoadOperationFailReason::NoLargeEnoughChunkInAllocator);
                cancel.store(true, std::memory_order_release); // the files after it are not loaded
                break;
            }
            if (operation.OnFileWasLoaded) {
                // The views pass to the handler, which is responsible for them from here on.
                operation.OnFileWasLoaded(views, event.fileName);
            }
            break;
        }
        case Event::Kind::Completed:
            // Failed and Cancelled stay as they are; only an operation that ran through becomes
            // Done.
            if (operation.Status() == LoadOperationStatus::Loading) {
                operation.SetStatus(LoadOperationStatus::Done);
            }
            // Called while the operation is still current, so anything the handler enqueues goes
            // behind the operations already waiting.
            if (operation.OnOperationCompleted) {
                operation.OnOperationCompleted(operation);
            }
            if (event.operation == current) {
                StartNext();
            }
            break;
        }
    }
}

// Stops the running operation at its next check and forgets the waiting ones, which never started
// and get no completion call. With nothing current the queue is empty anyway, as EnqueueOperation
// starts work at once.
void TWKAudioLoader::CancelPendingOperations() {
    if (current) {
        pending.clear();
        cancel.store(true, std::memory_order_release);
    }
}

std::shared_ptr<ATWKLoadingOperation> TWKAudioLoader::LoadFilesToSampleBank(
    const std::vector<std::string>& filePaths, PathRelativeType pathType, TWKSampleBank& targetBank,
    TWKDataAllocationMode allocationMode, ATWKLoadingOperation::OperationCompletedHandler onOperationCompleted,
    bool forceMono) {
    // The handler holds the bank by reference, so the bank must outlive the operation.
    auto operation = NewOperation(
        static_cast<int>(filePaths.size()), allocationMode,
        [&targetBank](const std::vector<TWKData*>& views, const std::string& name) {
            targetBank.AddLoadedFile(views, name);
        },
        forceMono);
    for (const std::string& path : filePaths) {
        // The result is not looked at: a path that AddFile refuses is skipped, and the others
        // still load. Even with no file left the operation runs and reports its completion.
        operation->AddFile(path, pathType);
    }
    operation->OnOperationCompleted = std::move(onOperationCompleted);
    EnqueueOperation(operation);
    return operation;
}

// Takes the files directly in the folder and does not go into subfolders. Null means that there
// was no regular file; then nothing is queued and onOperationCompleted is not called.
std::shared_ptr<ATWKLoadingOperation> TWKAudioLoader::LoadFolderToSampleBank(
    const std::string& folderPath, PathRelativeType pathType, TWKSampleBank& targetBank,
    TWKDataAllocationMode allocationMode, ATWKLoadingOperation::OperationCompletedHandler onOperationCompleted,
    bool forceMono) {
    const std::string folder = TWKPathsHelper::GetAbsolutePath(folderPath, pathType, false);
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        throw TWKException("No such directory!");
    }
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.is_regular_file(error)) {
            files.push_back(entry.path().string());
        }
    }
    if (files.empty()) {
        return nullptr;
    }
    // A directory is listed in no particular order; sorting makes the order in the bank
    // repeatable.
    std::sort(files.begin(), files.end());
    return LoadFilesToSampleBank(files, PathRelativeType::Absolute, targetBank, allocationMode,
                                 std::move(onOperationCompleted), forceMono);
}

// --- engine clips ---

TWKData* TWKAudioClipExtensions::ToTWKData(const IEngineAudioClip& clip, TWKDataAllocationMode mode) {
    // Null comes back in two cases: the clip gives no data, or no view of this length could be
    // made. Samples go through a vector first, so no view is allocated for a clip that cannot be
    // read.
    const int frames = std::max(0, clip.Samples());
    std::vector<float> values(static_cast<std::size_t>(frames));
    if (!clip.GetData(values)) {
        return nullptr;
    }
    TWKData* view = MakeView(frames, mode, "ClipData: " + clip.Name());
    if (view) {
        view->CopyFrom(values.data(), 0, 0, frames);
    }
    return view;
}

// Splits interleaved samples into one view per channel: in stereo, frame 1 of channel 1 is value 1
// * 2 + 1 = 3. If one view cannot be made, the others are released and the list comes back empty.
std::vector<TWKData*> TWKAudioClipExtensions::ExtractChannels(const IEngineAudioClip& clip, TWKDataAllocationMode mode) {
    const int frames = std::max(0, clip.Samples());
    const int channels = std::max(1, clip.Channels());
    std::vector<float> values(static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels));
    std::vector<TWKData*> views;
    if (!clip.GetData(values)) {
        return views;
    }
    for (int c = 0; c < channels; ++c) {
        TWKData* view = MakeView(frames, mode, clip.Name() + " channel" + std::to_string(c) + " data");
        if (!view) {
            for (TWKData* made : views) {
                made->Release();
            }
            views.clear();
            return views;
        }
        for (int f = 0; f < frames; ++f) {
            (*view)[f] = values[static_cast<std::size_t>(f * channels + c)];
        }
        views.push_back(view);
    }
    return views;
}

// --- loading at once ---

std::vector<TWKData*> TWKAudioLoader::LoadSync(ATWKAudioFile& file, TWKDataAllocationMode allocationMode) {
    // Reads from the file's current position, so a file that was already read from should be set
    // back to 0 first. The caller owns the returned views; an empty list means no frames or no
    // memory.
    const int frames = file.NumFrames();
    const int channels = file.Channels();
    std::vector<TWKData*> views;
    if (frames <= 0 || channels <= 0) {
        return views;
    }
    bool failed = false;
    for (int c = 0; c < channels; ++c) {
        if (TWKData* view = MakeView(frames, allocationMode, file.FileName())) {
            views.push_back(view);
        } else {
            failed = true; // the other channels are still tried, then everything goes back
        }
    }
    if (failed) {
        for (TWKData* view : views) {
            view->Release();
        }
        views.clear();
        return views;
    }
    if (channels == 1) {
        // With one channel, interleaved and separate samples are the same, so the file is read
        // straight into the view without a buffer between.
        file.ReadNextChunk(views[0]->Samples(), 0, frames);
        return views;
    }
    std::vector<float> buffer(static_cast<std::size_t>(channels) * 16384);
    const int framesPerPass = 16384;
    int done = 0;
    while (done < frames) {
        const int ask = std::min(framesPerPass, frames - done);
        const int got = file.ReadNextChunk(buffer.data(), 0, ask);
        for (int c = 0; c < channels; ++c) {
            TWKData& view = *views[static_cast<std::size_t>(c)];
            for (int f = 0; f < got; ++f) {
                view[done + f] = buffer[static_cast<std::size_t>(f * channels + c)];
            }
        }
        done += got;
        // The views keep the length taken from the header even when the file ends early, unlike
        // the lists in Work, which are cut to what was read.
        if (got < ask) {
            break;
        }
    }
    return views;
}

} // namespace Tonwerk
