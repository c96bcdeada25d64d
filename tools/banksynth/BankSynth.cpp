// quelmir-banksynth MANIFEST BANK TABLE
//
// Makes the core sample bank from its manifest: every row becomes one sample, synthesised from its kind, pitch
// and timbre, written as 16-bit signed little-endian mono samples at 24000 Hz, back to back in the manifest's
// order (BANK), and the C++ table that declares the bank to the game (TABLE, the definition of
// AudioDatabaseLoader::CreateBanks). Pitches are equal-tempered from A4 = 440 Hz. Loops hold a whole number of
// periods of every partial and of their modulation, so that their last sample runs on into their first. The
// output depends on the manifest alone: every run writes the same bytes.
//
// The tool stands apart from the game's library (the library compiles the table it writes), and is always built
// optimised. Rows are rendered on several threads, each into its own place of the output.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int Rate = 24000;
constexpr double Pi = 3.14159265358979323846;
constexpr double TwoPi = 2.0 * Pi;
// Largest bank the game reads (its cap on a built-in resource), in samples.
constexpr std::int64_t MaxSamples = 256LL * 1024 * 1024;

struct Row {
    std::string name;
    int length = 0;
    std::string kind;
    double frequency = 0.0; // Hz; 0 for unpitched rows
    std::string timbre;
    std::int64_t offset = 0; // samples from the bank's start
};

// Partials of a timbre: (ratio to the fundamental, amplitude). Harmonic timbres keep whole ratios, so that a loop
// cut on whole periods of the fundamental holds whole periods of each.
using Partials = std::vector<std::pair<double, double>>;

const std::map<std::string, Partials>& Timbres() {
    static const std::map<std::string, Partials> timbres = {
        // One colour per station shape: round shapes soft, pointed ones bright.
        {"shapeCIRCLE", {{1, 1.0}, {2, 0.12}, {3, 0.04}}},
        {"shapeTRIANGLE", {{1, 1.0}, {3, 0.11}, {5, 0.04}, {7, 0.02}}},
        {"shapeSQUARE", {{1, 1.0}, {3, 0.33}, {5, 0.2}, {7, 0.14}, {9, 0.11}}},
        {"shapeCROSS", {{1, 1.0}, {2, 0.5}, {4, 0.25}, {8, 0.12}}},
        {"shapeDIAMOND", {{1, 1.0}, {3, 0.5}, {6, 0.3}, {9, 0.1}}},
        {"shapeEGG", {{1, 1.0}, {2, 0.6}, {3, 0.3}, {4, 0.15}}},
        {"shapeGEM", {{1, 1.0}, {2, 0.2}, {3, 0.6}, {4, 0.1}, {5, 0.4}}},
        {"shapePENTAGON", {{1, 1.0}, {5, 0.5}, {10, 0.2}}},
        {"shapeSTAR", {{1, 1.0}, {2, 0.35}, {3, 0.35}, {4, 0.3}, {5, 0.3}, {6, 0.25}}},
        {"shapeWEDGE", {{1, 1.0}, {2, 0.5}, {3, 0.33}, {4, 0.25}, {5, 0.2}, {6, 0.17}, {7, 0.14}, {8, 0.12}}},
        {"bass", {{1, 1.0}, {2, 0.45}, {3, 0.2}, {4, 0.08}}},
        {"chord", {{1, 1.0}, {2, 0.3}, {3, 0.15}, {4, 0.05}, {5, 0.03}}},
        {"lineCreated", {{1, 1.0}, {2, 0.4}, {3, 0.25}, {4, 0.12}, {6, 0.05}}},
        {"panel", {{1, 1.0}, {2, 0.3}, {5, 0.1}}},
        {"click", {{1, 1.0}, {2, 0.2}}},
        {"metronome", {{1, 1.0}, {2.76, 0.3}}},
        {"marimba", {{1, 1.0}, {3.93, 0.25}, {9.2, 0.06}}},
        // The fundamental leads clearly, so that the ear (and a zero-crossing count) hears the note.
        {"bell", {{1, 1.0}, {2, 0.3}, {3, 0.12}, {4.2, 0.05}}},
        {"interchange", {{1, 1.0}, {1.5, 0.5}, {2, 0.4}, {3, 0.2}, {4.2, 0.08}}},
        {"chime", {{1, 1.0}, {2, 0.5}, {2.4, 0.15}, {3, 0.2}}},
        {"warning", {{1, 1.0}, {1.06, 0.6}, {2, 0.3}}},
        {"sine", {{1, 1.0}}},
        {"jumpUp", {{1, 1.0}, {2, 0.25}}},
        {"sweepUp", {{1, 1.0}, {2, 0.2}}},
        {"sweepDown", {{1, 1.0}, {2, 0.2}}},
        {"kick", {{1, 1.0}}},
    };
    return timbres;
}

// Engines: (partials, chugs per loop, depth of the chug).
struct Engine {
    Partials partials;
    int chugs;
    double depth;
};

const std::map<std::string, Engine>& Engines() {
    static const std::map<std::string, Engine> engines = {
        {"Four", {{{1, 1.0}, {2, 0.5}, {3, 0.3}, {4, 0.2}}, 4, 0.6}},
        {"Three", {{{1, 1.0}, {2, 0.4}, {3, 0.4}, {5, 0.1}}, 3, 0.6}},
        {"Orange", {{{1, 1.0}, {2, 0.2}, {3, 0.1}}, 2, 0.25}},
        {"Scooter", {{{1, 1.0}, {2, 0.6}, {3, 0.5}, {4, 0.4}, {5, 0.3}, {6, 0.2}}, 8, 0.4}},
        {"Shinkansen", {{{1, 1.0}, {4, 0.3}, {8, 0.1}}, 1, 0.1}},
        {"SixEight", {{{1, 1.0}, {2, 0.3}, {3, 0.5}, {4, 0.1}}, 6, 0.5}},
        {"TwelveSixteen", {{{1, 1.0}, {3, 0.3}, {5, 0.2}}, 12, 0.45}},
    };
    return engines;
}

bool ParseNote(const std::string& text, double& frequency) {
    static const std::map<std::string, int> semitones = {{"C", 0},  {"C#", 1}, {"D", 2},   {"D#", 3},
                                                         {"E", 4},  {"F", 5},  {"F#", 6},  {"G", 7},
                                                         {"G#", 8}, {"A", 9},  {"A#", 10}, {"B", 11}};
    if (text == "-") {
        frequency = 0.0;
        return true;
    }
    if (text.size() < 2 || text.back() < '0' || text.back() > '9') {
        return false;
    }
    auto it = semitones.find(text.substr(0, text.size() - 1));
    if (it == semitones.end()) {
        return false;
    }
    int midi = 12 * (text.back() - '0' + 1) + it->second;
    frequency = 440.0 * std::pow(2.0, (midi - 69) / 12.0);
    return true;
}

bool IsPitched(const std::string& kind) {
    return kind != "noise" && kind != "noiseloop";
}

std::vector<Row> ReadManifest(const char* path, std::string& error) {
    std::ifstream in(path);
    std::vector<Row> rows;
    if (!in) {
        error = std::string("cannot read ") + path;
        return {};
    }
    static const std::set<std::string> kinds = {"sustain", "loop", "noiseloop", "pluck", "bell",
                                                "click",   "kick", "sweep",     "sine",  "noise"};
    std::set<std::string> names;
    std::string line;
    int lineNumber = 0;
    std::int64_t total = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream fields(line);
        Row row;
        std::string note;
        std::string extra;
        long long length = 0;
        if (!(fields >> row.name >> length >> row.kind >> note >> row.timbre) || (fields >> extra)) {
            error = "line " + std::to_string(lineNumber) + ": expected name, length, kind, pitch and timbre";
            return {};
        }
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(lineNumber) + " (" + row.name + "): " + why;
        };
        if (length < 1 || length > 10 * Rate * 60) {
            fail("length out of range");
            return {};
        }
        row.length = static_cast<int>(length);
        if (!kinds.count(row.kind)) {
            fail("unknown kind " + row.kind);
            return {};
        }
        if (!ParseNote(note, row.frequency) || (IsPitched(row.kind) && row.frequency <= 0.0) ||
            row.frequency >= Rate / 2.0) {
            fail("bad pitch " + note);
            return {};
        }
        bool isEngine = row.timbre.rfind("engine", 0) == 0;
        if (!isEngine && row.kind != "noise" && !Timbres().count(row.timbre)) {
            fail("unknown timbre " + row.timbre);
            return {};
        }
        if (!names.insert(row.name).second) {
            fail("name given twice");
            return {};
        }
        row.offset = total;
        total += row.length;
        if (total > MaxSamples) {
            fail("the bank grows too large");
            return {};
        }
        rows.push_back(std::move(row));
    }
    if (rows.empty()) {
        error = "no rows";
    }
    return rows;
}

// A small deterministic generator (xorshift64*), seeded from the row's name.
struct Noise {
    explicit Noise(const std::string& seed) {
        for (unsigned char c : seed) {
            state = (state ^ c) * 0x100000001B3ULL;
        }
        state |= 1;
    }
    double Next() { // -1 .. 1
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        std::uint64_t v = state * 0x2545F4914F6CDD1DULL;
        return static_cast<double>(v >> 11) / static_cast<double>(1ULL << 52) - 1.0;
    }
    std::uint64_t state = 0xCBF29CE484222325ULL;
};

double SumPartials(const Partials& partials, double phase, const std::vector<double>& gains) {
    double v = 0.0;
    for (std::size_t k = 0; k < partials.size(); ++k) {
        v += gains[k] * std::sin(partials[k].first * phase);
    }
    return v;
}

// Short linear ramps at both ends of a one-shot sound, so that it starts and ends at rest.
void SoftEnds(std::vector<double>& x, int in, int out) {
    int n = static_cast<int>(x.size());
    in = std::min(in, n / 2);
    out = std::min(out, n / 2);
    for (int i = 0; i < in; ++i) {
        x[static_cast<std::size_t>(i)] *= static_cast<double>(i) / in;
    }
    for (int i = 0; i < out; ++i) {
        x[static_cast<std::size_t>(n - 1 - i)] *= static_cast<double>(i) / out;
    }
}

// A tonal loop: the fundamental is tuned (by at most half a period over the loop) so that it fits the row's
// length a whole number of times; every partial is a whole multiple of it, and the modulation has whole cycles.
void Loop(const Row& row, const Partials& partials, int chugs, double depth, std::vector<double>& x) {
    int n = row.length;
    double cycles = std::max(1.0, std::round(row.frequency * n / Rate));
    std::vector<double> gains;
    for (auto& p : partials) {
        gains.push_back(p.first * row.frequency < Rate / 2.0 ? p.second : 0.0);
    }
    for (int i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / n; // 0..1 over the loop
        double phase = TwoPi * cycles * t;
        double chug = 1.0 - depth * (0.5 - 0.5 * std::cos(TwoPi * chugs * t));
        x[static_cast<std::size_t>(i)] = chug * SumPartials(partials, phase, gains);
    }
}

// Band-limited noise that loops: the tail is cross-faded into the head, so that the last sample runs on into
// the first as it ran on into the next sample of the noise before the cut.
void NoiseLoop(const Row& row, std::vector<double>& x) {
    int n = row.length;
    int fade = std::min(2000, n / 4);
    Noise noise(row.name);
    // The noise rows of an engine: darker for the larger engines, each numbered row a little brighter.
    int variant = row.timbre.empty() ? 0 : row.timbre.back() - '0';
    double cutoff = 300.0 + 250.0 * variant;
    double a = std::exp(-TwoPi * cutoff / Rate);
    std::vector<double> s(static_cast<std::size_t>(n + fade));
    double lp = 0.0;
    double lp2 = 0.0;
    for (int i = -2000; i < n + fade; ++i) { // a warm-up so that the filter has settled
        lp = a * lp + (1.0 - a) * noise.Next();
        lp2 = a * lp2 + (1.0 - a) * lp;
        if (i >= 0) {
            s[static_cast<std::size_t>(i)] = lp2 * 6.0;
        }
    }
    for (int i = 0; i < n; ++i) {
        double v = s[static_cast<std::size_t>(i)];
        if (i < fade) {
            double w = static_cast<double>(i) / fade; // equal power: the two parts are unrelated noise
            v = std::sqrt(w) * v + std::sqrt(1.0 - w) * s[static_cast<std::size_t>(n + i)];
        }
        int chugs = 2 + variant;
        x[static_cast<std::size_t>(i)] = v * (1.0 - 0.3 * (0.5 - 0.5 * std::cos(TwoPi * chugs * i / n)));
    }
}

// Attack, hold and a release over the last part.
void Sustain(const Row& row, const Partials& partials, double attack, double release, std::vector<double>& x) {
    int n = row.length;
    std::vector<double> gains;
    for (auto& p : partials) {
        gains.push_back(p.first * row.frequency < Rate / 2.0 ? p.second : 0.0);
    }
    int attackEnd = static_cast<int>(attack * Rate);
    int releaseStart = std::max(attackEnd, n - static_cast<int>(release * Rate));
    for (int i = 0; i < n; ++i) {
        double env = 1.0;
        if (i < attackEnd) {
            env = 0.5 - 0.5 * std::cos(Pi * i / attackEnd);
        } else if (i >= releaseStart) {
            double r = static_cast<double>(i - releaseStart) / std::max(1, n - releaseStart);
            env = (1.0 - r) * (1.0 - r);
        }
        double phase = TwoPi * row.frequency * i / Rate;
        x[static_cast<std::size_t>(i)] = env * SumPartials(partials, phase, gains);
    }
    SoftEnds(x, 24, 240);
}

// Struck: each partial decays from a short attack, the higher ones faster. `decay` is the fundamental's time
// constant in seconds.
void Struck(const Row& row, const Partials& partials, double decay, std::vector<double>& x) {
    int n = row.length;
    std::vector<double> rates;
    std::vector<double> gains;
    for (auto& p : partials) {
        rates.push_back(1.0 / (decay / (1.0 + 0.6 * (p.first - 1.0))));
        gains.push_back(p.first * row.frequency < Rate / 2.0 ? p.second : 0.0);
    }
    for (int i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / Rate;
        double phase = TwoPi * row.frequency * t;
        double v = 0.0;
        for (std::size_t k = 0; k < partials.size(); ++k) {
            v += gains[k] * std::exp(-rates[k] * t) * std::sin(partials[k].first * phase);
        }
        x[static_cast<std::size_t>(i)] = v;
    }
    SoftEnds(x, 48, std::min(n / 8, 480));
}

// A glide from the row's pitch: up an octave (jumps, "Up"), or down an octave ("Down"), fading as it goes.
void Sweep(const Row& row, const Partials& partials, std::vector<double>& x) {
    int n = row.length;
    bool down = row.timbre == "sweepDown";
    double ratio = down ? 0.5 : 2.0;
    double phase = 0.0;
    std::vector<double> gains;
    for (auto& p : partials) {
        gains.push_back(p.second);
    }
    for (int i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / n;
        double f = row.frequency * std::pow(ratio, std::min(1.0, 2.0 * t));
        phase += TwoPi * f / Rate;
        double env = std::exp(-3.0 * t);
        x[static_cast<std::size_t>(i)] = env * SumPartials(partials, phase, gains);
    }
    SoftEnds(x, 48, std::min(n / 8, 480));
}

void Kick(const Row& row, std::vector<double>& x) {
    int n = row.length;
    double phase = 0.0;
    for (int i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / Rate;
        double f = row.frequency + 110.0 * std::exp(-t / 0.008);
        phase += TwoPi * f / Rate;
        x[static_cast<std::size_t>(i)] = std::exp(-t / 0.012) * std::sin(phase);
    }
    SoftEnds(x, 4, 64);
}

// Filtered noise bursts: a hiss ("psst"), a slide and the screen transitions' whooshes.
void NoiseBurst(const Row& row, std::vector<double>& x) {
    int n = row.length;
    Noise noise(row.name);
    double lp = 0.0;
    double previous = 0.0;
    for (int i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / n;
        double white = noise.Next();
        double v = 0.0;
        double env = 0.0;
        if (row.timbre == "psst") {
            v = white - previous; // a bright hiss
            env = std::min(1.0, t * 20.0) * std::exp(-4.0 * t);
        } else {
            bool falling = row.timbre == "whooshDown";
            double sweep = row.timbre == "slide" ? 0.5 + 0.5 * std::sin(Pi * t) : (falling ? 1.0 - t : t);
            double cutoff = 200.0 + 3000.0 * sweep;
            double a = std::exp(-TwoPi * cutoff / Rate);
            lp = a * lp + (1.0 - a) * white;
            v = lp * 3.0;
            env = std::sin(Pi * t);
        }
        previous = white;
        x[static_cast<std::size_t>(i)] = env * v;
    }
    SoftEnds(x, 48, 480);
}

// Levels of the kinds: loops and long sounds play under the rest.
double PeakOf(const Row& row) {
    if (row.kind == "loop" || row.kind == "noiseloop" || row.kind == "sustain") {
        return 0.35;
    }
    if (row.kind == "click" || row.kind == "kick") {
        return 0.7;
    }
    return 0.5;
}

void Render(const Row& row, std::int16_t* out) {
    std::vector<double> x(static_cast<std::size_t>(row.length), 0.0);
    const Partials* partials = nullptr;
    if (auto it = Timbres().find(row.timbre); it != Timbres().end()) {
        partials = &it->second;
    }
    if (row.kind == "loop") {
        if (row.timbre.rfind("engine", 0) == 0) {
            const Engine& e = Engines().at(row.timbre.substr(6));
            Loop(row, e.partials, e.chugs, e.depth, x);
        } else {
            // A slow swell with whole cycles over the loop.
            Loop(row, *partials, 2, 0.2, x);
        }
    } else if (row.kind == "noiseloop") {
        NoiseLoop(row, x);
    } else if (row.kind == "sustain") {
        Sustain(row, *partials, row.timbre == "bass" ? 0.03 : 0.4, 2.0, x);
    } else if (row.kind == "pluck") {
        Struck(row, *partials, std::max(0.02, 0.35 * row.length / Rate), x);
    } else if (row.kind == "bell") {
        Struck(row, *partials, std::max(0.05, 0.4 * row.length / Rate), x);
    } else if (row.kind == "click") {
        Struck(row, *partials, 0.006, x);
    } else if (row.kind == "kick") {
        Kick(row, x);
    } else if (row.kind == "sweep") {
        Sweep(row, *partials, x);
    } else if (row.kind == "sine") {
        Sustain(row, *partials, 0.02, 0.25, x);
    } else {
        NoiseBurst(row, x);
    }
    double peak = 0.0;
    for (double v : x) {
        peak = std::max(peak, std::fabs(v));
    }
    double scale = peak > 0.0 ? PeakOf(row) * 32767.0 / peak : 0.0;
    for (int i = 0; i < row.length; ++i) {
        double v = std::nearbyint(x[static_cast<std::size_t>(i)] * scale);
        out[i] = static_cast<std::int16_t>(std::clamp(v, -32768.0, 32767.0));
    }
}

std::string CppString(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    return out + "\"";
}

bool WriteFile(const std::string& path, const void* data, std::size_t size) {
    std::string temporary = path + ".tmp";
    std::FILE* f = std::fopen(temporary.c_str(), "wb");
    if (!f) {
        return false;
    }
    bool ok = std::fwrite(data, 1, size, f) == size;
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

std::string Table(const std::vector<Row>& rows) {
    std::ostringstream out;
    out << "// Made by quelmir-banksynth from the bank's manifest (assets/sources/sounds/core.manifest); not edited "
           "by hand.\n"
        << "#include \"music/AudioDatabaseLoader.h\"\n\n#include \"music/AudioDatabase.h\"\n\n"
        << "namespace {\n\nstruct Row {\n    const char* name;\n    int offset; // bytes\n    int length; // "
           "samples\n};\n\n"
        << "constexpr Row CoreRows[] = {\n";
    for (const Row& r : rows) {
        out << "    {" << CppString(r.name) << ", " << 2 * r.offset << ", " << r.length << "},\n";
    }
    out << "};\n\n} // namespace\n\n"
        << "void AudioDatabaseLoader::CreateBanks(AudioDatabase& database) {\n"
        << "    AudioDataBank& core = database.CreateDataBank(\"core\", 24000, false);\n"
        << "    core.ReserveSamples(sizeof CoreRows / sizeof CoreRows[0]);\n"
        << "    for (const Row& row : CoreRows) {\n"
        << "        core.AddSampleData(row.name, row.offset, row.length);\n"
        << "    }\n}\n";
    return out.str();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: quelmir-banksynth MANIFEST BANK TABLE\n");
        return 2;
    }
    std::string error;
    std::vector<Row> rows = ReadManifest(argv[1], error);
    if (rows.empty()) {
        std::fprintf(stderr, "quelmir-banksynth: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    std::int64_t total = rows.back().offset + rows.back().length;
    std::vector<std::int16_t> bank(static_cast<std::size_t>(total));

    // The longest rows first, so that the threads finish together.
    std::vector<std::size_t> order(rows.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return rows[a].length > rows[b].length; });
    std::atomic<std::size_t> next{0};
    unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            for (std::size_t i; (i = next.fetch_add(1)) < order.size();) {
                const Row& row = rows[order[i]];
                Render(row, bank.data() + row.offset);
            }
        });
    }
    for (auto& w : workers) {
        w.join();
    }

    // Little-endian on disk whatever the machine.
    std::vector<unsigned char> bytes(bank.size() * 2);
    for (std::size_t i = 0; i < bank.size(); ++i) {
        auto v = static_cast<std::uint16_t>(bank[i]);
        bytes[2 * i] = static_cast<unsigned char>(v & 0xFF);
        bytes[2 * i + 1] = static_cast<unsigned char>(v >> 8);
    }
    if (!WriteFile(argv[2], bytes.data(), bytes.size())) {
        std::fprintf(stderr, "quelmir-banksynth: cannot write %s\n", argv[2]);
        return 1;
    }
    std::string table = Table(rows);
    if (!WriteFile(argv[3], table.data(), table.size())) {
        std::fprintf(stderr, "quelmir-banksynth: cannot write %s\n", argv[3]);
        return 1;
    }
    std::printf("quelmir-banksynth: %zu samples, %lld bytes\n", rows.size(), static_cast<long long>(bytes.size()));
    return 0;
}
