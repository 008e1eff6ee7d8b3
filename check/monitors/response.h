/*
 * response.h - the response monitors (properties 6 to 9): with no key
 * pressed, something the lock started ends within its timer's limit.
 *
 * The limits are the system's own (Defind.h); the bound in passes is
 * responsePasses's, from that one place.
 */
#ifndef DOORLOCK_CHECK_MONITORS_RESPONSE_H
#define DOORLOCK_CHECK_MONITORS_RESPONSE_H

#include "../explore.h"
#include "../result.h"

struct ResponseMonitor {
    int limitMs;     /* the timer's limit, from the system's constants */
    int extraPasses; /* passes before the timer starts */
    bool (*applies)(const SystemVars &vars, const PackedView &state);
    bool (*done)(const SystemVars &vars, const PackedView &state);
    /* The expect that fails at the end of a counterexample, read from the state it ends in. */
    void (*expect)(const SystemVars &vars, const PackedView &end, CounterRun &run);
    /* More passes allowed from a state (a narrowing of the bound), or null. */
    int32_t (*widen)(const SystemVars &vars, const PackedView &state, uint32_t period, bool passAtMinusOne);
    const char *note;
};

extern const ResponseMonitor ALARMS_END;
extern const ResponseMonitor ENTRY_TIMES_OUT;
extern const ResponseMonitor AUTO_LOCKS;
extern const ResponseMonitor BACKLIGHT_DIMS;

/*
 * The passes of `period` ms that a timer of limitMs needs to run out, rounded
 * up. A timer started on a pass that reads the count -1 is stamped 0, as if
 * started 1 ms later (timerStart): when such a pass ran, the limit is 1 ms longer.
 */
int32_t responsePasses(int limitMs, uint32_t period, bool passAtMinusOne);

/* From each state where it applies, following the idle passes at each period: the verdict. */
PropertyResult checkResponse(const Graph &graph, const ResponseMonitor &monitor);

#endif
