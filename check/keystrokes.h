/*
 * keystrokes.h - property 2, opens-only-by-typed-password, under each key
 * model: how the keys a person types reach the system.
 *
 * queued: the terminal and web backends give the system the presses one per
 * pass in arrival order through the shared key queue; once the real queue
 * code is shown to keep the order (queue_order.h), the system takes the codes
 * of single presses, which the input-code search covers, and the property is
 * opens-only-by-right's.
 *
 * sampled: the system's own key query. A breadth-first search of its own adds
 * the key marks and the digit keystrokes in typed order to the state: between
 * two passes any set of keys not yet marked may be tapped, the digits among
 * them in any order (at most --burst keys); the key query then takes the
 * first marked key in its polling order, and the others keep their marks. It
 * stops at the first counterexample.
 *
 * Beside it, under sampled, no typed key is dropped: a pass clears the mark
 * of the key it took and of no other. Every pass the keystroke search runs
 * is checked, up to its first finding (the reorder, on the real lock).
 */
#ifndef DOORLOCK_CHECK_KEYSTROKES_H
#define DOORLOCK_CHECK_KEYSTROKES_H

#include "explore.h"
#include "result.h"

struct KeystrokeCounts {
    uint64_t states = 0;
    uint64_t transitions = 0;
};

/*
 * The verdict under the queued model. opensOnlyByRight is property 1's
 * verdict and first its first violation on the graph: when that pass is a
 * keypad opening whose last four typed digits are not the password, its run
 * (one key per pass, as the queue delivers them) is this property's
 * counterexample too.
 */
PropertyResult checkQueued(const Graph &graph, const PropertyResult &opensOnlyByRight,
                           const PassFindings::First &first);

/*
 * A keypad opening of the input-code graph (property 1's first violation)
 * whose last four typed digits, one key a pass, are not the password: its run.
 */
bool keypadOpeningRun(const Graph &graph, const PassFindings::First &first, CounterRun &run);

/*
 * The verdict under the sampled model; the graph gives the options and the
 * variables, not its states. The search stops at the first keypad opening
 * whose typed order is not the password: the known limit when the lock took
 * a right entry (the key query reordered the typing), else a violation. The
 * key query hands the system one code per pass, so a run that opens to an
 * entry the lock did not take as right is a run of input codes: property 1
 * finds it. newWay, when not null, is that run: the verdict is then
 * VIOLATED whatever the search met first. A key dropped is VIOLATED too,
 * with a run that ends where it was dropped and no expect.
 */
PropertyResult checkSampled(const Graph &graph, Progress &progress, KeystrokeCounts &counts, const CounterRun *newWay);

#endif
