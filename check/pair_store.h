/*
 * pair_store.h - the store of the timed pair search: pairs of lock states
 * (by number, the smaller first: a pair and its mirror image are one) with
 * one set of ages (by number, zones.h), in the order found.
 *
 * As in the search's own store, a new set inside a stored set of the same
 * two lock states adds nothing, and a stored set inside a new one is marked
 * covered and is not expanded. Every pair once met is remembered as such,
 * so that meeting it again, the common case, costs one lookup.
 *
 * The sets the pairs use are few, and few of them lie inside another: the
 * store works out once, per set, which of the sets met so far hold it and
 * which it holds. A new pair then asks only whether its two lock states
 * were met with one of those sets, a lookup each, instead of comparing its
 * set with every pair of the two lock states. Past `orderLimit` sets (or
 * `orderLinkLimit` inclusions kept) that work would cost more than it
 * saves, in time or memory: from the first set beyond it on, a
 * new pair is compared with the pairs of its two lock states not covered,
 * kept in a list. Both ways store the same pairs.
 */
#ifndef DOORLOCK_CHECK_PAIR_STORE_H
#define DOORLOCK_CHECK_PAIR_STORE_H

#include "number_map.h"
#include "store.h"
#include "zones.h"

#include <stdint.h>

#include <vector>

struct ZonePair {
    uint32_t first;
    uint32_t second;
    uint32_t zone;
    uint8_t covered;
};

struct MetPair {
    uint32_t first;
    uint32_t second;
    uint32_t zone;
    uint32_t pair; /* MET_EMPTY, MET_INSIDE, or the stored pair's index + MET_STORED */
};

const uint32_t MET_EMPTY = 0;
const uint32_t MET_INSIDE = 1; /* met, and found inside a stored pair */
const uint32_t MET_STORED = 2;

/* Every pair added or found inside a stored one: open addressing, each pair in its slot. */
struct MetPairs {
    std::vector<MetPair> slots;
    uint64_t mask = 0;
    uint64_t count = 0;
};

/* Which of the sets met so far lie inside which, for the sets it has placed. */
struct ZoneOrder {
    std::vector<uint32_t> placeOf;               /* per set number: its place here, NumberMap::NONE when not placed */
    std::vector<uint32_t> zones;                 /* per place: the set's number */
    std::vector<int32_t> boxes;                  /* per place: each clock's largest value and smallest, negated */
    std::vector<std::vector<uint32_t>> wider;    /* per place: the placed sets that hold it (set numbers) */
    std::vector<std::vector<uint32_t>> narrower; /* per place: the placed sets it holds */
    uint64_t links = 0;                          /* the entries of wider and narrower */
};

struct PairStore {
    std::vector<ZonePair> pairs; /* in the order found: the queue */
    MetPairs met;
    ZoneOrder order;
    uint32_t orderLimit = 16384;        /* the most sets placed in the order */
    uint64_t orderLinkLimit = 1u << 22; /* and the most inclusions among them it keeps */
    /*
     * Made when a set is first met past the limit, used from then on: the
     * two lock states -> the latest of their pairs; the others follow by
     * nextLive (per pair: the next of its two lock states, NumberMap::NONE
     * for none), covered ones leaving the list when next walked.
     */
    bool listed = false;
    NumberMap groupOf;
    std::vector<uint32_t> nextLive;
};

/* Asks the memory for the slot the pair would be looked up in first, ahead of pairStoreAdd. */
void pairStorePrefetch(const PairStore &store, uint32_t first, uint32_t second, uint32_t zone);

/* Queues the pair unless a stored set of the same lock states holds its set; true when queued. */
bool pairStoreAdd(PairStore &store, const ZoneIds &zones, uint32_t first, uint32_t second, uint32_t zone);

#endif
