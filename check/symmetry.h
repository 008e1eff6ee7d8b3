/*
 * symmetry.h - the digit premise checked at run time: renaming digit values
 * maps passes to passes.
 *
 * A renaming swaps two digit values a and b: in a state, every password
 * digit that is a becomes b and the other way round (an unset digit, -1,
 * stays), and the levels of the digit keys a and b change places; in an
 * action, the digit key a becomes b. The premise says that from the renamed
 * state the renamed action leaves the renamed state: the same state up to
 * the renaming, the same observer of the entry, the same trace lines.
 *
 * After the explicit search, for a sample of its stored states (every state
 * when there are at most SYMMETRY_SAMPLE, else SYMMETRY_SAMPLE of them
 * evenly spread over the order found: state k * states / SYMMETRY_SAMPLE),
 * every swap of two of the searched digit values (the swaps generate every
 * renaming) and every key of the search (none, the searched digits, the four
 * arrows) at the first listed period, the real pass is run on the state and
 * on its renaming, and the two outcomes are compared. The first difference
 * stops the check (CheckFault: status 2), naming the state (its keys from
 * start-up), the swap, the key and the variable that differs.
 *
 * This is a check on a sample, not a proof; the scan of the sources in the
 * checker's build (digit_premise.h) is the argument for every state.
 */
#ifndef DOORLOCK_CHECK_SYMMETRY_H
#define DOORLOCK_CHECK_SYMMETRY_H

#include "explore.h"

#include <stdint.h>

/* At most this many stored states are sampled. */
const uint32_t SYMMETRY_SAMPLE = 256;

/* What the check ran: 0 states when there was no swap to try (one digit value). */
struct SymmetryFigures {
    uint32_t states = 0;
    int swaps = 0;
    uint64_t passes = 0;
};

/* Runs the check on the searched graph; a difference stops the check (checkFault). */
SymmetryFigures checkDigitSymmetry(const Graph &graph);

#endif
