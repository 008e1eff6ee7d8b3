/*
 * The waveform writer: its header, the first full dump, then only changes,
 * each change under one time line, with 64-bit times; and write failures
 * that are reported, not lost.
 */
#include "../sim/registry.h"
#include "../sim/scripted.h"
#include "../sim/vcd.h"
#include "../src/Defind.h"
#include "scenario_runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

std::vector<std::string> linesOf(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    std::string line;
    while (std::getline(stream, line)) {
        lines.push_back(line);
    }
    return lines;
}

/* The part after "$enddefinitions $end". */
std::string changesOf(const std::string &dump)
{
    const std::string marker = "$enddefinitions $end\n";
    const size_t at = dump.find(marker);
    return at == std::string::npos ? std::string("(no end of definitions)") : dump.substr(at + marker.size());
}

class VcdWriter : public testing::Test {
protected:
    /* One file per test: CTest may run the tests in parallel. */
    std::string path =
        (std::filesystem::temp_directory_path() /
         (std::string("doorlock-vcd-") + testing::UnitTest::GetInstance()->current_test_info()->name() + ".vcd"))
            .string();

    void SetUp() override
    {
        testing::internal::CaptureStdout();
        init(); /* the start values of every shared variable */
        testing::internal::GetCapturedStdout();
    }

    void TearDown() override
    {
        std::string ignored;
        vcdClose(ignored);
        std::filesystem::remove(path);
    }

    void open(uint32_t startCount = 0)
    {
        std::string error;
        ASSERT_TRUE(vcdOpen(path.c_str(), startCount, "story.scn", error)) << error;
    }

    std::string closeAndRead()
    {
        std::string error;
        EXPECT_TRUE(vcdClose(error)) << error;
        return readFile(path);
    }
};

/* The $var lines of a dump's header, as their fields: type, width, identifier, name. */
std::vector<std::vector<std::string>> declarationsOf(const std::string &dump)
{
    std::vector<std::vector<std::string>> declarations;
    for (const std::string &line : linesOf(dump)) {
        if (line.rfind("$var ", 0) != 0) {
            continue;
        }
        std::istringstream fields(line);
        std::string var;
        std::string type;
        std::string width;
        std::string id;
        std::string name;
        std::string end;
        fields >> var >> type >> width >> id >> name >> end;
        EXPECT_EQ(end, "$end") << line;
        declarations.push_back({type, width, id, name});
    }
    return declarations;
}

/* The identifier the dump gives the variable of this name ("" for none). */
std::string idOf(const std::string &dump, const std::string &name)
{
    for (const std::vector<std::string> &declaration : declarationsOf(dump)) {
        if (declaration[3] == name) {
            return declaration[2];
        }
    }
    return "";
}

/*
 * Every variable the registry puts in a group is declared once, a level as a
 * one-bit wire and every other variable as a 32-bit integer; those it shows
 * nowhere (the tick count, the redraw request, the password digits) are not.
 */
TEST_F(VcdWriter, HeaderDeclaresEveryLevelStateAndStampButNotTheTickCount)
{
    open(4294967000u);
    const std::string dump = closeAndRead();
    EXPECT_EQ(dump.rfind("$comment\n", 0), 0u) << dump;
    EXPECT_NE(dump.find("doorlock-replay run of story.scn"), std::string::npos);
    EXPECT_NE(dump.find("start count 4294967000"), std::string::npos);
    EXPECT_NE(dump.find("$timescale 1 ms $end\n"), std::string::npos);

    std::vector<int> declared(SHARED_VARIABLE_COUNT, 0);
    for (const std::vector<std::string> &declaration : declarationsOf(dump)) {
        const std::string &id = declaration[2];
        EXPECT_EQ(id.size(), 1u) << id;
        EXPECT_TRUE(isalpha(static_cast<unsigned char>(id[0]))) << id;
        const int v = sharedVariableFind(declaration[3].c_str());
        ASSERT_GE(v, 0) << "not a shared variable: " << declaration[3];
        declared[static_cast<size_t>(v)]++;
        const bool level = sharedVariable(v).kind == SHARED_LEVEL;
        EXPECT_EQ(declaration[0], level ? "wire" : "integer") << declaration[3];
        EXPECT_EQ(declaration[1], level ? "1" : "32") << declaration[3];
    }
    for (int v = 0; v < SHARED_VARIABLE_COUNT; v++) {
        EXPECT_EQ(declared[static_cast<size_t>(v)], sharedVariable(v).group == SHOWN_NOWHERE ? 0 : 1)
            << sharedVariable(v).name;
    }
    EXPECT_EQ(declared[static_cast<size_t>(sharedVariableFind("key"))], 1);
    EXPECT_EQ(declared[static_cast<size_t>(sharedVariableFind("h_alarm3"))], 1);
    EXPECT_EQ(declared[static_cast<size_t>(sharedVariableFind("password_state"))], 1);
    EXPECT_EQ(declared[static_cast<size_t>(sharedVariableFind("backlight_tick"))], 1);
    EXPECT_EQ(dump.find(" tick $end"), std::string::npos);
    EXPECT_EQ(changesOf(dump), "") << "no pass ran, so no values";
}

TEST_F(VcdWriter, FirstPassDumpsEveryValueThenOnlyChangesUnderOneTimeLine)
{
    open();
    vcdPass(0);
    vcdPass(200); /* nothing changed: nothing written */
    door = CLOSED;
    door_tick = 400;
    vcdPass(400);
    vcdPass(600);
    vcdPass(800);
    door_tick = 0;
    lock = CLOSED;
    lock_state = STATE_LOCK_CLOSE;
    vcdPass(1000);
    const std::string dump = closeAndRead();
    const std::vector<std::string> lines = linesOf(changesOf(dump));
    const size_t count = declarationsOf(dump).size();

    ASSERT_GE(lines.size(), count + 3);
    EXPECT_EQ(lines[0], "#0");
    EXPECT_EQ(lines[1], "$dumpvars");
    EXPECT_EQ(lines[count + 2], "$end");
    /* The start values: every signal once; levels as stored, a state in binary, an idle stamp as 32 ones. */
    const std::vector<std::string> values(lines.begin() + 2, lines.begin() + 2 + static_cast<std::ptrdiff_t>(count));
    const auto dumped = [&values](const std::string &value) {
        return std::count(values.begin(), values.end(), value) == 1;
    };
    EXPECT_TRUE(dumped("1" + idOf(dump, "key")));                  /* UNSENSED */
    EXPECT_TRUE(dumped("0" + idOf(dump, "backlight")));            /* ON */
    EXPECT_TRUE(dumped("1" + idOf(dump, "lock")));                 /* OPENED */
    EXPECT_TRUE(dumped("b10000 " + idOf(dump, "password_state"))); /* STATE_PW_UNSET, 16 */
    EXPECT_TRUE(dumped("b11111111111111111111111111111111 " + idOf(dump, "door_tick")));

    const std::vector<std::string> changes(lines.begin() + static_cast<std::ptrdiff_t>(count) + 3, lines.end());
    const std::string doorId = idOf(dump, "door");
    const std::string stampId = idOf(dump, "door_tick");
    /* door and door_tick 400; then lock, lock_state and door_tick 0 */
    const std::vector<std::string> expected = {"#400",
                                               "0" + doorId,
                                               "b110010000 " + stampId,
                                               "#1000",
                                               "0" + idOf(dump, "lock"),
                                               "b11111 " + idOf(dump, "lock_state"),
                                               "b0 " + stampId};
    EXPECT_EQ(changes, expected);
}

TEST_F(VcdWriter, TimesAre64BitAndKeepRisingPastTheWrapOfTheCount)
{
    open(4294967000u);
    vcdPass(0);
    door = CLOSED;
    vcdPass(4294967295ull);
    door = OPENED;
    vcdPass(4294967296ull + 200);
    h_alarm2 = ON;
    vcdPass(86400000ull * 365 * 100); /* a century of milliseconds */
    const std::string changes = changesOf(closeAndRead());
    EXPECT_NE(changes.find("\n#4294967295\n0D\n#4294967496\n1D\n#3153600000000\n0R\n"), std::string::npos) << changes;
}

TEST_F(VcdWriter, TheLastPassIsMarkedOnceWhenNothingChangedThere)
{
    open();
    vcdPass(0);
    h_alarm1 = ON;
    vcdPass(200);
    vcdPass(400);
    vcdPass(600);
    EXPECT_EQ(linesOf(changesOf(closeAndRead())).back(), "#600");

    open();
    vcdPass(0);
    h_alarm1 = OFF;
    vcdPass(200);
    const std::vector<std::string> lines = linesOf(changesOf(closeAndRead()));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "#200");
    EXPECT_EQ(lines.back(), "1Q");
}

TEST_F(VcdWriter, ALevelOutsideZeroAndOneShowsAsUnknown)
{
    open();
    vcdPass(0);
    cover = 7;
    vcdPass(200);
    const std::vector<std::string> lines = linesOf(changesOf(closeAndRead()));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.back(), "xB");
}

/* The signals a dump declares, as GTKWave names them: scopes and name joined by dots. */
std::vector<std::string> signalPathsOf(const std::string &dump)
{
    std::vector<std::string> scopes;
    std::vector<std::string> paths;
    for (const std::string &line : linesOf(dump)) {
        std::istringstream fields(line);
        std::string word;
        fields >> word;
        if (word == "$scope") {
            std::string type;
            std::string scope;
            fields >> type >> scope;
            scopes.push_back(scope);
        } else if (word == "$upscope" && !scopes.empty()) {
            scopes.pop_back();
        } else if (word == "$var") {
            std::string type;
            std::string width;
            std::string id;
            std::string name;
            fields >> type >> width >> id >> name;
            std::string path;
            for (const std::string &scope : scopes) {
                path += scope + ".";
            }
            paths.push_back(path + name);
        }
    }
    return paths;
}

/* The signals of a GTKWave view file, in its order, each with its label ("" for none). */
std::vector<std::pair<std::string, std::string>> signalsOfView(const std::string &view)
{
    std::vector<std::pair<std::string, std::string>> signals;
    for (const std::string &line : linesOf(view)) {
        if (line.empty() || std::string("[*@-^#").find(line[0]) != std::string::npos) {
            continue;
        }
        const size_t labelEnd = line.find("} ");
        if (line.rfind("+{", 0) == 0 && labelEnd != std::string::npos) {
            signals.emplace_back(line.substr(labelEnd + 2), line.substr(2, labelEnd - 2));
        } else {
            signals.emplace_back(line, "");
        }
    }
    return signals;
}

/*
 * The build makes the GTKWave view from the registry: it shows every signal
 * that a dump declares, in the dump's order, and nothing a dump lacks, so a
 * new shared variable reaches the view as it reaches the dump. A level's
 * label says what its 0 means.
 */
TEST_F(VcdWriter, TheGtkwaveViewShowsEverySignalOfTheDumpInItsOrderAndNoOther)
{
    open();
    const std::vector<std::string> dumped = signalPathsOf(closeAndRead());
    ASSERT_FALSE(dumped.empty());
    const auto shown = signalsOfView(readFile(DOORLOCK_GTKWAVE_VIEW));
    std::vector<std::string> shownPaths;
    shownPaths.reserve(shown.size());
    for (const auto &signal : shown) {
        shownPaths.push_back(signal.first);
    }
    EXPECT_EQ(shownPaths, dumped) << "the view " DOORLOCK_GTKWAVE_VIEW " against a dump";

    for (const auto &signal : shown) {
        const int v = sharedVariableFind(signal.first.substr(signal.first.rfind('.') + 1).c_str());
        ASSERT_GE(v, 0) << signal.first;
        const SharedVariable &variable = sharedVariable(v);
        if (variable.kind == SHARED_LEVEL && !signal.second.empty()) {
            std::string zero = variable.level0;
            for (char &c : zero) {
                c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
            }
            EXPECT_NE(signal.second.find("(0 = " + zero + ")"), std::string::npos) << signal.second;
        }
    }
}

TEST(VcdWriterFailures, APathThatCannotBeCreatedIsRefusedWithItsReason)
{
    std::string error;
    EXPECT_FALSE(vcdOpen("/nonexistent-directory/run.vcd", 0, "story.scn", error));
    EXPECT_EQ(error.rfind("cannot create: ", 0), 0u) << error;
    vcdPass(0); /* no dump open: nothing happens */
    std::string closing;
    EXPECT_TRUE(vcdClose(closing));
}

#ifdef __linux__
TEST(VcdWriterFailures, AFullDiskIsReportedAtTheEndNotLost)
{
    std::string error;
    ASSERT_TRUE(vcdOpen("/dev/full", 0, "story.scn", error)) << error;
    for (uint64_t pass = 0; pass < 20000; pass++) {
        door = static_cast<int>(pass & 1); /* a change every pass: the buffer fills */
        vcdPass(pass * 200);
    }
    EXPECT_FALSE(vcdClose(error));
    EXPECT_EQ(error, "cannot write: No space left on device");
}
#endif

TEST(VcdWriterInARun, AnIdleStretchWritesNothingAndTimeRunsPastTheWrap)
{
    /* 1200 idle hours, the count wrapping once on the way, then the door shuts. */
    const std::string path = (std::filesystem::temp_directory_path() / "doorlock-vcd-run.vcd").string();
    std::string error;
    ASSERT_TRUE(vcdOpen(path.c_str(), 4000000000u, "run.scn", error)) << error;
    const ScenarioRun run =
        runScenario("start 4000000000\nperiod 3600000\npass 1200\ntap right\npass\n", TEXT_UTF8, "run.scn", vcdPass);
    ASSERT_TRUE(vcdClose(error)) << error;
    EXPECT_EQ(run.status, 0);

    const std::string changes = changesOf(readFile(path));
    std::filesystem::remove(path);
    const size_t dumpEnd = changes.find("$end\n");
    ASSERT_NE(dumpEnd, std::string::npos);
    EXPECT_EQ(changes.substr(dumpEnd), "$end\n#4320000000\n0D\n");
}

} // namespace
