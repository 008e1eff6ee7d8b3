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

#include <functional>
#include <string>
#include <vector>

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

/* A state the check runs its passes from: the variables (the count in tick), the entry's observer, the pass's count. */
struct SymmetrySample {
    SharedSnapshot before{};
    uint32_t observer = 0;
    uint32_t count = 0;
};

/* What the check runs on: the samples, the digit values swapped (0 to digits-1), how a sample is named. */
struct SymmetryInput {
    const SystemVars *vars = nullptr;
    int digits = 0;
    std::vector<SymmetrySample> samples;
    std::function<std::string(size_t)> describe; /* "state N (keys from start-up: ...)" */
};

/* Runs the check on the samples (a search's own: the timed one's, timed_symmetry.h); as checkDigitSymmetry. */
SymmetryFigures checkDigitSymmetryOn(const SymmetryInput &in);

/* The states sampled of so many: all of them up to SYMMETRY_SAMPLE, else SYMMETRY_SAMPLE spread evenly. */
std::vector<uint32_t> symmetrySampled(uint64_t states);

#endif
