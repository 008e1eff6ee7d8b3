/*
 * derived.cpp - the table of derived terms (derived.h).
 */
#include "derived.h"

#include <string.h>

namespace {

/* One row per term; what each means is decided where the observer evaluates props. */
const char *const DERIVED_TERMS[] = {nullptr};
const int DERIVED_TERM_COUNT = 0;

} // namespace

int derivedTermCount()
{
    return DERIVED_TERM_COUNT;
}

const char *derivedTermName(int term)
{
    return term >= 0 && term < DERIVED_TERM_COUNT ? DERIVED_TERMS[term] : nullptr;
}

int derivedTermFind(const char *name)
{
    for (int term = 0; term < DERIVED_TERM_COUNT; term++) {
        if (strcmp(DERIVED_TERMS[term], name) == 0) {
            return term;
        }
    }
    return -1;
}
