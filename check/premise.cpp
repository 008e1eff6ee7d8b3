/*
 * premise.cpp - the scan of the system's sources for its use of time; see
 * premise.h.
 */
#include "premise.h"

#include "source_tokens.h"

namespace {

// A name counts as declared only when int or a comma comes before it and a semicolon or comma
// comes after it, so a stamp declared with another type is not taken as a declaration here.
bool isDeclaration(const std::vector<SourceToken> &t, size_t at)
{
    /* "extern int X;" or "int X;" or "int ..., X;" among the shared variables' definitions. */
    return (wordsAt(t, at, -1, {"int"}) || wordsAt(t, at, -1, {","})) &&
           (wordsAt(t, at, 1, {";"}) || wordsAt(t, at, 1, {","}));
}

// Exact, case-sensitive comparison with each name in turn; an empty stamps list matches nothing.
bool isStamp(const std::vector<std::string> &stamps, const std::string &word)
{
    for (const std::string &s : stamps) {
        if (word == s) {
            return true;
        }
    }
    return false;
}

/* Clocks other than the system's own: the C and POSIX clocks, C++'s, Windows', and boards' usual ones. */
const char *const OTHER_CLOCKS[] = {"time",
                                    "clock",
                                    "clock_gettime",
                                    "gettimeofday",
                                    "timespec_get",
                                    "ftime",
                                    "times",
                                    "getrusage",
                                    "localtime",
                                    "gmtime",
                                    "mktime",
                                    "difftime",
                                    "chrono",
                                    "steady_clock",
                                    "system_clock",
                                    "high_resolution_clock",
                                    "GetTickCount",
                                    "GetTickCount64",
                                    "GetSystemTimeAsFileTime",
                                    "QueryPerformanceCounter",
                                    "timeGetTime",
                                    "millis",
                                    "micros",
                                    "HAL_GetTick",
                                    "xTaskGetTickCount",
                                    "rdtsc",
                                    "__rdtsc",
                                    "__builtin_readcyclecounter",
                                    "emscripten_get_now"};

// Compares whole tokens exactly, so any token with one of these names is refused, even a local
// variable called time.
bool isOtherClock(const std::string &word)
{
    for (const char *clock : OTHER_CLOCKS) {
        if (word == clock) {
            return true;
        }
    }
    return false;
}

/* Whether the statement holding token at begins with "tick =". */
bool inStoreToTick(const std::vector<SourceToken> &t, size_t at)
{
    size_t start = at;
    // Walks back to just after the nearest ;, { or }, which is the statement's first token; for
    // tick = platformTickCount(); the walk lands on tick.
    while (start > 0 && t[start - 1].text != ";" && t[start - 1].text != "{" && t[start - 1].text != "}") {
        start--;
    }
    // Leaves out tick ==, so a comparison is not taken for a store.
    return wordsAt(t, start, 0, {"tick", "="}) && !wordsAt(t, start, 0, {"tick", "=", "="});
}

/* The rules for one token outside the timer helpers' bodies: what it may be, and the limit tests it makes. */
void checkToken(const std::vector<SourceToken> &t, size_t i, const std::string &file,
                const std::vector<std::string> &stamps, PremiseScan &scan)
{
    const std::string &w = t[i].text;
    // Records a break at that token's line and lets the scan go on, so one file can report many
    // breaks.
    const auto refuse = [&](size_t at, const std::string &what) { scan.breaks.push_back({file, t[at].line, what}); };
    if (w == "tick") {
        // tick is allowed only as a declared name or on the left of a plain =; tick == fails both
        // tests and is refused.
        const bool stored = wordsAt(t, i, 1, {"="}) && !wordsAt(t, i, 1, {"=", "="});
        if (!isDeclaration(t, i) && !stored) {
            refuse(i, "the count tick is read outside the timer helpers");
        }
    } else if (w == "timerStart") {
        // i >= 2 guards the look two tokens back; the only shape accepted is stamp = timerStart (
        // ) ;, so a compound assignment or a use inside an expression is refused.
        const bool stored =
            i >= 2 && isStamp(stamps, t[i - 2].text) && wordsAt(t, i, -1, {"="}) && wordsAt(t, i, 1, {"(", ")", ";"});
        if (!stored) {
            refuse(i, "the value of timerStart() is used other than stored in a timer stamp");
        }
    } else if (w == "timerRunOut") {
        // Requires timerRunOut ( stamp , with the stamp named bare as the first argument; the i +
        // 3 test comes before t[i + 2] is read, so the index stays in range at the end of the
        // file.
        if (!wordsAt(t, i, 1, {"("}) || i + 3 >= t.size() || !isStamp(stamps, t[i + 2].text) ||
            !wordsAt(t, i, 3, {","})) {
            refuse(i, "timerRunOut is used other than to test a timer stamp against a limit");
            return;
        }
        /* The limit: every token up to the call's closing parenthesis, spaced as written. */
        std::string limit;
        // Counts parentheses opened inside the limit: for timerRunOut(s, MS(2) * 3) the ) after 2
        // drops nesting from 1 to 0 and is kept, and only the last ) ends the limit.
        int nesting = 0;
        size_t k = i + 4;
        for (; k < t.size(); k++) {
            if (t[k].text == "(") {
                nesting++;
            } else if (t[k].text == ")" && nesting-- == 0) {
                break;
            }
            // A space goes before a token only when it is marked spaced, and never before the
            // first one.
            limit += (limit.empty() || !t[k].spaced ? "" : " ") + t[k].text;
        }
        // Running off the end means no closing parenthesis was found, and an empty limit means a
        // call like timerRunOut(stamp,).
        if (k >= t.size() || limit.empty()) {
            refuse(i, "timerRunOut is called without a limit");
            return;
        }
        // The limit text is kept as written, with no attempt to read its value.
        scan.sites.push_back({t[i + 2].text, limit, file, t[i].line});
    } else if (w == "platformTickCount") {
        // A bare declaration uint32_t or int platformTickCount ( ) ; is allowed; any other use
        // must sit in a statement that begins tick =.
        const bool declared =
            (wordsAt(t, i, -1, {"uint32_t"}) || wordsAt(t, i, -1, {"int"})) && wordsAt(t, i, 1, {"(", ")", ";"});
        if (!declared && !inStoreToTick(t, i)) {
            refuse(i, "the clock platformTickCount is read other than into tick by the main loop");
        }
    } else if (isOtherClock(w)) {
        refuse(i, "the clock " + w +
                      " is reached from the system: its one clock is platformTickCount, stored in tick by the "
                      "main loop");
    } else if (isStamp(stamps, w)) {
        // The shapes allowed: a declaration, stamp = - 1 ;, stamp = timerStart ( ) ;, stamp == -
        // 1, stamp != - 1, or the first argument of timerRunOut. Since -1 is matched as the two
        // tokens - and 1, writing it through a macro or a cast is refused.
        const bool allowed = isDeclaration(t, i) || wordsAt(t, i, 1, {"=", "-", "1", ";"}) ||
                             wordsAt(t, i, 1, {"=", "timerStart", "(", ")", ";"}) ||
                             wordsAt(t, i, 1, {"==", "-", "1"}) || wordsAt(t, i, 1, {"!=", "-", "1"}) ||
                             (wordsAt(t, i, -2, {"timerRunOut", "("}) && wordsAt(t, i, 1, {","}));
        if (!allowed) {
            refuse(i, "the stamp " + w + " is used other than started, stopped, asked or tested");
        }
    }
}

} // namespace

void premiseScan(const std::string &source, const std::string &file, const std::vector<std::string> &stamps,
                 PremiseScan &scan)
{
    // Depth and helper state start fresh on each call, so a helper's body cannot run on into
    // another file.
    const std::vector<SourceToken> t = tokenize(source);
    int depth = 0;
    int helperDepth = -1; /* brace depth at which a timer helper's body ends; -1 outside one */
    bool helperAhead = false;
    for (size_t i = 0; i < t.size(); i++) {
        const std::string &w = t[i].text;
        // A helper's definition is known by its return type just before the name, int timerStart
        // or bool timerRunOut, which a call such as x = timerStart() does not have.
        if ((w == "timerStart" && wordsAt(t, i, -1, {"int"})) || (w == "timerRunOut" && wordsAt(t, i, -1, {"bool"}))) {
            // The helper is still marked below, so its body is skipped whether or not a break is
            // recorded.
            if (!endsWith(file, "Defind.h")) {
                scan.breaks.push_back({file, t[i].line, "the timer helper " + w + " is defined outside Defind.h"});
            }
            // continue keeps the helper's own name away from checkToken, which would refuse it.
            helperAhead = true;
            continue;
        }
        if (w == "{") {
            depth++;
            if (helperAhead) {
                // After the increment, depth is the level inside the body; braces nested in it go
                // deeper, so only the matching } clears helperDepth.
                helperDepth = depth;
                helperAhead = false;
            }
            continue;
        }
        if (w == "}") {
            // Compared before the decrement, because helperDepth holds the level inside the body.
            if (depth == helperDepth) {
                helperDepth = -1;
            }
            depth--;
            continue;
        }
        if (w == ";") {
            helperAhead = false; /* a helper's declaration without its body */
            continue;
        }
        // Braces, semicolons and helper definitions were handled above, so checkToken sees only
        // other tokens, and only outside a helper's body.
        if (helperDepth >= 0) {
            continue; /* the helpers' bodies: the one place that reads the count */
        }
        checkToken(t, i, file, stamps, scan);
    }
}
