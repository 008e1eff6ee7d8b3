/*
 * report.h - the checker's report: the table (or JSON) on standard output,
 * and each counterexample as a scenario that doorlock-replay runs.
 */
#ifndef DOORLOCK_CHECK_REPORT_H
#define DOORLOCK_CHECK_REPORT_H

#include "options.h"
#include "result.h"

#include <string>

/* The scenario text of a counterexample run. */
std::string counterexampleScenario(const CheckOptions &options, int property, const CounterRun &run, int runNumber,
                                   int runCount);

/*
 * Creates the counterexamples' folder (and those above it), or without
 * create only checks that it is a folder or can be made, or says why not:
 * not a folder, or one that cannot be written in. Called before the search,
 * so that a bad --out is known before the long work.
 */
bool prepareOutFolder(const std::string &path, bool create, std::string &error);

/*
 * Writes every counterexample into options.outDir (created when missing) and
 * records the file names (the requirements' in report.requirementFiles);
 * false with a message when one cannot be written.
 */
bool writeCounterexamples(const CheckOptions &options, CheckReport &report,
                          std::vector<std::string> (&files)[PROPERTY_COUNT], std::string &error);

/*
 * The report as a table, or as JSON: the built-in properties, then the
 * requirements read from files with their file:line and verdicts, and what
 * the digit keys cover (JSON: "digit_premise", with what the digit scan of
 * this checker's build found).
 */
void printReport(FILE *out, const CheckOptions &options, const CheckReport &report,
                 const std::vector<std::string> (&files)[PROPERTY_COUNT]);
void printReportJson(FILE *out, const CheckOptions &options, const CheckReport &report,
                     const std::vector<std::string> (&files)[PROPERTY_COUNT]);

#endif
