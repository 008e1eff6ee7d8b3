/*
 * check_terminal.cpp - what doorlock-check asks of its process in a web
 * page's worker (prove-worker.js), where there is no terminal and no
 * resident set: the web build compiles the checker with isatty and
 * getrusage renamed to these two (web/CMakeLists.txt).
 *
 * Standard error counts as a terminal, so the checker writes its progress
 * line there as it does on a terminal; the worker reads the line and shows
 * it in the page. The peak memory is the size of the WebAssembly memory,
 * which only grows: the most the check ever held.
 */
#include <emscripten/heap.h>
#include <string.h>
#include <sys/resource.h>
#include <unistd.h>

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
