/*
 * The premise of the timed search (docs/checker.md, "Every spacing at
 * once"): the system uses time only through its timer stamps. The scan
 * (check/premise.h) runs in the build of every checker; these tests check
 * the scan itself on planted lines, so that a scan that sees nothing cannot
 * pass, and the system's sources through it.
 */
#include "../../check/premise.h"
#include "../../sim/registry.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Runs premiseScan over one source text under the given file name and stamp names. Each break is
// turned into "file:line: what", the exact form the helper test compares against.
std::vector<std::string> premiseBreaks(const std::string &source, const std::string &file,
                                       const std::vector<std::string> &stamps)
{
    PremiseScan scan;
    premiseScan(source, file, stamps, scan);
    std::vector<std::string> breaks;
    for (const PremiseBreak &b : scan.breaks) {
        breaks.push_back(b.file + ":" + std::to_string(b.line) + ": " + b.what);
    }
    return breaks;
}

// Lists the names of the registry's stamp-kind variables in registry order; these are the only
// names the scan treats as stamps.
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

// Allowed lines set a stamp to timerStart() or -1, compare it only with -1, pass it to
// timerRunOut, declare it, or mention it in comments or strings. Flagged lines let the count, a
// stamp or timerStart() flow into arithmetic, ordering, copies, printing or a function pointer.
// platformTickCount() is allowed only when its value is stored into tick, or in its own
// declaration.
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
        {"const int now = tick;", false},
        {"handLock((timerStart() & 1) != 0 ? 1 : -1);", false},
        {"int parity = timerStart() % 2;", false},
        {"alarm_tick = timerStart() + 1;", false},
        {"if (timerRunOut(tick, 500)) {}", false},
        {"bool (*test)(int, int) = timerRunOut;", false},
        {"tick = static_cast<int>(platformTickCount());", true},
        {"uint32_t platformTickCount();", true},
        {"int late = static_cast<int>(platformTickCount());", false},
        {"if (platformTickCount() > 5000) {}", false},
        {"long now = time(nullptr);", false},
        {"auto now = std::chrono::steady_clock::now();", false},
        {"if (clock() > 100) {}", false},
        {"#define NOW tick", false},
    };
    for (const Case &c : cases) {
        // Every line is scanned as if it were in src/Defind.h, where the helpers may be defined.
        // Even so, lateStart reading tick is still flagged, while timerStart reading tick is not.
        const std::vector<std::string> found = premiseBreaks(c.line, "src/Defind.h", stamps);
        // On a mismatch the message shows the line and the first break found, so a wrongly flagged
        // line shows why it was flagged.
        EXPECT_EQ(found.empty(), c.allowed) << c.line << (found.empty() ? "" : "\n  " + found[0]);
    }
}

TEST(TimingPremise, TheTimerHelpersAreDefinedOnlyInDefindH)
{
    const std::string helper = "inline bool timerRunOut(int stamp, int limitMs) { return tick - stamp >= limitMs; }";
    EXPECT_TRUE(premiseBreaks(helper, "src/Defind.h", {"alarm_tick"}).empty());
    const std::vector<std::string> found = premiseBreaks(helper, "src/KVRNLock.cpp", {"alarm_tick"});
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found[0], "src/KVRNLock.cpp:1: the timer helper timerRunOut is defined outside Defind.h");
}

TEST(TimingPremise, EveryLimitTestIsListedWithItsStampLimitAndLine)
{
    PremiseScan scan;
    premiseScan("void f()\n{\n    if (timerRunOut(alarm_tick, 1237) && !timerRunOut(alarm_tick, (A_MS << 1) - 1)) {}\n"
                "    if (timerRunOut(alarm_tick, /* late */ A_MS+400)) {}\n}\n",
                "src/planted.cpp", {"alarm_tick"}, scan);
    // Reading a stamp through timerRunOut is no break, whether it is negated or combined with
    // another test.
    EXPECT_TRUE(scan.breaks.empty());
    // Sites are recorded in source order, one for each timerRunOut call.
    ASSERT_EQ(scan.sites.size(), 3u);
    EXPECT_EQ(scan.sites[0].limit, "1237");
    EXPECT_EQ(scan.sites[1].limit, "(A_MS << 1) - 1");
    // The limit is the argument text as written, without the comment and the spaces around it; any
    // spaces inside it are kept.
    EXPECT_EQ(scan.sites[2].limit, "A_MS+400");
    EXPECT_EQ(scan.sites[2].stamp, "alarm_tick");
    EXPECT_EQ(scan.sites[2].file, "src/planted.cpp");
    // Line numbers count from 1, so the third site is on the fourth line of the planted text.
    EXPECT_EQ(scan.sites[2].line, 4);
}

// Scans the real sources with the registry's stamp names. It collects every break first, so each
// one is reported as its own failure.
TEST(TimingPremise, TheSystemUsesTimeOnlyThroughItsTimerStamps)
{
    const std::vector<std::string> stamps = stampNames();
    // Pins the registry's stamp count, so adding or removing a stamp forces a look at this test.
    ASSERT_EQ(stamps.size(), 4u) << "the registry's timer stamps";
    // DOORLOCK_SOURCE_DIR is joined to "/src" by literal concatenation, so the build must define
    // it as a string literal.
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
        // readdir also returns ".", ".." and other files; only names ending in .cpp or .h are
        // scanned.
        if (!endsWith(name, ".cpp") && !endsWith(name, ".h")) {
            continue;
        }
        std::string path = dir;
        path += "/";
        path += name;
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        // Files are reported as "src/" plus the name, the same form as the file names in the
        // planted tests.
        const std::vector<std::string> found = premiseBreaks(text.str(), "src/" + name, stamps);
        breaks.insert(breaks.end(), found.begin(), found.end());
        files++;
    }
    closedir(folder);
    // At least two files must have been scanned, so a wrong or empty folder cannot pass by finding
    // no breaks.
    EXPECT_GE(files, 2);
    for (const std::string &b : breaks) {
        ADD_FAILURE() << b;
    }
}
