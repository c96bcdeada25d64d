#pragma once
// The replay of how a game's network grew: snapshots of every line (frames) taken when the game starts or
// restarts, at each new day and at game over, at most MaxFrameCount of them. A frame holds lines only (running
// links, no trains): the stations of a shown frame come from the live city, filtered by when they opened and
// what shape they had then. The replay owns a display-only city, the render city, into which any one frame is
// laid out; it is on sprite layer 1 (a game's own city draws on layer 0), never updated by the simulation, and
// never heard: it has a silent audio seam and random sources of its own, so showing a replay changes nothing
// of the game.
//
// The export of the whole replay as an animated image (SaveGIF, ProcessSave) is done by the in-game interface
// through IMovieExport, which the interface installs (MovieExport::Install); without one nothing is exported.
// Main thread only.

#include "save/MovieArchive.h"

#include <memory>
#include <string>
#include <vector>

class City;
class CityDefinition;
class CityView;
class Game;
class Movie;

// One animated-image export under way, frame by frame (made by the installed factory).
class IMovieExport {
public:
    virtual ~IMovieExport() = default;
    // Captures and encodes the next frame; in (0, 1], 1 once the export has finished (and delivered).
    virtual float ProcessSave(Game& game, Movie& movie) = 0;
};

namespace MovieExport {
using Factory = std::unique_ptr<IMovieExport> (*)(Game& game, Movie& movie, const std::string& tag);
// The interface's factory (null: none; replaces any before). Main thread only.
void Install(Factory factory);
Factory Installed();
} // namespace MovieExport

class Movie {
public:
    static constexpr int MaxFrameCount = 128;
    static constexpr int GifWidth = 610;
    static constexpr int MaxGifHeight = 610;

    class Frame {
    public:
        // The city's lines as they stand at clock time `time`: each that is not mothballed, with its ACTIVE
        // links only and no trains, in the order of the city's list.
        Frame(const City& city, float time);
        explicit Frame(const FrameArchive& archive);

        float Time() const { return time; }
        int LineCount() const { return static_cast<int>(lines.size()); }
        const LineArchive& GetLine(int index) const { return *lines.at(static_cast<std::size_t>(index)); }

        // Lays the frame out in `target`: its lines gone, the stations of `city` that were open at the
        // frame's time shown in the shape they had then (made in the render city when missing, hidden when
        // not open yet), then the frame's lines. A line that stops at a station not shown, uses a link id twice
        // or runs in a colour already taken is left out with a warning, so a damaged record shows what it can.
        // True.
        bool ConfigureCity(const City& city, City& target) const;
        FrameArchive CreateArchive() const;

        // The same lines: as many records, and for each record one of the other frame with its index, equal by
        // value. The time does not count.
        bool Equals(const Frame& other) const;
        // Whether a frame of `city` now would equal this one (Frame(city, t) == *this), made without one.
        bool Shows(const City& city) const;
        bool operator==(const Frame& other) const { return Equals(other); }
        bool operator!=(const Frame& other) const { return !Equals(other); }

    private:
        float time = 0.0f;
        std::vector<std::shared_ptr<const LineArchive>> lines; // never null
    };

    explicit Movie(const CityDefinition& definition);
    // A resumed game's replay: the record's frames as they are, in order.
    Movie(const CityDefinition& definition, const MovieArchive& archive);
    ~Movie();
    Movie(const Movie&) = delete;
    Movie& operator=(const Movie&) = delete;

    // Records the city's lines at `time`, unless they are what the last frame holds; thins the list when it
    // passes MaxFrameCount (every fourth frame from the second-to-last down goes; the first and last stay).
    void AddFrame(const City& city, float time);
    // Lays frame `frame` out in the render city at the game city's origin and the zoom of the game's clock now;
    // an index outside the frames changes nothing but origin and zoom.
    void SetFrame(const Game& game, int frame);
    // Empties the frames and makes a new render city (a restart).
    void Reset(const CityDefinition& definition);
    std::unique_ptr<MovieArchive> CreateArchive() const;
    void Release();
    void HandleThemeChanged();

    int FrameCount() const { return static_cast<int>(frames.size()); }
    const Frame& GetFrame(int index) const { return frames.at(static_cast<std::size_t>(index)); }
    // Null once released.
    City* RenderCity() const { return renderCity.get(); }
    CityView* RenderView() const { return renderView.get(); }

    // ---- Export ----
    // Starts an export of every frame under `tag` through the installed factory. False (logged) while one runs,
    // without frames or without a factory.
    bool SaveGIF(Game& game, const std::string& tag);
    // One frame of the export under way; 1 when it has finished, and when none runs.
    float ProcessSave(Game& game);
    bool IsSaving() const { return exporter != nullptr; }

private:
    struct Services;

    void MakeRenderCity(const CityDefinition& definition);

    std::vector<Frame> frames;
    std::unique_ptr<Services> services; // outlives the render city
    std::unique_ptr<City> renderCity;
    std::unique_ptr<CityView> renderView;
    std::unique_ptr<IMovieExport> exporter;
};
