/*
 * harness.h - the one way the tools run the door lock: the system's own main
 * loop (KVRNMain's main, built a second time as doorlockMain), run until the
 * backend ends the run.
 *
 * The main loop never returns, so a backend ends a run by calling
 * harnessEnd from inside it (the scripted clock does when its scenario is
 * used up); the loop is left with longjmp, through frames that own nothing,
 * and harnessRunLoop returns the status given. One run at a time.
 */
#ifndef DOORLOCK_HARNESS_H
#define DOORLOCK_HARNESS_H

#include <stdint.h>

#include "scenario.h"

/* The system's main loop, renamed in every program that drives it. */
int doorlockMain();

/* Runs the main loop, from init, until the backend calls harnessEnd; returns its status. */
int harnessRunLoop();

/* Ends the run under way; outside a run, the program is aborted with a message. */
[[noreturn]] void harnessEnd(int status);

/*
 * Runs a parsed scenario (loaded) against the scripted keyboard and clock:
 * 0 when every step ran and every expect held, 1 at the first failed expect
 * (reported on standard error, after standard output is flushed). fileName
 * names the scenario in that report; encoding is TEXT_UTF8 or TEXT_CP949;
 * handler, when not null, is called at every pause with the
 * milliseconds since the first pass. Standard output is not flushed at the end.
 * Defined with the scripted backend (scripted.cpp), which it drives.
 */
int harnessRunScenario(const Scenario &loaded, const char *fileName, int encoding,
                       void (*handler)(uint64_t elapsedMs) = nullptr);

/*
 * The expect that failed in the latest scripted run (status 1): its line
 * (0 when none failed) and what it says, as "expect NAME: wanted X, got Y".
 */
int harnessFailedLine();
const std::string &harnessFailure();

/*
 * Whether a failed expect is reported on standard error as "FILE:LINE:
 * expect ...", the default; a suite of scenarios reports it its own way.
 */
void harnessReportFailures(bool onStandardError);

#endif
