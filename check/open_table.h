/*
 * open_table.h - the checker's one hash table: open addressing with linear
 * probing, doubled past half full.
 */
#ifndef DOORLOCK_CHECK_OPEN_TABLE_H
#define DOORLOCK_CHECK_OPEN_TABLE_H

#include <stddef.h>
#include <stdint.h>

#include <vector>

/* The empty slot: an integer with every bit set; a slot of another type says its own (number_map.h). */
template <class Slot>
constexpr Slot emptySlot()
{
    return static_cast<Slot>(~Slot{0});
}

template <class Slot>
bool slotEmpty(const Slot &slot)
{
    return slot == emptySlot<Slot>();
}

/*
 * The one open-addressing table of the checker, over slots of type Slot
 * (emptySlot marks an empty one). The state store and the pair search keep
 * 4-byte indices into their own arrays (the caller says whether the entry
 * at an index is the one looked for, and gives an index's hash); the pair
 * search's short walk to an output keeps its 8-byte keys themselves, and a
 * NumberMap (number_map.h) each key beside its number, so that a probe
 * reads no other memory.
 */
template <class Slot>
class OpenTable {
public:
    static constexpr Slot EMPTY = emptySlot<Slot>();

    OpenTable() : OpenTable(16)
    {
    }

    /* 2^bits slots to begin with. */
    explicit OpenTable(int bits) : slots_(size_t{1} << bits, EMPTY), mask_((uint64_t{1} << bits) - 1)
    {
    }

    /* The slot's value for which same(value) holds, else EMPTY; slot tells where to put a new one. */
    template <class Same>
    Slot find(uint64_t hash, Same same, uint64_t &slot) const
    {
        slot = hash & mask_;
        for (;;) {
            const Slot at = slots_[slot];
            if (slotEmpty(at) || same(at)) {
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
        for (const Slot &moved : old) {
            if (!slotEmpty(moved)) {
                uint64_t at = hashOf(moved) & mask_;
                while (!slotEmpty(slots_[at])) {
                    at = (at + 1) & mask_;
                }
                slots_[at] = moved;
            }
        }
    }

    /* The slot find gave, to change its value in place. */
    Slot &slotAt(uint64_t slot)
    {
        return slots_[slot];
    }

    /* The place find will first read for the hash, to fetch ahead. */
    const Slot *placeOf(uint64_t hash) const
    {
        return &slots_[hash & mask_];
    }

    uint64_t bytes() const
    {
        return slots_.capacity() * sizeof(Slot);
    }

private:
    std::vector<Slot> slots_;
    uint64_t mask_;
};

#endif
