#include "base/EmailAddress.h"

namespace {

bool IsWsp(char c) {
    return c == ' ' || c == '\t';
}

bool IsAtext(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
        return true;
    }
    switch (c) {
    case '!':
    case '#':
    case '$':
    case '%':
    case '&':
    case '\'':
    case '*':
    case '+':
    case '-':
    case '/':
    case '=':
    case '?':
    case '^':
    case '_':
    case '`':
    case '{':
    case '|':
    case '}':
    case '~':
        return true;
    default:
        return false;
    }
}

// Printable ASCII but the quote and the backslash.
bool IsQtext(unsigned char c) {
    return c == 33 || (c >= 35 && c <= 91) || (c >= 93 && c <= 126);
}

// Printable ASCII but the brackets and the backslash.
bool IsDtext(unsigned char c) {
    return (c >= 33 && c <= 90) || (c >= 94 && c <= 126);
}

// Printable ASCII but the parentheses and the backslash.
bool IsCtext(unsigned char c) {
    return (c >= 33 && c <= 39) || (c >= 42 && c <= 91) || (c >= 93 && c <= 126);
}

// The recursive-descent reader. Each piece either consumes what it reads and answers true, or answers false;
// a false anywhere fails the whole attempt, so no piece needs to put its position back.
class Parser {
public:
    explicit Parser(std::string_view input) : s(input) {}

    bool AtEnd() const { return pos == s.size(); }
    void Restart() { pos = 0; }

    bool AddrSpec(EmailAddress& out) {
        if (!Cfws()) {
            return false;
        }
        if (Peek() == '"') {
            std::string unquoted;
            if (!QuotedStringCore(out.localPart, unquoted)) {
                return false;
            }
        } else if (!DotAtomText(out.localPart)) {
            return false;
        }
        if (!Cfws() || !Take('@') || !Cfws()) {
            return false;
        }
        if (Peek() == '[') {
            if (!DomainLiteralCore(out.domain)) {
                return false;
            }
        } else if (!DotAtomText(out.domain)) {
            return false;
        }
        return Cfws();
    }

    // [display-name] angle-addr, the display name a phrase of atoms and quoted strings.
    bool NameAddr(EmailAddress& out) {
        std::string name;
        while (true) {
            if (!Cfws()) {
                return false;
            }
            std::string word;
            if (Peek() == '"') {
                std::string raw;
                if (!QuotedStringCore(raw, word)) {
                    return false;
                }
            } else if (IsAtextAt(pos)) {
                const std::size_t start = pos;
                while (TakeAtext()) {
                }
                word.assign(s.substr(start, pos - start));
            } else {
                break;
            }
            if (!name.empty()) {
                name += ' ';
            }
            name += word;
        }
        if (!Take('<') || !AddrSpec(out) || !Take('>') || !Cfws()) {
            return false;
        }
        out.displayName = std::move(name);
        return true;
    }

private:
    int Peek() const { return pos < s.size() ? static_cast<unsigned char>(s[pos]) : -1; }

    bool Take(char c) {
        if (pos < s.size() && s[pos] == c) {
            ++pos;
            return true;
        }
        return false;
    }

    // The length of the whole, valid UTF-8 character beyond ASCII at `at`; 0 when there is none.
    std::size_t NonAsciiAt(std::size_t at) const {
        if (at >= s.size()) {
            return 0;
        }
        const auto b0 = static_cast<unsigned char>(s[at]);
        std::size_t length = 0;
        unsigned min = 0;
        unsigned code = 0;
        if (b0 >= 0xC2 && b0 <= 0xDF) {
            length = 2;
            code = b0 & 0x1Fu;
            min = 0x80;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            length = 3;
            code = b0 & 0x0Fu;
            min = 0x800;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            length = 4;
            code = b0 & 0x07u;
            min = 0x10000;
        } else {
            return 0;
        }
        if (s.size() - at < length) {
            return 0;
        }
        for (std::size_t i = 1; i < length; ++i) {
            const auto b = static_cast<unsigned char>(s[at + i]);
            if ((b & 0xC0u) != 0x80u) {
                return 0;
            }
            code = (code << 6) | (b & 0x3Fu);
        }
        if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return 0;
        }
        return length;
    }

    bool IsAtextAt(std::size_t at) const {
        return at < s.size() && (IsAtext(static_cast<unsigned char>(s[at])) || NonAsciiAt(at) > 0);
    }

    bool TakeAtext() {
        if (pos < s.size() && IsAtext(static_cast<unsigned char>(s[pos]))) {
            ++pos;
            return true;
        }
        return TakeNonAscii(nullptr);
    }

    bool TakeNonAscii(std::string* out) {
        const std::size_t length = NonAsciiAt(pos);
        if (length == 0) {
            return false;
        }
        if (out) {
            out->append(s.substr(pos, length));
        }
        pos += length;
        return true;
    }

    // FWS = ([*WSP CRLF] 1*WSP). The white space read goes to `out` unfolded (without its line break).
    bool Fws(std::string* out) {
        std::size_t p = pos;
        while (p < s.size() && IsWsp(s[p])) {
            ++p;
        }
        if (p + 2 < s.size() && s[p] == '\r' && s[p + 1] == '\n' && IsWsp(s[p + 2])) {
            if (out) {
                out->append(s.substr(pos, p - pos));
            }
            p += 2;
            const std::size_t afterBreak = p;
            while (p < s.size() && IsWsp(s[p])) {
                ++p;
            }
            if (out) {
                out->append(s.substr(afterBreak, p - afterBreak));
            }
            pos = p;
            return true;
        }
        if (p == pos) {
            return false;
        }
        if (out) {
            out->append(s.substr(pos, p - pos));
        }
        pos = p;
        return true;
    }

    // quoted-pair = "\" (VCHAR / WSP); both characters go to `raw`, the quoted one to `value`.
    bool QuotedPair(std::string* raw, std::string* value) {
        if (!Take('\\')) {
            return false;
        }
        if (pos < s.size()) {
            const auto c = static_cast<unsigned char>(s[pos]);
            if ((c >= 33 && c <= 126) || IsWsp(static_cast<char>(c))) {
                ++pos;
                if (raw) {
                    *raw += '\\';
                    *raw += static_cast<char>(c);
                }
                if (value) {
                    *value += static_cast<char>(c);
                }
                return true;
            }
        }
        const std::size_t length = NonAsciiAt(pos);
        if (length == 0) {
            return false;
        }
        if (raw) {
            *raw += '\\';
            raw->append(s.substr(pos, length));
        }
        if (value) {
            value->append(s.substr(pos, length));
        }
        pos += length;
        return true;
    }

    // comment = "(" *([FWS] ccontent) [FWS] ")", ccontent = ctext / quoted-pair / comment.
    bool Comment(int depth) {
        if (depth >= EmailAddress::MaxCommentDepth || !Take('(')) {
            return false;
        }
        while (true) {
            Fws(nullptr);
            const int c = Peek();
            if (c == ')') {
                ++pos;
                return true;
            }
            if (c == '(') {
                if (!Comment(depth + 1)) {
                    return false;
                }
            } else if (c == '\\') {
                if (!QuotedPair(nullptr, nullptr)) {
                    return false;
                }
            } else if (c >= 0 && IsCtext(static_cast<unsigned char>(c))) {
                ++pos;
            } else if (!TakeNonAscii(nullptr)) {
                return false; // the end of the text, or a character no comment may hold
            }
        }
    }

    // [CFWS]: any mix of folding white space and comments; false only for a malformed comment.
    bool Cfws() {
        while (true) {
            Fws(nullptr);
            if (Peek() != '(') {
                return true;
            }
            if (!Comment(0)) {
                return false;
            }
        }
    }

    // dot-atom-text = 1*atext *("." 1*atext)
    bool DotAtomText(std::string& out) {
        const std::size_t start = pos;
        if (!TakeAtext()) {
            return false;
        }
        while (TakeAtext()) {
        }
        while (Peek() == '.' && IsAtextAt(pos + 1)) {
            ++pos;
            while (TakeAtext()) {
            }
        }
        out.assign(s.substr(start, pos - start));
        return true;
    }

    // DQUOTE *([FWS] qcontent) [FWS] DQUOTE: `raw` as written (unfolded), `value` with its escapes undone.
    bool QuotedStringCore(std::string& raw, std::string& value) {
        if (!Take('"')) {
            return false;
        }
        raw = "\"";
        value.clear();
        while (true) {
            std::string space;
            if (Fws(&space)) {
                raw += space;
                value += space;
            }
            const int c = Peek();
            if (c == '"') {
                ++pos;
                raw += '"';
                return true;
            }
            if (c == '\\') {
                if (!QuotedPair(&raw, &value)) {
                    return false;
                }
            } else if (c >= 0 && IsQtext(static_cast<unsigned char>(c))) {
                raw += static_cast<char>(c);
                value += static_cast<char>(c);
                ++pos;
            } else {
                const std::size_t before = raw.size();
                if (!TakeNonAscii(&raw)) {
                    return false;
                }
                value.append(raw, before, std::string::npos);
            }
        }
    }

    // "[" *([FWS] dtext) [FWS] "]", kept as written (unfolded).
    bool DomainLiteralCore(std::string& out) {
        if (!Take('[')) {
            return false;
        }
        out = "[";
        while (true) {
            Fws(&out);
            const int c = Peek();
            if (c == ']') {
                ++pos;
                out += ']';
                return true;
            }
            if (c >= 0 && IsDtext(static_cast<unsigned char>(c))) {
                out += static_cast<char>(c);
                ++pos;
            } else if (!TakeNonAscii(&out)) {
                return false;
            }
        }
    }

    std::string_view s;
    std::size_t pos = 0;
};

} // namespace

std::optional<EmailAddress> EmailAddress::Parse(std::string_view text) {
    if (text.size() > MaxLength) {
        return std::nullopt;
    }
    Parser parser(text);
    // mailbox = name-addr / bare address. Both may begin with the same word, so the bare address is tried first and
    // the form with a display name after it.
    EmailAddress bare;
    if (parser.AddrSpec(bare) && parser.AtEnd()) {
        return bare;
    }
    parser.Restart();
    EmailAddress named;
    if (parser.NameAddr(named) && parser.AtEnd()) {
        return named;
    }
    return std::nullopt;
}
