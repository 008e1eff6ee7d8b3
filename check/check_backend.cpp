/*
 * check_backend.cpp - the platform services of the system under the
 * checker; see check_backend.h.
 */
#include "check_backend.h"

#include "../sim/harness.h"
#include "../src/Defind.h"
#include "../tables/keys.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

namespace {

PassBoundary passBoundary = nullptr;
void *passSearch = nullptr;
uint32_t marks = 0;
int takenKey = -1;
bool faultRaised = false;
std::string faultMessage;

} // namespace

/*
 * Whatever reaches standard output while the search runs the lock goes
 * nowhere (its text is taken by trace_sink.cpp before): the descriptor is
 * pointed at /dev/null and put back afterwards. The stream itself is left
 * as it is, as some C libraries declare it constant.
 */
void backendRunLoop(PassBoundary boundary, void *search)
{
    fflush(stdout);
    int saved = dup(STDOUT_FILENO);
    const int sink = saved >= 0 ? open("/dev/null", O_WRONLY) : -1;
    if (sink < 0 || dup2(sink, STDOUT_FILENO) < 0) {
        if (saved >= 0) {
            close(saved);
        }
        saved = -1;
    }
    if (sink >= 0) {
        close(sink);
    }
    passBoundary = boundary;
    passSearch = search;
    harnessRunLoop();
    passBoundary = nullptr;
    passSearch = nullptr;
    if (saved >= 0) {
        fflush(stdout);
        dup2(saved, STDOUT_FILENO);
        close(saved);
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
