// Draws the edition's own pictures, flat as the rest of the game (round-capped line bands, white stations with a
// dark rim, plain colour tiles), and writes them where the achievement panel and the age notice read them:
//
//     quelmir-editionimages <resource root>      writes <root>/K4XImages/{Ach_IconsAtlas, Ach_InfoAltas,
//                                                AgeRatingLogo}.{png,json}
//
// "Ach_IconsAtlas" holds one picture per achievement of the edition's panel, named by its Chinese id ("规划师" is
// also the panel's fall-back picture); "Ach_InfoAltas" the per-mode pictures of the achievements the detail panel
// shows mode by mode: the id followed by "01" (sandbox), "02" (extreme), "03" (zen), "04" (classic) or "05" (all
// modes), each on its mode's colour. "AgeRatingLogo" is the age-rating badge "12+". Each table is the atlas
// manager's frame table plus a "sprites" array that names the elements (what the panel asks an atlas for).
// Exits non-zero with one line on stderr when a file cannot be written.

#include "engine/Color.h"
#include "engine/Engine.h"
#include "framework/FAtlasImage.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int Side = 192;   // pixels of one picture
constexpr int Padding = 2;  // empty pixels around every packed picture
constexpr int Columns = 4;  // pictures per atlas row

struct Point {
    float x, y;
};

// A picture being drawn: straight RGBA in 0 .. 1, rows from the top, coordinates in pixels with y down.
class Canvas {
public:
    explicit Canvas(int side) : size(side), pixels(static_cast<std::size_t>(side) * side) {}
    int Size() const { return size; }

    // Fills the shape given by its signed distance (pixels, negative inside), anti-aliased over one pixel.
    void Fill(const std::function<float(Point)>& distance, Color32 color) {
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const float coverage = std::clamp(0.5f - distance({x + 0.5f, y + 0.5f}), 0.0f, 1.0f);
                if (coverage > 0.0f) {
                    Blend(pixels[static_cast<std::size_t>(y) * size + x], color, coverage);
                }
            }
        }
    }

    std::array<float, 4> At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * size + x]; }

private:
    static void Blend(std::array<float, 4>& under, Color32 color, float coverage) {
        const float a = coverage * color.a / 255.0f;
        const float outA = a + under[3] * (1.0f - a);
        if (outA <= 0.0f) {
            return;
        }
        const float over[3] = {color.r / 255.0f, color.g / 255.0f, color.b / 255.0f};
        for (int c = 0; c < 3; ++c) {
            under[c] = (over[c] * a + under[c] * under[3] * (1.0f - a)) / outA;
        }
        under[3] = outA;
    }

    int size;
    std::vector<std::array<float, 4>> pixels;
};

// ---- Shapes as signed distances ----

float Length(float x, float y) {
    return std::sqrt(x * x + y * y);
}

std::function<float(Point)> Disc(Point c, float r) {
    return [=](Point p) { return Length(p.x - c.x, p.y - c.y) - r; };
}

std::function<float(Point)> Ring(Point c, float r, float width) {
    return [=](Point p) { return std::fabs(Length(p.x - c.x, p.y - c.y) - r) - width / 2.0f; };
}

std::function<float(Point)> RoundedBox(Point c, float halfW, float halfH, float radius) {
    return [=](Point p) {
        const float qx = std::fabs(p.x - c.x) - halfW + radius;
        const float qy = std::fabs(p.y - c.y) - halfH + radius;
        return Length(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - radius;
    };
}

// A band of `width` along the polyline, with round caps and joins.
std::function<float(Point)> Band(std::vector<Point> points, float width) {
    return [points = std::move(points), width](Point p) {
        float best = 1e9f;
        for (std::size_t i = 0; i + 1 < points.size(); ++i) {
            const Point a = points[i], b = points[i + 1];
            const float dx = b.x - a.x, dy = b.y - a.y;
            const float lengthSquared = dx * dx + dy * dy;
            float t = lengthSquared > 0.0f ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSquared : 0.0f;
            t = std::clamp(t, 0.0f, 1.0f);
            best = std::min(best, Length(p.x - a.x - t * dx, p.y - a.y - t * dy));
        }
        return best - width / 2.0f;
    };
}

// A regular polygon of `sides` corners on a circle of radius `r`, the first corner straight up (turned by `turn`).
std::function<float(Point)> Polygon(Point c, float r, int sides, float turn = 0.0f) {
    std::vector<Point> corners;
    for (int i = 0; i < sides; ++i) {
        const float angle = turn - std::numbers::pi_v<float> / 2.0f + 2.0f * std::numbers::pi_v<float> * i / sides;
        corners.push_back({c.x + r * std::cos(angle), c.y + r * std::sin(angle)});
    }
    return [corners](Point p) {
        // Convex: the largest distance to the edges' lines, negative inside.
        float inside = -1e9f;
        for (std::size_t i = 0; i < corners.size(); ++i) {
            const Point a = corners[i], b = corners[(i + 1) % corners.size()];
            const float dx = b.x - a.x, dy = b.y - a.y;
            const float length = Length(dx, dy);
            inside = std::max(inside, ((p.x - a.x) * dy - (p.y - a.y) * dx) / length);
        }
        return inside;
    };
}

// ---- The game's look ----

constexpr Color32 Ink{43, 40, 38, 255};       // the rims of stations, the digits
constexpr Color32 Paper{250, 248, 242, 255};  // stations' fill
constexpr Color32 Shade{0, 0, 0, 40};         // the tile's lower edge

// The game's line colours.
constexpr Color32 Red{238, 60, 48, 255};
constexpr Color32 Blue{0, 122, 201, 255};
constexpr Color32 Yellow{249, 176, 0, 255};
constexpr Color32 Green{0, 160, 72, 255};
constexpr Color32 Purple{143, 80, 162, 255};
constexpr Color32 Orange{236, 111, 26, 255};
constexpr Color32 Teal{0, 166, 166, 255};

// The panel's mode colours.
constexpr Color32 ClassicColor{224, 198, 98, 255};
constexpr Color32 ZenColor{108, 180, 202, 255};
constexpr Color32 ExtremeColor{218, 93, 106, 255};
constexpr Color32 SandboxColor{108, 180, 97, 255};
constexpr Color32 AllColor{176, 96, 60, 255};

enum class Stop { Circle, Triangle, Square };

float S(float unit) {
    return unit * Side / 192.0f;
}

void Tile(Canvas& canvas, Color32 color) {
    const float h = Side / 2.0f;
    canvas.Fill(RoundedBox({h, h + S(4)}, h - S(6), h - S(10), S(30)), Shade);
    canvas.Fill(RoundedBox({h, h}, h - S(6), h - S(10), S(30)), color);
}

void Line(Canvas& canvas, std::vector<Point> points, Color32 color) {
    for (Point& p : points) {
        p = {S(p.x), S(p.y)};
    }
    canvas.Fill(Band(std::move(points), S(15)), color);
}

void Station(Canvas& canvas, Stop shape, Point at, float r = 15.0f) {
    const Point c{S(at.x), S(at.y)};
    const float radius = S(r);
    const float rim = S(5);
    switch (shape) {
    case Stop::Circle:
        canvas.Fill(Disc(c, radius + rim), Ink);
        canvas.Fill(Disc(c, radius), Paper);
        break;
    case Stop::Triangle:
        canvas.Fill(Polygon({c.x, c.y + S(3)}, radius * 1.45f + rim * 2.0f, 3), Ink);
        canvas.Fill(Polygon({c.x, c.y + S(3)}, radius * 1.45f, 3), Paper);
        break;
    case Stop::Square:
        canvas.Fill(RoundedBox(c, radius * 0.9f + rim, radius * 0.9f + rim, S(2)), Ink);
        canvas.Fill(RoundedBox(c, radius * 0.9f, radius * 0.9f, S(1)), Paper);
        break;
    }
}

// ---- The pictures ----

// 环游世界: a loop line round the map, stops along it.
void GrandTour(Canvas& canvas) {
    Tile(canvas, Blue);
    canvas.Fill(Ring({S(96), S(92)}, S(52), S(15)), Yellow);
    Station(canvas, Stop::Circle, {96, 40});
    Station(canvas, Stop::Square, {148, 92});
    Station(canvas, Stop::Triangle, {96, 144});
    Station(canvas, Stop::Circle, {44, 92});
}

// 新手上路: the first line, two stops.
void Newcomer(Canvas& canvas) {
    Tile(canvas, Green);
    Line(canvas, {{48, 128}, {96, 80}, {144, 80}}, Paper);
    Station(canvas, Stop::Circle, {48, 128}, 18);
    Station(canvas, Stop::Triangle, {144, 80}, 16);
}

// 探索者 and its modes: a line that branches out towards new stops.
void Explorer(Canvas& canvas, Color32 tile, Color32 line) {
    Tile(canvas, tile);
    Line(canvas, {{40, 140}, {80, 100}, {152, 100}}, line);
    Line(canvas, {{80, 100}, {80, 48}, {130, 48}}, line);
    Station(canvas, Stop::Circle, {40, 140});
    Station(canvas, Stop::Square, {152, 100});
    Station(canvas, Stop::Triangle, {130, 48});
}

// 规划师: two lines crossing at a shared stop.
void Planner(Canvas& canvas) {
    Tile(canvas, Orange);
    Line(canvas, {{36, 60}, {96, 96}, {156, 96}}, Red);
    Line(canvas, {{96, 36}, {96, 156}}, Blue);
    Station(canvas, Stop::Circle, {96, 96}, 18);
    Station(canvas, Stop::Square, {36, 60});
    Station(canvas, Stop::Triangle, {96, 156}, 13);
}

// 总规划师: a whole network of three lines.
void MasterPlanner(Canvas& canvas) {
    Tile(canvas, Purple);
    Line(canvas, {{32, 64}, {160, 64}}, Yellow);
    Line(canvas, {{32, 132}, {72, 132}, {120, 84}, {160, 132}}, Teal);
    Line(canvas, {{96, 32}, {96, 160}}, Red);
    Station(canvas, Stop::Circle, {96, 64});
    Station(canvas, Stop::Square, {32, 132});
    Station(canvas, Stop::Triangle, {160, 132}, 13);
    Station(canvas, Stop::Circle, {96, 160}, 12);
}

// 全能选手: one stop in each of the four modes' colours.
void AllRounder(Canvas& canvas) {
    Tile(canvas, Teal);
    const Color32 colors[] = {ClassicColor, ZenColor, ExtremeColor, SandboxColor};
    const Point at[] = {{62, 60}, {130, 60}, {62, 130}, {130, 130}};
    for (int i = 0; i < 4; ++i) {
        canvas.Fill(Disc({S(at[i].x), S(at[i].y)}, S(27)), colors[i]);
    }
    Station(canvas, Stop::Circle, at[0], 13);
    Station(canvas, Stop::Triangle, at[1], 11);
    Station(canvas, Stop::Square, at[2], 13);
    Station(canvas, Stop::Circle, at[3], 13);
}

// A digit or sign drawn as round-capped strokes in a box of `w` x `h` pixels from its top-left corner.
void Glyph(Canvas& canvas, char c, Point at, float w, float h, float stroke, Color32 color) {
    auto p = [&](float u, float v) { return Point{at.x + u * w, at.y + v * h}; };
    switch (c) {
    case '1':
        canvas.Fill(Band({p(0.2f, 0.22f), p(0.6f, 0.0f), p(0.6f, 1.0f)}, stroke), color);
        break;
    case '2': {
        std::vector<Point> curve;
        for (int i = 0; i <= 12; ++i) {
            const float a = std::numbers::pi_v<float> * (1.0f - i / 12.0f * 1.25f);
            curve.push_back(p(0.5f + 0.42f * std::cos(a), 0.28f - 0.28f * std::sin(a)));
        }
        curve.push_back(p(0.0f, 1.0f));
        curve.push_back(p(0.95f, 1.0f));
        canvas.Fill(Band(std::move(curve), stroke), color);
        break;
    }
    case '+':
        canvas.Fill(Band({p(0.0f, 0.5f), p(1.0f, 0.5f)}, stroke), color);
        canvas.Fill(Band({p(0.5f, 0.0f), p(0.5f, 1.0f)}, stroke), color);
        break;
    default: break;
    }
}

// The age-rating badge: "12+" on a blue tile with a white rim.
void AgeRating(Canvas& canvas) {
    const float h = Side / 2.0f;
    canvas.Fill(RoundedBox({h, h}, h - S(4), h - S(4), S(26)), Paper);
    canvas.Fill(RoundedBox({h, h}, h - S(14), h - S(14), S(18)), Blue);
    const float stroke = S(15);
    Glyph(canvas, '1', {S(30), S(56)}, S(34), S(80), stroke, Paper);
    Glyph(canvas, '2', {S(72), S(56)}, S(46), S(80), stroke, Paper);
    Glyph(canvas, '+', {S(130), S(76)}, S(36), S(36), S(11), Paper);
}

// ---- Atlases ----

struct Picture {
    std::string name;
    std::function<void(Canvas&)> draw;
};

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

std::uint8_t Byte(float v) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(v * 255.0f), 0l, 255l));
}

// Packs the pictures in rows of `Columns` and writes <folder>/<name>.png and its table.
bool WriteAtlas(const std::filesystem::path& folder, const std::string& name, const std::vector<Picture>& pictures) {
    const int cell = Side + Padding;
    const int columns = std::min<int>(Columns, static_cast<int>(pictures.size()));
    const int rows = (static_cast<int>(pictures.size()) + Columns - 1) / Columns;
    const int width = columns * cell + Padding;
    const int height = rows * cell + Padding;
    std::vector<std::uint8_t> atlas(static_cast<std::size_t>(width) * height * 4, 0);
    std::ostringstream frames;
    std::ostringstream names;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        Canvas canvas(Side);
        pictures[i].draw(canvas);
        const int x0 = Padding + static_cast<int>(i % Columns) * cell;
        const int y0 = Padding + static_cast<int>(i / Columns) * cell;
        for (int y = 0; y < Side; ++y) {
            for (int x = 0; x < Side; ++x) {
                const std::array<float, 4> c = canvas.At(x, y);
                // The PNG's first row is the atlas's bottom, as the atlas manager reads its images.
                std::uint8_t* px = &atlas[(static_cast<std::size_t>(height - 1 - (y0 + y)) * width + x0 + x) * 4];
                px[0] = Byte(c[0]);
                px[1] = Byte(c[1]);
                px[2] = Byte(c[2]);
                px[3] = Byte(c[3]);
            }
        }
        const char* comma = i + 1 < pictures.size() ? ",\n" : "\n";
        frames << "  \"" << pictures[i].name << ".png\": {\"frame\": {\"x\": " << x0 << ", \"y\": " << y0
               << ", \"w\": " << Side << ", \"h\": " << Side
               << "}, \"rotated\": false, \"trimmed\": false, \"spriteSourceSize\": {\"x\": 0, \"y\": 0, \"w\": "
               << Side << ", \"h\": " << Side << "}, \"sourceSize\": {\"w\": " << Side << ", \"h\": " << Side << "}}"
               << comma;
        names << "\"" << pictures[i].name << "\"" << (i + 1 < pictures.size() ? ", " : "");
    }
    if (!FAtlasImage::WritePng((folder / (name + ".png")).string(), width, height, 4, atlas)) {
        return false;
    }
    std::ostringstream json;
    json << "{\"frames\": {\n"
         << frames.str() << "},\n\"sprites\": [" << names.str() << "],\n\"meta\": {\"image\": \"" << name
         << ".png\", \"format\": \"RGBA8888\", \"size\": {\"w\": " << width << ", \"h\": " << height
         << "}, \"scale\": \"1\"}}\n";
    return WriteText(folder / (name + ".json"), json.str());
}

std::vector<Picture> IconPictures() {
    return {{"环游世界", GrandTour},
            {"新手上路", Newcomer},
            {"探索者", [](Canvas& c) { Explorer(c, Yellow, Paper); }},
            {"总规划师", MasterPlanner},
            {"规划师", Planner},
            {"全能选手", AllRounder}};
}

// The per-mode pictures of the achievements shown mode by mode: suffix, tile colour.
std::vector<Picture> InfoPictures() {
    struct Mode {
        const char* suffix;
        Color32 tile;
    };
    static constexpr Mode Modes[] = {
        {"01", SandboxColor}, {"02", ExtremeColor}, {"03", ZenColor}, {"04", ClassicColor}, {"05", AllColor}};
    std::vector<Picture> pictures;
    for (const Mode& mode : Modes) {
        const Color32 tile = mode.tile;
        pictures.push_back({std::string("探索者") + mode.suffix, [tile](Canvas& c) { Explorer(c, tile, Paper); }});
    }
    return pictures;
}

} // namespace

int main(int argc, char** argv) {
    Engine::Get().SetLog(std::make_shared<NullLog>());
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <resource root>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / "K4XImages";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (!WriteAtlas(folder, "Ach_IconsAtlas", IconPictures()) || !WriteAtlas(folder, "Ach_InfoAltas", InfoPictures()) ||
        !WriteAtlas(folder, "AgeRatingLogo", {{"AgeRatingLogo", AgeRating}})) {
        std::fprintf(stderr, "editionimages: cannot write the pictures into %s\n", folder.string().c_str());
        return 1;
    }
    return 0;
}
