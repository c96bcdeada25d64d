#pragma once
// The replay's export as an animated GIF (the game's IMovieExport): one frame of the replay captured and
// encoded per call, as the replay screen updates, never on a thread of its own. Each capture lays the frame out
// in the replay's render city, puts that city on the game city's stage in the game city's place, draws only
// sprite layer 1 (the render city's) through camera 0 into a render target of the screen's aspect, and reads
// the middle GifWidth x image-height rectangle back; then everything is put back as it was. The frames show
// 0.33 s each (3 a second) and the last 1 s, looping forever; after the last the game's saved record goes into
// the comment block, and the bytes go to Platform::SaveGIF with the tag.
//
// Without a framework, a device that cannot read a render target back, or a failed encoding, the export ends
// at its next call (answering 1) with a line in the log and nothing delivered. Main thread only.

#include "engine/GraphicsDevice.h"
#include "ingame/replay/GifWriter.h"
#include "simulation/Movie.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class MovieGifExport final : public IMovieExport {
public:
    // The render target's and image's sizes: every rounding to the nearest integer, halves to even, on
    // single-precision values. `aspect`: the screen's width over height.
    struct Sizes {
        int renderWidth = 0;
        int renderHeight = 0;
        int imageHeight = 0;
    };
    static Sizes SizesFor(float aspect, bool isPlayableAreaLimited);

    // The factory the in-game interface installs (MovieExport::Install(&MovieGifExport::Create)).
    static std::unique_ptr<IMovieExport> Create(Game& game, Movie& movie, const std::string& tag);

    MovieGifExport(Game& game, Movie& movie, std::string tag);
    ~MovieGifExport() override;

    float ProcessSave(Game& game, Movie& movie) override;

    const Sizes& GetSizes() const { return sizes; }
    int NextFrame() const { return nextGifFrame; }
    // The image delivered last by any export (for the tools and tests); empty until one finishes.
    static const std::vector<std::uint8_t>& LastDelivered();

private:
    // Lays frame `index` out and reads it into `pixels`; false when it cannot.
    bool Capture(Game& game, Movie& movie, int index);
    float Finish(Game& game, bool delivered);
    void ReleaseTarget();

    std::string tag;
    Sizes sizes;
    std::vector<std::uint8_t> stream;
    GifWriter encoder;
    std::shared_ptr<IGraphicsDevice> device;
    GfxHandle target = 0;
    std::vector<std::uint8_t> pixels; // the image rectangle, kept for every frame
    int nextGifFrame = 0;
    bool failed = false;
};
