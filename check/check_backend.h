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

/* Keys are numbered as in scenarios: 0-9 the digits, 10 left, 11 down, 12 up, 13 right. */
const int CHECK_KEY_LEFT = 10;
const int CHECK_KEY_DOWN = 11;
const int CHECK_KEY_UP = 12;
const int CHECK_KEY_RIGHT = 13;
const int CHECK_KEY_COUNT = 14;

/* Called at every clock read: returns the count of the pass about to run. */
void backendSetBoundary(uint32_t (*boundary)());

/* The marks, one bit per key; setting them also forgets which key was taken. */
void backendSetMarks(uint32_t newMarks);
uint32_t backendMarks();

/* The key whose query first answered "pressed" in this pass, or -1. */
int backendTakenKey();

#endif
