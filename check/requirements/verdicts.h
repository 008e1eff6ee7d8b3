/*
 * verdicts.h - the verdicts of the requirements read from files, for the
 * report: the one place where the check hands them over.
 */
#ifndef DOORLOCK_CHECK_REQUIREMENTS_VERDICTS_H
#define DOORLOCK_CHECK_REQUIREMENTS_VERDICTS_H

#include "../search.h"

#include <vector>

/*
 * One result per requirement of options.requirements, in their order. A
 * requirement that --property left out is skipped; every other one is, for
 * now, not checked: nothing decides a requirement read from a file yet, and
 * an undecided requirement never passes as holding (exit status 4).
 */
void requirementVerdicts(const CheckOptions &options, const CheckReport &report, std::vector<PropertyResult> &results);

#endif
