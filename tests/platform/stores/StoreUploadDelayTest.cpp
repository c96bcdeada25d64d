// Each store platform's wait after its store is done with an upload: the request ends at the first step at least
// the platform's delay after the store was first seen done (Game Center 1.5 s on iOS and macOS, Google Play
// 1.2 s, AppGallery 1.0 s), however often it is polled before.

#include "platform/macOSGameCenterPlatform.h"
#include "platform/stores/AppGalleryPlatform.h"
#include "platform/stores/GameCenterPlatform.h"
#include "platform/stores/GooglePlayPlatform.h"
#include "StoreFakes.h"
#include "TestSupport.h"

#include "engine/Preferences.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Owns one platform under test and a way to read its request queue, which the Platform interface
// used in the loop doesn't offer. The queue closure holds a bare pointer into the object owned by
// platform, so it may be called only while this Member lives.
struct Member {
    std::unique_ptr<Platform> platform;
    std::function<const StoreRequestQueue&()> queue;
};

TEST(StoreUploadDelay, EachPlatformEndsAnUploadItsOwnDelayAfterTheStoreIsDone) {
    GlobalStateGuard guard;
    ScopedNativePlatformBindings bindings{[] {
        NativePlatformBindings native = NativePlatformBindings::Native();
        native.isRatingDialogSupported = [] { return std::int32_t{0}; };
        return native;
    }()};
    DesktopGameCenterPlugin plugin;
    DesktopGooglePlayGames play;
    DesktopAppGalleryServices gallery;
    Preferences prefs{nullptr};
    // The fakes are shared by the four cases, and services.now is the clock the test moves by
    // hand. It isn't set back between cases, so the checks below compare differences of times, not
    // times.
    RecordedStoreServices services;

    struct Case {
        const char* name;
        double delay;
        // Building is put off until the loop calls make, so a platform exists only during its own
        // turn and is destroyed before the next one is made.
        std::function<Member()> make;
    };
    const Case cases[] = {
        {"iOS Game Center", 1.5,
         [&] {
             GameCenterPlatform::Options options;
             options.plugin = &plugin;
             auto ios = std::make_unique<GameCenterPlatform>(options, iOSPlatform::Device{}, services.Make(&prefs));
             // Taken before the move, which leaves ios empty. The object itself stays where it is,
             // so the pointer remains good inside Member.
             GameCenterPlatform* raw = ios.get();
             return Member{std::move(ios), [raw]() -> const StoreRequestQueue& { return raw->Store().Queue(); }};
         }},
        {"macOS Game Center", 1.5,
         [&] {
             macOSGameCenterPlatform::Services mac;
             mac.plugin = &plugin;
             mac.stores = services.Make(&prefs);
             auto platform = std::make_unique<macOSGameCenterPlatform>(std::move(mac));
             macOSGameCenterPlatform* raw = platform.get();
             return Member{std::move(platform), [raw]() -> const StoreRequestQueue& { return raw->Store()->Queue(); }};
         }},
        {"Google Play", 1.2,
         [&] {
             GooglePlayPlatform::Options options;
             options.store = &play;
             auto platform = std::make_unique<GooglePlayPlatform>(AndroidPlatform::Services{}, options,
                                                                  services.Make(&prefs));
             GooglePlayPlatform* raw = platform.get();
             return Member{std::move(platform), [raw]() -> const StoreRequestQueue& { return raw->Queue(); }};
         }},
        {"AppGallery", 1.0,
         [&] {
             auto platform = std::make_unique<AppGalleryPlatform>(AndroidPlatform::Services{}, gallery.Objects(),
                                                                  services.Make(&prefs));
             AppGalleryPlatform* raw = platform.get();
             return Member{std::move(platform), [raw]() -> const StoreRequestQueue& { return raw->Queue(); }};
         }},
    };
    constexpr double stepSeconds = 0.05;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Member member = c.make();
        Platform& platform = *member.platform;
        ASSERT_TRUE(platform.Start());
        // Signing in may take several polls: up to 20 steps of 0.05 s, one second of the fake
        // clock.
        for (int i = 0; i < 20 && platform.LeaderboardState() != PlatformLeaderboardState::Available; ++i) {
            platform.Update();
            services.now += stepSeconds;
        }
        ASSERT_EQ(platform.LeaderboardState(), PlatformLeaderboardState::Available);
        // A daily board: the one kind every store keeps.
        StoreBoard monday("monday_0", "daily_2026-12-28", 20261228);
        ASSERT_TRUE(platform.UploadScore(monday, 40, 3, false));
        double seenDone = -1.0;
        double ended = -1.0;
        // 200 steps are 10 s of fake time, well beyond the longest delay of 1.5 s, so an upload
        // that never ends fails the checks below instead of hanging the test.
        for (int i = 0; i < 200 && ended < 0.0; ++i) {
            platform.Update();
            const StoreRequest* current = member.queue().Current();
            // A negative finish time means the store isn't done yet. The first other value is
            // copied, because the request has left the queue by the time it is needed.
            if (current != nullptr && current->scoreUploadFinishTime >= 0.0 && seenDone < 0.0) {
                seenDone = current->scoreUploadFinishTime;
            }
            // An empty queue counts as the end only once the store was seen done. The clock moves
            // after this check, so ended is the time of the very Update that closed the request.
            if (seenDone >= 0.0 && current == nullptr) {
                ended = services.now;
            }
            services.now += stepSeconds;
        }
        ASSERT_GE(seenDone, 0.0) << "the store was never seen done";
        ASSERT_GE(ended, 0.0) << "the upload never ended";
        EXPECT_GE(ended - seenDone, c.delay - 1e-9);
        // The end may come late by less than one step: for Google Play, done at 10.0 means ended
        // from 11.2 up to 11.25. The 1e-9 absorbs the rounding of adding 0.05 over and over.
        EXPECT_LT(ended - seenDone, c.delay + stepSeconds + 1e-9);
        EXPECT_TRUE(monday.loads.empty()) << "an upload reports nothing to its board";
    }
}

} // namespace
