// Every sound the shipped loadouts can ask for is in the sample bank. The built-in loadouts are read as the game
// reads them, and for each module of each loadout (its base chain's modules merged as activation merges them)
// the names it can play are made from the loadout's harmonies, through every transposition the chain's modules
// may pick and the octave jumps of the line loops, by the note rules the music plays by. Each name must be a row
// of the bank's manifest: a name it lacks is logged in the game and plays nothing.

#include "TestSupport.h"
#include "music/AudioDatabase.h"
#include "music/AudioHarmonyDefinition.h"
#include "music/AudioLoadout.h"
#include "music/AudioModuleDefinition.h"
#include "music/AudioUtility.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::set<std::string> ManifestNames() {
    std::ifstream in(TestSourceRoot() / "assets" / "sources" / "sounds" / "core.manifest");
    std::set<std::string> names;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream fields(line);
        std::string name;
        fields >> name;
        names.insert(name);
    }
    return names;
}

const char* const Shapes[] = {"CIRCLE", "CROSS", "DIAMOND", "EGG",    "GEM",
                              "PENTAGON", "SQUARE", "STAR",   "TRIANGLE", "WEDGE"};

// The notes one loadout can give out, as its environment gives them.
struct Notes {
    std::set<std::string> line;  // the lines' notes (and the secondary notes, drawn from the same sequences)
    std::set<std::string> bass;  // bass notes
    std::set<std::string> chord; // chord tones of the screens
};

Notes NotesOf(const AudioLoadout& loadout, const std::vector<const AudioModuleDefinition*>& modules) {
    std::set<int> transpositions = {0};
    for (const AudioModuleDefinition* d : modules) {
        for (int t : d->GetIntArray(&loadout, "Transpositions", std::vector<int>{}).value_or(std::vector<int>{})) {
            transpositions.insert(t);
        }
    }
    Notes notes;
    for (const AudioLoadout* l = &loadout; l; l = l->BaseLoadout()) {
        for (const auto& week : l->HarmonyDefinitions()) {
            const AudioHarmony harmony = week->CreateHarmony(&loadout);
            for (int t : transpositions) {
                auto line = [t](const std::string& n) { return t == 0 ? n : Note::Transpose(n, t, false); };
                for (const auto& sequence : harmony.sequences.value_or(std::vector<std::vector<std::string>>{})) {
                    for (const std::string& n : sequence) {
                        notes.line.insert(line(n));
                    }
                }
                for (const std::string& b : harmony.bassSequence.value_or(std::vector<std::string>{})) {
                    notes.bass.insert(t == 0 ? b : Note::Transpose(b, t, true));
                }
                for (const auto& [screen, chord] : harmony.screenSequences) {
                    for (std::size_t i = 0; i < chord.size(); ++i) {
                        const bool bare = !Note::IsLineNote(chord[i]);
                        const std::string n = t == 0 ? chord[i] : Note::Transpose(chord[i], t, i == 0 && bare);
                        if (i == 0) {
                            notes.bass.insert(Note::BassOf(n));
                        }
                        if (Note::IsLineNote(n) || !bare) {
                            notes.chord.insert(n);
                        }
                    }
                }
            }
        }
    }
    return notes;
}

// The module definitions that make modules, nearest loadout first by id, as activation gathers them.
std::vector<const AudioModuleDefinition*> ModulesOf(const AudioLoadout& loadout) {
    std::vector<const AudioModuleDefinition*> modules;
    std::set<std::string> taken;
    for (const AudioLoadout* l = &loadout; l; l = l->BaseLoadout()) {
        for (const auto& d : l->ModuleDefinitions()) {
            if (d->Id() && !taken.insert(*d->Id()).second) {
                continue;
            }
            if (!d->IsMute(&loadout)) {
                modules.push_back(d.get());
            }
        }
    }
    return modules;
}

// What one module can ask the bank for.
std::set<std::string> NamesOf(const AudioLoadout& l, const AudioModuleDefinition& d, const Notes& notes) {
    std::set<std::string> names;
    auto strings = [&](const char* key) {
        return d.GetStringArray(&l, key, std::vector<std::string>{}).value_or(std::vector<std::string>{});
    };
    auto string = [&](const char* key, const char* fallback) {
        return d.GetString(&l, key, std::string(fallback)).value_or(fallback);
    };
    auto each = [&](const std::string& prefix, const std::set<std::string>& from) {
        for (const std::string& n : from) {
            names.insert(prefix + n);
        }
    };
    switch (d.Type()) {
    case AudioModuleType::SimpleSound:
    case AudioModuleType::SimpleLoop:
        if (std::string s = string("sample", ""); !s.empty()) {
            names.insert(s);
        }
        break;
    case AudioModuleType::Metronome:
    case AudioModuleType::StationCountdown:
        for (const std::string& s : strings("samples")) {
            names.insert(s);
        }
        break;
    case AudioModuleType::Beat:
        names.insert(string("Sample", "perc_kick"));
        break;
    case AudioModuleType::LineLoop:
    case AudioModuleType::MenuLine: {
        const bool jumps = d.GetFloat(&l, "Octave_Chance", 0.0f) > 0.0f;
        for (const char* shape : Shapes) {
            for (const std::string& n : notes.line) {
                names.insert(std::string("LineLoop_") + shape + "_" + n);
                if (jumps) {
                    names.insert(std::string("LineLoop_") + shape + "_" + Note::RaiseOctaveWithin(n));
                }
            }
        }
        break;
    }
    case AudioModuleType::TrainEngine: {
        std::vector<std::string> engines = strings("Engines");
        engines.push_back("Shinkansen");
        for (const std::string& engine : engines) {
            each("Engine_" + engine + "_", notes.line);
            for (int noise = 0; noise < 7; ++noise) {
                names.insert("Engine_" + engine + "_Noise_" + std::to_string(noise));
            }
        }
        break;
    }
    case AudioModuleType::StationAdded:
        each("StationAdded_", notes.line);
        break;
    case AudioModuleType::LineCreated:
        each("LineCreated_", notes.line);
        break;
    case AudioModuleType::Arpeggio:
        if (string("scenario", "") == "PeepEmbarks") {
            each(string("prefix", "") + "_", notes.line);
        } else {
            for (const char* shape : Shapes) {
                names.insert(string("prefix", "") + "_" + shape);
            }
        }
        break;
    case AudioModuleType::Accompaniment:
        each("chordTone_", notes.line);
        each("chordTone_", notes.chord);
        each("bass_", notes.bass);
        names.insert("perc_kick");
        break;
    case AudioModuleType::TrainArrives:
        names.insert({"TrainArrives_0", "TrainArrives_1"});
        break;
    case AudioModuleType::PeepImpatient:
        for (int k = 1; k <= 2; ++k) {
            for (int i = 0; i < 7; ++i) {
                names.insert("peep_jump_" + std::to_string(i) + "_" + std::to_string(k) + "x");
            }
            names.insert("peep_psst_" + std::to_string(k) + "x");
        }
        break;
    default:
        break;
    }
    return names;
}

} // namespace

TEST(ShippedLoadouts, AskOnlyForSoundsTheBankHolds) {
    const std::set<std::string> bank = ManifestNames();
    ASSERT_GT(bank.size(), 1000u);
    LogCapture log;
    AudioDatabase database;
    ASSERT_TRUE(database.LoadLoadouts());
    ASSERT_EQ(database.Loadouts().size(), AudioDatabase::BuiltInLoadouts().size());
    std::map<std::string, std::set<std::string>> missing; // name -> "loadout.module" asking for it
    std::size_t asked = 0;
    for (const auto& [id, loadout] : database.Loadouts()) {
        const std::vector<const AudioModuleDefinition*> modules = ModulesOf(*loadout);
        const Notes notes = NotesOf(*loadout, modules);
        for (const std::string& n : notes.line) {
            EXPECT_TRUE(Note::IsLineNote(n)) << id << " gives the line note '" << n << "'";
        }
        for (const AudioModuleDefinition* d : modules) {
            for (const std::string& name : NamesOf(*loadout, *d, notes)) {
                ++asked;
                if (!bank.count(name)) {
                    missing[name].insert(id + "." + d->Id().value_or("?"));
                }
            }
        }
    }
    EXPECT_GT(asked, 5000u);
    for (const auto& [name, askers] : missing) {
        std::string who;
        for (const std::string& a : askers) {
            who += (who.empty() ? "" : ", ") + a;
        }
        ADD_FAILURE() << "'" << name << "' is not in the bank; asked for by " << who;
    }
}

// The note rules that keep the line loops, the bass and the chords inside the bank's notes.
TEST(ShippedLoadouts, NotesPastTheBankFoldBackIntoIt) {
    const struct {
        const char* note;
        const char* raised;
        const char* bass;
        bool line;
    } cases[] = {
        {"C3", "C4", "C", true},  {"A#4", "A#5", "A#", true}, {"D5", "D5", "D", true}, // the top octave stays
        {"B5", "B5", "B", true},  {"G", "G", "G", false},     {"C6", "C6", "C", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Note::RaiseOctaveWithin(c.note), c.raised) << c.note;
        EXPECT_EQ(Note::BassOf(c.note), c.bass) << c.note;
        EXPECT_EQ(Note::IsLineNote(c.note), c.line) << c.note;
    }
}
