/*
 * canonical.cpp - the canonical form of a state's digit values; see canonical.h.
 */
#include "canonical.h"

#include <algorithm>
#include <string>

namespace {

const uint32_t NONE = 0xFFFFFFFFu;

/* The digit value a value field holds, or -1. */
int valueIn(const PackedState &state, const DigitValueField &field)
{
    // The stored number minus the bias gives the digit: with bias 1, stored 0 (unset) gives -1,
    // stored 8 gives digit 7, and anything past 10 gives -1.
    const int stored = static_cast<int>(stateBitsGet(state, field.offset, field.width));
    const int digit = stored - field.bias;
    return digit >= 0 && digit < DIGIT_VALUES ? digit : -1;
}

/* Which value fields hold a digit value, as bits. */
uint32_t heldValues(const PackedState &state, const DigitLayout &layout)
{
    uint32_t held = 0;
    for (const DigitValueField &field : layout.values) {
        const int digit = valueIn(state, field);
        if (digit >= 0) {
            // One bit per digit value, not per field, so two fields holding the same digit set the
            // same bit.
            held |= 1u << digit;
        }
    }
    return held;
}

/* The digit's bits in the set fields, one bit per field. */
uint32_t bitsOf(const PackedState &state, const DigitLayout &layout, int digit)
{
    uint32_t bits = 0;
    for (size_t i = 0; i < layout.sets.size(); i++) {
        // Bit i of the result is this digit's bit in set field i, so digits with equal results are
        // alike in every set field.
        bits |= stateBitsGet(state, layout.sets[i].offset[digit], 1) << i;
    }
    return bits;
}

} // namespace

DigitLayout registryDigitLayout()
{
    DigitLayout layout;
    for (int v = 0; v < SHARED_VARIABLE_COUNT; v++) {
        // Each shared digit variable becomes a value field with bias 1, in registry order; that
        // order fixes the order of first appearance used by canonicalRenaming.
        if (sharedVariable(v).kind == SHARED_DIGIT) {
            /* Stored as digit + 1 (state.h): 0 is the unset digit. */
            layout.values.push_back({stateFieldOffset(v), stateFieldWidth(v), 1});
        }
    }
    DigitSetField levels{};
    for (int d = 0; d < DIGIT_VALUES; d++) {
        const int level = sharedVariableFind(("num_" + std::to_string(d)).c_str());
        if (level < 0) {
            // Value fields found so far are kept; only the set field is dropped.
            return layout; /* a registry without the digit keys' levels has no set field */
        }
        levels.offset[d] = stateFieldOffset(level);
    }
    layout.sets.push_back(levels);
    return layout;
}

DigitRenaming canonicalRenaming(const PackedState &state, const DigitLayout &layout)
{
    DigitRenaming renaming{};
    uint32_t numbered = 0;
    int next = 0;
    // Values of the value fields are numbered in order of first appearance: fields holding 7, 3, 7
    // and unset give 7→0 and 3→1.
    for (const DigitValueField &field : layout.values) {
        const int digit = valueIn(state, field);
        if (digit >= 0 && (numbered & (1u << digit)) == 0) {
            numbered |= 1u << digit;
            renaming.to[digit] = next++;
        }
    }
    /* The rest by their bits, smallest first; alike bits in any order (here: by value). */
    while (next < DIGIT_VALUES) {
        int best = -1;
        uint32_t bestBits = NONE;
        for (int d = 0; d < DIGIT_VALUES; d++) {
            if ((numbered & (1u << d)) != 0) {
                continue;
            }
            const uint32_t bits = bitsOf(state, layout, d);
            if (best < 0 || bits < bestBits) {
                best = d;
                bestBits = bits;
            }
        }
        numbered |= 1u << best;
        renaming.to[best] = next++;
    }
    return renaming;
}

PackedState renameDigits(const PackedState &state, const DigitLayout &layout, const DigitRenaming &renaming)
{
    PackedState out = state;
    for (const DigitValueField &field : layout.values) {
        const int digit = valueIn(state, field);
        if (digit >= 0) {
            // Values are read from the untouched input state, so a field already rewritten is
            // never renamed twice.
            stateBitsSet(out, field.offset, field.width, static_cast<uint32_t>(renaming.to[digit] + field.bias));
        }
    }
    for (const DigitSetField &set : layout.sets) {
        for (int d = 0; d < DIGIT_VALUES; d++) {
            // The renaming is a permutation, so every target bit is written exactly once, and
            // reading from the input makes the order of writes irrelevant.
            stateBitsSet(out, set.offset[renaming.to[d]], 1, stateBitsGet(state, set.offset[d], 1));
        }
    }
    return out;
}

PackedState canonicalForm(const PackedState &state, const DigitLayout &layout)
{
    return renameDigits(state, layout, canonicalRenaming(state, layout));
}

uint32_t digitKeysToPress(const PackedState &state, const DigitLayout &layout, int digits)
{
    const uint32_t held = heldValues(state, layout);
    uint32_t press = 0;
    uint32_t bitsSeen[DIGIT_VALUES] = {};
    int kinds = 0;
    // Keys past DIGIT_VALUES are ignored. With digits 3, a held 1, and digits 0 and 2 sharing
    // their bits, the keys pressed are 0 and 1.
    for (int d = 0; d < digits && d < DIGIT_VALUES; d++) {
        if ((held & (1u << d)) != 0) {
            press |= 1u << d;
            continue;
        }
        const uint32_t bits = bitsOf(state, layout, d);
        bool seen = false;
        for (int k = 0; k < kinds && !seen; k++) {
            seen = bitsSeen[k] == bits;
        }
        if (!seen) {
            bitsSeen[kinds++] = bits;
            press |= 1u << d;
        }
    }
    return press;
}

uint64_t countDigitClasses(const std::vector<PackedState> &states, const DigitLayout &layout)
{
    std::vector<PackedState> forms;
    forms.reserve(states.size());
    for (const PackedState &state : states) {
        forms.push_back(canonicalForm(state, layout));
    }
    std::sort(forms.begin(), forms.end(), [](const PackedState &a, const PackedState &b) {
        // Forms are ordered by word[0], then word[1], so equal forms sit together and std::unique
        // keeps one of each run.
        return a.word[0] != b.word[0] ? a.word[0] < b.word[0] : a.word[1] < b.word[1];
    });
    return static_cast<uint64_t>(std::unique(forms.begin(), forms.end()) - forms.begin());
}
