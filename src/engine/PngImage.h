#pragma once
// PNG encode and decode of RGBA images (8 bits per channel). Rows are stored bottom row first, as the graphics
// device reads them back; the file itself is top row first, as PNG viewers expect.

#include <cstdint>
#include <string>
#include <vector>

struct PngImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba; // width x height x 4, bottom row first

    // False (with nothing written) when the file cannot be created or the image is empty or inconsistent.
    bool Write(const std::string& path) const;
    // False on a missing, malformed or over-large file (more than 8192 pixels a side); the image is then empty.
    bool Read(const std::string& path);
};
