/*
 * The premise of the timed search (docs/checker.md, "Every spacing at
 * once"): the system uses time only through its timer stamps. Its count
 * `tick` is read only inside the two timer helpers, and stored only by the
 * main loop; a stamp is only declared, stopped (-1), started
 * (timerStart()), asked whether it runs (== -1, != -1) or tested against its
 * limit (timerRunOut). Then what a pass does depends on which timers have
 * run out, never on the ages themselves, and a set of ages that agrees on
 * every limit test can be run once.
 *
 * This test reads every file of src/ and fails, naming file and line, at
 * any other use. The scanner is checked on planted lines first, so that a
 * scanner that sees nothing cannot pass.
 */
#include "../../sim/registry.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Token {
    std::string text;
    int line;
};

/* Identifiers, numbers and punctuation (==, != and -1 kept whole enough to match), without comments or strings. */
std::vector<Token> tokenize(const std::string &source)
{
    std::vector<Token> tokens;
    int line = 1;
    size_t i = 0;
    const size_t n = source.size();
    while (i < n) {
        const char c = source[i];
        if (c == '\n') {
            line++;
            i++;
        } else if (c == '/' && i + 1 < n && source[i + 1] == '/') {
            while (i < n && source[i] != '\n') {
                i++;
            }
        } else if (c == '/' && i + 1 < n && source[i + 1] == '*') {
            i += 2;
            while (i + 1 < n && !(source[i] == '*' && source[i + 1] == '/')) {
                line += source[i] == '\n' ? 1 : 0;
                i++;
            }
            i += 2;
        } else if (c == '"' || c == '\'') {
            i++;
            while (i < n && source[i] != c) {
                i += source[i] == '\\' ? 2 : 1;
            }
            i++;
        } else if (isalpha(static_cast<unsigned char>(c)) != 0 || c == '_') {
            size_t end = i;
            while (end < n && (isalnum(static_cast<unsigned char>(source[end])) != 0 || source[end] == '_')) {
                end++;
            }
            tokens.push_back({source.substr(i, end - i), line});
            i = end;
        } else if (isdigit(static_cast<unsigned char>(c)) != 0) {
            size_t end = i;
            while (end < n && isalnum(static_cast<unsigned char>(source[end])) != 0) {
                end++;
            }
            tokens.push_back({source.substr(i, end - i), line});
            i = end;
        } else if (isspace(static_cast<unsigned char>(c)) != 0) {
            i++;
        } else {
            const std::string two = source.substr(i, 2);
            if (two == "==" || two == "!=" || two == "->" || two == "::") {
                tokens.push_back({two, line});
                i += 2;
            } else {
                tokens.push_back({std::string(1, c), line});
                i++;
            }
        }
    }
    return tokens;
}

/* The tokens at [at + offset ...] read as the words given. */
bool wordsAt(const std::vector<Token> &t, size_t at, int offset, std::initializer_list<const char *> words)
{
    const long start = static_cast<long>(at) + offset;
    if (start < 0 || static_cast<size_t>(start) + words.size() > t.size()) {
        return false;
    }
    size_t k = static_cast<size_t>(start);
    for (const char *w : words) {
        if (t[k++].text != w) {
            return false;
        }
    }
    return true;
}

bool isDeclaration(const std::vector<Token> &t, size_t at)
{
    /* "extern int X;" or "int X;" or "int ..., X;" among the shared variables' definitions. */
    return (wordsAt(t, at, -1, {"int"}) || wordsAt(t, at, -1, {","})) &&
           (wordsAt(t, at, 1, {";"}) || wordsAt(t, at, 1, {","}));
}

/*
 * Every use of the count or a stamp that the premise does not allow, as
 * "file:line: what". stamps are the stamp variables' names.
 */
std::vector<std::string> premiseBreaks(const std::string &source, const std::string &file,
                                       const std::vector<std::string> &stamps)
{
    std::vector<std::string> breaks;
    const std::vector<Token> t = tokenize(source);
    int depth = 0;
    int helperDepth = -1; /* brace depth at which a timer helper's body ends; -1 outside one */
    bool helperAhead = false;
    for (size_t i = 0; i < t.size(); i++) {
        const std::string &w = t[i].text;
        if (w == "timerStart" || w == "timerRunOut") {
            if (wordsAt(t, i, -1, {"int"}) || wordsAt(t, i, -1, {"bool"})) {
                helperAhead = true;
            }
        } else if (w == "{") {
            depth++;
            if (helperAhead) {
                helperDepth = depth;
                helperAhead = false;
            }
        } else if (w == "}") {
            if (depth == helperDepth) {
                helperDepth = -1;
            }
            depth--;
        } else if (w == ";") {
            helperAhead = false; /* a helper's declaration without its body */
        }
        const std::string where = file + ":" + std::to_string(t[i].line) + ": ";
        if (w == "tick") {
            const bool stored = wordsAt(t, i, 1, {"="}) && !wordsAt(t, i, 1, {"=", "="});
            if (helperDepth < 0 && !isDeclaration(t, i) && !stored) {
                breaks.push_back(where + "the count tick is read outside the timer helpers");
            }
            continue;
        }
        bool stamp = false;
        for (const std::string &s : stamps) {
            stamp = stamp || w == s;
        }
        if (!stamp || helperDepth >= 0) {
            continue;
        }
        const bool allowed = isDeclaration(t, i) || wordsAt(t, i, 1, {"=", "-", "1", ";"}) ||
                             wordsAt(t, i, 1, {"=", "timerStart", "(", ")", ";"}) ||
                             wordsAt(t, i, 1, {"==", "-", "1"}) || wordsAt(t, i, 1, {"!=", "-", "1"}) ||
                             (wordsAt(t, i, -2, {"timerRunOut", "("}) && wordsAt(t, i, 1, {","}));
        if (!allowed) {
            std::string message = where;
            message += "the stamp " + w + " is used other than started, stopped, asked or tested";
            breaks.push_back(message);
        }
    }
    return breaks;
}

std::vector<std::string> stampNames()
{
    std::vector<std::string> names;
    for (int v = 0; v < SHARED_VARIABLE_COUNT; v++) {
        if (sharedVariable(v).kind == SHARED_STAMP) {
            names.push_back(sharedVariable(v).name);
        }
    }
    return names;
}

} // namespace

TEST(TimingPremise, TheScannerFlagsEveryOtherUseOfTheCountOrAStamp)
{
    const std::vector<std::string> stamps{"alarm_tick"};
    struct Case {
        const char *line;
        bool allowed;
    };
    const Case cases[] = {
        {"alarm_tick = timerStart();", true},
        {"alarm_tick = -1;", true},
        {"if (alarm_tick != -1) {}", true},
        {"if (alarm_tick == -1) {}", true},
        {"if (timerRunOut(alarm_tick, 500)) {}", true},
        {"extern int alarm_tick;", true},
        {"int tick;", true},
        {"tick = 0;", true},
        {"/* tick and alarm_tick in a comment */", true},
        {"puts(\"tick\");", true},
        {"inline int timerStart() { return tick == -1 ? 0 : tick; }", true},
        {"if (tick > 5000) {}", false},
        {"if (tick == 0) {}", false},
        {"alarm_tick = tick;", false},
        {"alarm_tick = tick - 10;", false},
        {"alarm_tick = timerStart() - 10;", false},
        {"if (tick - alarm_tick > 500) {}", false},
        {"printf(\"%d\", alarm_tick);", false},
        {"int age = alarm_tick;", false},
        {"if (alarm_tick < 0) {}", false},
        {"inline int lateStart() { return tick; }", false},
    };
    for (const Case &c : cases) {
        const std::vector<std::string> found = premiseBreaks(c.line, "planted.cpp", stamps);
        EXPECT_EQ(found.empty(), c.allowed) << c.line << (found.empty() ? "" : "\n  " + found[0]);
    }
}

TEST(TimingPremise, TheSystemUsesTimeOnlyThroughItsTimerStamps)
{
    const std::vector<std::string> stamps = stampNames();
    ASSERT_EQ(stamps.size(), 4u) << "the registry's timer stamps";
    const std::string dir = DOORLOCK_SOURCE_DIR "/src";
    DIR *folder = opendir(dir.c_str());
    ASSERT_NE(folder, nullptr) << dir;
    int files = 0;
    std::vector<std::string> breaks;
    const auto endsWith = [](const std::string &name, const std::string &end) {
        return name.size() >= end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0;
    };
    // cppcheck-suppress readdirCalled ; one thread lists the folder (readdir_r is deprecated)
    while (dirent *entry = readdir(folder)) {
        const std::string name = entry->d_name;
        if (!endsWith(name, ".cpp") && !endsWith(name, ".h")) {
            continue;
        }
        std::string path = dir;
        path += "/";
        path += name;
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        const std::vector<std::string> found = premiseBreaks(text.str(), "src/" + name, stamps);
        breaks.insert(breaks.end(), found.begin(), found.end());
        files++;
    }
    closedir(folder);
    EXPECT_GE(files, 2);
    for (const std::string &b : breaks) {
        ADD_FAILURE() << b;
    }
}
