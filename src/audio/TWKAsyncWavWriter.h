#pragma once
// Records an audio stream to a 16-bit WAV file. The producer (the audio thread, or whoever pumps an offline
// output) hands interleaved float frames to WriteStreamAsync, which copies them into a ring of RingChunks output
// buffers; a writing thread converts and writes whole buffers, and once recording stops it writes what is left
// and the header with the final sizes.
//
// Nothing is lost: a producer that runs ahead of the writer (an offline render runs far faster than real time)
// waits for room in the ring rather than writing over frames not yet written. The two threads share the ring
// through two counters: the producer publishes the frames it copied in (release) after copying them, the writer
// the frames it wrote out after converting them, and each reads the other's count (acquire) before touching the
// ring. A writer that failed stops taking frames, and the producer then drops them instead of waiting.
//
// The recording goes to "<path>.part" and replaces the file at `path` only once it is complete, so a recording
// that fails (a full disk, a folder that went away) never leaves a damaged file or takes the old one with it.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace Tonwerk {

class TWKAsyncWavWriter {
public:
    static constexpr float RESCALE_FACTOR = 32767.0f;
    // Output buffers in the ring (of WriteChunkFrames frames each).
    static constexpr int RingChunks = 16;

    // Throws TWKException when the file cannot be created (or exists and `overwrite` is false).
    TWKAsyncWavWriter(std::string filePath, int numChannels, bool overwrite);
    ~TWKAsyncWavWriter();
    TWKAsyncWavWriter(const TWKAsyncWavWriter&) = delete;
    TWKAsyncWavWriter& operator=(const TWKAsyncWavWriter&) = delete;

    // Starts the writing thread.
    void PrepareToWrite();
    // Producer thread: copies `numFrames` interleaved frames from data[offset] into the ring, waiting for the
    // writer where the ring is full. Ignored unless recording (and once the writer failed); throws TWKException
    // "Cannot write, out of range!" when data is too short.
    void WriteStreamAsync(std::span<const float> data, int offset, int numFrames);
    // Recording stops; the writing thread drains the ring, writes the header and closes the file.
    void StopAndFinalize();
    // The first call stops as StopAndFinalize does.
    void Dispose();
    // Main thread: waits until the file is finished (or failed). True when it was written whole.
    bool WaitUntilFinished();

    int WriteChunkFrames() const { return chunkFrames; }
    int WrittenFrames() const { return static_cast<int>(writtenFrames.load(std::memory_order_acquire)); }
    // Frames handed in so far.
    long long ReceivedFrames() const { return receivedFrames.load(std::memory_order_acquire); }
    bool Failed() const { return failed.load(std::memory_order_acquire); }
    const std::string& Path() const { return path; }

    // One 16-bit value of the file: x times 32767 truncated toward zero, its low 16 bits (values outside -1..1
    // wrap around, as the format's writer always did).
    static std::int16_t ToInt16(float x);

private:
    void AsyncWriteLoop();
    bool ConvertAndWriteChunk(int numFrames);
    bool Finish();
    // Wakes the other side; the waits also time out, so a wake that comes between a check and a wait only delays.
    void Wake();

    std::string path;
    std::string partPath;
    int numChannels;
    int chunkFrames;
    int sampleRate;
    int ringFrames;
    std::vector<float> inputBuffer; // the ring: written by the producer ahead of `receivedFrames`, read behind it
    std::vector<std::uint8_t> bytesBuffer; // writing thread
    std::atomic<bool> doWrite{false};
    std::atomic<long long> receivedFrames{0}; // producer: frames copied into the ring
    std::atomic<long long> writtenFrames{0};  // writing thread: frames written out of it
    std::atomic<bool> failed{false};
    std::atomic<bool> finished{false};
    std::mutex wakeLock; // only for the two waits
    std::condition_variable wake;
    bool disposed = false;
    std::FILE* file = nullptr;
    std::thread thread;
};

} // namespace Tonwerk
