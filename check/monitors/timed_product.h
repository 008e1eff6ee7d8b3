/*
 * timed_product.h - property 3 (reveals-only-at-fourth) on the timed
 * search's states: two runs that press the same keys at the same passes,
 * with the same spacings, except that digits differ, give the same outputs
 * and trace lines until either takes the fourth digit of an entry.
 *
 * A pair is two lock states and one set of ages: the two runs' timers are
 * started and stopped at the same passes, so their ages are the same. The
 * search checks that at every step (a pair whose runs start or stop
 * different timers is reported: the shared set no longer describes it).
 * Pairs start from every stored state paired with itself, with two
 * different digits, at every part of every spacing.
 */
#ifndef DOORLOCK_CHECK_MONITORS_TIMED_PRODUCT_H
#define DOORLOCK_CHECK_MONITORS_TIMED_PRODUCT_H

#include "../progress.h"
#include "../result.h"
#include "../timed_pass.h"
#include "../zones.h"

PropertyResult checkTimedRevealsOnlyAtFourth(const TimedPassContext &context, const ZoneStore &store,
                                             Progress &progress, uint64_t &pairs);

#endif
