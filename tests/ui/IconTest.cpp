// Icons, icon buttons and the checkbox widgets: what the geometry is built from and how it is repainted and faded,
// and the reactions of the small button classes to their state.

#include "UiTestSupport.h"
#include "content/DisplayModes.h"
#include "content/UIConstants.h"
#include "framework/FGeoSprite.h"
#include "framework/FInstancedGeoSprite.h"
#include "framework/FSpriteGroup.h"
#include "geometry/IconFactory.h"
#include "ui/IconButton.h"
#include "ui/IconCircleRadioButton.h"
#include "ui/IconCircleToggleButton.h"
#include "ui/IconTogglebox.h"
#include "ui/OutlineIconCheckbox.h"
#include "ui/SliderCheckbox.h"
#include "ui/UISizes.h"

namespace {

// A null pointer or a node that is neither kind of sprite gives transparent black, so a comparison
// with an opaque colour fails instead of crashing.
Color32 ColorOf(FNode* node) {
    if (auto* g = dynamic_cast<FGeoSprite*>(node)) {
        return g->color();
    }
    if (auto* i = dynamic_cast<FInstancedGeoSprite*>(node)) {
        return i->color();
    }
    return Color32(0, 0, 0, 0);
}

// The sprites below a container, depth first.
void Leaves(FContainer& c, std::vector<FNode*>& out) {
    // Follows the sibling chain and appends to out without clearing it. The order of the children
    // is kept, so index 0 is the first shape, which the upgrade icon checks depend on.
    for (FNode* n = c.firstChild(); n; n = n->next()) {
        // Sprites are recognised before containers, so a node that is a sprite is taken as a leaf
        // and not searched further.
        if (dynamic_cast<FGeoSprite*>(n) || dynamic_cast<FInstancedGeoSprite*>(n)) {
            out.push_back(n);
        } else if (auto* inner = dynamic_cast<FContainer*>(n)) {
            Leaves(*inner, out);
        }
    }
}

std::unique_ptr<Icon> Make(Icon::Type type, const CircadianColor& color, float size) {
    return std::make_unique<Icon>(nullptr, type, color, false, size, 1);
}

const CircadianColor Red(Color32(200, 10, 10, 255), false);

// The night colours for the span of the object, with what was installed put back.
class NightMode : public IDisplayModes {
public:
    // The initialiser list reads the installed modes before the body replaces them; the other way
    // round, saved would point at this object and the destructor would restore a dead pointer.
    NightMode() : saved(DisplayModes::Installed()) { DisplayModes::Install(this); }
    ~NightMode() override { DisplayModes::Install(saved); }
    bool IsNightModeOn() const override { return true; }
    bool IsColorblindModeOn() const override { return false; }

private:
    // Borrowed, not owned: it is just handed back to DisplayModes on destruction.
    const IDisplayModes* saved;
};

} // namespace

TEST_F(UiTest, EveryIconKindBuildsAndAnIconRebuildsOnlyForANewSize) {
    // Walks the enum by number up to Count, so a kind added before Count is tested as well. A new
    // kind that draws nothing has to join the exceptions below.
    for (int k = 0; k < static_cast<int>(Icon::Type::Count); ++k) {
        const auto type = static_cast<Icon::Type>(k);
        auto icon = Make(type, UI::Constants::BLACK, 30.0f);
        // Even a kind that draws nothing gets a container; the emptiness is checked on the leaves
        // inside it.
        ASSERT_NE(icon->GeoContainer(), nullptr) << k;
        std::vector<FNode*> leaves;
        Leaves(*icon->GeoContainer(), leaves);
        // Nothing for the newsletter, the controller (no pictogram is drawn) and an upgrade icon of no kind.
        const bool empty =
            type == Icon::Type::NEWSLETTER || type == Icon::Type::CONTROLLER || type == Icon::Type::ASSET;
        EXPECT_EQ(leaves.empty(), empty) << "kind " << k;
    }
    auto icon = Make(Icon::Type::TICK, UI::Constants::BLACK, 30.0f);
    // The container's address tells whether the geometry was rebuilt: the same size keeps it,
    // while size 0 removes it and leaves the icon without children.
    FSpriteGroup* built = icon->GeoContainer();
    icon->SetSize(30.0f);
    EXPECT_EQ(icon->GeoContainer(), built);
    icon->SetSize(0.0f);
    EXPECT_EQ(icon->GeoContainer(), nullptr);
    EXPECT_EQ(icon->GetChildCount(), 0);
    // With no geometry the colour is merely remembered. The build at size 20 then has to use it,
    // or the icon would come back in its old black.
    icon->SetColor(Red); // nothing to paint
    icon->UpdateColor();
    icon->SetSize(20.0f);
    ASSERT_NE(icon->GeoContainer(), nullptr);
    EXPECT_EQ(ColorOf(icon->GeoContainer()->firstChild()), Red.Resolve()) << "built in the colour it was given";
}

TEST_F(UiTest, TwoColourIconsPaintTheirBackgroundAndSecondaryParts) {
    // The background follows from the kind and the main colour: a disk gets blue behind either
    // white and white behind black, but the muted speaker gets black behind white. Size 0 is
    // enough, as no geometry is inspected here.
    EXPECT_EQ(Make(Icon::Type::DISK, UI::Constants::WHITE, 0.0f)->BackgroundColor(), UI::Constants::BLUE);
    EXPECT_EQ(Make(Icon::Type::DISK, UI::Constants::PERSISTENT_WHITE, 0.0f)->BackgroundColor(), UI::Constants::BLUE);
    EXPECT_EQ(Make(Icon::Type::DISK, UI::Constants::BLACK, 0.0f)->BackgroundColor(), UI::Constants::WHITE);
    EXPECT_EQ(Make(Icon::Type::AUDIO_OFF, UI::Constants::WHITE, 0.0f)->BackgroundColor(), UI::Constants::BLACK);

    // After a theme change the camera keeps its lens ring (second-to-last part) in blue.
    auto camera = Make(Icon::Type::CAMERA, UI::Constants::BLACK, 30.0f);
    camera->SetColor(Red);
    // The theme handler repaints every part, so the lens ring has to be picked out again by its
    // position. With four parts, index 2 is blue and 0, 1 and 3 are red.
    camera->HandleThemeChanged(nullptr);
    const int n = camera->GeoContainer()->GetChildCount();
    // Guards the index n - 2, which would be negative for a camera of fewer than two parts.
    ASSERT_GE(n, 2);
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(ColorOf(camera->GeoContainer()->GetChildAt(i)),
                  i == n - 2 ? UI::Constants::BLUE.Resolve() : Red.Resolve())
            << i;
    }
    // At night an ordinary icon repaints in its night colour, while the delete cross keeps its build colours.
    auto tick = Make(Icon::Type::TICK, UI::Constants::BLACK, 30.0f);
    auto cross = Make(Icon::Type::DELETE_CROSS, UI::Constants::BLACK, 30.0f);
    // The leaves are collected before the switch and read after it. This holds because a theme
    // change recolours the existing sprites and does not build new ones.
    std::vector<FNode*> crossParts;
    Leaves(*cross->GeoContainer(), crossParts);
    std::vector<Color32> built;
    for (FNode* leaf : crossParts) {
        built.push_back(ColorOf(leaf));
    }
    {
        // Both icons repaint inside this block, while night mode is installed; the closing brace
        // puts the earlier modes back before anything is compared.
        NightMode night;
        tick->HandleThemeChanged(nullptr);
        cross->HandleThemeChanged(nullptr);
    }
    // The sprite keeps the colour it was painted with. Night mode is over by now, so the expected
    // value is taken from NightColor directly and not from the current mode.
    EXPECT_EQ(ColorOf(tick->GeoContainer()->firstChild()), UI::Constants::BLACK.NightColor());
    for (std::size_t i = 0; i < crossParts.size(); ++i) {
        EXPECT_EQ(ColorOf(crossParts[i]), built[i]) << i;
    }

    // An upgrade icon takes its secondary colour after its first part.
    AssetType twoParts = AssetType::None;
    for (int t = 1; t < static_cast<int>(AssetType::Count); ++t) {
        // Takes the first kind with at least two parts, so the test does not depend on how one
        // particular upgrade is drawn.
        if (IconFactory::Instance().AssetIconGeo(static_cast<AssetType>(t)).size() >= 2) {
            twoParts = static_cast<AssetType>(t);
            break;
        }
    }
    ASSERT_NE(twoParts, AssetType::None);
    auto asset = std::make_unique<Icon>(nullptr, twoParts, UI::Constants::BLACK, UI::Constants::WHITE, 30.0f, 1);
    std::vector<FNode*> parts;
    Leaves(*asset->GeoContainer(), parts);
    ASSERT_GE(parts.size(), 2u);
    asset->SetSecondaryColor(Red);
    // The secondary colour reaches the sprites through this repaint; the first part must keep the
    // main colour.
    asset->UpdateColor();
    EXPECT_EQ(ColorOf(parts[0]), UI::Constants::BLACK.Resolve());
    EXPECT_EQ(ColorOf(parts[1]), Red.Resolve());

    // Its background alpha fades only the first shape.
    asset->SetBackgroundAlpha(128);
    EXPECT_EQ(parts[0]->alpha(), 128);
    for (std::size_t i = 1; i < parts.size(); ++i) {
        EXPECT_EQ(parts[i]->alpha(), 255) << i;
    }
}

TEST_F(UiTest, AnIconButtonIsTheSquareOfItsIconAndGreysWhileDisabled) {
    IconButton sized(Make(Icon::Type::SHARE, Red, 40.0f), 5.0f, nullptr);
    // The square has the icon's size and is centred, so 40 gives -20 to 20. The padding of 5
    // widens just the hit area, to 25 each way, which is why 24.9 still hits.
    EXPECT_EQ(sized.Dimensions(), Rect(-20.0f, -20.0f, 40.0f, 40.0f));
    EXPECT_TRUE(sized.ContainsPoint({24.9f, -24.9f}));
    // Disabling overwrites the icon's colour and the red is not kept, so enabling gives black and
    // not what the caller passed in.
    sized.SetIsEnabled(false);
    EXPECT_EQ(sized.Color(), UI::Constants::DIM_GREY);
    sized.SetIsEnabled(true);
    EXPECT_EQ(sized.Color(), UI::Constants::BLACK) << "black, whatever it was before";

    // An icon without a size takes the device's icon font's line height (0 without fonts).
    IconButton unsized(Make(Icon::Type::SHARE, Red, 0.0f), 0.0f, nullptr);
    EXPECT_EQ(unsized.GetIcon().Size(), UI::DefaultIconButtonSize());
    // Compares the sides with each other and not with a number, so it holds with and without fonts
    // loaded.
    EXPECT_EQ(unsized.Dimensions().width, unsized.Dimensions().height);
}

TEST_F(UiTest, TheRoundButtonsForFiltersAndTogglesKeepTheirIcons) {
    IconCircleRadioButton filter(Make(Icon::Type::STATISTICS, UI::Constants::WHITE, 0.0f), nullptr);
    EXPECT_TRUE(filter.IsRadio());
    // The icon was made with size 0, so this size comes from the button.
    EXPECT_EQ(filter.GetIcon().Size(), 21.6f);
    // Half of 48 is 24, and 9 more makes 33: 32.9 is inside and 33.0 is not. The point near the
    // corner also shows that the hit area is square although the button is round.
    EXPECT_TRUE(filter.ContainsPoint({-32.9f, 32.9f})) << "9 outside the 48 square";
    EXPECT_FALSE(filter.ContainsPoint({33.0f, 0.0f}));

    IconCircleToggleButton sound(nullptr, Icon::Type::AUDIO_ON, UI::Constants::BLACK, UI::Constants::WHITE, nullptr);
    // The icon from the constructor has index 0, so the first one added gets 1.
    EXPECT_EQ(sound.AddIcon(Icon::Type::AUDIO_OFF), 1);
    EXPECT_TRUE(sound.IsHighPriority());
    EXPECT_EQ(sound.AudioProfile(), UIAudioProfile::Checkbox);
    // Just the current icon hangs in the circle's container. The others have no container, but the
    // button still holds them and GetIcon can reach them.
    EXPECT_EQ(sound.GetIcon(0).container(), &sound.CircleContainer());
    EXPECT_EQ(sound.GetIcon(1).container(), nullptr);
    sound.SetCurrentIcon(1);
    EXPECT_EQ(sound.GetIcon(0).container(), nullptr);
    EXPECT_EQ(sound.GetIcon(1).container(), &sound.CircleContainer());
    // Selecting the current icon again must not attach it twice; the child count would be 3 if it
    // did.
    sound.SetCurrentIcon(1);
    EXPECT_EQ(sound.CircleContainer().GetChildCount(), 2) << "the circle and one icon";
    sound.Click();
    EXPECT_EQ(sound.CurrentIcon(), 1) << "a click leaves the icon to the owner";
}

TEST_F(UiTest, ADisabledCheckedOutlineCheckboxShowsADimRingAroundAGreyFace) {
    OutlineIconCheckbox box(nullptr, Make(Icon::Type::TICK, UI::Constants::BLACK, 20.0f),
                            Make(Icon::Type::CROSS, UI::Constants::WHITE, 20.0f), 40.0f, true, nullptr, 1);
    EXPECT_TRUE(box.TickIcon().isVisible());
    EXPECT_FALSE(box.CrossIcon().isVisible());
    // A checked box is a ring: a black outer disc shows around a smaller white one. Unchecked, the
    // inner disc turns black too and the two merge into one.
    EXPECT_EQ(box.OuterCircle().color(), UI::Constants::BLACK.Resolve());
    EXPECT_EQ(box.InnerCircle().color(), UI::Constants::WHITE.Resolve());
    box.SetIsEnabled(false);
    EXPECT_EQ(box.OuterCircle().color(), UI::Constants::DIM_GREY.Resolve());
    EXPECT_EQ(box.InnerCircle().color(), UI::Constants::GREY.Resolve());
    EXPECT_EQ(box.TickIcon().Color(), UI::Constants::DIM_GREY);
    box.SetIsEnabled(true);
    box.Click();
    EXPECT_FALSE(box.IsChecked());
    EXPECT_FALSE(box.TickIcon().isVisible());
    EXPECT_TRUE(box.CrossIcon().isVisible());
    EXPECT_EQ(box.InnerCircle().color(), UI::Constants::BLACK.Resolve()) << "unchecked: a solid disc";
    // Its hit box is the ring's square grown by 5.
    EXPECT_TRUE(box.ContainsPoint({-39.0f, 0.0f}));
    // This mirrors the point above, and just the left one hits: the square is not centred on the
    // origin.
    EXPECT_FALSE(box.ContainsPoint({39.0f, 0.0f}));
}

TEST_F(UiTest, ASliderReversesFromWhereverItsKnobIsAndGreysItsTrackWhileDisabled) {
    SliderCheckbox slider(nullptr, false, 40.0f, 18.0f, UI::Constants::GREY, UI::Constants::GREEN, nullptr);
    EXPECT_EQ(slider.Knob().x(), 0.0f);
    EXPECT_EQ(slider.Track().color(), UI::Constants::GREY.Resolve());
    slider.Click();
    EXPECT_TRUE(slider.IsChecked());
    // One click gives two sounds, and their order counts: first the one for the new state, then
    // the general click.
    EXPECT_EQ(TakeSounds(), (std::vector<UIEventType>{UIEventType::CheckboxChecked, UIEventType::Click}));
    Run(0.05f);
    const float halfway = slider.CompletionPercentage();
    // Wide bounds: the test needs the knob to be somewhere on its way and should not depend on the
    // exact easing.
    EXPECT_GT(halfway, 0.1f);
    EXPECT_LT(halfway, 0.9f);
    // Clicks in mid-slide. After a single frame the value must already be falling, which rules out
    // that the first slide is played to its end before turning back.
    slider.Click();
    Step();
    EXPECT_LT(slider.CompletionPercentage(), halfway) << "back from where it was";
    Run(0.2f);
    EXPECT_EQ(slider.CompletionPercentage(), 0.0f);
    slider.Click();
    Run(0.2f);
    EXPECT_EQ(slider.Knob().x(), 40.0f);
    EXPECT_EQ(slider.Track().color(), UI::Constants::GREEN.Resolve());
    // The slider is still checked, so the knob stays at 40 and just the track loses its green.
    slider.SetIsEnabled(false);
    EXPECT_EQ(slider.Track().color(), UI::Constants::GREY.Resolve());
    EXPECT_EQ(slider.Knob().x(), 40.0f);
    EXPECT_FALSE(slider.IsAnimating()) << "no hover animation";
}

TEST_F(UiTest, AnIconToggleboxIsTheSquareOfItsLargestIconAndShowsTheStatesIcon) {
    std::vector<std::unique_ptr<Icon>> icons;
    for (float size : {20.0f, 30.0f, 25.0f}) {
        icons.push_back(Make(Icon::Type::CIRCLE, UI::Constants::BLACK, size));
    }
    IconTogglebox box(nullptr, std::move(icons), 1, nullptr, true);
    // The sizes are 20, 30 and 25. The largest decides, so the square runs from -15 to 15 and does
    // not change with the icon shown.
    EXPECT_EQ(box.Dimensions(), Rect(-15.0f, -15.0f, 30.0f, 30.0f));
    EXPECT_EQ(box.CurrentIcon(), &box.GetIcon(1));
    box.Click();
    EXPECT_EQ(box.State(), 2);
    EXPECT_EQ(box.CurrentIcon(), &box.GetIcon(2));
    // Read straight after the click, before any frame has run: the new icon is already current but
    // starts at scale 0.
    EXPECT_EQ(box.GetIcon(2).scale(), 0.0f) << "grows in";
    Run(1.0f);
    EXPECT_NEAR(box.GetIcon(2).scale(), 1.0f, 1e-4f);
    // The old icon is off the container but still owned by the box, so it can be shown again when
    // its state returns.
    EXPECT_EQ(box.GetIcon(1).container(), nullptr) << "the old one shrank away and left";
}
