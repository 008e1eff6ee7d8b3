/*
 * options.h - what a check is asked to do: the command line's settings.
 */
#ifndef DOORLOCK_CHECK_OPTIONS_H
#define DOORLOCK_CHECK_OPTIONS_H

#include "../tables/timing.h"
#include "requirements/requirement.h"

#include <stdint.h>

#include <string>
#include <vector>

/* How keystrokes reach the system for the keystroke-level property. */
enum KeyModel {
    KEYS_NONE,    /* opens-only-by-typed-password not checked */
    KEYS_SAMPLED, /* the system's own key query: marks asked in a fixed order */
    KEYS_QUEUED   /* the shared key queue: one press per pass, in arrival order */
};

/* Spacings from low to high ms, both included. */
struct SpacingRange {
    uint32_t low;
    uint32_t high;
};

/*
 * The digit values searched when --digits is not given: all ten where the
 * search keeps one state per class of digit renamings, two where it keeps
 * every state (chooseDefaultDigits, search.h).
 */
enum { DIGITS_ALL = 10, DIGITS_EVERY_STATE = 2 };

struct CheckOptions {
    int digits = DIGITS_EVERY_STATE; /* digit keys 0 to digits-1; without --digits, as chosen */
    bool digitsGiven = false;        /* --digits was given: no default decides them */
    std::string digitsNamedBy;       /* the requirement naming a digit value that kept the default at two, or empty */
    std::vector<uint32_t> periods{DEFAULT_PERIOD_MS}; /* the spacings a pass may choose */
    std::vector<SpacingRange> spacing; /* --spacing: a pass comes any whole ms of these ranges later (timed.h) */
    uint32_t start = 0;                /* the count of the first pass */
    int keys = KEYS_QUEUED;            /* the key model of opens-only-by-typed-password */
    int burst = 4;                     /* most presses between two passes */
    uint32_t selected = ~0u;           /* the properties to check: bit (number - 1) each */
    std::string outDir = "check-out";
    bool json = false;
    bool strict = false;
    bool progress = false;
    /* --requirements: the requirements read from files, checked besides the built-in properties */
    std::vector<Requirement> requirements;
    bool noBuiltin = false;  /* --no-builtin: the built-in properties are left out (reported skipped) */
    bool promises = false;   /* --promises: lock.req's promises lead the requirements (check_main.cpp) */
    bool noSymmetry = false; /* --no-symmetry: no run-time check that digit values behave alike (symmetry.h) */
};

#endif
