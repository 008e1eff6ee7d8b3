/*
 * harness.cpp - runs the system's main loop until its backend ends the run;
 * see harness.h.
 */
#include "harness.h"

#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>

namespace {

jmp_buf runEnd;
bool running = false;
int endStatus = 0;

} // namespace

int harnessRunLoop()
{
    running = true;
    /* longjmp, not an exception: the frames it leaves own nothing, and builds without exceptions run it too. */
    if (setjmp(runEnd) == 0) { // NOLINT(cert-err52-cpp)
        doorlockMain();
    }
    running = false;
    return endStatus;
}

void harnessEnd(int status)
{
    if (!running) {
        fflush(stdout);
        fprintf(stderr, "doorlock: the run ended, but no run was under way\n");
        abort();
    }
    endStatus = status;
    longjmp(runEnd, 1); // NOLINT(cert-err52-cpp): see harnessRunLoop
}
