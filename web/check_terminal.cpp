/*
 * check_terminal.cpp - what doorlock-check asks of its process in a web
 * page's worker (prove-worker.js), where there is no terminal and no
 * resident set: the web build compiles the checker with isatty and
 * getrusage renamed to these two (web/CMakeLists.txt). And what it does
 * when its memory, bounded by the page, is used up.
 *
 * Standard error counts as a terminal, so the checker writes its progress
 * line there as it does on a terminal; the worker reads the line and shows
 * it in the page. The peak memory is the size of the WebAssembly memory,
 * which only grows: the most the check ever held.
 */
#include <emscripten/heap.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <unistd.h>

#include <new>

extern "C" int webCheckIsatty(int fd)
{
    return fd == STDERR_FILENO ? 1 : 0;
}

extern "C" int webCheckGetrusage(int /*who*/, struct rusage *usage)
{
    memset(usage, 0, sizeof *usage);
    usage->ru_maxrss = static_cast<long>(emscripten_get_heap_size() / 1024u);
    return 0;
}

namespace {

/*
 * An allocation the memory's limit refuses ends the check with a message
 * the page shows (prove/part.js knows its start) and the status of a check
 * that could not be carried out.
 */
void outOfMemory()
{
    /* On a line of its own, after the progress line. */
    static const char message[] = "\ndoorlock-check: out of memory: the check needs more than the page's limit\n";
    const ssize_t written = write(STDERR_FILENO, message, sizeof message - 1);
    static_cast<void>(written);
    _Exit(2);
}

const std::new_handler previousHandler = std::set_new_handler(outOfMemory);

} // namespace
