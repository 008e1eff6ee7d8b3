/*
 * check_backend.h - the platform services while the checker runs the system.
 *
 * The keyboard answers from a set of marks, one per key, as the system's own
 * key query does: a key is "pressed" when marked, and asking clears its mark.
 * The clock is the search itself: the read at the start of every pass hands
 * over to the boundary function, which records what the previous pass did
 * and loads the next state and keys to explore, so the whole search runs
 * inside the system's real main loop.
 */
#ifndef DOORLOCK_CHECK_BACKEND_H
#define DOORLOCK_CHECK_BACKEND_H

#include <stdint.h>

#include "../sim/scenario.h"

/* Keys are numbered as in scenarios (ScenarioKey): 0-9 the digits, then left, down, up, right. */

/* Called at every clock read: returns the count of the pass about to run. */
void backendSetBoundary(uint32_t (*boundary)());

/* The marks, one bit per key; setting them also forgets which key was taken. */
void backendSetMarks(uint32_t newMarks);
uint32_t backendMarks();

/* The key whose query first answered "pressed" in this pass, or -1. */
int backendTakenKey();

#endif
