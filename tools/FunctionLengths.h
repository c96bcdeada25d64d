#pragma once
// A rough reader of our C++ sources that finds every function body and its length in lines, so that a limit on
// function length can be checked (tools/functionlengths.cpp prints them; tests/app/SourceRulesTest.cpp holds the
// limit over src/).
//
// It is a brace counter, not a parser. Comments, string and character literals (raw strings too) and preprocessor
// lines are blanked first. At namespace and class level, a `{` opens a function body when the text before it (since
// the last `;`, `{` or `}`) has a parenthesis at its top level and is neither an assignment (`x = {...}`,
// `f = [](){...}`) nor a class, struct, union, enum or namespace head; a brace inside a constructor's initialiser
// list (`member{value}`) is told from the body by the token before it. Lambdas and blocks inside a body belong to
// the body. The length counts the lines from the one holding the function's name to the one holding its closing
// brace.

#include <cctype>
#include <cstddef>
#include <string>
#include <vector>

namespace FunctionLengths {

struct Function {
    std::string name; // as written before the parameters, e.g. "Game::RunEvent"
    int firstLine = 0; // 1-based: the line of the name
    int lastLine = 0;  // the line of the closing brace
    int Length() const { return lastLine - firstLine + 1; }
};

// `text` with comments, literals and preprocessor lines turned into spaces; line breaks are kept, so that offsets
// keep their line numbers.
inline std::string Blank(const std::string& text) {
    std::string out = text;
    const std::size_t size = text.size();
    std::size_t i = 0;
    bool lineStart = true;
    auto blankTo = [&](std::size_t end) {
        for (; i < end && i < size; ++i) {
            if (out[i] != '\n') {
                out[i] = ' ';
            }
        }
    };
    while (i < size) {
        const char c = text[i];
        if (c == '\n') {
            lineStart = true;
            ++i;
            continue;
        }
        if (lineStart && c == '#') {
            // A preprocessor line, with its continuations.
            std::size_t end = i;
            while (end < size && text[end] != '\n') {
                if (text[end] == '\\' && end + 1 < size && text[end + 1] == '\n') {
                    end += 2;
                } else {
                    ++end;
                }
            }
            blankTo(end);
            continue;
        }
        if (!std::isspace(static_cast<unsigned char>(c))) {
            lineStart = false;
        }
        if (c == '/' && i + 1 < size && text[i + 1] == '/') {
            const std::size_t end = text.find('\n', i);
            blankTo(end == std::string::npos ? size : end);
        } else if (c == '/' && i + 1 < size && text[i + 1] == '*') {
            const std::size_t end = text.find("*/", i + 2);
            blankTo(end == std::string::npos ? size : end + 2);
        } else if (c == 'R' && i + 1 < size && text[i + 1] == '"' &&
                   (i == 0 || !(std::isalnum(static_cast<unsigned char>(text[i - 1])) || text[i - 1] == '_'))) {
            const std::size_t open = text.find('(', i + 2);
            if (open == std::string::npos) {
                blankTo(size);
                continue;
            }
            const std::string closing = ')' + text.substr(i + 2, open - i - 2) + '"';
            const std::size_t end = text.find(closing, open + 1);
            blankTo(end == std::string::npos ? size : end + closing.size());
        } else if (c == '"' || (c == '\'' && !(i > 0 && std::isxdigit(static_cast<unsigned char>(text[i - 1]))))) {
            // A literal (a quote right after a digit is a digit separator, as in 1'000).
            std::size_t end = i + 1;
            while (end < size && text[end] != c && text[end] != '\n') {
                end += text[end] == '\\' ? 2 : 1;
            }
            blankTo(end < size ? end + 1 : size);
        } else {
            ++i;
        }
    }
    return out;
}

namespace Detail {

inline bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Whether `head`, past its leading blanks, begins with the whole word `word`.
inline bool StartsWithWord(const std::string& head, const char* word) {
    std::size_t at = head.find_first_not_of(" \t\n");
    const std::string w = word;
    return at != std::string::npos && head.compare(at, w.size(), w) == 0 &&
           (at + w.size() == head.size() || !IsWordChar(head[at + w.size()]));
}

// `head` without a leading `template <...>` and words such as `inline` or `export`.
inline std::string WithoutTemplatePrefix(std::string head) {
    for (;;) {
        const std::size_t at = head.find_first_not_of(" \t\n");
        if (at == std::string::npos) {
            return {};
        }
        head.erase(0, at);
        if (StartsWithWord(head, "template")) {
            const std::size_t open = head.find('<');
            if (open == std::string::npos) {
                return head;
            }
            int depth = 0;
            std::size_t i = open;
            for (; i < head.size(); ++i) {
                depth += head[i] == '<' ? 1 : head[i] == '>' ? -1 : 0;
                if (depth == 0) {
                    break;
                }
            }
            head.erase(0, i + 1);
            continue;
        }
        if (StartsWithWord(head, "typedef")) {
            head.erase(0, 7);
            continue;
        }
        return head;
    }
}

// A head that opens a scope whose insides are read at the same level (namespace, class, struct, union, extern).
inline bool OpensScope(const std::string& rawHead) {
    const std::string head = WithoutTemplatePrefix(rawHead);
    return StartsWithWord(head, "namespace") || StartsWithWord(head, "class") || StartsWithWord(head, "struct") ||
           StartsWithWord(head, "union") || StartsWithWord(head, "extern");
}

// The text of `head` outside parentheses; `hasParentheses` says whether it had any.
inline std::string TopLevel(const std::string& head, bool& hasParentheses) {
    std::string out;
    int depth = 0;
    hasParentheses = false;
    for (const char c : head) {
        if (c == '(') {
            hasParentheses = true;
            ++depth;
        } else if (c == ')') {
            --depth;
        } else if (depth == 0) {
            out += c;
        }
    }
    return out;
}

// An `=` outside parentheses that is not part of `operator=`, `==`, `<=`, `>=` or `!=`.
inline bool HasTopLevelAssignment(const std::string& topLevel) {
    for (std::size_t i = 0; i < topLevel.size(); ++i) {
        if (topLevel[i] != '=') {
            continue;
        }
        const char before = i > 0 ? topLevel[i - 1] : ' ';
        const char after = i + 1 < topLevel.size() ? topLevel[i + 1] : ' ';
        if (after == '=' || before == '=' || before == '<' || before == '>' || before == '!') {
            continue;
        }
        std::size_t back = i;
        while (back > 0 && std::isspace(static_cast<unsigned char>(topLevel[back - 1]))) {
            --back;
        }
        if (back >= 8 && topLevel.compare(back - 8, 8, "operator") == 0) {
            continue;
        }
        return true;
    }
    return false;
}

// A constructor's initialiser list: a single `:` outside parentheses after the parameter list's `)`.
inline bool HasInitialiserList(const std::string& head) {
    int depth = 0;
    bool closedParameters = false;
    for (std::size_t i = 0; i < head.size(); ++i) {
        const char c = head[i];
        if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (--depth == 0) {
                closedParameters = true;
            }
        } else if (c == ':' && depth == 0 && closedParameters) {
            const bool doubled = (i + 1 < head.size() && head[i + 1] == ':') || (i > 0 && head[i - 1] == ':');
            if (!doubled) {
                return true;
            }
        }
    }
    return false;
}

// The function's name: the qualified name before its parameter list.
inline std::string NameOf(const std::string& head, std::size_t& nameOffset) {
    std::size_t open = head.find('(');
    // `operator()` names its own first parentheses.
    const std::size_t op = head.find("operator");
    if (op != std::string::npos && op < open) {
        open = head.find('(', head.compare(op + 8, 2, "()") == 0 ? op + 10 : op + 8);
        if (open == std::string::npos) {
            open = head.find('(');
        }
        std::size_t start = op;
        while (start > 0 && (IsWordChar(head[start - 1]) || head[start - 1] == ':' || head[start - 1] == '~')) {
            --start;
        }
        nameOffset = start;
        std::string name = head.substr(start, open - start);
        while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back()))) {
            name.pop_back();
        }
        return name;
    }
    std::size_t end = open;
    while (end > 0 && std::isspace(static_cast<unsigned char>(head[end - 1]))) {
        --end;
    }
    std::size_t start = end;
    while (start > 0 && (IsWordChar(head[start - 1]) || head[start - 1] == ':' || head[start - 1] == '~')) {
        --start;
    }
    nameOffset = start;
    return head.substr(start, end - start);
}

} // namespace Detail

// Every function body of one source file's text, in order.
inline std::vector<Function> Find(const std::string& source) {
    const std::string text = Blank(source);
    std::vector<int> lineOf(text.size() + 1, 1);
    for (std::size_t i = 0, line = 1; i < text.size(); ++i) {
        lineOf[i] = static_cast<int>(line);
        if (text[i] == '\n') {
            ++line;
        }
    }
    if (!text.empty()) {
        lineOf[text.size()] = lineOf[text.size() - 1];
    }
    auto matching = [&text](std::size_t open) {
        int depth = 0;
        for (std::size_t i = open; i < text.size(); ++i) {
            if (text[i] == '{') {
                ++depth;
            } else if (text[i] == '}' && --depth == 0) {
                return i;
            }
        }
        return text.size() - 1;
    };

    std::vector<Function> functions;
    std::size_t headStart = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ';' || c == '}') {
            headStart = i + 1;
            continue;
        }
        if (c != '{') {
            continue;
        }
        const std::string head = text.substr(headStart, i - headStart);
        if (Detail::OpensScope(head)) {
            headStart = i + 1;
            continue;
        }
        bool hasParentheses = false;
        const std::string topLevel = Detail::TopLevel(head, hasParentheses);
        const std::string bare = Detail::WithoutTemplatePrefix(head);
        const bool isEnum = Detail::StartsWithWord(bare, "enum");
        std::size_t before = i;
        while (before > headStart && std::isspace(static_cast<unsigned char>(text[before - 1]))) {
            --before;
        }
        std::size_t wordStart = before;
        while (wordStart > headStart && Detail::IsWordChar(text[wordStart - 1])) {
            --wordStart;
        }
        const std::string lastWord = text.substr(wordStart, before - wordStart);
        const char previous = before > headStart ? text[before - 1] : ' ';
        const bool endsHead = previous == ')' || previous == '}' || lastWord == "const" || lastWord == "override" ||
                              lastWord == "final" || lastWord == "noexcept" || lastWord == "mutable";
        const bool initialiserBrace = Detail::HasInitialiserList(head) && !endsHead;
        const std::size_t close = matching(i);
        if (hasParentheses && !isEnum && !initialiserBrace && !Detail::HasTopLevelAssignment(topLevel)) {
            std::size_t nameOffset = 0;
            Function function;
            function.name = Detail::NameOf(head, nameOffset);
            function.firstLine = lineOf[headStart + nameOffset];
            function.lastLine = lineOf[close];
            functions.push_back(function);
            i = close;
            headStart = close + 1;
        } else {
            // A brace initialiser, an enumeration or an initialiser list's `member{value}`: skipped whole. The head
            // goes on after it, up to the next `;` or `}` (or, in an initialiser list, the body).
            i = close;
        }
    }
    return functions;
}

} // namespace FunctionLengths
