/*
 * Places a menu sound in the city and plays each menu line's phrase. A locator installed from
 * outside reports where a screen stands, and Update turns that into two channel gains on a dynamic
 * pan. MenuLinePlayback draws its phrase in Reset, keeps its pan current in Update and plays on
 * matching pulses until a click on start game sets the stop flag. All lines draw their rhythm from
 * one process-wide candidate list, so Reset changes a line's choice but not the list.
 */
#include "music/MenuPlayback.h"

#include "music/AudioEnvironment.h"
#include "music/AudioUtility.h"
#include "simulation/City.h"

#include <algorithm>
#include <cmath>

namespace {
MenuScreenPan::ScreenLocator& Locator() {
    static MenuScreenPan::ScreenLocator locator;
    return locator;
}

// The candidate rhythms, drawn once per process.
std::vector<int>& Rhythms() {
    static std::vector<int> rhythms;
    return rhythms;
}
} // namespace

// Swaps the process-wide locator and hands back the old one so a caller can reinstall it later. An
// empty function turns placement off, because Update tests the locator before calling it.
MenuScreenPan::ScreenLocator MenuScreenPan::InstallLocator(ScreenLocator locator) {
    ScreenLocator previous = std::move(Locator());
    Locator() = std::move(locator);
    return previous;
}

MenuScreenPan::MenuScreenPan(std::string screen, Vector2 screenOffset, float listener, float falloff)
    : screenType(std::move(screen)), offset(screenOffset), listenerRadius(listener), falloffRadius(falloff),
      pan(std::make_unique<Tonwerk::TWKDynamicPanInfo>()) {}

// Rotates the offset by the negated angle, then scales, then translates; the order matters because
// position is not scaled. With offset (10, 0), rotation 90, scale 2 and position (100, 50), the
// rotated offset is (0, -10) and the result (100, 30).
Vector2 MenuScreenPan::PointOf(const ScreenPlace& place, Vector2 screenOffset) {
    const float radians = -place.rotation * 3.14159265358979f / 180.0f;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    Vector2 rotated{screenOffset.x * c - screenOffset.y * s, screenOffset.x * s + screenOffset.y * c};
    return {rotated.x * place.scale + place.position.x, rotated.y * place.scale + place.position.y};
}

void MenuScreenPan::Update(const void* menu, const City* city) {
    std::optional<ScreenPlace> place;
    if (menu && city && Locator()) {
        place = Locator()(menu, screenType);
    }
    float p = 0.5f;
    float g = 1.0f;
    // The fallback bypasses ChannelGains: an unplaced screen gets 1 on both channels, while a
    // placed one at pan 0.5 and gain 1 gets 0.5 on each.
    std::pair<float, float> gains{1.0f, 1.0f};
    if (place) {
        Vector2 point = PointOf(*place, offset);
        p = city->GetPan(point);
        g = city->GetGain(point, listenerRadius, falloffRadius);
        gains = ChannelGains(p, g);
    }
    pan->SetGainForChannel(gains.first, 0);
    pan->SetGainForChannel(gains.second, 1);
}

const std::vector<int> MenuLinePlayback::POLYRHYTHMS = {4, 6, 8, 9, 12};
const std::vector<int> MenuLinePlayback::TRIPLETS = {4, 8, 12, 16, 20};
const std::vector<int> MenuLinePlayback::DUPLETS = {6, 9, 12, 15, 18, 21};
const std::vector<int> MenuLinePlayback::ANARCHY = {4, 6, 8, 9, 12, 15, 16, 18, 20, 21};

MenuLinePlayback::MenuLinePlayback(const AudioEventFilter& eventFilter, bool important, float lineGain,
                                   std::unique_ptr<MenuScreenPan> screenPan, int index)
    : Playback(eventFilter, important), lineIndex(index), menuPan(std::move(screenPan)) {
    gain = lineGain;
}

// The order of the tests matters, since 12 also divides by 3 and 4 and must reach the widest list
// first. A beat of 18 draws from the threes and 16 from the fours. The step may exceed the beat:
// beat 6 with start 9 still plays on steps 3, 9 and 15, as only the remainder counts.
int MenuLinePlayback::PickStartingStep(int beat) {
    static const std::vector<int> twelve = {0, 3, 4, 6, 8, 9};
    static const std::vector<int> three = {0, 3, 6, 9};
    static const std::vector<int> four = {0, 4, 8};
    if (beat > 0 && beat % 12 == 0) {
        return Audio::PickFrom(twelve);
    }
    if (beat > 0 && beat % 3 == 0) {
        return Audio::PickFrom(three);
    }
    if (beat > 0 && beat % 4 == 0) {
        return Audio::PickFrom(four);
    }
    return 0;
}

void MenuLinePlayback::SetRhythm() {
    std::vector<int>& candidates = Rhythms();
    if (candidates.empty()) {
        static const std::vector<int> first = {6, 8, 9, 12, 16};
        candidates = {Audio::PickFrom(first)};
        // The later draw wins: the list ends as ANARCHY in about 10% of processes, as one whole
        // family in 54% (0.6 x 0.9), and otherwise as the single rhythm picked first.
        if (Audio::Odds(0.6f)) {
            static const std::vector<const std::vector<int>*> families = {&POLYRHYTHMS, &TRIPLETS, &DUPLETS};
            candidates = *Audio::PickFrom(families);
        }
        if (Audio::Odds(0.1f)) {
            candidates = ANARCHY;
        }
    }
    rhythm = Audio::PickOne(candidates, nullptr);
    startingStep = PickStartingStep(rhythm);
}

void MenuLinePlayback::Reset() {
    stop = false;
    playCount = 0;
    SetTransposition();
    KQRandomSource& random = Audio::MusicRandom();
    gainSeq.assign(static_cast<std::size_t>(random.Range(1, 6)), 0.0f);
    for (float& g : gainSeq) {
        g = random.Range(0.33f, 1.0f);
    }
    static const std::vector<std::string> rare = {"STAR", "WEDGE", "EGG", "PENTAGON", "DIAMOND", "CROSS", "GEM"};
    // Later draws overwrite earlier ones, so a slot stays CIRCLE with a chance of 0.7 x 0.8 x 0.9,
    // about one half.
    shapeSeq.assign(static_cast<std::size_t>(random.Range(1, 6)), "CIRCLE");
    for (std::string& shape : shapeSeq) {
        if (Audio::Odds(0.3f)) {
            shape = "SQUARE";
        }
        if (Audio::Odds(0.2f)) {
            shape = "TRIANGLE";
        }
        if (Audio::Odds(0.1f)) {
            shape = Audio::PickFrom(rare);
        }
    }
    atSeq.assign(static_cast<std::size_t>(random.Range(1, 6)), 0.0f);
    for (float& at : atSeq) {
        at = Audio::Odds(0.5f) ? random.Range(0.0f, 1.0f) : 0.0f;
    }
    SetRhythm();
}

void MenuLinePlayback::Update() {
    if (menuPan) {
        menuPan->Update(environment ? environment->Menu() : nullptr, GetCity());
    }
}

void MenuLinePlayback::AddEventListeners() {
    EventListener.Add(AudioEventFilter(UIEventType::Click, UIAudioProfile::StartGame, GameScreen::None),
                      [this](const AudioEvent&) { stop = true; });
}

void MenuLinePlayback::OnPulse() {
    if (stop) {
        return;
    }
    // Runs before the step test, so voices are limited on silent steps too.
    if (environment) {
        environment->LimitVoices(1.0, 6);
    }
    if (!IsDesiredStep() || shapeSeq.empty() || gainSeq.empty() || atSeq.empty()) {
        return;
    }
    // Each sequence wraps at its own length, so lengths 2, 3 and 5 repeat together only after 30
    // notes. The count advances per note played, not per pulse.
    const std::size_t n = static_cast<std::size_t>(playCount);
    std::string name = "LineLoop_" + shapeSeq[n % shapeSeq.size()] + "_" + GetCurrentNote(lineIndex, 0);
    float noteGain = gain * gainSeq[n % gainSeq.size()];
    double fadeIn = atSeq[n % atSeq.size()];
    AudioSample* voice =
        menuPan ? AudioPlayer::PlayDynamic(name, isImportant, &menuPan->Pan(), time, noteGain, GetPitch(), fadeIn)
                : AudioPlayer::PlayStatic(name, isImportant, pan, time, noteGain, GetPitch(), fadeIn);
    if (environment) {
        environment->AddVoice(voice);
    }
    ++playCount;
}
