/*
 * derived.cpp - the table of derived terms (derived.h), and what each means
 * on a pass: every one is computed from what the person did (the observer of
 * monitors/pass.h: the digits taken, the running entry, whether it matched)
 * and the key the pass took, never from the controllers' own states.
 */
#include "derived.h"

#include "../../src/Defind.h"

#include <string.h>

namespace {

bool digitTaken(const DerivedPass &pass)
{
    return pass.taken >= 0 && pass.taken <= 9;
}

/* The pass took a digit of an entry: in the normal phase, with the locking device closed before it. */
bool entryDigit(const DerivedPass &pass)
{
    return pass.before.normalPhase() && digitTaken(pass) && pass.lockBefore == CLOSED;
}

/* The pass took the fourth digit of an entry; `matching` tells whether all four matched the password. */
bool fourthDigit(const DerivedPass &pass, bool matching)
{
    if (!digitTaken(pass) || !fourthDigitNext(pass.before, pass.lockBefore)) {
        return false;
    }
    const bool all = pass.before.matched && pass.passwordBefore[PASSWORD_DIGITS - 1] == pass.taken;
    return all == matching;
}

bool rightFourth(const DerivedPass &pass)
{
    return fourthDigit(pass, true);
}
bool wrongFourth(const DerivedPass &pass)
{
    return fourthDigit(pass, false);
}
bool passwordSet(const DerivedPass &pass)
{
    return pass.after.normalPhase();
}
bool settingDigit(const DerivedPass &pass)
{
    return !pass.before.normalPhase() && digitTaken(pass);
}
bool entryOpen(const DerivedPass &pass)
{
    return pass.after.normalPhase() && pass.after.entryDigits > 0;
}

/* The terms of the built-in properties (requirements/lock.req). */

/* The pass took the setting digit that the password stores at `position`: the (position + 1)th digit taken. */
bool setsPasswordDigit(const DerivedPass &pass, int position)
{
    return settingDigit(pass) && pass.before.settingDigits == position;
}
bool setsPassword0(const DerivedPass &pass)
{
    return setsPasswordDigit(pass, 0);
}
bool setsPassword1(const DerivedPass &pass)
{
    return setsPasswordDigit(pass, 1);
}
bool setsPassword2(const DerivedPass &pass)
{
    return setsPasswordDigit(pass, 2);
}
bool setsPassword3(const DerivedPass &pass)
{
    return setsPasswordDigit(pass, 3);
}
/* After the pass the password is set and no entry runs: no entry's time-out is pending. */
bool entryIdle(const DerivedPass &pass)
{
    return pass.after.normalPhase() && pass.after.entryDigits == 0;
}

/*
 * The pass read the count -1: a timer it starts is stamped 0 (timerStart)
 * and runs 1 ms longer, once every 2^32 ms. Not what the person did but
 * when: the clock's, never the controllers'.
 */
bool countMinusOne(const DerivedPass &pass)
{
    return pass.countMinusOne;
}

/* Both members are read through DERIVED_TERMS below, which cppcheck does not follow. */
struct DerivedTerm {
    // cppcheck-suppress unusedStructMember
    const char *name;
    // cppcheck-suppress unusedStructMember
    bool (*holds)(const DerivedPass &pass);
};

/* One row per term, as docs/requirements.md lists them. */
const DerivedTerm DERIVED_TERMS[] = {
    {"rightFourth", rightFourth},   /* the pass took the fourth digit of an entry whose four digits matched */
    {"wrongFourth", wrongFourth},   /* the pass took the fourth digit of an entry with a digit that did not */
    {"entryDigit", entryDigit},     /* the pass took a digit of an entry (normal phase, device closed) */
    {"passwordSet", passwordSet},   /* the four setting digits have been taken, this pass or before */
    {"settingDigit", settingDigit}, /* the pass took one of the four setting digits */
    {"entryOpen", entryOpen},       /* after the pass an entry has 1 to 3 digits */
    {"digitTaken", digitTaken},     /* the pass took a digit key (the cover open) */
    /* The terms of the built-in properties (requirements/lock.req). */
    {"setsPassword0", setsPassword0}, /* the pass took the first setting digit, which password[0] stores */
    {"setsPassword1", setsPassword1}, /* the second, which password[1] stores */
    {"setsPassword2", setsPassword2}, /* the third, which password[2] stores */
    {"setsPassword3", setsPassword3}, /* the fourth, which password[3] stores */
    {"entryIdle", entryIdle},         /* after the pass the password is set and no entry runs */
    {"countMinusOne", countMinusOne}, /* the pass read the count -1: a timer it starts runs 1 ms longer */
};
const int DERIVED_TERM_COUNT = static_cast<int>(sizeof DERIVED_TERMS / sizeof DERIVED_TERMS[0]);

} // namespace

int derivedTermCount()
{
    return DERIVED_TERM_COUNT;
}

const char *derivedTermName(int term)
{
    return term >= 0 && term < DERIVED_TERM_COUNT ? DERIVED_TERMS[term].name : nullptr;
}

int derivedTermFind(const char *name)
{
    for (int term = 0; term < DERIVED_TERM_COUNT; term++) {
        if (strcmp(DERIVED_TERMS[term].name, name) == 0) {
            return term;
        }
    }
    return -1;
}

bool derivedTermHolds(int term, const DerivedPass &pass)
{
    return term >= 0 && term < DERIVED_TERM_COUNT && DERIVED_TERMS[term].holds(pass);
}
