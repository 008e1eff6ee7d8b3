/*
 * canonical.h - the digit values of a packed state renamed to a canonical
 * form: one form for every state of a class of renamings.
 *
 * A renaming maps each digit value 0 to 9 to another, one to one. In a
 * packed state the digit values lie in two kinds of field:
 *
 *   a value field  holds one digit value: its stored number minus a bias
 *                  (numbers below the bias are no digit: the unset password
 *                  digit, an empty place); a renaming renames the value;
 *   a set field    holds one bit per digit value (the levels of the ten
 *                  digit keys, a key model's marks); a renaming moves the
 *                  bit of d to the bit of its new value.
 *
 * The canonical renaming numbers the values of the value fields in order of
 * first appearance over the fields' fixed order, then the values no value
 * field holds, ordered by their bits in the set fields (values whose bits
 * are alike too are interchangeable: any order of them gives the same
 * state). Every renaming of a state has the same canonical form, and states
 * of two classes never share one.
 *
 * The digit premise (digit_premise.h, symmetry.h) makes the renaming of a
 * run a run: so two digit keys that no value field holds and whose bits are
 * alike lead from the state to renamings of one another's successors, and a
 * search needs to press one of them only (digitKeysToPress).
 */
#ifndef DOORLOCK_CHECK_CANONICAL_H
#define DOORLOCK_CHECK_CANONICAL_H

#include "state.h"

#include <stdint.h>

#include <vector>

const int DIGIT_VALUES = 10;

struct DigitValueField {
    int offset; /* first bit (stateBitsGet's offset: from bit 0 of the packed state) */
    int width;
    int bias; /* the stored number of digit 0 */
};

struct DigitSetField {
    int offset[DIGIT_VALUES]; /* the bit of each digit value */
};

/* Where a packed state holds digit values. */
struct DigitLayout {
    std::vector<DigitValueField> values;
    std::vector<DigitSetField> sets;
};

/* The registry's fields: its digit variables (password[0..3]) and the levels num_0 to num_9. */
DigitLayout registryDigitLayout();

/* renaming[d] is the new value of digit d; a permutation of 0 to 9. */
struct DigitRenaming {
    int to[DIGIT_VALUES];
};

/* The renaming that takes the state to its canonical form. */
DigitRenaming canonicalRenaming(const PackedState &state, const DigitLayout &layout);

/* The state with every digit value renamed (bits outside the layout's fields stay). */
PackedState renameDigits(const PackedState &state, const DigitLayout &layout, const DigitRenaming &renaming);

/* The canonical form of the state's class. */
PackedState canonicalForm(const PackedState &state, const DigitLayout &layout);

/* How many classes of renamings the states fall into: their canonical forms, each counted once. */
uint64_t countDigitClasses(const std::vector<PackedState> &states, const DigitLayout &layout);

/*
 * The digit keys 0 to digits-1 a search presses from the state, as bits:
 * every value a value field holds, and of the others the smallest of those
 * whose bits in the set fields are alike. A key left out is the renaming of
 * one pressed by a swap that leaves the state as it is.
 */
uint32_t digitKeysToPress(const PackedState &state, const DigitLayout &layout, int digits);

#endif
