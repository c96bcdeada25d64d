/*
 * Runs a table of addresses through UrlOpener with a recording handler in place of the current
 * one, and expects Open, IsOpenable and the number of handler calls to agree for each address.
 */
#include "engine/UrlOpener.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Every screen opens outside addresses through the one opener, which hands only https addresses on.
TEST(UrlOpener, OnlyHttpsAddressesReachTheBrowser) {
    std::vector<std::string> opened;
    // SetHandler returns the handler it replaces, kept so that the last line can put it back. The
    // lambda refers to the local opened, so it must not stay installed once this test has ended.
    UrlOpener::Handler previous = UrlOpener::SetHandler([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    struct Case {
        const char* url;
        bool opens;
    };
    const Case cases[] = {
        {"https://example.org/page?a=1", true},
        {"https://127.0.0.1:9/landing/", true},
        {"http://example.org/", false},
        {"fb://page/quelmirgame", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"HTTPS://example.org/", false},
        {"https://", false},
        {"https://example.org/a b", false},
        {"https://example.org/\nfile:///x", false},
        {" https://example.org/", false},
        {"", false},
    };
    LogCapture log;
    for (const Case& c : cases) {
        // Cleared for each case, so that the size below counts this address's handler calls alone.
        opened.clear();
        EXPECT_EQ(UrlOpener::Open(c.url), c.opens) << c.url;
        EXPECT_EQ(opened.size(), c.opens ? 1u : 0u) << c.url;
        EXPECT_EQ(UrlOpener::IsOpenable(c.url), c.opens) << c.url;
    }
    EXPECT_TRUE(log->Contains("UrlOpener: Not opening 'fb://page/quelmirgame', which is no https address."));
    UrlOpener::SetHandler(std::move(previous));
}
