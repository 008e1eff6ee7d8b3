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

/* The checker's key number of a virtual-key code, -1 for the others. */
int keyIndexOf(int keyCode)
{
    if (keyCode >= KEYCODE_0 && keyCode < KEYCODE_0 + 10) {
        return keyCode - KEYCODE_0;
    }
    switch (keyCode) {
    case KEYCODE_LEFT:
        return SCENARIO_KEY_LEFT;
    case KEYCODE_DOWN:
        return SCENARIO_KEY_DOWN;
    case KEYCODE_UP:
        return SCENARIO_KEY_UP;
    case KEYCODE_RIGHT:
        return SCENARIO_KEY_RIGHT;
    default:
        return -1;
    }
}

} // namespace

void backendSetBoundary(uint32_t (*boundary)())
{
    passBoundary = boundary;
}

void backendSetMarks(uint32_t newMarks)
{
    marks = newMarks;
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
    if (marks == 0) {
        return 0;
    }
    const int index = keyIndexOf(keyCode);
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
