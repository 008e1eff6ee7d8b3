/*
 * pass.h - the monitors decided on every pass (properties 1, 4, 5 and 10),
 * and the observer of an entry that property 1 relies on.
 *
 * A pass monitor sees the shared variables before and after one pass and
 * the key the pass took; it returns its verdict on that pass. Any search
 * that runs passes can call them: the search keeps the first violation and
 * the counts (explore.h).
 */
#ifndef DOORLOCK_CHECK_MONITORS_PASS_H
#define DOORLOCK_CHECK_MONITORS_PASS_H

#include "../properties.h"
#include "../vars.h"

#include "../../sim/registry.h"

struct PassView {
    const SystemVars &vars;
    const SharedSnapshot &before;
    const SharedSnapshot &after;
    int taken;        /* the key the pass took (scenario numbering), -1 for none */
    bool rightFourth; /* the pass took the fourth digit of an entry whose digits all matched */
};

struct PassVerdict {
    bool applies = false; /* the property speaks of this pass */
    bool broken = false;
    const char *expectName = ""; /* the expect that shows the break after the pass */
    int expectValue = 0;
    const char *note = "";
};

PassVerdict opensOnlyByRight(const PassView &view);
PassVerdict passwordFixed(const PassView &view);
PassVerdict lockAgrees(const PassView &view);
PassVerdict keyAlwaysOpens(const PassView &view);

/*
 * The observer of an entry: whether every digit compared so far in the
 * running entry matched the password at its position, for the state after
 * the pass (ghost is the bit before it). It is kept apart from the password
 * controller's own state, so that a controller that compares the wrong digit
 * cannot vouch for itself. It is 0 whenever no entry runs, so with a correct
 * controller it adds no state. rightFourth tells whether the pass took the
 * fourth digit of an entry whose digits all matched.
 */
uint32_t observeEntry(const SystemVars &vars, const SharedSnapshot &before, uint32_t ghost, int taken,
                      const SharedSnapshot &after, bool &rightFourth);

#endif
