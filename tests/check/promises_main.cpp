/*
 * doorlock-promises: the checker's whole check (every built-in property)
 * with the lock's promises of lock_promises.h as requirements (with
 * --examples, one requirement of each pattern instead), reported as
 * doorlock-check reports, counterexamples in --out DIR. Built against the
 * real system and against each planted fault that a promise must catch
 * (tests/check.cmake).
 */
#include "../../check/report.h"
#include "../../check/search.h"
#include "lock_promises.h"

#include <stdio.h>
#include <string.h>

int main(int argc, char **argv)
{
    CheckOptions options;
    options.requirements = lockPromises();
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
            options.outDir = argv[++i];
        } else if (strcmp(argv[i], "--examples") == 0) {
            options.requirements = patternExamples();
        } else {
            fputs("usage: doorlock-promises [--examples] [--out DIR]\n", stderr);
            return 2;
        }
    }
    CheckReport report;
    runCheck(options, report);
    if (!report.error.empty()) {
        fprintf(stderr, "doorlock-promises: error: %s\n", report.error.c_str());
        return 2;
    }
    std::vector<std::string> files[PROPERTY_COUNT];
    std::string error;
    if (!writeCounterexamples(options, report, files, error)) {
        fprintf(stderr, "doorlock-promises: error: %s\n", error.c_str());
        return 2;
    }
    printReport(stdout, options, report, files);
    fflush(stdout);
    return checkExitStatus(report, false);
}
