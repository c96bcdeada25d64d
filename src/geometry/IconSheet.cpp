/*
 * Lays out interface icons in a grid twice on one offscreen stage, in day colours on the left and
 * night colours on the right, and reads the result back into an image. RenderOffscreen makes the
 * stage and two Page objects; a page's constructor does its whole work, adding a background,
 * filling the cells in order and hooking its root group onto the overlay stage. That stage is
 * handed the address of a group living inside the page, so the capture has to happen while both
 * pages exist, and the groups must be detached before the pages go.
 */
#include "geometry/IconSheet.h"

#include "base/Constants.h"
#include "engine/PngImage.h"
#include "framework/FGeoSprite.h"
#include "framework/FInstancedGeoSprite.h"
#include "framework/FOffscreenStage.h"
#include "framework/FSpriteGroup.h"
#include "framework/FStage.h"
#include "framework/Scene.h"
#include "geometry/GeoFactory.h"
#include "geometry/IconFactory.h"

#include <memory>
#include <vector>

namespace {

// One half of the sheet: the nodes it shows, laid out in a grid from the top-left of its page.
class Page {
public:
    // `left` and `top` name the page's top-left corner with y growing upwards, and they are also
    // the origin from which Place measures its cells.
    Page(Scene& scene, const IconSheet::Palette& colors, float left, float top, float width, float height)
        : palette(colors), x0(left), y0(top) {
        auto page =
            std::make_unique<FGeoSprite>(GeoFactory::Instance().UnitSquare(), scene.MenuBackgroundPartitionId(), 1);
        page->SetColor(colors.background);
        // The square is placed by its centre and scaled by half extents. For the left page of a
        // 1200 by 420 sheet the corner is (-600, 210), so the centre is (-300, 0) and the scales
        // are 300 and 210.
        page->SetPosition(left + width * 0.5f, top - height * 0.5f);
        page->SetScaleX(width * 0.5f);
        page->SetScaleY(height * 0.5f);
        root.Adopt(std::move(page));
        Fill();
        // The stage receives a pointer to a member, so the page must not be moved, copied from or
        // destroyed while the group is still attached.
        scene.OverlayStage().AddChild(&root);
    }

private:
    // Takes ownership of the node and centres it in the next cell, filling rows left to right and
    // top to bottom. Slot 23 gives column 3 and row 2, so the centre is 210 right of and 150 below
    // the page's corner. The node's own position is overwritten.
    template <typename T> void Place(std::unique_ptr<T> node) {
        if (!node) {
            ++slot; // an icon nobody draws keeps its cell empty
            return;
        }
        const int column = slot % IconSheet::Columns;
        const int row = slot / IconSheet::Columns;
        node->SetPosition(x0 + (static_cast<float>(column) + 0.5f) * IconSheet::Cell,
                          y0 - (static_cast<float>(row) + 0.5f) * IconSheet::Cell);
        root.Adopt(std::move(node));
        ++slot;
    }

    // The order of the calls is the order of the cells, so inserting an icon shifts those after
    // it. The calls use 65 cells, which is seven rows of ten with the last half full: 420 pixels,
    // exactly the default height.
    void Fill() {
        IconFactory& icons = IconFactory::Instance();
        const float s = IconSheet::IconSize;
        const Color32 ink = palette.ink;
        const Color32 paper = palette.paper;
        // The partition comes from the current scene, so a scene must be current, and it has to be
        // the one the page is added to.
        const int detail = Scene::Current()->MenuDetailPartitionId();
        for (AssetType type : {AssetType::Line, AssetType::Locomotive, AssetType::Shinkansen, AssetType::Tram,
                               AssetType::Carriage, AssetType::Crossing, AssetType::Interchange, AssetType::Bridge}) {
            Place(icons.GetAssetIcon(type, s, ink, paper, detail, 1));
        }
        Place(icons.GetPadlockIcon(false, {0.0f, 0.0f}, s, ink, -1, 1));
        Place(icons.GetPadlockIcon(true, {0.0f, 0.0f}, s, ink, -1, 1));
        for (int v = 0; v < 5; ++v) {
            Place(icons.GetVCRIcon(static_cast<VCRButtonType>(v), s * 0.6f, ink, detail, 1));
        }
        Place(icons.GetArrow(s, CardinalDirection::NORTH, ink, detail, 1));
        Place(icons.GetArrowhead(s * 0.5f, false, ink, detail, 1));
        Place(icons.GetArrowhead(s * 0.5f, true, ink, detail, 1));
        Place(icons.GetPlus(s, ink, detail, 1));
        Place(icons.GetCross(s, ink, detail, 1));
        Place(icons.GetFAQ(s, ink));
        Place(icons.GetBaguette(s, ink, detail, 1));
        Place(icons.GetHotDog(s, ink, detail, 1));
        Place(icons.GetSurroundingEntries(s, ink));
        Place(icons.GetHistogram(s, ink));
        Place(icons.GetFriends(s, ink));
        Place(icons.GetStatistics(s, ink));
        Place(icons.GetMovie(s, ink));
        Place(icons.GetAchievement(s, ink, 1));
        Place(icons.GetShare(s, ink));
        Place(icons.GetAudioOn(s, ink));
        Place(icons.GetNightMode(s, ink));
        Place(icons.GetDayMode(s, ink));
        Place(icons.GetUploadIcon(s, ink, -1));
        Place(icons.GetFolderIcon(s, ink, -1));
        Place(icons.GetDownloadIcon(s, ink, -1));
        Place(icons.GetSteam(s, ink, -1));
        Place(icons.GetDelete(s, ink, -1, 1));
        Place(icons.GetEdit(s, ink, -1, 1));
        Place(icons.GetLeaderboard(s, ink, paper, -1, 1));
        Place(icons.GetFacebook(s, ink, 1));
        Place(icons.GetTWC(s, ink, 1));
        Place(icons.GetEmail(s, ink, 1));
        Place(icons.GetTwitter(s, ink, 1));
        Place(icons.GetForum(s, ink, 1));
        Place(icons.GetCamera(s, ink, paper));
        Place(icons.GetToggleOff(s, ink, paper));
        Place(icons.GetToggleOn(s, ink, paper));
        Place(icons.GetTea(s, ink, paper, detail, 1));
        Place(icons.GetDisk(s, ink, paper));
        Place(icons.GetGlobe(s, ink, paper));
        Place(icons.GetAudioOff(s, ink, paper));
        Place(icons.GetTick(s, ink, detail, 1));
        std::unique_ptr<FSpriteGroup> tickButton = icons.GetTickButton(ink, s * 0.5f, 1);
        // The cast is unchecked: the button's first part has to be an FGeoSprite. The recolouring
        // comes before Place because the pointer is empty once moved.
        static_cast<FGeoSprite*>(tickButton->Part(0))->SetColor(ink);
        Place(std::move(tickButton));
        std::unique_ptr<FSpriteGroup> crossButton = icons.GetCrossButton(paper, s * 0.5f, 1);
        // The button is made in the paper colour and only its first part turned to ink, which
        // keeps the two apart on the page.
        static_cast<FGeoSprite*>(crossButton->Part(0))->SetColor(ink);
        Place(std::move(crossButton));
        std::unique_ptr<FGeoSprite> sigil = icons.GetSigilSprite(s);
        sigil->SetColor(ink);
        sigil->SetPosition(s * 0.37f, 0.0f);
        // Place would overwrite the sigil's sideways shift of 0.37 x 36 = 13.32, so the shift sits
        // on a child and the wrapping group takes the cell's position.
        auto emblem = std::make_unique<FSpriteGroup>();
        emblem->Adopt(std::move(sigil));
        Place(std::move(emblem));
        Place(icons.GetPlayGamesController(s, ink, 1));
        // The dial as the clock widget builds it (radius 19.2, the pieces scaled by it), then clock pictures.
        for (int hour : {0, 3, 7, 10}) {
            auto dial = std::make_unique<FSpriteGroup>();
            const float radius = 19.2f;
            dial->Adopt(icons.GetClockOutline(radius, ink, 1));
            dial->Adopt(icons.GetClockFace(radius, ink, 1));
            std::unique_ptr<FGeoSprite> hand = icons.GetClockHourHand(radius, ink, 1);
            // Twelve hours make a full turn: hour 3 gives 90 degrees, 7 gives 210 and 10 gives
            // 300.
            hand->SetRotation(static_cast<float>(hour) / 12.0f * 360.0f);
            dial->Adopt(std::move(hand));
            dial->SetScale(radius);
            Place(std::move(dial));
        }
        for (int hour : {1, 4, 6, 12}) {
            Place(icons.GetClockIcon(s, ink, ink, paper, hour, 1));
        }
    }

    IconSheet::Palette palette;
    float x0;
    float y0;
    // Index of the next cell; it also advances for a missing icon, so later icons keep their
    // places.
    int slot = 0;
    FSpriteGroup root;
};

} // namespace

bool IconSheet::RenderOffscreen(int width, int height, const Palette& day, const Palette& night, PngImage& image,
                                std::string& error) {
    // The resolution is a global setting, so the sheet is drawn at the default whatever the caller
    // had chosen. It must be set before the pages build their shapes, and the old value goes back
    // whether drawing worked or not.
    const int savedResolution = Constants::CIRCLE_RESOLUTION;
    Constants::CIRCLE_RESOLUTION = Constants::DEFAULT_CIRCLE_RESOLUTION;
    bool ok = false;
    {
        FOffscreenStage::Options options;
        options.background = day.background.ToColor();
        FOffscreenStage stage(width, height, options);
        // Without a usable stage the image is left untouched and the stage's reason is passed on.
        if (!stage.Ok()) {
            error = stage.Error();
        } else {
            // The origin is the screen's centre: the pages meet there.
            const float w = static_cast<float>(width);
            const float h = static_cast<float>(height);
            // At the default width each page is 600 wide, exactly ten cells of 60. The grid does
            // not reflow, so on a narrower sheet the left page's icons would run into the right
            // page.
            Page left(stage.GetScene(), day, -w * 0.5f, h * 0.5f, w * 0.5f, h);
            Page right(stage.GetScene(), night, 0.0f, h * 0.5f, w * 0.5f, h);
            ok = stage.Capture(image, error);
            // The pages are destroyed at the end of this block, before the stage, so their groups
            // are detached while they still exist.
            stage.GetScene().OverlayStage().RemoveAllChildren();
        }
    }
    Constants::CIRCLE_RESOLUTION = savedResolution;
    return ok;
}
