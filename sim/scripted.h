/*
 * scripted.h - the scripted platform backend: a keyboard and a virtual clock
 * driven by a scenario, for doorlock-replay and the tests.
 *
 * The system's own main loop runs unchanged against it: every time the loop
 * reads the clock for a new pass, the scenario's steps run up to the next
 * pass. When the steps are used up, or an expect fails, the run ends
 * through the harness (harness.h), which is how programs run a scenario.
 */
#ifndef DOORLOCK_SCRIPTED_H
#define DOORLOCK_SCRIPTED_H

#include "scenario.h"

/*
 * Arms the backend with a parsed scenario. fileName names it in expect
 * failures; encoding is TEXT_UTF8 or TEXT_CP949. The scenario must outlive
 * the run.
 */
void scriptLoad(const Scenario *loaded, const char *fileName, int encoding);

/*
 * Called after every pass, at its pause, with the milliseconds since the first
 * pass (which never go back, across the count's wrap). Null for none.
 */
void scriptSetPassHandler(void (*handler)(uint64_t elapsedMs));

#endif
