/*
 * properties.cpp - the table of properties; see properties.h. Each row
 * names its monitor; the soundness argument of each is in docs/checker.md
 * under the same number.
 */
#include "properties.h"

#include "../src/Defind.h"
#include "options.h"

namespace {

// Bit k of a mask stands for key model k, and this one sets the bits of KEYS_NONE, KEYS_SAMPLED
// and KEYS_QUEUED.
const unsigned EVERY_MODEL = (1u << KEYS_NONE) | (1u << KEYS_SAMPLED) | (1u << KEYS_QUEUED);
// Leaves out KEYS_NONE, so property 2 is checked only under the sampled and queued models.
const unsigned TYPING_MODELS = (1u << KEYS_SAMPLED) | (1u << KEYS_QUEUED);

// Indexed by Property, so row k must carry number k + 1 and the rows must keep the enumeration's
// order. A requirements list shorter than PROPERTY_REQUIREMENTS_MAX is zero-filled, which gives
// the null after the last entry that properties.h relies on. Only response rows have a nonzero
// limitMs and a %d in their sentence.
const PropertyRow rows[PROPERTY_COUNT] = {
    {1,
     "opens-only-by-right",
     "the locking device opens only in a pass that took the key sensor, the lock button, or the fourth digit of an "
     "entry whose four digits all matched the password",
     MONITOR_REQUIREMENTS,
     EVERY_MODEL,
     "docs/checker.md#1-opens-only-by-right",
     0,
     {"opens-only-by-right"}},
    {2,
     "opens-only-by-typed-password",
     "a keypad opening needs the four digit keystrokes the entry took, in the order they were typed, to be the "
     "password",
     MONITOR_KEYSTROKES,
     TYPING_MODELS,
     "docs/checker.md#2-opens-only-by-typed-password",
     0,
     {}},
    {3,
     "reveals-only-at-fourth",
     "two runs that differ only in digits give the same outputs and trace lines until the fourth digit of an entry",
     MONITOR_PRODUCT,
     EVERY_MODEL,
     "docs/checker.md#3-reveals-only-at-fourth",
     0,
     {}},
    {4,
     "password-fixed",
     "the password is the first four digits the lock took after start-up, each stored in the pass that took it, and "
     "it never changes after the fourth",
     MONITOR_REQUIREMENTS,
     EVERY_MODEL,
     "docs/checker.md#4-password-fixed",
     0,
     {"password-fixed"}},
    {5,
     "lock-agrees",
     "at the end of every pass the lock state and the locking device agree",
     MONITOR_REQUIREMENTS,
     EVERY_MODEL,
     "docs/checker.md#5-lock-agrees",
     0,
     {"lock-agrees"}},
    {6,
     "alarms-end",
     "with no key pressed, every alarm channel turns off within %d ms of the alarm's last start, rounded up to the "
     "next pass; the entry's time-out starting the entry-cancelled alarm is a start",
     MONITOR_RESPONSE,
     EVERY_MODEL,
     "docs/checker.md#6-to-9-the-responses",
     ALARM_TIMEOUT_MS,
     {"alarms-end", "alarms-end-after-a-time-out", "alarms-end-not-early", "alarms-end-by-its-timer"}},
    {7,
     "entry-times-out",
     "with no key pressed, an unfinished entry (digits the lock took with the device closed, fewer than four) is "
     "cancelled within %d ms of its last digit, rounded up to the next pass",
     MONITOR_RESPONSE,
     EVERY_MODEL,
     "docs/checker.md#6-to-9-the-responses",
     ENTRY_TIMEOUT_MS,
     {"entry-times-out", "entry-times-out-not-early", "entry-times-out-by-its-timer"}},
    {8,
     "auto-locks",
     "with no key pressed, an open lock with the door closed closes within %d ms of the next pass, rounded up",
     MONITOR_RESPONSE,
     EVERY_MODEL,
     "docs/checker.md#6-to-9-the-responses",
     AUTO_LOCK_MS,
     {"auto-locks", "auto-locks-not-early", "auto-locks-by-its-timer"}},
    {9,
     "backlight-dims",
     "with no key pressed, the keypad light of the normal phase goes out within %d ms, rounded up",
     MONITOR_RESPONSE,
     EVERY_MODEL,
     "docs/checker.md#6-to-9-the-responses",
     BACKLIGHT_MS,
     {"backlight-dims", "backlight-dims-not-early", "backlight-dims-by-its-timer"}},
    {10,
     "key-always-opens",
     "in the normal phase a pass that takes the key sensor leaves the lock open",
     MONITOR_REQUIREMENTS,
     EVERY_MODEL,
     "docs/checker.md#10-key-always-opens",
     0,
     {"key-always-opens"}},
    {11,
     "recoverable",
     "from every state some keys lead back to the lock open, the entry idle and every alarm off",
     MONITOR_REQUIREMENTS,
     EVERY_MODEL,
     "docs/checker.md#11-recoverable",
     0,
     {"recoverable"}},
};

} // namespace

// No range check: property must be from 0 to PROPERTY_COUNT - 1, so a -1 from propertyFind must be
// handled before it gets here.
const PropertyRow &propertyRow(int property)
{
    return rows[property];
}

const char *propertyName(int property)
{
    return rows[property].name;
}

std::string propertySentence(int property)
{
    const PropertyRow &row = rows[property];
    // A zero limit marks a sentence with no %d, and such a sentence is returned unchanged.
    if (row.limitMs == 0) {
        return row.sentence;
    }
    /* A response's limit is the system's own, written into its sentence. */
    std::string text = row.sentence;
    // Only the first %d is replaced; for a limit of 3000, within %d ms becomes within 3000 ms.
    const size_t at = text.find("%d");
    return text.replace(at, 2, std::to_string(row.limitMs));
}

int propertyFind(const std::string &name)
{
    // Exact, case-sensitive match against each row's name in table order; the eleven names are
    // distinct, so at most one row matches.
    for (int p = 0; p < PROPERTY_COUNT; p++) {
        if (name == rows[p].name) {
            return p;
        }
    }
    // -1 for an unknown name, which callers check before passing the result to propertyRow or
    // propertyBit.
    return -1;
}
