#pragma once
// One mailbox of an Internet message header, read by a recursive-descent parser of the mailbox grammar
// (a name-addr or a bare address): an optional display name and an address in angle brackets, or a bare address, with
// comments and folding white space wherever the grammar allows them. Only the current forms are read (none of the
// obsolete ones: no dots at either end of a local part, none doubled, no route in the angle brackets). Text beyond
// ASCII is accepted where the internationalised form allows it (atoms, quoted strings, comments, domain
// literals), as whole, valid UTF-8 characters only.
//
// Input is bounded: anything longer than a header line may be (MaxLength octets) is refused unread, and comments
// nest at most MaxCommentDepth deep, so no input costs more than one pass or a deep stack.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

struct EmailAddress {
    static constexpr std::size_t MaxLength = 998; // octets of one header line
    static constexpr int MaxCommentDepth = 32;

    // The phrase before the angle brackets, its words joined by single spaces and quoted strings unquoted; empty
    // for a bare address.
    std::string displayName;
    // The local part as written: a dot-atom, or a quoted string with its quotes and escapes (folding removed).
    std::string localPart;
    // The domain as written: a dot-atom, or a domain literal in its brackets.
    std::string domain;

    // The bare address, "localPart@domain", without the comments and white space around its pieces.
    std::string Address() const { return localPart + "@" + domain; }

    // The one mailbox that makes up all of `text`; none when the text is not one (a list, a group, trailing
    // characters, a malformed piece, invalid UTF-8, too long, comments too deep).
    static std::optional<EmailAddress> Parse(std::string_view text);
};
