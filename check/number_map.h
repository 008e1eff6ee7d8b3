/*
 * number_map.h - a map from 64-bit keys to 32-bit numbers: the checker's
 * open table (open_table.h) with each key beside its number, so that a
 * lookup reads one place of memory. The searches' small tables of what they
 * worked out once.
 */
#ifndef DOORLOCK_CHECK_NUMBER_MAP_H
#define DOORLOCK_CHECK_NUMBER_MAP_H

#include "open_table.h"

#include <stdint.h>

/* A key beside its number. */
struct NumberSlot {
    uint64_t key;
    uint32_t value;
};

/* Empty: the key with every bit set, which no key may be. */
template <>
constexpr NumberSlot emptySlot<NumberSlot>()
{
    return NumberSlot{~0ull, 0};
}

template <>
inline bool slotEmpty<NumberSlot>(const NumberSlot &slot)
{
    return slot.key == ~0ull;
}

class NumberMap {
public:
    static constexpr uint64_t EMPTY = ~0ull; /* no key may be this */
    static constexpr uint32_t NONE = ~0u;

    NumberMap() : table_(12)
    {
    }

    /* The number kept for the key, or NONE. */
    uint32_t find(uint64_t wanted) const
    {
        uint64_t slot = 0;
        const NumberSlot found = table_.find(
            mix(wanted), [wanted](const NumberSlot &at) { return at.key == wanted; }, slot);
        return slotEmpty(found) ? NONE : found.value;
    }

    /* Where the number kept for the key is, to change it; null when none is. */
    uint32_t *valueOf(uint64_t wanted)
    {
        uint64_t slot = 0;
        const NumberSlot found = table_.find(
            mix(wanted), [wanted](const NumberSlot &at) { return at.key == wanted; }, slot);
        return slotEmpty(found) ? nullptr : &table_.slotAt(slot).value;
    }

    /* The place find will first read for the key, to fetch ahead. */
    const void *placeOf(uint64_t wanted) const
    {
        return table_.placeOf(mix(wanted));
    }

    /* Keeps the number for a key find did not have. Past half full the table doubles. */
    void put(uint64_t wanted, uint32_t value)
    {
        uint64_t slot = 0;
        table_.find(
            mix(wanted), [](const NumberSlot &) { return false; }, slot);
        table_.put(slot, NumberSlot{wanted, value}, ++count_, [](const NumberSlot &moved) { return mix(moved.key); });
    }

    /* How many keys it keeps. */
    uint64_t size() const
    {
        return count_;
    }

    uint64_t bytes() const
    {
        return table_.bytes();
    }

private:
    static uint64_t mix(uint64_t x)
    {
        x ^= x >> 33;
        x *= 0xFF51AFD7ED558CCDull;
        x ^= x >> 33;
        return x;
    }

    OpenTable<NumberSlot> table_;
    uint64_t count_ = 0;
};

#endif
