/*
 * product.h - property 3, reveals-only-at-fourth, on the product of two
 * runs: pairs of stored states, explored breadth-first from every state
 * paired with itself, with the same key at the same pass in both runs except
 * that a digit may be any digit in each. Each step compares the five outputs
 * of the two states reached and the trace lines of the two passes; a pair
 * stops where either run takes the fourth digit of an entry.
 */
#ifndef DOORLOCK_CHECK_MONITORS_PRODUCT_H
#define DOORLOCK_CHECK_MONITORS_PRODUCT_H

#include "../explore.h"
#include "../result.h"

/* Needs the graph's full edges; pairs receives the number of pairs explored. */
PropertyResult checkRevealsOnlyAtFourth(const Graph &graph, Progress &progress, uint64_t &pairs);

#endif
