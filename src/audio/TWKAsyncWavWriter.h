#pragma once
// Records an audio stream to a 16-bit WAV file. The audio thread hands interleaved float frames to
// WriteStreamAsync, which only copies them into a ring of four output buffers; a writing thread converts and
// writes whole buffers, and once recording stops it writes what is left and the header with the final sizes.
//
// The recording goes to "<path>.part" and replaces the file at `path` only once it is complete, so a recording
// that fails (a full disk, a folder that went away) never leaves a damaged file or takes the old one with it.

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace Tonwerk {

class TWKAsyncWavWriter {
public:
    static constexpr float RESCALE_FACTOR = 32767.0f;

    // Throws TWKException when the file cannot be created (or exists and `overwrite` is false).
    TWKAsyncWavWriter(std::string filePath, int numChannels, bool overwrite);
    ~TWKAsyncWavWriter();
    TWKAsyncWavWriter(const TWKAsyncWavWriter&) = delete;
    TWKAsyncWavWriter& operator=(const TWKAsyncWavWriter&) = delete;

    // Starts the writing thread.
    void PrepareToWrite();
    // Audio thread: copies `numFrames` interleaved frames from data[offset] into the ring. Ignored unless
    // recording; throws TWKException "Cannot write, out of range!" when data is too short.
    void WriteStreamAsync(std::span<const float> data, int offset, int numFrames);
    // Recording stops; the writing thread drains the ring, writes the header and closes the file.
    void StopAndFinalize();
    // The first call stops as StopAndFinalize does.
    void Dispose();
    // Main thread: waits until the file is finished (or failed). True when it was written whole.
    bool WaitUntilFinished();

    int WriteChunkFrames() const { return chunkFrames; }
    int WrittenFrames() const { return writtenFrames.load(std::memory_order_acquire); }
    bool Failed() const { return failed.load(std::memory_order_acquire); }
    const std::string& Path() const { return path; }

    // One 16-bit value of the file: x times 32767 truncated toward zero, its low 16 bits (values outside -1..1
    // wrap around, as the format's writer always did).
    static std::int16_t ToInt16(float x);

private:
    void AsyncWriteLoop();
    bool ConvertAndWriteChunk(int numFrames);
    bool Finish();

    std::string path;
    std::string partPath;
    int numChannels;
    int chunkFrames;
    int inputBufferSize;
    std::vector<float> inputBuffer;
    std::vector<std::int16_t> intBuffer;
    std::vector<std::uint8_t> bytesBuffer;
    std::atomic<bool> doWrite{false};
    std::atomic<int> receivedFrames{0};
    std::atomic<int> writtenFrames{0};
    std::atomic<bool> failed{false};
    std::atomic<bool> finished{false};
    bool disposed = false;
    int nextInputOffset = 0; // audio thread
    int nextWriteOffset = 0; // writing thread
    std::FILE* file = nullptr;
    std::thread thread;
};

} // namespace Tonwerk
