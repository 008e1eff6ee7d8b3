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

#include "state.h"

#include <stdint.h>

#include <vector>

const uint32_t NO_STATE = 0xFFFFFFFFu;

/*
 * The one open-addressing table of the checker, over slots of type Slot
 * (all bits set marks an empty slot). The state store keeps 4-byte indices
 * into its own array (the caller says whether the entry at an index is the
 * one looked for, and gives an index's hash); the pair search keeps its
 * 8-byte keys themselves, so that a probe reads no other memory.
 */
template <class Slot>
class OpenTable {
public:
    static constexpr Slot EMPTY = static_cast<Slot>(~Slot{0});

    OpenTable() : slots_(1u << 16, EMPTY), mask_((1u << 16) - 1)
    {
    }

    /* The slot's value for which same(value) holds, else EMPTY; slot tells where to put a new one. */
    template <class Same>
    Slot find(uint64_t hash, Same same, uint64_t &slot) const
    {
        slot = hash & mask_;
        for (;;) {
            const Slot at = slots_[slot];
            if (at == EMPTY || same(at)) {
                return at;
            }
            slot = (slot + 1) & mask_;
        }
    }

    /* Puts value at the slot find gave; count values in all. Past half full it grows, rehashing with hashOf. */
    template <class HashOf>
    void put(uint64_t slot, Slot value, uint64_t count, HashOf hashOf)
    {
        slots_[slot] = value;
        if (count * 2 <= slots_.size()) {
            return;
        }
        std::vector<Slot> old(slots_.size() * 2, EMPTY);
        old.swap(slots_);
        mask_ = slots_.size() - 1;
        for (const Slot moved : old) {
            if (moved != EMPTY) {
                uint64_t at = hashOf(moved) & mask_;
                while (slots_[at] != EMPTY) {
                    at = (at + 1) & mask_;
                }
                slots_[at] = moved;
            }
        }
    }

    uint64_t bytes() const
    {
        return slots_.capacity() * sizeof(Slot);
    }

private:
    std::vector<Slot> slots_;
    uint64_t mask_;
};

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
