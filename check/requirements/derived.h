/*
 * derived.h - the derived terms a requirement may name where no shared
 * variable says what it needs ("the entry matched the password"): each
 * computed from what the person did, never from the state the system keeps
 * for itself, defined once in derived.cpp's table and documented in
 * docs/requirements.md. A term's number is its row in that table
 * (PropNode::value of a PROP_DERIVED node).
 */
#ifndef DOORLOCK_CHECK_REQUIREMENTS_DERIVED_H
#define DOORLOCK_CHECK_REQUIREMENTS_DERIVED_H

#include "../monitors/pass.h"

/* How many derived terms there are. */
int derivedTermCount();

/* The name of term number `term`, as a requirement writes it. */
const char *derivedTermName(int term);

/* The number of the term so named, or -1. */
int derivedTermFind(const char *name);

/* What a derived term reads of one pass: what the person had done before it and after it, and the key. */
struct DerivedPass {
    Observer before, after;              /* the observer (monitors/pass.h) before and after the pass */
    int taken;                           /* the key the pass took (a row of KEY_TABLE), -1 for none */
    int lockBefore;                      /* the locking device before the pass */
    int passwordBefore[PASSWORD_DIGITS]; /* the stored digits before the pass (fixed once set: password-fixed) */
    bool countMinusOne;                  /* the pass read the count 4294967295 (-1), as the search ran it */
};

/* Whether term number `term` holds on the pass. */
bool derivedTermHolds(int term, const DerivedPass &pass);

#endif
