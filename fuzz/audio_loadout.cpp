// Fuzzes the reader of a user folder's audio loadout (AudioLoadout::FromUGC, which catches its own errors) and
// the activation of what it accepts: module order, weeks and note timings.
#include "music/AudioLoadout.h"

#include "FuzzSupport.h"
#include "base/JSON.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::Init();
    if (std::optional<JSON::Dictionary> json = JSON::ToDictionary(Fuzz::ParseJson(data, size))) {
        auto steps = [](int count) { return count >= 1 && count <= 64 ? count : (count == 0 ? 16 : 0); };
        auto loadout = AudioLoadout::FromUGC(&*json, "fuzz", nullptr, steps);
        if (loadout) {
            loadout->Activate(nullptr);
            (void)loadout->GetNoteTiming(3, AudioEventType::PeepAppears, StationType::CIRCLE, false);
            loadout->Reset();
            loadout->Deactivate();
        }
    }
    return 0;
}
