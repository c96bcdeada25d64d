// The interface sounds and the volume setting in the whole application, heard as a player hears them: the menu
// walked with SDL mouse events in the real host while its sound device (the offline backend, pumped with the
// frames) records every buffer the mixer hands out. The click of a button is found in that recording by its
// waveform, and the profile's volume steps reach the mixer's gain.

#include "WindowTestHost.h"
#include "audio/TWKPlayer.h"
#include "audio/TWKPlayerListener.h"
#include "menus/HomeScreen.h"
#include "menus/Menu.h"
#include "menus/MenuController.h"
#include "menus/MenuScreen.h"
#include "music/AudioDatabase.h"
#include "music/AudioSystem.h"
#include "save/Profile.h"
#include "ui/Frame.h"
#include "ui/LabelButton.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// The mixer's finished buffers, appended in order (the left channel and the right one interleaved) into room
// made before the recording starts. Written on the thread that pumps the offline output.
class MixRecorder final : public Tonwerk::ITWKPlayerListener {
public:
    explicit MixRecorder(std::size_t maxValues) { values.reserve(maxValues); }
    void PlayerDidMixInto(std::span<float> buffer) override {
        const std::size_t room = values.capacity() - values.size();
        values.insert(values.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(std::min(room, buffer.size())));
    }
    std::vector<float> values;
};

class MenuSoundWindowTest : public AppWindowTest {
protected:
    void SetUp() override {
        AppWindowOptions options;
        options.height = 480;
        options.city.clear(); // the menu
        options.runAudioClock = true;
        StartApp(options);
        if (!main) {
            return;
        }
        Profile::Instance().SetIsSkippingTransitions(true);
        Profile::Instance().SetHasPlayedTutorial(true);
        player = Tonwerk::TWKPlayer::Default();
        ASSERT_NE(player, nullptr) << "no mixer: the sample bank did not load";
        ASSERT_TRUE(AudioSystem::Instance().IsPulsed());
        player->AddDidMix(&recorder);
    }
    void TearDown() override {
        if (player) {
            player->RemoveDidMix(&recorder);
            player.reset();
        }
        AppWindowTest::TearDown();
    }
    Menu* GetMenu() const {
        auto* controller = main ? dynamic_cast<MenuController*>(main->Controller()) : nullptr;
        return controller ? controller->GetMenu() : nullptr;
    }
    bool Reached(MenuOption option) const {
        const Menu* menu = GetMenu();
        return menu && menu->Option() == option && menu->CurrentScreen() &&
               !menu->CurrentScreen()->GetFrame().IsLocked();
    }
    std::size_t RecordedFrames() const { return recorder.values.size() / 2; }

    // The best match of `sample` (mono) against the recording's left channel from frame `from` on, as the
    // normalised correlation (1: the same waveform at some gain) at the offset where it is highest.
    double BestMatch(const std::vector<float>& sample, std::size_t from, std::size_t to) const {
        const std::size_t n = sample.size();
        double sampleEnergy = 0.0;
        for (float s : sample) {
            sampleEnergy += static_cast<double>(s) * s;
        }
        double best = 0.0;
        for (std::size_t at = from; at + n <= to && at + n <= RecordedFrames(); ++at) {
            double dot = 0.0;
            double energy = 0.0;
            for (std::size_t i = 0; i < n; ++i) {
                const double x = recorder.values[2 * (at + i)];
                dot += x * sample[i];
                energy += x * x;
            }
            if (energy > 0.0 && sampleEnergy > 0.0) {
                best = std::max(best, dot / std::sqrt(energy * sampleEnergy));
            }
        }
        return best;
    }

    std::shared_ptr<Tonwerk::TWKPlayer> player;
    MixRecorder recorder{static_cast<std::size_t>(24000 * 2 * 40)}; // 40 s of stereo
};

// The first part of a bank sample as floats, as a voice at pitch 1 reads it.
std::vector<float> SampleHead(const char* name, std::size_t count) {
    std::vector<float> head;
    AudioDatabase* database = AudioSystem::Instance().Database();
    AudioSampleData* data = database ? database->GetSampleData(name) : nullptr;
    if (!data) {
        ADD_FAILURE() << "no sample " << name;
        return head;
    }
    for (std::int16_t v : data->Values().first(std::min(count, data->Values().size()))) {
        head.push_back(static_cast<float>(v) / 32768.0f);
    }
    return head;
}

} // namespace

// A click on the home screen's Options button plays the interface's button sound: its waveform stands in the
// recorded mix right after the click, where nothing like it played before.
TEST_F(MenuSoundWindowTest, AClickOnAMenuButtonIsHeardInTheRecordedMix) {
    ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::Home); }, 900));
    Frames(30);
    auto* home = dynamic_cast<HomeScreen*>(GetMenu()->HomeScreen());
    ASSERT_NE(home, nullptr);
    LabelButton& options = *home->OptionsButton();
    ASSERT_TRUE(options.isVisible());

    // The button's sound: a sine of the bank (its first tenth of a second is enough to know it by).
    const std::vector<float> click = SampleHead("sineFX_01", 2400);
    ASSERT_EQ(click.size(), 2400u);
    const std::size_t before = RecordedFrames();
    ASSERT_GT(before, 24000u) << "the device records as the frames run";
    const double quiet = BestMatch(click, before - 12000, before);

    const SDL_Point at = Centre(options, options.Dimensions());
    Motion(at);
    Frames(2);
    const std::size_t pressed = RecordedFrames();
    Button(true, at);
    Frames(2);
    Button(false, at);
    Seconds(1.0f);
    const double heard = BestMatch(click, pressed, pressed + 24000);
    // Whatever else the menu plays meanwhile lowers the match a little; the click still stands well above it.
    EXPECT_GT(heard, 0.75) << "the click is not in the mix (before it the best match was " << quiet << ")";
    EXPECT_GT(heard - quiet, 0.2) << "heard " << heard << ", before it " << quiet;
    EXPECT_LT(quiet, 0.75) << "heard " << heard;
    EXPECT_TRUE(FramesUntil([&] { return Reached(MenuOption::Options); }, 600));
}

// The profile's volume steps set the mixer's gain from the start (the stored step) and at each change; the
// silent step silences what the mixer hands out.
TEST_F(MenuSoundWindowTest, TheVolumeSettingReachesTheMixer) {
    EXPECT_FLOAT_EQ(player->Gain(), AudioSystem::VolumeGain(Profile::Instance().Volume()));
    const struct {
        int step;
        float gain;
    } steps[] = {{0, 0.25f}, {2, 1.0f}, {1, 0.5f}, {3, 0.0f}};
    for (const auto& s : steps) {
        Profile::Instance().SetVolume(s.step);
        EXPECT_FLOAT_EQ(player->Gain(), s.gain) << "volume step " << s.step;
    }
    // Silent: a click plays into a mix that stays at zero.
    ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::Home); }, 900));
    Frames(60); // the gain ramps over a buffer
    const std::size_t from = RecordedFrames();
    auto* home = dynamic_cast<HomeScreen*>(GetMenu()->HomeScreen());
    ASSERT_NE(home, nullptr);
    Click(Centre(*home->OptionsButton(), home->OptionsButton()->Dimensions()), 2, 2);
    Seconds(0.5f);
    float peak = 0.0f;
    for (std::size_t i = 2 * from; i < recorder.values.size(); ++i) {
        peak = std::max(peak, std::fabs(recorder.values[i]));
    }
    EXPECT_GT(RecordedFrames(), from + 12000);
    EXPECT_EQ(peak, 0.0f);
    Profile::Instance().SetVolume(1);
}
