#pragma once
// All longer-lived float audio lives in one buffer allocated once (100 s of mono audio by default), handed out
// as windows of two kinds:
// - managed chunks, whole multiples of the bin width carved from the low end and returned to free lists ("bins")
//   when their last owner releases them; merging of free neighbours waits until a request cannot be met;
// - fixed containers carved downwards from the top and never returned.
// Requests are made on the main thread. The last Release of a chunk may happen on the audio thread: it only
// pushes the chunk on a lock-free list of returned chunks, which the main thread moves into the bins at its next
// call, so the bins are never touched by two threads. Chunk records are pooled; nothing is allocated once the
// pool and the bins have room.

#include "audio/TWKData.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace Tonwerk {

enum class TWKDataAllocationMode { Unmanaged = 0, Managed = 1, Fixed = 2 };

struct TWKMemDebugInfo {
    int ChunkNb;
    int AllocatedSize;
    int MaxSize;
    std::string Description() const;
};

struct TWKFixedMemDebugInfo {
    int ChunkNb;
    int AllocatedSize;
    std::string Description;
};

class TWKDataAllocator {
public:
    struct InitializationSettings {
        float preAllocatedAudioDuration = 100.0f; // seconds of mono audio at the output rate
        int maxConcurrentSamples = 50;            // chunk records made up front
        int binWidth = 16384;                     // samples
        int nbOfBins = 20;
    };

    class TWKManagedData : public TWKData {
    public:
        int Count() const override { return allocatedSize; }
        // The main buffer never moves.
        float* GetPointer() const override { return ParentArray(); }
        virtual int MaxSize() const { return next->offsetInBuffer - offsetInBuffer; }

    protected:
        friend class TWKDataAllocator;
        TWKManagedData(TWKDataAllocator* owner, int start);
        void Discard() override;
        void MoveTo(int start);

        TWKDataAllocator* manager;
        TWKManagedData* next = nullptr;         // following record in address order (main thread)
        TWKManagedData* returnedNext = nullptr; // link in the list of returned chunks
        int allocatedSize = 0;                  // 0: free (main thread)
        int offsetInBuffer;
    };

    class TWKFixedData : public TWKManagedData {
    public:
        int MaxSize() const override { return allocatedSize; }
        std::string Description;

    protected:
        friend class TWKDataAllocator;
        TWKFixedData(TWKDataAllocator* owner, int start, std::string description)
            : TWKManagedData(owner, start), Description(std::move(description)) {}
        void Discard() override {} // fixed memory is permanent
    };

    TWKDataAllocator() : TWKDataAllocator(InitializationSettings()) {}
    explicit TWKDataAllocator(const InitializationSettings& settings);
    ~TWKDataAllocator();
    TWKDataAllocator(const TWKDataAllocator&) = delete;
    TWKDataAllocator& operator=(const TWKDataAllocator&) = delete;

    // A chunk of `size` samples, not yet retained; nullptr (with the engine error "no such bin") beyond the top
    // bin. Throws TWKException "Out of memory!" when nothing fits even after merging free chunks.
    TWKManagedData* GetDataContainer(int size);
    // Throws TWKException "Out of fixed memory!" when the unallocated region is smaller than `size`.
    TWKData* GetFixedDataContainer(int size, const std::string& description);

    int GetBinIndexForSize(int size) const;
    int LargestFreeChunkSize();
    int NbOfAvailableChunksForSize(int size);
    int TotalSize() const { return totalSize; }
    int BinWidth() const { return binWidth; }
    int NbOfBins() const { return nbOfBins; }
    int UnfragmentedSize() const { return unallocatedCursor->MaxSize(); }
    int FixedAllocationsSize() const { return fixedAllocationsSize; }
    int TotalNonFixedSize() const { return totalSize - fixedAllocationsSize; }
    std::vector<TWKMemDebugInfo> GetDebugInfo();
    std::vector<TWKFixedMemDebugInfo> GetFixedDebugInfo() const;
    // Merges neighbouring free chunks (allocated ones never move).
    void Defragment();

private:
    friend class TWKManagedData;
    void TakeReturned();
    TWKManagedData* NewRecord(int offset);
    void PushFree(TWKManagedData* chunk);
    TWKManagedData* PopBin(int bin);
    TWKManagedData* TryFragmentBins(int fromBinIndex, int binSize);
    TWKManagedData* Carve(int size, int binSize);

    std::vector<float> mainBuffer; // never resized: audio code may hold addresses into it
    int totalSize;
    int binWidth;
    int nbOfBins;
    int maxBinSize;
    int fixedAllocationsSize = 0;
    std::vector<std::unique_ptr<TWKManagedData>> records; // every record ever made (main thread)
    std::vector<TWKManagedData*> pool;
    std::vector<std::vector<TWKManagedData*>> bins;
    TWKManagedData* firstCursor;
    TWKManagedData* unallocatedCursor;
    TWKFixedData* endCursor;
    std::atomic<TWKManagedData*> returned{nullptr}; // pushed by any thread, taken whole by the main thread
};

using TWKManagedData = TWKDataAllocator::TWKManagedData;
using TWKFixedData = TWKDataAllocator::TWKFixedData;

} // namespace Tonwerk
