/*
 * Reading goes through a callback that hands giflib the vector's bytes piece by piece, then the
 * colour indices of the decoded pictures are turned into RGBA pixels that the result owns.
 */
#pragma once
// What giflib itself decodes of an image in memory: every picture at its own size, bottom row first as the
// graphics device reads pictures back, opaque. Nothing for an image giflib does not read.

#include "engine/PngImage.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

inline std::vector<PngImage> DecodeGifPictures(const std::vector<std::uint8_t>& bytes) {
    struct Source {
        const std::vector<std::uint8_t>* bytes;
        std::size_t at = 0;
    } source{&bytes};
    int code = 0;
    GifFileType* gif = DGifOpen(
        &source,
        [](GifFileType* file, GifByteType* out, int n) {
            auto* s = static_cast<Source*>(file->UserData);
            // Clamped to what is left, so a file cut short never reads past the vector: with 3
            // bytes left and 8 asked for, it gives 3, then 0, and giflib takes the short count as
            // a failed read.
            const auto take = std::min<std::size_t>(static_cast<std::size_t>(n), s->bytes->size() - s->at);
            std::memcpy(out, s->bytes->data() + s->at, take);
            s->at += take;
            return static_cast<int>(take);
        },
        &code);
    std::vector<PngImage> pictures;
    if (gif && DGifSlurp(gif) == GIF_OK) {
        for (int i = 0; i < gif->ImageCount; ++i) {
            const SavedImage& image = gif->SavedImages[i];
            // A picture's own colour table goes before the file's global one.
            const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
            PngImage picture;
            picture.width = image.ImageDesc.Width;
            picture.height = image.ImageDesc.Height;
            picture.rgba.resize(static_cast<std::size_t>(picture.width) * picture.height * 4);
            for (int y = 0; y < picture.height; ++y) {
                for (int x = 0; x < picture.width; ++x) {
                    const GifColorType c = map->Colors[image.RasterBits[y * picture.width + x]];
                    // The row is mirrored: in a picture 10 high, y = 0 is stored as row 9.
                    std::uint8_t* p =
                        &picture.rgba[(static_cast<std::size_t>(picture.height - 1 - y) * picture.width + x) * 4];
                    p[0] = c.Red;
                    p[1] = c.Green;
                    p[2] = c.Blue;
                    p[3] = 255;
                }
            }
            pictures.push_back(std::move(picture));
        }
    }
    // The handle is null when opening failed, but must be closed when only the decoding did.
    if (gif) {
        DGifCloseFile(gif, &code);
    }
    return pictures;
}
