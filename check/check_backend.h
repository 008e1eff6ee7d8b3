/*
 * check_backend.h - the platform services while the checker runs the system.
 *
 * The keyboard answers from a set of marks, one per key, as the system's own
 * key query does: a key is "pressed" when marked, and asking clears its mark.
 * The system calls these services as free functions, so the marks and the
 * boundary of the search under way are the backend's own variables.
 * The clock is the search itself: the read at the start of every pass hands
 * over to the boundary function, which records what the previous pass did
 * and loads the next state and keys to explore, so the whole search runs
 * inside the system's real main loop.
 */
#ifndef DOORLOCK_CHECK_BACKEND_H
#define DOORLOCK_CHECK_BACKEND_H

#include <stdint.h>

#include <stdexcept>
#include <string>

#include "../sim/scenario.h"

/* Keys are numbered as in scenarios (ScenarioKey): 0-9 the digits, then left, down, up, right. */

/* Called at every clock read with the search under way: returns the count of the pass about to run. */
typedef uint32_t (*PassBoundary)(void *search);

/*
 * Runs the system's main loop with the search's boundary at every clock read,
 * until the boundary ends it (harnessEnd). What the system writes through the
 * C library's own functions (putchar is an inline putc on stdout) goes to the
 * null device meanwhile; puts and printf are the trace sink's. A checkFault
 * raised in the run is thrown from here once the loop is left.
 */
void backendRunLoop(PassBoundary boundary, void *search);

/*
 * A fault that stops the check (the system did what the search cannot
 * follow). runCheck catches it into CheckReport::error, which the program
 * reports as an error with status 2.
 */
class CheckFault : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/*
 * Stops the check with the message: the CheckFault is thrown. Raised by the
 * search's boundary inside a run of the main loop, it is caught at the clock
 * read that called the boundary, which ends the run (harnessEnd), so that
 * backendRunLoop returns and then throws it again with standard output
 * restored; outside a run it reaches the caller at once.
 */
[[noreturn]] void checkFault(const std::string &message);

/* The marks, one bit per key; setting them also forgets which key was taken. */
void backendSetMarks(uint32_t newMarks);
uint32_t backendMarks();

/* The key whose query first answered "pressed" in this pass, or -1. */
int backendTakenKey();

#endif
