/*
 * search.h - a whole check: every state the lock reaches from start-up,
 * explored through the system's own main loop, and every selected property
 * decided on it by its monitor (properties.h). What a check finds, whichever
 * search found it, is a CheckReport: the report (report.h) prints it and
 * writes its counterexamples.
 */
#ifndef DOORLOCK_CHECK_SEARCH_H
#define DOORLOCK_CHECK_SEARCH_H

#include "options.h"
#include "result.h"

#include <string>

/*
 * Sets options.digits when --digits was not given: all ten where the search
 * keeps one state per class of digit renamings, two where it keeps every
 * state: under --keys sampled and --no-symmetry, and where a requirement the
 * search decides names a digit value of the ten (its name then goes to
 * options.digitsNamedBy), as every state of ten digit values is beyond
 * memory. Needs the requirements read and selected; false with a message
 * when lock.req is refused.
 */
bool chooseDefaultDigits(CheckOptions &options, std::string &error);

/* Runs the whole check; a fault that stops it (CheckFault) is left in report.error. */
void runCheck(const CheckOptions &options, CheckReport &report);

/* The property's verdict counts against the exit status. */
bool propertyFails(const CheckReport &report, int property, bool strict);

/* The exit status of a finished check: 1 a property or requirement violated, 4 one not checked, else 0. */
int checkExitStatus(const CheckReport &report, bool strict);

#endif
