/*
 * number_map.h - a map from 64-bit keys to 32-bit numbers: open
 * addressing, each key beside its number, so that a lookup reads one place
 * of memory. The searches' small tables of what they worked out once.
 */
#ifndef DOORLOCK_CHECK_NUMBER_MAP_H
#define DOORLOCK_CHECK_NUMBER_MAP_H

#include <stdint.h>

#include <vector>

class NumberMap {
public:
    static constexpr uint64_t EMPTY = ~0ull; /* no key may be this */
    static constexpr uint32_t NONE = ~0u;

    NumberMap() : slots_(1u << 12, Slot{EMPTY, 0}), mask_((1u << 12) - 1)
    {
    }

    /* The number kept for the key, or NONE. */
    uint32_t find(uint64_t wanted) const
    {
        for (uint64_t at = mix(wanted) & mask_;; at = (at + 1) & mask_) {
            if (slots_[at].key == wanted) {
                return slots_[at].value;
            }
            if (slots_[at].key == EMPTY) {
                return NONE;
            }
        }
    }

    /* Where the number kept for the key is, to change it; null when none is. */
    uint32_t *valueOf(uint64_t wanted)
    {
        for (uint64_t slot = mix(wanted) & mask_;; slot = (slot + 1) & mask_) {
            if (slots_[slot].key == wanted) {
                return &slots_[slot].value;
            }
            if (slots_[slot].key == EMPTY) {
                return nullptr;
            }
        }
    }

    /* The place find will first read for the key, to fetch ahead. */
    const void *placeOf(uint64_t wanted) const
    {
        return &slots_[mix(wanted) & mask_];
    }

    /* Keeps the number for a key find did not have. Past half full the table doubles. */
    void put(uint64_t wanted, uint32_t value)
    {
        place(slots_, mask_, Slot{wanted, value});
        if (++count_ * 2 <= slots_.size()) {
            return;
        }
        std::vector<Slot> old(slots_.size() * 2, Slot{EMPTY, 0});
        old.swap(slots_);
        mask_ = slots_.size() - 1;
        for (const Slot &moved : old) {
            if (moved.key != EMPTY) {
                place(slots_, mask_, moved);
            }
        }
    }

    uint64_t bytes() const
    {
        return slots_.capacity() * sizeof(Slot);
    }

private:
    struct Slot {
        uint64_t key;
        uint32_t value;
    };

    static uint64_t mix(uint64_t x)
    {
        x ^= x >> 33;
        x *= 0xFF51AFD7ED558CCDull;
        x ^= x >> 33;
        return x;
    }

    static void place(std::vector<Slot> &slots, uint64_t mask, const Slot &slot)
    {
        uint64_t at = mix(slot.key) & mask;
        while (slots[at].key != EMPTY) {
            at = (at + 1) & mask;
        }
        slots[at] = slot;
    }

    std::vector<Slot> slots_;
    uint64_t mask_;
    uint64_t count_ = 0;
};

#endif
