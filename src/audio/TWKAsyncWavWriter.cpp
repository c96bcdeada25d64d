/*
 * Takes interleaved float frames from a producer thread and turns them into a 16-bit file on a
 * thread of its own. PrepareToWrite starts that thread; until then WriteStreamAsync returns at
 * once and the frames handed to it are not kept. AsyncWriteLoop takes whole chunks out of the ring
 * while doWrite is set, then drains the rest and calls Finish, which fills in the header and moves
 * the file to its final name. An object records once: after the loop has ended the file handle is
 * null, and PrepareToWrite refuses to start again.
 */
#include "audio/TWKAsyncWavWriter.h"

#include "audio/TWKException.h"
#include "audio/TWKInfo.h"
#include "audio/TWKWavHelper.h"
#include "base/Debug.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace Tonwerk {

// The initializers lean on the order in which the header declares the members: partPath reads path
// after the move, and ringFrames reads chunkFrames. With a chunk of 1024 frames the ring holds
// 16384 frames, or 32768 floats in stereo.
TWKAsyncWavWriter::TWKAsyncWavWriter(std::string filePath, int channels, bool overwrite)
    : path(std::move(filePath)), partPath(path + ".part"), numChannels(std::max(1, channels)),
      chunkFrames(std::max(1, TWKInfo::AudioBufferSizePerChannel())), sampleRate(TWKInfo::OutputSampleRate()),
      ringFrames(RingChunks * chunkFrames) {
    inputBuffer.assign(static_cast<std::size_t>(ringFrames) * static_cast<std::size_t>(numChannels), 0.0f);
    bytesBuffer.assign(static_cast<std::size_t>(numChannels) * static_cast<std::size_t>(chunkFrames) * 2, 0);
    std::error_code error;
    // The check comes before fopen, so a refused recording creates no part file.
    if (!overwrite && std::filesystem::exists(path, error)) {
        throw TWKException("Cannot record to " + path + ": the file exists.");
    }
    file = std::fopen(partPath.c_str(), "wb");
    if (!file) {
        throw TWKException("Cannot create " + partPath + ": " + std::strerror(errno));
    }
}

TWKAsyncWavWriter::~TWKAsyncWavWriter() {
    Dispose();
    // The loop uses the members, so it must have ended before they are destroyed; destroying a
    // joinable std::thread would also end the program.
    if (thread.joinable()) {
        thread.join();
    }
    if (file) { // never started: nothing was recorded
        std::fclose(file);
        file = nullptr;
        std::error_code error;
        std::filesystem::remove(partPath, error);
    }
}

void TWKAsyncWavWriter::PrepareToWrite() {
    if (thread.joinable() || disposed || !file) {
        return;
    }
    // Set before the thread starts: a loop that found the flag still false would go straight on to
    // Finish and write an empty recording.
    doWrite.store(true, std::memory_order_seq_cst);
    thread = std::thread([this] { AsyncWriteLoop(); });
}

void TWKAsyncWavWriter::Wake() {
    wake.notify_all();
}

void TWKAsyncWavWriter::WriteStreamAsync(std::span<const float> data, int offset, int numFrames) {
    if (!doWrite.load(std::memory_order_seq_cst)) {
        return;
    }
    // Counted in floats, like offset, and in 64 bits so that a large product cannot overflow.
    const long long n = static_cast<long long>(numFrames) * numChannels;
    if (offset < 0 || numFrames < 0 || static_cast<long long>(data.size()) < offset + n) {
        throw TWKException("Cannot write, out of range!");
    }
    long long received = receivedFrames.load(std::memory_order_relaxed); // this thread's own count
    int done = 0;
    while (done < numFrames) {
        // Room: the frames the writer has taken out of the ring.
        long long room = ringFrames - (received - writtenFrames.load(std::memory_order_acquire));
        while (room <= 0) {
            // Without this test a producer facing a full ring would wait forever once the writing
            // thread is gone.
            if (Failed() || finished.load(std::memory_order_acquire)) {
                return; // nobody takes frames any more
            }
            std::unique_lock<std::mutex> guard(wakeLock);
            wake.wait_for(guard, std::chrono::milliseconds(2));
            room = ringFrames - (received - writtenFrames.load(std::memory_order_acquire));
        }
        // Up to the room, and up to the ring's end.
        const int at = static_cast<int>(received % ringFrames);
        // With a ring of 16384 frames, plenty of room and at = 16000, 1000 frames go in as 384 up
        // to the end and then 616 from index 0.
        const int count = static_cast<int>(std::min<long long>({numFrames - done, room, ringFrames - at}));
        std::copy_n(data.begin() + offset + static_cast<std::ptrdiff_t>(done) * numChannels,
                    static_cast<std::ptrdiff_t>(count) * numChannels,
                    inputBuffer.begin() + static_cast<std::ptrdiff_t>(at) * numChannels);
        done += count;
        received += count;
        // Published after the samples: the writer reads the count first.
        receivedFrames.store(received, std::memory_order_release);
        Wake();
    }
}

void TWKAsyncWavWriter::StopAndFinalize() {
    doWrite.store(false, std::memory_order_seq_cst);
    Wake();
}

void TWKAsyncWavWriter::Dispose() {
    if (!disposed) {
        disposed = true;
        doWrite.store(false, std::memory_order_seq_cst);
        Wake();
    }
}

// False also when PrepareToWrite was never called, since finished is set by the loop alone.
bool TWKAsyncWavWriter::WaitUntilFinished() {
    StopAndFinalize();
    if (thread.joinable()) {
        thread.join();
    }
    return finished.load(std::memory_order_acquire) && !Failed();
}

std::int16_t TWKAsyncWavWriter::ToInt16(float x) {
    // 1.0 gives 32767 and -1.0 gives -32767; 1.5 gives 49150.5, cut to 49150, whose low 16 bits
    // read as -16386.
    const float scaled = x * RESCALE_FACTOR;
    // Truncation toward zero; a value beyond the 32-bit range (or not a number) has no defined conversion, so it
    // is held at the range's end first.
    std::int32_t whole = 0;
    if (scaled >= 2147483520.0f) {
        whole = 2147483647;
    } else if (scaled <= -2147483648.0f) {
        whole = -2147483647 - 1;
    } else if (!std::isnan(scaled)) {
        whole = static_cast<std::int32_t>(scaled);
    }
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(whole) & 0xffffu));
}

// numFrames may be at most chunkFrames, the size bytesBuffer was made for, and that many frames
// must already be published in receivedFrames.
bool TWKAsyncWavWriter::ConvertAndWriteChunk(int numFrames) {
    // Whole chunks start on a chunk of the ring, so a chunk never runs past its end.
    const long long written = writtenFrames.load(std::memory_order_relaxed); // this thread's own count
    const std::size_t first = static_cast<std::size_t>(written % ringFrames) * static_cast<std::size_t>(numChannels);
    const int n = numFrames * numChannels;
    for (int i = 0; i < n; ++i) {
        const std::int16_t value = ToInt16(inputBuffer[first + static_cast<std::size_t>(i)]);
        const auto bits = static_cast<std::uint16_t>(value);
        bytesBuffer[static_cast<std::size_t>(2 * i)] = static_cast<std::uint8_t>(bits & 0xffu);
        bytesBuffer[static_cast<std::size_t>(2 * i + 1)] = static_cast<std::uint8_t>(bits >> 8);
    }
    if (std::fwrite(bytesBuffer.data(), 1, static_cast<std::size_t>(2 * n), file) != static_cast<std::size_t>(2 * n)) {
        return false;
    }
    // Published after the samples were read: the producer may write over them from now on.
    writtenFrames.store(written + numFrames, std::memory_order_release);
    Wake();
    return true;
}

void TWKAsyncWavWriter::AsyncWriteLoop() {
    // Leaves space for the header, whose sizes are known only at the end; Finish comes back to
    // fill it in.
    bool ok = std::fseek(file, TWKWavHelper::headerSize, SEEK_SET) == 0;
    while (ok && doWrite.load(std::memory_order_seq_cst)) {
        const long long received = receivedFrames.load(std::memory_order_acquire);
        if (received >= writtenFrames.load(std::memory_order_relaxed) + chunkFrames) {
            ok = ConvertAndWriteChunk(chunkFrames);
        } else {
            std::unique_lock<std::mutex> guard(wakeLock);
            wake.wait_for(guard, std::chrono::milliseconds(2));
        }
    }
    // Recording has stopped: no frame is handed in any more, so the count read now is the last.
    const long long received = receivedFrames.load(std::memory_order_acquire);
    // Just the last piece can be short: 2500 frames left with a chunk of 1024 go out as 1024, 1024
    // and 452.
    while (ok && writtenFrames.load(std::memory_order_relaxed) < received) {
        ok = ConvertAndWriteChunk(
            static_cast<int>(std::min<long long>(received - writtenFrames.load(std::memory_order_relaxed), chunkFrames)));
    }
    ok = ok && Finish();
    if (!ok) {
        // Stored ahead of finished, so a thread that sees finished also sees the failure.
        failed.store(true, std::memory_order_release);
        Veldra::Debug::LogWarning("TWKAsyncWavWriter: could not write {0}; the recording is dropped.", path);
        if (file) {
            std::fclose(file);
            file = nullptr;
        }
        std::error_code error;
        std::filesystem::remove(partPath, error);
    }
    finished.store(true, std::memory_order_release);
    Wake();
}

bool TWKAsyncWavWriter::Finish() {
    const long long length = static_cast<long long>(TWKWavHelper::headerSize) +
                             2LL * writtenFrames.load(std::memory_order_relaxed) * numChannels;
    const auto header = TWKWavHelper::GetHeader(numChannels, sampleRate, static_cast<int>(length));
    bool ok = std::fflush(file) == 0 && std::fseek(file, 0, SEEK_SET) == 0 &&
              std::fwrite(header.data(), 1, header.size(), file) == header.size();
    // fclose stands first so that the file is closed even when the header failed; its result
    // counts because buffered bytes may reach the disk only then.
    ok = (std::fclose(file) == 0) && ok;
    file = nullptr;
    if (!ok) {
        return false;
    }
    std::error_code error;
    std::filesystem::rename(partPath, path, error);
    return !error;
}

} // namespace Tonwerk
