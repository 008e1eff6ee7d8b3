/*
 * pass_cache.h - what a pass did, kept per lock state and per what the pass
 * can see of the timers, so that the timed searches run the real pass once
 * for each and not once per set of ages.
 *
 * The system reads time only through its limit tests (the premise of the
 * timed search), so a pass from a lock state with a key does the same at
 * every ages that give its limit tests the same outcomes. The key of an
 * entry is the lock state and a code the search makes of the key pressed,
 * the outcomes, and what else of the ages it lets matter (which running
 * timers are at age 0, where a restarted timer keeps its stamp).
 */
#ifndef DOORLOCK_CHECK_PASS_CACHE_H
#define DOORLOCK_CHECK_PASS_CACHE_H

#include "state.h"
#include "store.h"

#include <stdint.h>

#include <vector>

template <class Value>
class PassCache {
public:
    /* The value kept for (q, code), or null. */
    const Value *find(const PackedState &q, uint32_t code) const
    {
        uint64_t slot = 0;
        const uint32_t at = lookup(q, code, slot);
        return at == IndexTable::EMPTY ? nullptr : &values_[at];
    }

    /* Keeps the value for (q, code), which find did not have. */
    void add(const PackedState &q, uint32_t code, const Value &value)
    {
        uint64_t slot = 0;
        lookup(q, code, slot);
        keys_.push_back({q, code});
        values_.push_back(value);
        table_.put(slot, static_cast<uint32_t>(values_.size() - 1), values_.size(),
                   [this](uint32_t at) { return hashOf(keys_[at].q, keys_[at].code); });
    }

    uint64_t size() const
    {
        return values_.size();
    }

    uint64_t bytes() const
    {
        return keys_.capacity() * sizeof(Key) + values_.capacity() * sizeof(Value) + table_.bytes();
    }

private:
    struct Key {
        PackedState q;
        uint32_t code;
    };

    static uint64_t hashOf(const PackedState &q, uint32_t code)
    {
        uint64_t h = stateHash(q) ^ code;
        h ^= h >> 31;
        h *= 0x9E3779B97F4A7C15ull;
        h ^= h >> 29;
        return h;
    }

    uint32_t lookup(const PackedState &q, uint32_t code, uint64_t &slot) const
    {
        return table_.find(
            hashOf(q, code), [&](uint32_t at) { return keys_[at].code == code && keys_[at].q == q; }, slot);
    }

    std::vector<Key> keys_;
    std::vector<Value> values_;
    IndexTable table_;
};

#endif
