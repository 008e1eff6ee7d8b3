/*
 * check_backend.cpp - the platform services of the system under the
 * checker; see check_backend.h.
 */
#include "check_backend.h"

#include "../src/Defind.h"

namespace {

uint32_t (*passBoundary)() = nullptr;
uint32_t marks = 0;
int takenKey = -1;

/* The checker's key number of each virtual-key code, -1 for the others. */
struct KeyIndex {
    signed char key[256];
    KeyIndex()
    {
        for (signed char &k : key) {
            k = -1;
        }
        for (int digit = 0; digit < 10; digit++) {
            key[KEYCODE_0 + digit] = static_cast<signed char>(digit);
        }
        key[KEYCODE_LEFT] = CHECK_KEY_LEFT;
        key[KEYCODE_DOWN] = CHECK_KEY_DOWN;
        key[KEYCODE_UP] = CHECK_KEY_UP;
        key[KEYCODE_RIGHT] = CHECK_KEY_RIGHT;
    }
};
const KeyIndex keyIndex;

} // namespace

void backendSetBoundary(uint32_t (*boundary)())
{
    passBoundary = boundary;
}

void backendSetMarks(uint32_t keys)
{
    marks = keys;
    takenKey = -1;
}

uint32_t backendMarks()
{
    return marks;
}

int backendTakenKey()
{
    return takenKey;
}

int platformKeyPressed(int keyCode)
{
    if (marks == 0 || keyCode < 0 || keyCode > 255) {
        return 0;
    }
    const int index = keyIndex.key[keyCode];
    if (index < 0 || (marks & (1u << index)) == 0) {
        return 0;
    }
    marks &= ~(1u << index);
    if (takenKey < 0) {
        takenKey = index;
    }
    return 1;
}

uint32_t platformTickCount()
{
    return passBoundary();
}

void platformSleep(int milliseconds)
{
    (void)milliseconds; /* the search moves the count itself */
}

int platformTextEncoding()
{
    return TEXT_UTF8;
}
