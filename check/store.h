/*
 * store.h - the seen-state store: packed states in the order found, and the
 * one open-addressing table of indices that finds a state (or a pair of
 * states) again.
 *
 * The breadth-first queue is a cursor over the store, and each state keeps
 * the state it was first reached from and how, so the path back to start-up
 * is a shortest counterexample (trace.h).
 */
#ifndef DOORLOCK_CHECK_STORE_H
#define DOORLOCK_CHECK_STORE_H

#include "open_table.h"
#include "state.h"

#include <stdint.h>

#include <vector>

const uint32_t NO_STATE = 0xFFFFFFFFu;

typedef OpenTable<uint32_t> IndexTable;

/* States in the order found. */
struct Store {
    std::vector<PackedState> states;
    std::vector<uint32_t> count;  /* the count of the pass that left the state */
    std::vector<uint32_t> parent; /* the state it was first reached from */
    std::vector<uint32_t> via;    /* how: the search's own code of the action */
    IndexTable table;
};

/* The index of the state, added when new (added tells which). */
uint32_t storeInsert(Store &store, const PackedState &state, uint32_t stateCount, uint32_t from, uint32_t how,
                     bool &added);

/* The memory of the store: states, counts, parents, actions and table. */
uint64_t storeBytes(const Store &store);

/* The actions from start-up (state 0) to a state, in order. */
std::vector<uint32_t> storePathTo(const Store &store, uint32_t state);

#endif
