// Draws the game's bitmap atlases from its own vector shapes and writes them where the atlas manager reads them:
//
//     quelmir-atlasbaker <resource root>                 writes <root>/Atlases/{sd,hd}/{sprites.png, sprites.json}
//                                                        and <root>/Atlases/{tint.png, vignette.png, loading.png}
//     quelmir-atlasbaker --gallery <file.png>            draws every shape of the shape factory into one picture
//                                                        (for looking at the shapes; not part of the build)
//     quelmir-atlasbaker --rle <in.png> <out_rle.bytes>  writes the alpha channel of a picture as an alpha-only
//                                                        run-length atlas image
//
// It also writes <root>/passengers.png, the texture the batched passengers draw from: the ten passenger shapes in
// a 4 x 4 grid of cells (cell order as PeepAtlasMapping, the first row at the bottom), white, each shape's alpha
// a distance field of its edge (0.5 on the edge, ramping over MaxSdfInside pixels inwards and MaxSdfOutside
// outwards), so that the shapes keep soft, even edges when drawn small.
//
// The sprite atlas holds the passenger shout bursts "peepShout0" .. "peepShout7" and the soft "dropShadow";
// elements are trimmed to their drawn pixels and packed in rows. It is baked for each resolution level, at that
// level's resource scale (pixels per point: 1 for "sd", 2 for "hd"), so that its elements measure the same in
// points at both; the atlas manager reads the one of the current resource suffix. Exits non-zero with one line on
// stderr when a file cannot be written.

#include "base/Constants.h"
#include "cityview/PeepAtlasMapping.h"
#include "content/AssetType.h"
#include "content/StationType.h"
#include "engine/Engine.h"
#include "framework/FAtlasImage.h"
#include "framework/FGeo.h"
#include "framework/FGeoRasterizer.h"
#include "framework/FPath.h"
#include "framework/FSolidBrush.h"
#include "geometry/GeoFactory.h"
#include "native/RleImage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <numbers>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The sprite atlas is baked once per resolution level, into Atlases/<suffix>/: pixels per point of each.
struct Level {
    const char* suffix;
    float resourceScale;
};
constexpr Level Levels[] = {{"sd", 1.0f}, {"hd", 2.0f}};
constexpr int Padding = 2; // empty pixels around every packed element

struct Element {
    std::string name;
    FGeoRasterizer canvas; // the untrimmed frame
};

struct Placed {
    std::string name;
    int x = 0, y = 0, w = 0, h = 0; // frame in the atlas, pixels, y down from the top
    int trimX = 0, trimY = 0;       // trimmed image inside the frame, y down from the top
    int sourceW = 0, sourceH = 0;   // untrimmed size in pixels
    bool trimmed = false;
};

// The smallest rectangle of non-zero alpha, in rows from the top.
bool TrimBounds(const FGeoRasterizer& canvas, int& x0, int& y0, int& x1, int& y1) {
    x0 = canvas.Width();
    y0 = canvas.Height();
    x1 = -1;
    y1 = -1;
    for (int y = 0; y < canvas.Height(); ++y) {
        for (int x = 0; x < canvas.Width(); ++x) {
            if (canvas.At(x, canvas.Height() - 1 - y).a != 0) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
        }
    }
    return x1 >= 0;
}

Element ShoutElement(int frame, float resourceScale) {
    // The sprite is shown at 0.012 x the passenger size per point: one unit of the burst is 1 / 0.012 points.
    const float unit = resourceScale / GeoFactory::ShoutSpriteScale;
    const int side = static_cast<int>(std::ceil(2.4f * unit));
    Element element{GeoFactory::ShoutElementName(frame), FGeoRasterizer(side, side)};
    std::shared_ptr<FGeo> geo = GeoFactory::BuildShoutGeo(frame);
    element.canvas.Draw(*geo, Vector2(side * 0.5f, side * 0.5f), unit, Color32(255, 255, 255, 255), resourceScale);
    return element;
}

// A soft round shadow, white (the drop shadow colours it), opaque at the centre and fading to its edge.
Element DropShadowElement(float resourceScale) {
    const int side = static_cast<int>(64 * resourceScale);
    Element element{"dropShadow", FGeoRasterizer(side, side)};
    const float r = side * 0.5f;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const float d = std::hypot(x + 0.5f - r, y + 0.5f - r) / r;
            const float t = std::clamp(1.0f - d, 0.0f, 1.0f);
            const float a = t * t * (3.0f - 2.0f * t); // smooth fall-off
            element.canvas.SetPixel(x, y, Color32(255, 255, 255, static_cast<std::uint8_t>(std::lround(a * 255.0f))));
        }
    }
    return element;
}

bool WriteText(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::path temporary = path;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out) {
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    return !error;
}

bool BakeSprites(const std::filesystem::path& atlases, const Level& level) {
    const std::filesystem::path folder = atlases / level.suffix;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::vector<Element> elements;
    for (int frame = 0; frame < 8; ++frame) {
        elements.push_back(ShoutElement(frame, level.resourceScale));
    }
    elements.push_back(DropShadowElement(level.resourceScale));

    // Rows of trimmed elements, 1024 pixels wide.
    constexpr int atlasWidth = 1024;
    std::vector<Placed> placed;
    int cursorX = Padding, cursorY = Padding, rowHeight = 0;
    for (const Element& element : elements) {
        Placed p;
        p.name = element.name + ".png"; // the file names of the art; the loader drops the extension
        p.sourceW = element.canvas.Width();
        p.sourceH = element.canvas.Height();
        int x0, y0, x1, y1;
        if (!TrimBounds(element.canvas, x0, y0, x1, y1)) {
            x0 = y0 = 0;
            x1 = y1 = 0;
        }
        p.trimX = x0;
        p.trimY = y0;
        p.w = x1 - x0 + 1;
        p.h = y1 - y0 + 1;
        p.trimmed = p.w != p.sourceW || p.h != p.sourceH;
        if (cursorX + p.w + Padding > atlasWidth) {
            cursorX = Padding;
            cursorY += rowHeight + Padding;
            rowHeight = 0;
        }
        p.x = cursorX;
        p.y = cursorY;
        cursorX += p.w + Padding;
        rowHeight = std::max(rowHeight, p.h);
        placed.push_back(p);
    }
    const int atlasHeight = (cursorY + rowHeight + Padding + 3) / 4 * 4;

    // Copy each trimmed image into the atlas (bottom row first, as the canvases are).
    std::vector<std::uint8_t> atlas(static_cast<std::size_t>(atlasWidth) * atlasHeight * 4, 0);
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const Placed& p = placed[i];
        const FGeoRasterizer& canvas = elements[i].canvas;
        for (int row = 0; row < p.h; ++row) {
            for (int col = 0; col < p.w; ++col) {
                const Color32 c = canvas.At(p.trimX + col, canvas.Height() - 1 - (p.trimY + row));
                const int ax = p.x + col;
                const int ay = atlasHeight - 1 - (p.y + row);
                std::uint8_t* px = &atlas[(static_cast<std::size_t>(ay) * atlasWidth + ax) * 4];
                px[0] = c.r;
                px[1] = c.g;
                px[2] = c.b;
                px[3] = c.a;
            }
        }
    }
    if (!FAtlasImage::WritePng((folder / "sprites.png").string(), atlasWidth, atlasHeight, 4, atlas)) {
        return false;
    }

    std::ostringstream json;
    json << "{\"frames\": {\n";
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const Placed& p = placed[i];
        json << "  \"" << p.name << "\": {\"frame\": {\"x\": " << p.x << ", \"y\": " << p.y << ", \"w\": " << p.w
             << ", \"h\": " << p.h << "}, \"rotated\": false, \"trimmed\": " << (p.trimmed ? "true" : "false")
             << ", \"spriteSourceSize\": {\"x\": " << p.trimX << ", \"y\": " << p.trimY << ", \"w\": " << p.w
             << ", \"h\": " << p.h << "}, \"sourceSize\": {\"w\": " << p.sourceW << ", \"h\": " << p.sourceH << "}}"
             << (i + 1 < placed.size() ? ",\n" : "\n");
    }
    json << "},\n\"meta\": {\"image\": \"sprites.png\", \"format\": \"RGBA8888\", \"size\": {\"w\": " << atlasWidth
         << ", \"h\": " << atlasHeight << "}, \"scale\": \"" << level.resourceScale << "\"}}\n";
    return WriteText(folder / "sprites.json", json.str());
}

// A full-screen image from a function of (u, v) in 0 .. 1, u to the right, v up.
template <typename F> bool WriteFullScreen(const std::filesystem::path& path, int w, int h, F colorAt) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const Color32 c = colorAt((x + 0.5f) / w, (y + 0.5f) / h);
            std::uint8_t* px = &pixels[(static_cast<std::size_t>(y) * w + x) * 4];
            px[0] = c.r;
            px[1] = c.g;
            px[2] = c.b;
            px[3] = c.a;
        }
    }
    return FAtlasImage::WritePng(path.string(), w, h, 4, pixels);
}

std::uint8_t Byte(float v) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0l, 255l));
}

// Multiplied over the screen: white in the middle, darkening softly towards the corners.
bool BakeVignette(const std::filesystem::path& folder) {
    return WriteFullScreen(folder / "vignette.png", 256, 256, [](float u, float v) {
        const float d = std::hypot((u - 0.5f) * 2.0f, (v - 0.5f) * 2.0f) / std::sqrt(2.0f);
        const float t = std::clamp((d - 0.35f) / 0.65f, 0.0f, 1.0f);
        const float value = 255.0f - 70.0f * t * t;
        return Color32(Byte(value), Byte(value), Byte(value), 255);
    });
}

// Added over the screen: a faint warm light from the top fading to nothing at the bottom.
bool BakeTint(const std::filesystem::path& folder) {
    return WriteFullScreen(folder / "tint.png", 256, 256, [](float, float v) {
        const float t = v * v;
        return Color32(Byte(14.0f * t), Byte(9.0f * t), Byte(3.0f * t), 255);
    });
}

// The loading artwork, white on transparent (it is coloured by the loading screen): three lines through
// stations of the first shapes.
bool BakeLoading(const std::filesystem::path& folder) {
    constexpr int w = 1024, h = 512;
    FGeoRasterizer canvas(w, h);
    const Color32 white(255, 255, 255, 255);
    const std::vector<std::vector<Vector2>> lines = {
        {{-400, 120}, {-200, 120}, {-80, 0}, {160, 0}, {280, 120}, {420, 120}},
        {{-360, -160}, {-120, -160}, {0, -40}, {0, 160}},
        {{-80, 0}, {-80, -160}, {220, -160}, {360, -20}}};
    for (const auto& points : lines) {
        FPath path(false);
        path.AddPoints(points);
        std::shared_ptr<FGeo> band =
            path.Stroke(FSolidBrush(12.0f, -1.0f, -1.0f), FStrokePosition::CENTER, true, 0.0f, std::nullopt, true);
        if (band) {
            band->Build();
            canvas.Draw(*band, Vector2(w * 0.5f, h * 0.5f), 1.0f, white);
        }
    }
    struct Stop {
        StationType type;
        Vector2 at;
    };
    const Stop stops[] = {{StationType::CIRCLE, {-400, 120}},    {StationType::SQUARE, {-200, 120}},
                          {StationType::TRIANGLE, {160, 0}},     {StationType::CIRCLE, {420, 120}},
                          {StationType::TRIANGLE, {-360, -160}}, {StationType::CIRCLE, {0, 160}},
                          {StationType::SQUARE, {220, -160}},    {StationType::CIRCLE, {360, -20}}};
    for (const Stop& stop : stops) {
        // A station as a ring: the outline band around an empty middle that the lines do not cross.
        GeoFactory::StationThemeGeo geo = GeoFactory::BuildStationThemeGeo(stop.type, 5.5f);
        if (geo.InternalGeo) {
            canvas.Erase(*geo.InternalGeo, Vector2(w * 0.5f, h * 0.5f) + stop.at, 1.0f);
        }
        if (geo.OutlineGeo) {
            canvas.Draw(*geo.OutlineGeo, Vector2(w * 0.5f, h * 0.5f) + stop.at, 1.0f, white);
        }
    }
    return FAtlasImage::WritePng((folder / "loading.png").string(), w, h, 4, canvas.Pixels());
}

// Every shape of the factory on one sheet, dark on light, each in a cell with its fringe.
bool WriteGallery(const std::string& file) {
    GeoFactory& factory = GeoFactory::Instance();
    std::vector<std::pair<std::shared_ptr<FGeo>, float>> shapes; // geometry, scale to fit a cell
    for (StationType type : StationTypes::allStationTypes) {
        const GeoFactory::StationGeo* station = factory.GetStationGeo(type);
        GeoFactory::StationThemeGeo themed = GeoFactory::BuildStationThemeGeo(type, 5.5f);
        shapes.push_back({station->PreviewGeo, 2.0f});
        shapes.push_back({themed.OutlineGeo, 2.0f});
        shapes.push_back({station->HighlightGeo, 1.5f});
        shapes.push_back({station->PeepGeo, 5.0f});
    }
    shapes.push_back({factory.UnitCircle(), 40.0f});
    shapes.push_back({factory.UnitRing(), 40.0f});
    shapes.push_back({factory.UnitSquare(), 35.0f});
    shapes.push_back({factory.ErrorCircleGeo(), 1.1f});
    shapes.push_back({factory.ErrorBarGeo(), 1.1f});
    shapes.push_back({factory.MouseGeo(), 40.0f});
    shapes.push_back({factory.PassengerGeo(), 80.0f});
    // The level icon's three passengers side by side, as the icon shows them.
    std::shared_ptr<FGeo> level = factory.PassengerLevelGeo()[0]->Duplicate(Vector2::Zero(), 1.0f, Color32(), 0.0f);
    for (int i = 1; i < 3; ++i) {
        level->AddGeo(*factory.PassengerLevelGeo()[static_cast<std::size_t>(i)]->Duplicate(Vector2::Zero(), 1.0f,
                                                                                           Color32(), 0.0f));
    }
    shapes.push_back({level, 110.0f});
    shapes.push_back({factory.StationChangeGeo(), 80.0f});
    for (float p : {0.25f, 0.5f, 0.75f}) {
        shapes.push_back({GeoFactory::BuildLoadingIndicatorGeo(40.0f, p), 1.0f});
    }
    for (bool directional : {false, true}) {
        for (AssetType type : {AssetType::Locomotive, AssetType::Shinkansen}) {
            shapes.push_back({factory.GetRailcarGeo(type, 6, directional).Geo, 1.2f});
        }
    }
    shapes.push_back({factory.BuildTimerRingGeo(40.0f, 8.0f, 0.7f), 1.0f});
    shapes.push_back({factory.BuildTimerFringeGeo(40.0f, 8.0f, 0, 200, 0.7f), 1.0f});
    shapes.push_back({factory.BuildTimerCentreGeo(true, 0.7f), 30.0f});
    for (int frame = 0; frame < 8; frame += 3) {
        shapes.push_back({GeoFactory::BuildShoutGeo(frame), 35.0f});
    }

    constexpr int cell = 110, columns = 8;
    const int rows = static_cast<int>((shapes.size() + columns - 1) / columns);
    FGeoRasterizer canvas(cell * columns, cell * rows);
    canvas.Clear(Color32(245, 242, 235, 255));
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        if (!shapes[i].first) {
            continue;
        }
        const int col = static_cast<int>(i % columns);
        const int row = static_cast<int>(i / columns);
        const Vector2 centre(col * cell + cell * 0.5f, (rows - 1 - row) * cell + cell * 0.5f);
        const Color32 color = i % 4 == 1 ? Color32(200, 40, 40, 255) : Color32(30, 30, 40, 255);
        canvas.Draw(*shapes[i].first, centre, shapes[i].second, color);
    }
    return FAtlasImage::WritePng(file, canvas.Width(), canvas.Height(), 4, canvas.Pixels());
}

// The passengers' texture.
constexpr int PeepCanvasWidth = 512;
constexpr float PeepSpriteScale = 5.2f;
constexpr float MaxSdfInside = 2.0f;
constexpr float MaxSdfOutside = 2.0f;

// The signed distance (pixels, positive inside) of each pixel centre to the edge of the coverage's inside
// (coverage of at least half), looked for within `reach` pixels; alpha = 0.5 + d / (2 max), clamped.
std::vector<std::uint8_t> DistanceFieldAlpha(const std::vector<std::uint8_t>& coverage, int w, int h) {
    const int reach = static_cast<int>(std::ceil(std::max(MaxSdfInside, MaxSdfOutside))) + 1;
    auto inside = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < w && y < h && coverage[static_cast<std::size_t>(y) * w + x] >= 128;
    };
    std::vector<std::uint8_t> alpha(coverage.size(), 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool in = inside(x, y);
            float nearest = static_cast<float>(reach);
            for (int dy = -reach; dy <= reach; ++dy) {
                for (int dx = -reach; dx <= reach; ++dx) {
                    if (inside(x + dx, y + dy) != in) {
                        // The edge lies half way to the nearest pixel on the other side.
                        nearest = std::min(nearest, std::sqrt(static_cast<float>(dx * dx + dy * dy)) - 0.5f);
                    }
                }
            }
            const float d = in ? nearest : -nearest;
            const float range = d >= 0.0f ? MaxSdfInside : MaxSdfOutside;
            alpha[static_cast<std::size_t>(y) * w + x] =
                Byte(255.0f * std::clamp(0.5f + d / (2.0f * range), 0.0f, 1.0f));
        }
    }
    return alpha;
}

bool BakePassengers(const std::filesystem::path& root) {
    const int w = PeepCanvasWidth;
    FGeoRasterizer canvas(w, w);
    GeoFactory& factory = GeoFactory::Instance();
    for (int i = 0; i < PeepAtlasMapping::PeepMappingsCount; ++i) {
        std::shared_ptr<FGeo> geo = factory.GetPeepGeo(PeepAtlasMapping::GetTypeFromIndex(i));
        if (!geo) {
            return false;
        }
        canvas.Draw(*geo, PeepAtlasMapping::CellCentre(i, static_cast<float>(w)), PeepSpriteScale,
                    Color32(255, 255, 255, 255));
    }
    const std::vector<std::uint8_t> alpha = DistanceFieldAlpha(canvas.Alpha(), w, w);
    std::vector<std::uint8_t> pixels(alpha.size() * 4, 255);
    for (std::size_t i = 0; i < alpha.size(); ++i) {
        pixels[i * 4 + 3] = alpha[i];
    }
    return FAtlasImage::WritePng((root / "passengers.png").string(), w, w, 4, pixels);
}

bool WriteRle(const std::string& input, const std::string& output) {
    std::ifstream in(input, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    std::optional<FAtlasImage> image = FAtlasImage::DecodePng(bytes, TextureFormat::Alpha8, &error);
    if (!image) {
        std::fprintf(stderr, "atlasbaker: %s: %s\n", input.c_str(), error.c_str());
        return false;
    }
    const std::vector<std::uint8_t> encoded = RleImage::Encode(image->width, image->height, image->pixels);
    std::string text(encoded.begin(), encoded.end());
    return !encoded.empty() && WriteText(output, text);
}

} // namespace

int main(int argc, char** argv) {
    Engine::Get().SetLog(std::make_shared<NullLog>());
    if (argc == 4 && std::string(argv[1]) == "--rle") {
        if (!WriteRle(argv[2], argv[3])) {
            std::fprintf(stderr, "atlasbaker: cannot write %s\n", argv[3]);
            return 1;
        }
        return 0;
    }
    if (argc == 3 && std::string(argv[1]) == "--gallery") {
        if (!WriteGallery(argv[2])) {
            std::fprintf(stderr, "atlasbaker: cannot write %s\n", argv[2]);
            return 1;
        }
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <resource root> | --gallery <file.png> | --rle <in.png> <out_rle.bytes>\n",
                     argv[0]);
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / "Atlases";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    for (const Level& level : Levels) {
        if (!BakeSprites(folder, level)) {
            std::fprintf(stderr, "atlasbaker: cannot write the sprite atlas into %s\n", folder.string().c_str());
            return 1;
        }
    }
    if (!BakePassengers(argv[1])) {
        std::fprintf(stderr, "atlasbaker: cannot write the passengers' texture into %s\n", argv[1]);
        return 1;
    }
    if (!BakeTint(folder) || !BakeVignette(folder) || !BakeLoading(folder)) {
        std::fprintf(stderr, "atlasbaker: cannot write the atlases into %s\n", folder.string().c_str());
        return 1;
    }
    return 0;
}
