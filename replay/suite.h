/*
 * suite.h - doorlock-replay --check: runs scenarios as a suite, one line
 * each and a closing count, instead of their transcripts, and a JUnit XML
 * report for CI servers.
 */
#ifndef DOORLOCK_SUITE_H
#define DOORLOCK_SUITE_H

#include "../platform/command_line.h"

#include <string>
#include <vector>

struct SuiteOptions {
    std::vector<const char *> paths; /* files and folders, as given */
    const char *junitPath = nullptr; /* the report to write, or null */
    unsigned jobs = 1;               /* scenarios run at once */
    int encoding = 0;                /* TEXT_UTF8 or TEXT_CP949 */
};

/* The most scenarios run at once (-j). */
const unsigned SUITE_JOBS_MAX = 64;

/*
 * Runs the suite and returns the exit status: 0 every scenario passed,
 * 1 an expect failed (and none had an error), 2 a usage error, a folder
 * without scenarios, a scenario that cannot be read or is faulty, or a
 * report that cannot be created; 3 the lines or the report could not be
 * written in full. Messages name the program.
 */
int runSuite(const CliProgram &program, const SuiteOptions &options);

/* What a suite's result is: how it ended, where, and what it said. */
enum SuiteOutcome { SUITE_PASSED, SUITE_FAILED, SUITE_ERROR };

struct SuiteResult {
    int outcome = SUITE_ERROR;
    int line = 0;        /* the line of the failed expect or faulty step; 0 for none */
    std::string message; /* "expect lock: wanted ..., got ..." or the error, without the file and line */
    double seconds = 0;
};

struct SuiteCase {
    std::string name; /* the scenario's path, as shown in the lines */
    size_t group;     /* the index of the path given that holds it */
    SuiteResult result;
};

/*
 * The JUnit XML report of a run: one <testsuite> per path given, one
 * <testcase> per scenario, a <failure> or <error> with its message and line.
 * Every text is escaped: any bytes of a file name come out as well-formed
 * XML 1.0 in UTF-8.
 */
std::string junitReport(const std::vector<const char *> &groups, const std::vector<SuiteCase> &cases);

/*
 * Text as XML 1.0 character data or an attribute value: markup characters
 * as entities; bytes XML cannot hold (control bytes, malformed UTF-8, U+FFFE,
 * U+FFFF) shown as \xNN; tab, line feed and carriage return kept in
 * character data, and as character references in an attribute.
 */
std::string xmlEscaped(const std::string &text, bool attribute);

#endif
