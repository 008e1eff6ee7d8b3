/*
 * limits.h - the limits of a scenario as input, so that no input, however
 * long, takes more than a bounded amount of memory or floods a terminal.
 * The reader of scenario files and the web page (through the wasm module)
 * hold a scenario to the same limits.
 *
 * Header only, constant data.
 */
#ifndef DOORLOCK_TABLES_LIMITS_H
#define DOORLOCK_TABLES_LIMITS_H

#include <stddef.h>

/* The bytes of a whole scenario file. */
const size_t SCENARIO_SIZE_MAX = 16u * 1024 * 1024;

/* The bytes of one line of a scenario, its line end not counted. */
const size_t SCENARIO_LINE_MAX = 4096;

/* The digits of one `type` word. */
const int SCENARIO_TYPE_MAX = 64;

/* A word quoted in an error message shows at most this many of its bytes, then "...". */
const size_t SCENARIO_WORD_SHOWN = 80;

#endif
