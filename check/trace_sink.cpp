/*
 * trace_sink.cpp - the system's standard output, hashed per pass; see
 * trace_sink.h.
 */
#include "trace_sink.h"

#include <stdarg.h>
#include <stddef.h>
#include <string.h>

/*
 * Not <stdio.h>: with optimisation on, the C library's header may define
 * putchar inline, and the definition below could then not follow it.
 * vsnprintf is all this file needs of it.
 */
extern "C" int vsnprintf(char *text, size_t size, const char *format, va_list arguments);

namespace {

const uint64_t HASH_START = 0xCBF29CE484222325ull;
const uint64_t HASH_PRIME = 0x100000001B3ull;

uint64_t traceHash = 0;
bool inPanel = false;

/* The first line of every status panel. */
const char PANEL_SEPARATOR[] = "-----------------------------------------------------";

void hashBytes(const char *text, size_t length)
{
    uint64_t h = traceHash == 0 ? HASH_START : traceHash;
    for (size_t i = 0; i < length; i++) {
        h = (h ^ static_cast<unsigned char>(text[i])) * HASH_PRIME;
    }
    traceHash = h == 0 ? 1 : h;
}

} // namespace

void traceSinkBeginPass()
{
    traceHash = 0;
    inPanel = false;
}

uint64_t traceSinkHash()
{
    return traceHash;
}

/* The C library's output functions, as the system calls them. */
extern "C" {

int puts(const char *text)
{
    if (!inPanel) {
        if (strcmp(text, PANEL_SEPARATOR) == 0) {
            inPanel = true;
        } else {
            hashBytes(text, strlen(text));
            hashBytes("\n", 1);
        }
    }
    return 1;
}

int putchar(int c)
{
    if (!inPanel) {
        const char byte = static_cast<char>(c);
        hashBytes(&byte, 1);
    }
    return c;
}

int printf(const char *format, ...)
{
    if (inPanel) {
        return 0;
    }
    char text[256];
    va_list arguments;
    va_start(arguments, format);
    // NOLINTNEXTLINE(clang-analyzer-valist.Uninitialized): a false report, va_start has just initialised it
    const int length = vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    if (length > 0) {
        hashBytes(text, static_cast<size_t>(length) < sizeof text ? static_cast<size_t>(length) : sizeof text - 1);
    }
    return length;
}
}
