// The mailbox reader: what the grammar accepts and refuses, the bare address and display name it reads out, and
// the bounds that keep hostile text cheap.

#include "base/EmailAddress.h"

#include <gtest/gtest.h>

#include <string>

TEST(EmailAddress, ReadsTheMailboxesTheGrammarAllows) {
    struct Case {
        std::string text;
        const char* address;     // nullptr: refused
        const char* displayName; // when accepted
    };
    const Case cases[] = {
        // Bare addresses.
        {"me@example.org", "me@example.org", ""},
        {"first.last+tag@sub.example.co.uk", "first.last+tag@sub.example.co.uk", ""},
        {"!#$%&'*+-/=?^_`{|}~@example.org", "!#$%&'*+-/=?^_`{|}~@example.org", ""},
        {"me@localhost", "me@localhost", ""}, // a domain without a dot is still a domain
        {"\"john doe\"@example.org", "\"john doe\"@example.org", ""},
        {"\"a\\\"b\\\\c\"@example.org", "\"a\\\"b\\\\c\"@example.org", ""},
        {"\"\"@example.org", "\"\"@example.org", ""},
        {"me@[192.168.0.1]", "me@[192.168.0.1]", ""},
        {"me@[IPv6:2001:db8::1]", "me@[IPv6:2001:db8::1]", ""},
        // White space and comments around the pieces are allowed and left out of the address.
        {" me@example.org ", "me@example.org", ""},
        {"me @ example.org", "me@example.org", ""},
        {"(comment)me@example.org(another (nested \\) one))", "me@example.org", ""},
        {"me@example.org\r\n (folded)", "me@example.org", ""},
        {"\"folded\r\n text\"@example.org", "\"folded text\"@example.org", ""},
        // With a display name.
        {"John Smith <john@example.org>", "john@example.org", "John Smith"},
        {"\"Smith, John\" <john@example.org>", "john@example.org", "Smith, John"},
        {"<john@example.org>", "john@example.org", ""},
        {"John (the man) Smith <john@example.org> (work)", "john@example.org", "John Smith"},
        // Beyond ASCII, as whole UTF-8 characters.
        {"\xe5\xbc\xa0\xe4\xb8\x89@\xe4\xbe\x8b\xe5\xad\x90.\xe4\xb8\xad\xe5\x9b\xbd",
         "\xe5\xbc\xa0\xe4\xb8\x89@\xe4\xbe\x8b\xe5\xad\x90.\xe4\xb8\xad\xe5\x9b\xbd", ""},
        // Refused.
        {"", nullptr, ""},
        {"me", nullptr, ""},
        {"me@", nullptr, ""},
        {"@example.org", nullptr, ""},
        {"me@@example.org", nullptr, ""},
        {"a@b@example.org", nullptr, ""},
        {".me@example.org", nullptr, ""},
        {"me.@example.org", nullptr, ""},
        {"m..e@example.org", nullptr, ""},
        {"me@example..org", nullptr, ""},
        {"me@example.org.", nullptr, ""},
        {"me@-", "me@-", ""}, // '-' is an atom character: the grammar has no host-name rules
        {"my name@example.org", nullptr, ""},
        {"me@exa mple.org", nullptr, ""},
        {"a@b.c, d@e.f", nullptr, ""},
        {"Group: a@b.c;", nullptr, ""},
        {"John Smith john@example.org", nullptr, ""},
        {"John <john@example.org", nullptr, ""},
        {"<john@example.org> trailing", nullptr, ""},
        {"<<john@example.org>>", nullptr, ""},
        {"John.Q <john@example.org>", nullptr, ""}, // a dot in a phrase is the obsolete form
        {"\"unterminated@example.org", nullptr, ""},
        {"me@[1.2.3.4", nullptr, ""},
        {"me@[a[b]", nullptr, ""},
        {"(unclosed me@example.org", nullptr, ""},
        {"me@example.org\r\n", nullptr, ""}, // a line break not followed by white space
        {"me@example.org\n x", nullptr, ""},
        {"me\t@example.org\x01", nullptr, ""},
        {std::string("me\0@example.org", 15), nullptr, ""},
        {"\xe5\xbc@example.org", nullptr, ""},         // a cut character
        {"\xc0\xafme@example.org", nullptr, ""},       // an overlong encoding
        {"\xed\xa0\x80@example.org", nullptr, ""},     // a surrogate
        {"\xf4\x90\x80\x80@example.org", nullptr, ""}, // beyond U+10FFFF
        {"\"\\\x01\"@example.org", nullptr, ""},       // an escaped control character
        {"me@\xff.org", nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        const std::optional<EmailAddress> mailbox = EmailAddress::Parse(c.text);
        ASSERT_EQ(mailbox.has_value(), c.address != nullptr);
        if (mailbox) {
            EXPECT_EQ(mailbox->Address(), c.address);
            EXPECT_EQ(mailbox->displayName, c.displayName);
        }
    }
}

TEST(EmailAddress, HostileTextIsRefusedWithinItsBounds) {
    // Comments nested as deep as allowed read; one deeper is refused, however deep the text goes.
    auto nested = [](int depth) {
        return std::string(static_cast<std::size_t>(depth), '(') + std::string(static_cast<std::size_t>(depth), ')') +
               "me@example.org";
    };
    EXPECT_TRUE(EmailAddress::Parse(nested(EmailAddress::MaxCommentDepth)).has_value());
    EXPECT_FALSE(EmailAddress::Parse(nested(EmailAddress::MaxCommentDepth + 1)).has_value());
    EXPECT_FALSE(EmailAddress::Parse(std::string(EmailAddress::MaxLength, '(')).has_value());

    // A text longer than a header line is refused unread, even when it would be well formed.
    const std::string longest = std::string(EmailAddress::MaxLength - 12, 'a') + "@example.org";
    ASSERT_EQ(longest.size(), EmailAddress::MaxLength);
    EXPECT_TRUE(EmailAddress::Parse(longest).has_value());
    EXPECT_FALSE(EmailAddress::Parse("a" + longest).has_value());
}
