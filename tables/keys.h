/*
 * keys.h - the fourteen keys of the lock, once for every program: the
 * scenario format, the session recorder, the scripted keyboard, the checker
 * and the web page (through the wasm module) all read this table.
 *
 * The table is in poll order: the order in which the system asks about the
 * keys on every pass (digits 0 to 9, left, down, up, right), so that of two
 * keys pressed since the last pass the earlier row is the one taken. A key's
 * row number is also its number in a scenario (a bit of ScenarioStep::keys)
 * and in the checker's states.
 *
 * Constant data (tables/keys.cpp, which takes the codes from the system):
 * no allocation, no exceptions; safe in a signal handler.
 */
#ifndef DOORLOCK_TABLES_KEYS_H
#define DOORLOCK_TABLES_KEYS_H

/* The keys' row numbers. */
enum ScenarioKey {
    SCENARIO_KEY_0 = 0, /* 0 to 9: the digit keys */
    SCENARIO_KEY_LEFT = 10,
    SCENARIO_KEY_DOWN = 11,
    SCENARIO_KEY_UP = 12,
    SCENARIO_KEY_RIGHT = 13,
    SCENARIO_KEY_COUNT = 14
};

struct KeyFact {
    const char *name;      /* in a scenario and a session record: "0" to "9", "left", ... */
    int code;              /* the virtual-key code the system polls */
    const char *pageKey;   /* the browser's KeyboardEvent.code of the key on a PC keyboard */
    const char *pageGlyph; /* what the page's on-screen key shows, in UTF-8 */
    const char *part;      /* what the key stands for on the lock, "" for a digit */
};

static_assert(SCENARIO_KEY_COUNT <= 16, "a scenario step holds its keys in 16 bits");

/* The keys in poll order, one row each (tables/keys.cpp). */
extern const KeyFact KEY_TABLE[SCENARIO_KEY_COUNT];

/* A key's row by its virtual-key code, -1 for a code that is none of the keys. */
int keyRowOfCode(int code);

#endif
