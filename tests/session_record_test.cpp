/*
 * The session record: the passes of a live session, with the key each took,
 * written down as a scenario that replays them at the same counts.
 */
#include "../platform/session_record.h"

#include "../src/Defind.h"
#include "scenario_runner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One pass as the live session saw it: a 32-bit millisecond count that may wrap, and the key taken
// on it.
struct LivePass {
    uint32_t count;
    int keyCode; /* 0 for none */
};

/* The record of the passes, as it would be written, and then ended. */
std::string recordOf(const std::vector<LivePass> &passes, bool ended = true)
{
    SessionRecord record;
    sessionRecordInit(&record);
    std::string text;
    char piece[SESSION_RECORD_TEXT_MAX];
    for (const LivePass &pass : passes) {
        // Each call writes this pass's text into piece and returns its length; it can return
        // nothing yet, because a run stays open until a later pass or the end closes it.
        text.append(piece, sessionRecordPass(&record, pass.count, pass.keyCode, piece));
    }
    if (ended) {
        // Flushes the run still open, such as the trailing pass 3 in the tap case.
        text.append(piece, sessionRecordEnd(&record, piece));
    }
    return text;
}

const char HEADER[] = "# doorlock session record: doorlock-replay plays it back\n";
// The digit 4 key, which the record writes as tap 4.
const int DIGIT_4 = KEYCODE_0 + 4;

TEST(SessionRecord, WritesEachPassAsTheStepsThatReplayIt)
{
    const struct {
        const char *what;
        std::vector<LivePass> passes;
        std::string text;
    } cases[] = {
        {"no pass, no text", {}, ""},
        {"the first pass gives the start", {{1000, 0}}, "start 1000\npass\n"},
        {"quiet passes at the default spacing compact into one run",
         {{1000, 0}, {1200, 0}, {1400, 0}},
         "start 1000\npass 3\n"},
        {"a key is tapped before the pass that took it and opens a run",
         {{1000, 0}, {1200, DIGIT_4}, {1400, 0}, {1600, 0}},
         "start 1000\npass\ntap 4\npass 3\n"},
        {"a new spacing is written before the pass it leads to",
         {{1000, 0}, {1201, 0}, {1402, 0}, {1602, KEYCODE_LEFT}},
         "start 1000\npass\nperiod 201\npass 2\nperiod 200\ntap left\npass\n"},
        {"every arrow by its name",
         {{0, KEYCODE_LEFT}, {200, KEYCODE_DOWN}, {400, KEYCODE_UP}, {600, KEYCODE_RIGHT}},
         "start 0\ntap left\npass\ntap down\npass\ntap up\npass\ntap right\npass\n"},
        {"a count that goes round 2^32 keeps its spacing",
         {{4294967200u, 0}, {104, 0}, {305, 0}},
         "start 4294967200\npass 2\nperiod 201\npass\n"},
        {"a suspension longer than an hour is one period",
         {{1000, 0}, {1000 + 5 * 3600000u, 0}, {1200 + 5 * 3600000u, 0}},
         "start 1000\npass\nperiod 18000000\npass\nperiod 200\npass\n"},
        {"a key code that is none of the fourteen is no tap", {{7, 0x41}}, "start 7\npass\n"},
    };
    for (const auto &c : cases) {
        // The header comes only with the first written text, so a session with no pass records
        // nothing at all.
        EXPECT_EQ(recordOf(c.passes), c.text.empty() ? "" : HEADER + c.text) << c.what;
    }
}

TEST(SessionRecord, WhatIsWrittenBeforeTheEndIsAScenarioOfTheClosedRuns)
{
    // Without the end, the last quiet pass stays unwritten, yet the text still parses and runs to
    // status 0.
    const std::string open = recordOf({{1000, 0}, {1200, DIGIT_4}, {1400, 0}}, false);
    EXPECT_EQ(open, std::string(HEADER) + "start 1000\npass\ntap 4\n");
    EXPECT_EQ(runScenario(open).status, 0);
}

// Filled by notePass, which the harness calls once per replayed pass with the milliseconds since
// the start.
std::vector<uint64_t> replayedTimes;

void notePass(uint64_t elapsedMs)
{
    replayedTimes.push_back(elapsedMs);
}

TEST(SessionRecord, ReplaysTheLiveCountsAndKeys)
{
    // Counts wrap past 2^32 after the sixth pass and later jump two hours, so the replay must keep
    // the spacing across both.
    const std::vector<LivePass> passes = {{4294966000u, 0},      {4294966201u, DIGIT_4}, {4294966402u, KEYCODE_0 + 3},
                                          {4294966603u, 0},      {4294966803u, 0},       {4294967003u, KEYCODE_0 + 2},
                                          {1000, KEYCODE_0 + 1}, {1000 + 7200000u, 0},   {1201 + 7200000u, 0}};
    replayedTimes.clear();
    const ScenarioRun run = runScenario(recordOf(passes), TEXT_UTF8, "record.scn", notePass);
    ASSERT_EQ(run.status, 0) << run.error;
    ASSERT_EQ(replayedTimes.size(), passes.size());
    for (size_t i = 0; i < passes.size(); i++) {
        // The first count plus each replayed elapsed time, taken modulo 2^32, must give back the
        // live count: for example, 4294966000 + 2296 wraps to 1000.
        EXPECT_EQ(static_cast<uint32_t>(passes[0].count + replayedTimes[i]), passes[i].count) << "pass " << i;
    }
    // The taps 4, 3, 2, 1, replayed in order, must show up in the output as 4321.
    EXPECT_NE(run.output.find("비밀번호4321"), std::string::npos) << run.output;
}

} // namespace
