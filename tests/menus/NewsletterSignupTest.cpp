// The sign-up's requests on their own: several in flight at once, each answered to its own handler once, a
// handler that posts again, and a reset that drops what is in flight unheard.

#include "menus/NewsletterSignup.h"
#include "LoopbackHttpServer.h"
#include "NewsletterTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

// Runs the sign-up service against a loopback HTTP server, with no application around it. The
// service is a shared instance, so each test sets its own base address before posting. A post
// stays in flight until the test steps Update, which is where the handlers are called.
class NewsletterSignupTest : public ::testing::Test {
protected:
    void SetUp() override { signup.SetTimeouts(1000, 2000); }
    // A failed assertion here returns from this helper alone; the calling test carries on to its
    // own checks.
    void UpdateUntilAnswered() {
        ASSERT_TRUE(StepUntilAnswered([this] { signup.Update(); }));
    }

    GlobalStateGuard globals;
    NewsletterSignup& signup = NewsletterSignup::Instance();
};

} // namespace

TEST_F(NewsletterSignupTest, EachRequestIsAnsweredToItsOwnHandlerOnce) {
    LoopbackHttpServer server(LoopbackHttpServer::Mode::Reply, 300, "refused");
    // The slash added here would double up with the path's leading one if the two were simply
    // joined; the request line checked below shows a single slash.
    signup.SetBaseAddress(server.BaseAddress() + "/");
    std::vector<std::string> heard;
    // The returned handler refers to the local list, so the list has to outlive the requests.
    auto record = [&heard](const char* who) {
        return [&heard, who](const NewsletterSignup::Result& result) {
            EXPECT_FALSE(result.succeeded);
            EXPECT_EQ(result.status, 300);
            EXPECT_EQ(result.body, "refused");
            heard.push_back(who);
        };
    };
    ASSERT_TRUE(signup.Post("a@example.org", "de", record("first")));
    // The second's handler posts a third while the list of answers is being told.
    ASSERT_TRUE(signup.Post("b@example.org", "", [&](const NewsletterSignup::Result& result) {
        record("second")(result);
        signup.Post("c@example.org", "fr", record("third"));
    }));
    // Both still wait, because no Update has run since they were posted.
    EXPECT_EQ(signup.InFlight(), 2u);
    UpdateUntilAnswered();
    // The order in which the first two answers arrive is not fixed, so the names are sorted; a
    // handler called twice would show as an extra entry.
    std::sort(heard.begin(), heard.end());
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "second", "third"}));
    ASSERT_EQ(server.Requests().size(), 3u);
    int withLanguage = 0;
    for (const std::string& request : server.Requests()) {
        EXPECT_EQ(request.rfind("POST /1/newsletter/quelmir/signup/ HTTP/1.1", 0), 0u) << "one slash between";
        withLanguage += LoopbackHttpServer::FormFields(request).count("language") ? 1 : 0;
    }
    EXPECT_EQ(withLanguage, 2) << "no language field without a language";
}

TEST_F(NewsletterSignupTest, OffNothingIsSentAndAResetDropsWhatIsInFlightUnheard) {
    signup.SetBaseAddress("");
    bool heard = false;
    EXPECT_FALSE(signup.Post("a@example.org", "en_US", [&](const NewsletterSignup::Result&) { heard = true; }));
    EXPECT_EQ(signup.InFlight(), 0u);

    LoopbackHttpServer server(LoopbackHttpServer::Mode::Hang);
    signup.SetBaseAddress(server.BaseAddress());
    ASSERT_TRUE(signup.Post("a@example.org", "en_US", [&](const NewsletterSignup::Result&) { heard = true; }));
    signup.Update();
    signup.Reset();
    EXPECT_EQ(signup.InFlight(), 0u);
    EXPECT_EQ(signup.BaseAddress(), "");
    // An answer left over from before the reset would reach its handler in this update.
    signup.Update();
    EXPECT_FALSE(heard);
}
