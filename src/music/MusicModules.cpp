/*
 * Builds the music's modules from loadout definitions. Each factory reads its settings through the
 * definition, with a default for absent keys, constructs a playback and, except for the two simple
 * kinds, passes it to Pulsed to be joined to a pulse. Some settings land in static fields of
 * Playback and TrainEngine, so they are shared and the module made last decides them. Register
 * installs the factories and returns those they replaced, which Restore puts back.
 */
#include "music/MusicModules.h"

#include "music/AudioLoadout.h"
#include "music/AudioSystem.h"
#include "music/MenuPlayback.h"
#include "music/MusicPlaybacks.h"

namespace {

using Definition = AudioModuleDefinition;

// Takes ownership of a finished playback and pairs it with the pulse named by the definition, a
// step count of 1 if none is given. Without a database the module is still built, with a null
// pulse. It asks the active AudioSystem, so the factories that end here depend on the hub that is
// active when they run.
std::unique_ptr<IAudioModule> Pulsed(const Definition& d, AudioLoadout& loadout, std::unique_ptr<Playback> playback) {
    int stepCount = d.GetInt(&loadout, "pulse", 1);
    AudioDatabase* database = AudioSystem::Active().Database();
    Tonwerk::PulseModule* pulse = nullptr;
    if (database) {
        // The cast gives both arms of the conditional the same pointer type.
        pulse = d.GetBool(&loadout, "staticPulse", false)
                    ? static_cast<Tonwerk::PulseModule*>(database->GetStaticPulse(stepCount))
                    : database->GetPulse(stepCount);
    }
    return std::make_unique<PulsedAudioModule>(std::move(playback), pulse);
}

bool Important(const Definition& d, AudioLoadout& l) {
    return d.IsImportant(&l);
}

// An absent key becomes an empty list, so callers can assign the result without a check.
std::vector<int> Ints(const Definition& d, AudioLoadout& l, const char* key) {
    return d.GetIntArray(&l, key, std::nullopt).value_or(std::vector<int>{});
}

// Returned as a module in its own right and not through Pulsed, so "pulse" and "staticPulse" are
// not read for this kind.
std::unique_ptr<IAudioModule> MakeSimpleSound(const Definition& d, AudioLoadout& l) {
    return std::make_unique<SimpleSound>(d.Filter(), d.GetString(&l, "sample", std::nullopt).value_or(""),
                                         Important(d, l), d.GetFloat(&l, "gain", 1.0f), d.GetFloat(&l, "pan", -1.0f),
                                         d.GetString(&l, "name", std::nullopt).value_or(""),
                                         d.GetFloat(&l, "pitch", 1.0f));
}

// Also bypasses Pulsed; its fade time and channel count both default to 1.
std::unique_ptr<IAudioModule> MakeSimpleLoop(const Definition& d, AudioLoadout& l) {
    return std::make_unique<SimpleLoop>(
        d.Filter(), d.GetString(&l, "sample", std::nullopt).value_or(""), Important(d, l), d.GetFloat(&l, "gain", 1.0f),
        d.GetFloat(&l, "pan", -1.0f), d.GetString(&l, "name", std::string()).value_or(""),
        d.GetFloat(&l, "pitch", 1.0f), d.GetFloat(&l, "fadeTime", 1.0f), d.GetInt(&l, "channels", 1));
}

// Constructor arguments cover only the filter, importance, rhythms and pitch variation; the rest
// is set on the object afterwards. All of that must happen before the final move into Pulsed,
// which leaves the local pointer null.
std::unique_ptr<IAudioModule> MakeLineLoop(const Definition& d, AudioLoadout& l) {
    auto loop = std::make_unique<LineLoop>(d.Filter(), Important(d, l), Ints(d, l, "Rhythms"),
                                           d.GetFloat(&l, "pitchVar", 0.0f));
    // A static field shared by all playbacks. An absent key clears it, so values from an earlier
    // loadout do not linger.
    Playback::FadeIn_Times = d.GetFloatArray(&l, "FadeIn_Times", std::nullopt).value_or(std::vector<float>{});
    // Assigned only when the key exists, so otherwise the playback keeps the range it was
    // constructed with.
    if (auto range = d.GetFloatArray(&l, "Dynamic_Range", std::nullopt)) {
        loop->Dynamic_Range = *range;
    }
    loop->Swing = d.GetFloat(&l, "Swing", 0.0f);
    loop->Swing_Range = Ints(d, l, "Swing_Range");
    // Pairs each key with the member it fills, so one loop can read them all. A new step list
    // needs a row here, or it stays empty whatever the definition says.
    const std::pair<const char*, std::vector<int> LineLoop::*> lists[] = {
        {"Steps_Double", &LineLoop::Steps_Double},
        {"Steps_5BarTriplet", &LineLoop::Steps_5BarTriplet},
        {"Steps_DottedWhole", &LineLoop::Steps_DottedWhole},
        {"Steps_4BarTriplet", &LineLoop::Steps_4BarTriplet},
        {"Steps_Whole", &LineLoop::Steps_Whole},
        {"Steps_DottedHalf", &LineLoop::Steps_DottedHalf},
        {"Steps_2BarTriplet", &LineLoop::Steps_2BarTriplet},
        {"Steps_Half", &LineLoop::Steps_Half},
        {"Steps_1BarTriplet", &LineLoop::Steps_1BarTriplet},
        {"Steps_Quarter", &LineLoop::Steps_Quarter},
        {"Steps_2BarQuintuplet", &LineLoop::Steps_2BarQuintuplet},
        {"Steps_3BarQuintuplet", &LineLoop::Steps_3BarQuintuplet},
        {"Steps_4BarQuintuplet", &LineLoop::Steps_4BarQuintuplet},
        {"Steps_2BarSeptuplet", &LineLoop::Steps_2BarSeptuplet},
        {"Steps_3BarSeptuplet", &LineLoop::Steps_3BarSeptuplet},
        {"Steps_4BarSeptuplet", &LineLoop::Steps_4BarSeptuplet},
    };
    for (const auto& [key, member] : lists) {
        (*loop).*member = Ints(d, l, key);
    }
    loop->EmptyStations_Mute = d.GetBool(&l, "EmptyStations_Mute", false);
    loop->EmptyStations_DuckPrev = d.GetBool(&l, "EmptyStations_DuckPrev", false);
    // MakeMenuLine writes this same static list, so whichever of the two kinds is made later sets
    // it for both.
    Playback::Transpositions = Ints(d, l, "Transpositions");
    loop->Octave_Chance = d.GetFloat(&l, "Octave_Chance", 0.0f);
    // Both voice limit settings are static as well; each line loop made resets them, to 0 and -1
    // when the keys are absent.
    Playback::VoiceLimit_FadeTime = d.GetFloat(&l, "VoiceLimit_FadeTime", 0.0f);
    Playback::VoiceLimit_Static = d.GetInt(&l, "VoiceLimit_Static", -1);
    return Pulsed(d, l, std::move(loop));
}

// The definition's own id becomes the playback's scenario, or an empty string if it has none. Gain
// defaults to 0 here, not to 1 as in several other kinds.
std::unique_ptr<IAudioModule> MakeStationAdded(const Definition& d, AudioLoadout& l) {
    return Pulsed(
        d, l,
        std::make_unique<StationAdded>(d.Filter(), Important(d, l), d.GetFloat(&l, "Gain", 0.0f), d.Id().value_or("")));
}

// Absent sample names and gains become empty lists, which the constructor receives as they are.
std::unique_ptr<IAudioModule> MakeStationCountdown(const Definition& d, AudioLoadout& l) {
    return Pulsed(d, l,
                  std::make_unique<StationCountdown>(
                      d.Filter(), Important(d, l),
                      d.GetStringArray(&l, "samples", std::nullopt).value_or(std::vector<std::string>{}),
                      d.GetInt(&l, "Fade_Length", 0),
                      d.GetFloatArray(&l, "gainSequence", std::nullopt).value_or(std::vector<float>{})));
}

// No importance is read, since the constructor takes none. Key spelling varies by kind ("Gain"
// here, "gain" in MakeLineCreated), so take it from the factory when writing a definition.
std::unique_ptr<IAudioModule> MakePeepImpatient(const Definition& d, AudioLoadout& l) {
    return Pulsed(d, l,
                  std::make_unique<PeepImpatient>(d.Filter(), d.GetInt(&l, "Event_Limit", 1),
                                                  d.GetFloat(&l, "Gain", 1.0f), d.GetFloat(&l, "Pitch", 1.0f),
                                                  d.GetFloat(&l, "Pitch_Var", 0.0f)));
}

// Importance in the definition has no effect on this kind, because the constructor passes false to
// Playback. Event_Limit defaults to 0, while MakePeepImpatient uses 1.
std::unique_ptr<IAudioModule> MakeTrainArrives(const Definition& d, AudioLoadout& l) {
    auto arrives = std::make_unique<TrainArrives>(d.Filter(), d.GetInt(&l, "Event_Limit", 0));
    if (auto range = d.GetFloatArray(&l, "Dynamic_Range", std::nullopt)) {
        arrives->Dynamic_Range = *range;
    }
    arrives->pitch = d.GetFloat(&l, "Pitch", 1.0f);
    arrives->pitchVar = d.GetFloat(&l, "Pitch_Var", 0.0f);
    return Pulsed(d, l, std::move(arrives));
}

std::unique_ptr<IAudioModule> MakeTrainEngine(const Definition& d, AudioLoadout& l) {
    auto engine = std::make_unique<TrainEngine>(d.Filter(), d.GetBool(&l, "AssignEngineByLine", false));
    engine->fadeTime = d.GetFloat(&l, "fadeTime", 0.0f);
    engine->pitch = d.GetFloat(&l, "pitch", 1.0f);
    if (auto range = d.GetFloatArray(&l, "Dynamic_Range", std::nullopt)) {
        engine->Dynamic_Range = *range;
    }
    // The engine names are static: making a second TrainEngine replaces the list for the first,
    // and a definition without the key empties it.
    TrainEngine::Engines = d.GetStringArray(&l, "Engines", std::nullopt).value_or(std::vector<std::string>{});
    return Pulsed(d, l, std::move(engine));
}

// The constructor is inherited from Playback and takes no gain or fade in this form, so both are
// set afterwards; each is 0 unless defined.
std::unique_ptr<IAudioModule> MakeLineCreated(const Definition& d, AudioLoadout& l) {
    auto created = std::make_unique<LineCreated>(d.Filter(), Important(d, l));
    created->gain = d.GetFloat(&l, "gain", 0.0f);
    created->fadeTime = d.GetFloat(&l, "fadeTime", 0.0f);
    return Pulsed(d, l, std::move(created));
}

// The defaults repeat the field initialisers in the class, so a definition with none of these keys
// behaves like a freshly constructed object. Change both places together.
std::unique_ptr<IAudioModule> MakeAccompaniment(const Definition& d, AudioLoadout& l) {
    auto accompaniment = std::make_unique<Accompaniment>(d.Filter(), Important(d, l));
    accompaniment->ChordTone_Pulse = d.GetInt(&l, "ChordTone_Pulse", 12);
    accompaniment->Chord_Gain = d.GetFloat(&l, "Chord_Gain", 0.0f);
    accompaniment->PlayChords_GameOver = d.GetBool(&l, "PlayChords_GameOver", true);
    accompaniment->PlayChords_WeekOver = d.GetBool(&l, "PlayChords_WeekOver", true);
    accompaniment->Bass_Gain = d.GetFloat(&l, "Bass_Gain", 0.0f);
    return Pulsed(d, l, std::move(accompaniment));
}

// Arguments are positional and several share a type, so swapping Flam_Limit and Rhythm would still
// compile. The scenario comes from its own key here, not from the definition's id.
std::unique_ptr<IAudioModule> MakeArpeggio(const Definition& d, AudioLoadout& l) {
    return Pulsed(d, l,
                  std::make_unique<Arpeggio>(d.Filter(), d.GetString(&l, "prefix", std::nullopt).value_or(""),
                                             d.GetFloat(&l, "gain", 1.0f), d.GetInt(&l, "step", -1),
                                             d.GetFloat(&l, "pitchVar", 0.0f),
                                             d.GetString(&l, "scenario", std::nullopt).value_or(""),
                                             d.GetInt(&l, "Flam_Limit", 0), d.GetInt(&l, "Rhythm", 0)));
}

// As in MakeStationAdded, the definition's id serves as the scenario, here the one for the clock
// form.
std::unique_ptr<IAudioModule> MakeMetronome(const Definition& d, AudioLoadout& l) {
    return Pulsed(
        d, l,
        std::make_unique<Metronome>(d.Filter(), Important(d, l),
                                    d.GetStringArray(&l, "samples", std::nullopt).value_or(std::vector<std::string>{}),
                                    d.GetFloat(&l, "gain", 1.0f), d.Id().value_or("")));
}

// Delay is not read from the definition, so it keeps the 3.333 set in the class.
std::unique_ptr<IAudioModule> MakeBeat(const Definition& d, AudioLoadout& l) {
    auto beat = std::make_unique<Beat>(d.Filter(), Important(d, l));
    beat->gain = d.GetFloat(&l, "gain", 1.0f);
    // The default is given twice: the getter falls back to it for an absent key, and value_or is
    // still needed to unwrap the optional it returns. The two rhythm lists below do the same with
    // a single 12.
    beat->Sample = d.GetString(&l, "Sample", std::string("perc_kick")).value_or("perc_kick");
    beat->StartingWeekIndex = d.GetInt(&l, "StartingWeekIndex", 0);
    beat->FadeInLength = d.GetInt(&l, "FadeInLength", 0);
    beat->Rhythms = d.GetIntArray(&l, "Rhythms", std::vector<int>{12}).value_or(std::vector<int>{12});
    beat->Rhythms_Double = d.GetIntArray(&l, "Rhythms_Double", std::vector<int>{12}).value_or(std::vector<int>{12});
    return Pulsed(d, l, std::move(beat));
}

std::unique_ptr<IAudioModule> MakeMenuLine(const Definition& d, AudioLoadout& l) {
    // Stays null without a "panScreen" key, and the playback then uses its ordinary pan instead of
    // following a screen.
    std::unique_ptr<MenuScreenPan> screenPan;
    std::string screen = d.GetString(&l, "panScreen", std::nullopt).value_or("");
    if (!screen.empty()) {
        std::vector<float> offset = d.GetFloatArray(&l, "panScreenOffset", std::nullopt).value_or(std::vector<float>{});
        // Exactly two numbers are accepted as x and y. One number, or three, counts as no offset
        // and gives (0, 0).
        Vector2 at = offset.size() == 2 ? Vector2{offset[0], offset[1]} : Vector2{0.0f, 0.0f};
        screenPan = std::make_unique<MenuScreenPan>(screen, at, d.GetFloat(&l, "panListenerRadius", -1.0f),
                                                    d.GetFloat(&l, "panFalloffRadius", -1.0f));
    }
    Playback::Transpositions = Ints(d, l, "Transpositions");
    return Pulsed(d, l,
                  std::make_unique<MenuLinePlayback>(d.Filter(), Important(d, l), d.GetFloat(&l, "gain", 1.0f),
                                                     std::move(screenPan), d.GetInt(&l, "index", -1)));
}

} // namespace

namespace MusicModules {

// Each type must appear once in the table. A repeated type would make the second pass save the
// factory installed by the first and lose the one from before. For the same reason, nested calls
// must be undone in reverse order: a second call returns the factories of the first.
std::map<AudioModuleType, AudioModuleDefinition::Factory> Register() {
    const std::pair<AudioModuleType, AudioModuleDefinition::Factory> kinds[] = {
        {AudioModuleType::SimpleSound, MakeSimpleSound},
        {AudioModuleType::SimpleLoop, MakeSimpleLoop},
        {AudioModuleType::Metronome, MakeMetronome},
        {AudioModuleType::Accompaniment, MakeAccompaniment},
        {AudioModuleType::TrainArrives, MakeTrainArrives},
        {AudioModuleType::TrainEngine, MakeTrainEngine},
        {AudioModuleType::PeepImpatient, MakePeepImpatient},
        {AudioModuleType::LineLoop, MakeLineLoop},
        {AudioModuleType::LineCreated, MakeLineCreated},
        {AudioModuleType::StationAdded, MakeStationAdded},
        {AudioModuleType::StationCountdown, MakeStationCountdown},
        {AudioModuleType::Arpeggio, MakeArpeggio},
        {AudioModuleType::Beat, MakeBeat},
        {AudioModuleType::MenuLine, MakeMenuLine},
    };
    std::map<AudioModuleType, AudioModuleDefinition::Factory> previous;
    for (const auto& [type, factory] : kinds) {
        previous[type] = AudioModuleDefinition::RegisterModuleType(type, factory);
    }
    return previous;
}

// Takes the map by value so the factories can be moved out of it; a caller that still needs its
// map must pass a copy. Types absent from the map keep their current factory.
void Restore(std::map<AudioModuleType, AudioModuleDefinition::Factory> previous) {
    for (auto& [type, factory] : previous) {
        AudioModuleDefinition::RegisterModuleType(type, std::move(factory));
    }
}

} // namespace MusicModules
