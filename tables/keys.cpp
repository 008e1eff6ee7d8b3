/*
 * keys.cpp - the table of the keys (keys.h), with the virtual-key codes the
 * system itself polls.
 */
#include "keys.h"

#include "../src/Defind.h"

// Each row's code is the system's own virtual-key constant, the digits as offsets from KEYCODE_0,
// so a row and the key getInput polls cannot drift apart.
const KeyFact KEY_TABLE[SCENARIO_KEY_COUNT] = {
    {"0", KEYCODE_0 + 0, "Digit0", "0", ""},
    {"1", KEYCODE_0 + 1, "Digit1", "1", ""},
    {"2", KEYCODE_0 + 2, "Digit2", "2", ""},
    {"3", KEYCODE_0 + 3, "Digit3", "3", ""},
    {"4", KEYCODE_0 + 4, "Digit4", "4", ""},
    {"5", KEYCODE_0 + 5, "Digit5", "5", ""},
    {"6", KEYCODE_0 + 6, "Digit6", "6", ""},
    {"7", KEYCODE_0 + 7, "Digit7", "7", ""},
    {"8", KEYCODE_0 + 8, "Digit8", "8", ""},
    {"9", KEYCODE_0 + 9, "Digit9", "9", ""},
    {"left", KEYCODE_LEFT, "ArrowLeft", "\xE2\x86\x90" /* ← */, "mechanical key"},
    {"down", KEYCODE_DOWN, "ArrowDown", "\xE2\x86\x93" /* ↓ */, "keypad cover"},
    {"up", KEYCODE_UP, "ArrowUp", "\xE2\x86\x91" /* ↑ */, "inside lock button"},
    {"right", KEYCODE_RIGHT, "ArrowRight", "\xE2\x86\x92" /* → */, "door"},
};

// Walks the fourteen rows in poll order and returns the first whose code matches: KEYCODE_0 + 3
// gives row 3, KEYCODE_RIGHT gives row 13.
int keyRowOfCode(int code)
{
    for (int row = 0; row < SCENARIO_KEY_COUNT; row++) {
        if (KEY_TABLE[row].code == code) {
            return row;
        }
    }
    // Reached only when no row has the code, as the header promises.
    return -1;
}
