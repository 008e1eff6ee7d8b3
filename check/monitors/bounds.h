/*
 * bounds.h - the response properties (6 to 9) from both sides, on one pass,
 * for the timed search (timed.h), where spacings vary: a response never
 * comes before its timer's limit has passed since the timer started, and
 * with no key pressed it comes in the first pass at which the limit has
 * passed; a response that is due runs its timer.
 *
 * The monitor sees the shared variables before and after one pass, the key
 * the pass took, and the age of the response's timer at the pass (the
 * stamp's: the count of the pass minus the stamp) anywhere from lowAge to
 * highAge: a part of a set of ages whose runs agree, or one run's age.
 */
#ifndef DOORLOCK_CHECK_MONITORS_BOUNDS_H
#define DOORLOCK_CHECK_MONITORS_BOUNDS_H

#include "../property_ids.h"
#include "../vars.h"
#include "pass.h"

#include "../../sim/registry.h"

#include <stdint.h>

#include <vector>

/* A response property and its timer. */
struct ResponseBounds {
    int property;
    const char *stamp; /* the registry name of its timer's stamp */
    int32_t limitMs;   /* the system's own limit (Defind.h) */
};

const int RESPONSE_BOUNDS_COUNT = 4;
/* In the order of the stamps in the registry: auto-lock, alarm, entry, backlight. */
extern const ResponseBounds RESPONSE_BOUNDS[RESPONSE_BOUNDS_COUNT];

struct BoundsView {
    const SystemVars &vars;
    const SharedSnapshot &before;
    const SharedSnapshot &after;
    int taken;      /* the key the pass took, -1 for none */
    bool runs;      /* the timer ran before the pass */
    bool runsAfter; /* and after it */
    bool started;   /* the pass started it (again) */
    int32_t lowAge; /* its stamp's age at the pass: from lowAge to highAge */
    int32_t highAge;
    Observer observerBefore; /* what the person had done (monitors/pass.h), before the pass */
    Observer observerAfter;  /* and after it */
};

enum BoundSide {
    BOUND_EARLY,    /* came before the limit had passed: the age is at most limit - 1 */
    BOUND_LATE,     /* had not come when the limit had passed: the age is at least the limit */
    BOUND_NO_TIMER, /* came, or is due, without its timer running: at any age */
    BOUND_RESTARTED /* due, with no key pressed, and its timer started again: later than the start that made it due */
};

struct BoundsVerdict {
    bool applies = false; /* the response was due before the pass */
    bool broken = false;
    int side = BOUND_EARLY;
    const char *expectName = ""; /* the expect that fails after the pass; empty: none can show it */
    int expectValue = 0;
    const char *note = "";
};

BoundsVerdict checkBounds(const ResponseBounds &bounds, const BoundsView &view);

/*
 * The expect that fails in the state when the response has not come: the
 * output as it should be then (an alarm channel off, the lock closed, the
 * light off, the entry ended). False when the state shows the response.
 */
bool responseMissing(int property, const SystemVars &vars, const SharedSnapshot &state, const char *&expectName,
                     int &expectValue);

/* A property that one pass of the timed search broke. */
struct TimedBreak {
    int property;
    int timer; /* the response's timer (RESPONSE_BOUNDS) */
    int side;  /* BoundSide, for a response */
    const char *expectName;
    int expectValue;
    const char *note;
};

/*
 * The bounds of every response on one pass, for both searches (the timed
 * one from a part's ages, the explicit one from a state's): stamps are the
 * registry indices of RESPONSE_BOUNDS' stamps; running tells which timers
 * ran before the pass (bit per timer), started which ones the pass started
 * (again), low and high their ages at it. Adds to checked where each
 * applied, appends what broke.
 */
void checkResponseBounds(const SystemVars &vars, const int *stamps, const SharedSnapshot &before,
                         const Observer &observerBefore, int taken, const SharedSnapshot &after,
                         const Observer &observerAfter, uint32_t running, uint32_t started, const int32_t *low,
                         const int32_t *high, uint64_t *checked, std::vector<TimedBreak> &broken);

/* The timers (bit per timer) whose stamps a pass set to its own start, from real stamps before and after it. */
uint32_t timersStarted(const int *stamps, const SharedSnapshot &before, const SharedSnapshot &after);

/*
 * The bounds of every response on one pass of the timed search, with the
 * entry observer's bit before it (ghost) and the timers' ages low to high:
 * adds to checked where each applied, appends what broke, returns the entry
 * observer's bit after.
 */
uint32_t checkTimedPass(const SystemVars &vars, const int *stamps, const SharedSnapshot &before, uint32_t ghost,
                        int taken, const SharedSnapshot &after, uint32_t running, uint32_t started, const int32_t *low,
                        const int32_t *high, uint64_t *checked, std::vector<TimedBreak> &broken);

#endif
