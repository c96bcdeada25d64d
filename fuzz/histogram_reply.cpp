// Fuzzes the reader of the web API's score histogram replies: any text may come back from the network. The
// reader never crashes, hangs or lets an exception escape, never keeps more buckets than its bound, and a
// histogram that takes a reply is either Ready with a bounded score range or in Error with a reason.
#include "FuzzSupport.h"
#include "online/leaderboards/Histogram.h"

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::Init();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const Histogram::Document document = Histogram::ReadDocument(text);
    if (document.verdict == Histogram::Document::Verdict::Graphable) {
        if (document.buckets.empty() || document.buckets.size() > static_cast<std::size_t>(Histogram::MaxBucketCount) ||
            document.bucketSize < 1 ||
            static_cast<std::int64_t>(document.buckets.size()) * document.bucketSize >
                std::numeric_limits<std::int32_t>::max()) {
            std::abort();
        }
        for (int count : document.buckets) {
            if (count < 0) {
                std::abort();
            }
        }
    } else if (!document.buckets.empty()) {
        std::abort();
    }
    Histogram histogram("fuzz");
    histogram.OnRequestReceived(Histogram::Reply{Histogram::Outcome::Success, "https://fuzz/", "", std::string(text)});
    const bool ready = histogram.State() == HistogramState::Ready;
    if (ready != (histogram.Error() == HistogramError::None) || (ready && histogram.Buckets().size() >
                                                                              document.buckets.size())) {
        std::abort();
    }
    return 0;
}
