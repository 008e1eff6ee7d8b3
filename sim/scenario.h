/*
 * scenario.h - the scenario format of doorlock-replay: parsing a scenario
 * file into steps, and the names that `expect` lines may use.
 */
#ifndef DOORLOCK_SCENARIO_H
#define DOORLOCK_SCENARIO_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "../tables/keys.h"
#include "../tables/limits.h"
#include "../tables/timing.h"

enum ScenarioStepKind {
    STEP_PERIOD,  /* number: ms between pass starts */
    STEP_PRESS,   /* keys go down and stay down */
    STEP_RELEASE, /* keys go up */
    STEP_TAP,     /* keys are marked pressed, up/down unchanged */
    STEP_PASS,    /* number: passes to run */
    STEP_WAIT,    /* number: ms to let pass, in whole periods */
    STEP_TYPE,    /* digits: tap each, one pass each */
    STEP_EXPECT   /* variable holds value */
};

/*
 * One step: 16 bytes, as a scenario at the size limit may hold millions of
 * them (one per "pass" line).
 */
struct ScenarioStep {
    uint32_t number; /* period, pass, wait: its number; type: how many digits */
    int32_t line;
    int32_t value;    /* expect: the value wanted; type: where its digits begin in Scenario::digits */
    uint16_t keys;    /* press, release, tap: one bit per key, by its row in KEY_TABLE */
    uint8_t kind;     /* ScenarioStepKind */
    uint8_t variable; /* expect: index in the registry of shared variables */
};
static_assert(sizeof(ScenarioStep) == 16, "a step stays small");

struct Scenario {
    uint32_t start = 0;
    std::vector<ScenarioStep> steps;
    std::string digits; /* the digits of every type step, one after another */
};

/*
 * Parses a whole scenario. On the first error returns false and sets error
 * to "FILE:LINE: error: MESSAGE"; out is then unspecified. A byte-order mark
 * at the start is skipped. A text longer than SCENARIO_SIZE_MAX fails at
 * the line that holds its first byte past the limit, a line longer than
 * SCENARIO_LINE_MAX at that line, each unless an earlier line fails first.
 */
bool parseScenario(const std::string &text, const std::string &fileName, Scenario &out, std::string &error);

/*
 * The lines of a scenario, or of another file of the same form (a
 * requirements file): textFirstLine gives where the first begins (after a
 * UTF-8 byte-order mark, if any), textLine the line that begins at `begin`
 * (before the text's end). A carriage return before a line end belongs to
 * the line end. textLine refuses, with the message, a line longer than
 * SCENARIO_LINE_MAX bytes or one that holds a byte past SCENARIO_SIZE_MAX of
 * a longer text ("WHOLE is longer than ...": whole names the text).
 */
struct TextLine {
    size_t length = 0; /* its bytes, without the line end */
    size_t next = 0;   /* where the next line begins */
};
size_t textFirstLine(const std::string &text);
bool textLine(const std::string &text, size_t begin, const char *whole, TextLine &line, std::string &message);

/*
 * Reads a scenario's text from an open file descriptor, appending to text,
 * until the end of input: the first read that returns nothing, so that one
 * Ctrl-D ends a scenario typed at a terminal. Reading stops early once the
 * text is sure to be refused by parseScenario for its size or the length of
 * a line, so an endless input is never read whole. Returns false, with
 * errno set, when a read fails.
 */
bool readScenarioText(int fd, std::string &text);

/*
 * The length of the well-formed UTF-8 sequence of two to four bytes at
 * text[at] (not overlong, no surrogate, at most U+10FFFF), its character in
 * code; 0, and code 0, for anything else (a single byte included).
 */
size_t utf8Sequence(const std::string &text, size_t at, uint32_t &code);

/*
 * Text as a message shows it: control bytes, DEL and bytes that are not
 * well-formed UTF-8 escaped (\0, \t, \r, \x1b, \xff...) and a backslash
 * doubled, so that it stays on one line and does nothing to a terminal; at
 * most shownMax bytes of it, then "...". The words quoted in the parser's
 * messages are shown so, at most SCENARIO_WORD_SHOWN bytes.
 */
std::string scenarioShown(const std::string &text, size_t shownMax);

struct SharedVariable;

/*
 * The value an expect line gives the variable as word: a 32-bit decimal
 * number, or the name of a constant the variable holds (sharedValueFind);
 * false with a message naming what the variable takes otherwise, the name
 * of another variable's constant included. The requirements reader takes
 * values by the same rule.
 */
bool scenarioValue(const SharedVariable &variable, const std::string &word, int32_t &out, std::string &message);

/* The row in KEY_TABLE of the key a scenario names word, or -1. */
int scenarioKeyFind(const std::string &word);

/* The keys' names as an error message lists them: "0 to 9, left, down, up, right". */
std::string scenarioKeyNameList();

/* The name a scenario gives a key (its row in KEY_TABLE), or "?" for none. */
const char *scenarioKeyName(int scenarioKey);

/* How many passes the scenario runs: its pass, wait and type steps, each wait at the period then in force. */
uint64_t scenarioPassCount(const Scenario &scenario);

#endif
