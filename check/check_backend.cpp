/*
 * check_backend.cpp - the platform services of the system under the
 * checker; see check_backend.h.
 */
#include "check_backend.h"

#include "../sim/harness.h"
#include "../src/Defind.h"
#include "../tables/keys.h"

#include <stdio.h>

#include <vector>

namespace {

PassBoundary passBoundary = nullptr;
void *passSearch = nullptr;
uint32_t marks = 0;
int takenKey = -1;
bool faultRaised = false;
std::string faultMessage;

} // namespace

void backendRunLoop(PassBoundary boundary, void *search)
{
    fflush(stdout);
    FILE *const saved = stdout;
    FILE *const sink = fopen("/dev/null", "w");
    std::vector<char> sinkBuffer(1 << 16);
    if (sink != nullptr) {
        setvbuf(sink, sinkBuffer.data(), _IOFBF, sinkBuffer.size());
        stdout = sink;
    }
    passBoundary = boundary;
    passSearch = search;
    harnessRunLoop();
    passBoundary = nullptr;
    passSearch = nullptr;
    if (sink != nullptr) {
        stdout = saved;
        fclose(sink);
    }
    if (faultRaised) {
        faultRaised = false;
        throw CheckFault(faultMessage);
    }
}

void checkFault(const std::string &message)
{
    /*
     * Thrown, so that every frame of the search between here and the clock
     * read lets go of what it holds (a run is ended by a long jump, which
     * would skip their destructors); platformTickCount ends the run.
     */
    throw CheckFault(message);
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
    /* Only the marked keys' rows are compared: usually one. */
    int index = -1;
    for (uint32_t left = marks; left != 0 && index < 0; left &= left - 1) {
        const int row = __builtin_ctz(left);
        index = KEY_TABLE[row].code == keyCode ? row : -1;
    }
    if (index < 0) {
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
    try {
        return passBoundary(passSearch);
    } catch (const CheckFault &fault) {
        faultRaised = true;
        faultMessage = fault.what();
    }
    /* Out of the handler first: the long jump would skip the exception's own release. */
    harnessEnd(2);
}

void platformSleep(int milliseconds)
{
    (void)milliseconds; /* the search moves the count itself */
}

int platformTextEncoding()
{
    return TEXT_UTF8;
}
