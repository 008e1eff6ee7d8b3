/*
 * pair_store.h - the store of the timed pair search: pairs of lock states
 * (by number, the smaller first: a pair and its mirror image are one) with
 * one set of ages (by number, zones.h), in the order found.
 *
 * As in the search's own store, a new set inside a stored set of the same
 * two lock states adds nothing, and a stored set inside a new one is marked
 * covered and is not expanded. The sets are few and kept once each
 * (zones.h), so comparing them reads memory that is at hand. Every pair once met is remembered as such,
 * so that meeting it again, the common case, costs one lookup.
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
    uint32_t nextLive; /* the next pair of its group not covered, NumberMap::NONE for none */
    uint8_t covered;
};

struct MetPair {
    uint32_t first;
    uint32_t second;
    uint32_t zone;
    uint32_t used;
};

/* Every pair added or found inside a stored one: open addressing, each pair in its slot. */
struct MetPairs {
    std::vector<MetPair> slots;
    uint64_t mask = 0;
    uint64_t count = 0;
};

struct PairStore {
    std::vector<ZonePair> pairs; /* in the order found: the queue */
    MetPairs met;
    /* The two lock states -> the latest of their pairs not covered; the others follow by nextLive. */
    NumberMap groupOf;
};

/* Queues the pair unless a stored set of the same lock states holds its set; true when queued. */
bool pairStoreAdd(PairStore &store, const ZoneIds &zones, uint32_t first, uint32_t second, uint32_t zone);

/* Asks the processor to fetch where pairStoreAdd will first look for the pair and its group. */
void pairStorePrefetch(const PairStore &store, uint32_t first, uint32_t second, uint32_t zone);

#endif
