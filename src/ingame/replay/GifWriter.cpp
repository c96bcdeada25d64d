/*
 * Turns RGBA frames into one GIF held in a byte vector, with giflib doing the encoding and
 * WriteToVector appending its output. Start opens the encoder, the first frame or comment triggers
 * WriteHeader, and Finish closes the encoder and lets go of the vector. The delay and repeat
 * settings are not reset by Start, so they carry over to the next image. A giflib failure goes
 * through Fail, which marks the image spoilt; from then on frames and comments are refused and
 * Finish empties the vector.
 */
#include "ingame/replay/GifWriter.h"

#include <gif_lib.h>

#include <cmath>

namespace {

// giflib calls this for its output; UserData is the vector's address given to EGifOpen. Returning
// the full length tells giflib the write succeeded.
int WriteToVector(GifFileType* file, const GifByteType* bytes, int length) {
    auto* stream = static_cast<std::vector<std::uint8_t>*>(file->UserData);
    stream->insert(stream->end(), bytes, bytes + length);
    return length;
}

constexpr int MaxSide = 65535;

} // namespace

GifWriter::GifWriter() = default;

// Closing an unfinished encoder may still write to the vector, so the vector must be alive here
// too.
GifWriter::~GifWriter() {
    if (gif) {
        int code = 0;
        EGifCloseFile(gif, &code);
    }
}

// Answers false so that callers can return it directly; a code of 0 leaves giflib's text out of
// the message.
bool GifWriter::Fail(const char* what, int code) {
    error = std::string(what) + (code ? std::string(": ") + GifErrorString(code) : std::string());
    spoilt = true;
    return false;
}

bool GifWriter::Start(std::vector<std::uint8_t>& stream) {
    if (gif) {
        return false;
    }
    stream.clear();
    int code = 0;
    gif = EGifOpen(&stream, WriteToVector, &code);
    if (!gif) {
        error = std::string("cannot open the encoder: ") + GifErrorString(code);
        return false;
    }
    // The version goes out with the screen descriptor, so it has to be chosen before WriteHeader
    // runs.
    EGifSetGifVersion(gif, true);
    out = &stream;
    width = height = frames = 0;
    headerWritten = spoilt = false;
    error.clear();
    return true;
}

void GifWriter::SetFrameRate(float rate) {
    if (rate > 0.0f) {
        // A rate of 3 gives 33.33, stored as 33; a rate of 1 gives 100.
        delay = static_cast<int>(std::nearbyint(100.0f / rate));
    }
}

void GifWriter::SetRepeat(int count) {
    // The loop block is written with the header, so a later change could no longer reach the
    // stream.
    if (!headerWritten) {
        repeat = count;
    }
}

bool GifWriter::WriteHeader(int imageWidth, int imageHeight) {
    // No global colour table: every frame brings its own palette.
    if (EGifPutScreenDesc(gif, imageWidth, imageHeight, 8, 0, nullptr) == GIF_ERROR) {
        return Fail("cannot write the screen descriptor", gif->Error);
    }
    if (repeat >= 0) {
        const GifByteType name[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
        // The count is stored low byte first: 300 becomes 0x2C, 0x01. Only its low 16 bits are
        // kept.
        const GifByteType loop[] = {1, static_cast<GifByteType>(repeat & 0xFF),
                                    static_cast<GifByteType>((repeat >> 8) & 0xFF)};
        if (EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
            EGifPutExtensionBlock(gif, sizeof name, name) == GIF_ERROR ||
            EGifPutExtensionBlock(gif, sizeof loop, loop) == GIF_ERROR || EGifPutExtensionTrailer(gif) == GIF_ERROR) {
            return Fail("cannot write the loop block", gif->Error);
        }
    }
    width = imageWidth;
    height = imageHeight;
    headerWritten = true;
    return true;
}

bool GifWriter::AddFrame(std::span<const std::uint8_t> rgba, int frameWidth, int frameHeight) {
    if (!gif || spoilt || frameWidth <= 0 || frameHeight <= 0 || frameWidth > MaxSide || frameHeight > MaxSide) {
        return false;
    }
    if (headerWritten && (frameWidth != width || frameHeight != height)) {
        return false;
    }
    const std::size_t pixels = static_cast<std::size_t>(frameWidth) * static_cast<std::size_t>(frameHeight);
    // Tested before the header is written, so a frame with too few pixels does not fix the image's
    // size.
    if (rgba.size() < pixels * 4) {
        return false;
    }
    if (!headerWritten && !WriteHeader(frameWidth, frameHeight)) {
        return false;
    }
    red.resize(pixels);
    green.resize(pixels);
    blue.resize(pixels);
    indices.resize(pixels);
    // GIF rows run from the top; the device's from the bottom.
    for (int y = 0; y < frameHeight; ++y) {
        // With 240 rows, output row 0 is read from source row 239. The fourth byte of each pixel,
        // alpha, is dropped.
        const std::uint8_t* row = rgba.data() + static_cast<std::size_t>(frameHeight - 1 - y) * frameWidth * 4;
        const std::size_t at = static_cast<std::size_t>(y) * frameWidth;
        for (int x = 0; x < frameWidth; ++x) {
            red[at + x] = row[x * 4];
            green[at + x] = row[x * 4 + 1];
            blue[at + x] = row[x * 4 + 2];
        }
    }
    // The quantiser may lower this count, but the colour map is still made with 256 entries, since
    // giflib accepts only powers of two.
    int colours = 256;
    GifColorType palette[256] = {};
    if (GifQuantizeBuffer(static_cast<unsigned>(frameWidth), static_cast<unsigned>(frameHeight), &colours, red.data(),
                          green.data(), blue.data(), indices.data(), palette) == GIF_ERROR) {
        return Fail("cannot quantise the frame", 0);
    }
    ColorMapObject* map = GifMakeMapObject(256, palette);
    if (!map) {
        return Fail("cannot make the frame's palette", 0);
    }
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.DelayTime = delay;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    const std::size_t length = EGifGCBToExtension(&control, extension);
    // The control extension applies to the image that follows it, so it must come before the image
    // descriptor.
    bool ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) != GIF_ERROR &&
              EGifPutImageDesc(gif, 0, 0, frameWidth, frameHeight, false, map) != GIF_ERROR;
    // Stops at the first line that fails; the colour map is freed below on success and failure
    // alike.
    for (int y = 0; ok && y < frameHeight; ++y) {
        ok = EGifPutLine(gif, indices.data() + static_cast<std::size_t>(y) * frameWidth, frameWidth) != GIF_ERROR;
    }
    GifFreeMapObject(map);
    if (!ok) {
        return Fail("cannot write the frame", gif->Error);
    }
    ++frames;
    return true;
}

bool GifWriter::AddComment(std::span<const std::uint8_t> bytes) {
    if (!gif || spoilt) {
        return false;
    }
    // Without a frame the header is written as 1x1, and that then fixes the size later frames must
    // have.
    if (!headerWritten && !WriteHeader(1, 1)) {
        return false;
    }
    if (EGifPutExtensionLeader(gif, COMMENT_EXT_FUNC_CODE) == GIF_ERROR) {
        return Fail("cannot write the comment", gif->Error);
    }
    // 600 bytes become sub-blocks of 255, 255 and 90; an empty span writes no sub-block, just the
    // leader and trailer.
    for (std::size_t at = 0; at < bytes.size(); at += 255) {
        const std::size_t n = std::min<std::size_t>(255, bytes.size() - at);
        if (EGifPutExtensionBlock(gif, static_cast<int>(n), bytes.data() + at) == GIF_ERROR) {
            return Fail("cannot write the comment", gif->Error);
        }
    }
    if (EGifPutExtensionTrailer(gif) == GIF_ERROR) {
        return Fail("cannot write the comment", gif->Error);
    }
    return true;
}

bool GifWriter::Finish() {
    if (!gif) {
        return false;
    }
    bool ok = !spoilt && (headerWritten || WriteHeader(1, 1));
    int code = 0;
    // The close is attempted even for a spoilt image, and its error is recorded only if nothing
    // failed earlier, so the first message survives.
    if (EGifCloseFile(gif, &code) == GIF_ERROR && ok) {
        ok = Fail("cannot finish the image", code);
    }
    gif = nullptr;
    if (!ok && out) {
        out->clear();
    }
    out = nullptr;
    return ok;
}
