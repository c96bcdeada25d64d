#pragma once
// An animated GIF89a encoder into memory (giflib): each frame quantised to a palette of its own, shown for the
// delay the frame rate gives, the whole looping as asked, and a comment block that may carry any bytes.
//
// The operations the replay export uses, in order: Start, SetFrameRate, SetRepeat, AddFrame (the first frame
// fixes the image's size; the header is written with it), AddComment, Finish (the trailer). A call out of order
// answers false and changes nothing. The scratch of a frame is kept for the next one, so frames of one size
// allocate nothing but the bytes they add. Main thread only.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct GifFileType;

class GifWriter {
public:
    GifWriter();
    ~GifWriter();
    GifWriter(const GifWriter&) = delete;
    GifWriter& operator=(const GifWriter&) = delete;

    // Starts a new image into `stream` (emptied; it must outlive the writer's use of it).
    bool Start(std::vector<std::uint8_t>& stream);
    // The delay of the frames added from now on: round(100 / rate) hundredths of a second; a rate of 0 or
    // less leaves it as it was.
    void SetFrameRate(float rate);
    int DelayHundredths() const { return delay; }
    // 0 loops forever, n plays n + 1 times; below 0 writes no loop block (plays once). Before the first frame.
    void SetRepeat(int count);
    // A frame of `width` x `height` RGBA pixels, bottom row first (as the graphics device reads them back).
    // False when not started, when the size is empty, differs from the first frame's or passes 65535, when the
    // pixels are too few, or when giflib fails (then the image is spoilt: Finish answers false).
    bool AddFrame(std::span<const std::uint8_t> rgba, int width, int height);
    // A comment extension of `bytes` in sub-blocks of at most 255 bytes. False before Start or after Finish.
    bool AddComment(std::span<const std::uint8_t> bytes);
    // Writes the trailer (and the header of an image without frames). False when the image is spoilt or not
    // started; the stream then holds no valid GIF.
    bool Finish();

    bool IsStarted() const { return gif != nullptr; }
    int Width() const { return width; }
    int Height() const { return height; }
    int FrameCount() const { return frames; }
    const std::string& Error() const { return error; }

private:
    bool WriteHeader(int imageWidth, int imageHeight);
    bool Fail(const char* what, int code);

    GifFileType* gif = nullptr;
    std::vector<std::uint8_t>* out = nullptr;
    int delay = 0;
    int repeat = -1;
    int width = 0;
    int height = 0;
    int frames = 0;
    bool headerWritten = false;
    bool spoilt = false;
    std::string error;
    // One frame's scratch: the colour planes, the palette indices (top row first).
    std::vector<std::uint8_t> red;
    std::vector<std::uint8_t> green;
    std::vector<std::uint8_t> blue;
    std::vector<std::uint8_t> indices;
};
