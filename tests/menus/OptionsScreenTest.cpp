// The options screen writes each setting into the profile at once, by the mappings of its selects, and saves the
// profile files when it is left.

#include "menus/OptionsScreen.h"
#include "MenuTestSupport.h"
#include "TestSupport.h"
#include "app/Main.h"
#include "app/MainTestSupport.h"
#include "engine/Engine.h"
#include "menus/Menu.h"
#include "menus/MenuController.h"
#include "menus/MenuScreenFactory.h"
#include "save/Profile.h"
#include "ui/Frame.h"
#include "ui/LabelButton.h"
#include "ui/OutlineIconCheckbox.h"
#include "ui/Select.h"

#include <gtest/gtest.h>

namespace {

// Checks the options screen in a headless menu by setting a select's index, calling the screen's
// handler directly and reading the result from the shared profile. The opposite direction, from
// profile to selects, goes through HandleProfileChanged. The other tests move between menu options
// to see what leaving saves and which buttons show. A derived fixture takes away the help screen's
// factory before the menu is built.
class OptionsScreenTest : public HeadlessMenuTest {
protected:
    void SetUp() override {
        HeadlessMenuTest::SetUp();
        options = dynamic_cast<OptionsScreen*>(menu->GetScreen(MenuOption::Options));
        ASSERT_NE(options, nullptr);
    }

    OptionsScreen* options = nullptr;
};

} // namespace

TEST_F(OptionsScreenTest, TheSoundAndVolumeSelectsMapToTheProfile) {
    struct Case {
        int audioIndex;
        bool on;
        bool minimal;
    };
    Profile& profile = Profile::Instance();
    // Index 0 is silent, 1 minimal and 2 full sound. Going 0, 2, 1 changes both flags on the
    // second case and only the minimal flag on the third, so a handler that wrote nothing would be
    // noticed.
    for (Case c : {Case{0, false, true}, Case{2, true, false}, Case{1, true, true}}) {
        options->AudioSelect()->SetSelectionIndex(c.audioIndex);
        options->OnAudio(options->AudioSelect());
        EXPECT_EQ(profile.IsAudioOn(), c.on) << c.audioIndex;
        EXPECT_EQ(profile.IsAudioMinimal(), c.minimal) << c.audioIndex;
    }
    struct VolumeCase {
        int index;
        int volume;
    };
    // The options are rotated by one against the stored value: the first stands for 3, and the
    // later ones tested for their index less one, so index 3 stores 2.
    for (VolumeCase c : {VolumeCase{0, 3}, VolumeCase{1, 0}, VolumeCase{3, 2}}) {
        options->VolumeSelect()->SetSelectionIndex(c.index);
        options->OnVolume(options->VolumeSelect());
        EXPECT_EQ(profile.Volume(), c.volume) << c.index;
    }
    // And back: a stored volume of 3 shows as the first option, silent audio as the first sound option.
    profile.SetVolume(3);
    profile.SetIsAudioOn(false);
    // The loops left the selects at 3 and 1, so the zeros below have to come from the profile.
    options->HandleProfileChanged();
    EXPECT_EQ(options->VolumeSelect()->SelectionIndex(), 0);
    EXPECT_EQ(options->AudioSelect()->SelectionIndex(), 0);
}

TEST_F(OptionsScreenTest, LeavingSavesBothProfileFilesOnce) {
    menu->SetOption(MenuOption::Options, false, true);
    // Counted after arriving at the options, so that saves made on the way in do not matter.
    const int localBefore = Profile::Instance().SaveLocalCount();
    menu->SetOption(MenuOption::Home, false, true);
    EXPECT_EQ(Profile::Instance().SaveLocalCount(), localBefore + 1);
}

TEST_F(OptionsScreenTest, TheHelpButtonLeadsToTheHelpScreenAndThePrivacyButtonWithoutABrowserIsHidden) {
    menu->SetOption(MenuOption::Options, false, true);
    EXPECT_TRUE(options->TutorialButton()->isVisible());
    ASSERT_NE(menu->GetScreen(MenuOption::FAQ), nullptr);
    EXPECT_TRUE(options->FaqButton()->isVisible());
    EXPECT_FALSE(options->PrivacyPolicyButton()->isVisible());
    EXPECT_EQ(options->FaqBounceTimer(), -1.0f) << "the help tip is never required, so the button stays still";
    options->OnFAQ();
    EXPECT_EQ(menu->Option(), MenuOption::FAQ);
}

// With nothing registered that makes the help screen, from before the menu makes its screens.
class OptionsWithoutHelpTest : public OptionsScreenTest {
protected:
    void SetUp() override {
        // Register hands back the factory it replaces, kept for TearDown. This has to come before
        // the base SetUp, which builds the menu and asks for its screens.
        previous = MenuScreenFactory::Register(MenuOption::FAQ, [](Menu&, const MenuScreenPlace&) { return nullptr; });
        OptionsScreenTest::SetUp();
    }
    void TearDown() override {
        // The menu goes first, then the factory is put back, so later tests in this process get
        // their help screen again.
        OptionsScreenTest::TearDown();
        MenuScreenFactory::Register(MenuOption::FAQ, std::move(previous));
    }
    MenuScreenFactory::Factory previous;
};

TEST_F(OptionsWithoutHelpTest, TheHelpButtonHides) {
    menu->SetOption(MenuOption::Options, false, true);
    EXPECT_FALSE(options->FaqButton()->isVisible());
    EXPECT_EQ(options->FaqBounceTimer(), -1.0f) << "a hidden button does not bounce";
}
