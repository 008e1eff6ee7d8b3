/*
 * vcd.cpp - writes the Value Change Dump of a run; see vcd.h.
 */
#include "vcd.h"

#include "../platform/output_file.h"
#include "../src/Defind.h"
#include "registry.h"

#include <errno.h>
#include <inttypes.h>
#include <string.h>

namespace {

/* The groups, in the order of their scopes; the registry says which variable is in which. */
struct Group {
    int shown; /* SharedGroup */
    const char *scope;
};
const Group groups[] = {
    {SHOWN_INPUTS, "inputs"},
    {SHOWN_OUTPUTS, "outputs"},
    {SHOWN_STATES, "states"},
    {SHOWN_TIMERS, "timers"},
};

/* At most one letter per signal. */
const int SIGNAL_MAX = 52;
static_assert(SHARED_VARIABLE_COUNT <= SIGNAL_MAX, "one letter per signal");

/* The signals in one flat list, in header order, with the values written last. */
const SharedVariable *allSignals[SIGNAL_MAX];
int signalCount = 0;
int written[SIGNAL_MAX];

OutputFile dumpFile;
FILE *dump = nullptr;
char dumpBuffer[1 << 16];
bool valuesWritten = false; /* the $dumpvars section is out */
uint64_t lastTime = 0;      /* of the latest time line */
uint64_t lastPass = 0;      /* elapsed ms of the latest pass */
int failedErrno = 0;        /* of the first failed write, 0 while none failed */

/*
 * Identifier codes: one letter each. Letters, unlike '#' and '$', can never
 * be taken for a time line or a keyword by a reader that splits on spaces.
 */
char identifier(int index)
{
    return static_cast<char>(index < 26 ? 'A' + index : 'a' + (index - 26));
}

void writeValue(int index, int value)
{
    if (allSignals[index]->kind == SHARED_LEVEL) {
        /* A level is 0 or 1; anything else would be a fault, shown as unknown. */
        const char bit = value == 0 ? '0' : value == 1 ? '1' : 'x';
        fprintf(dump, "%c%c\n", bit, identifier(index));
        return;
    }
    /* Binary, most significant bit first, leading zeros left out (b0 for 0). */
    char bits[33];
    int length = 0;
    const uint32_t word = static_cast<uint32_t>(value);
    for (int bit = 31; bit >= 0; bit--) {
        const bool one = ((word >> bit) & 1u) != 0;
        if (one || length > 0 || bit == 0) {
            bits[length++] = one ? '1' : '0';
        }
    }
    bits[length] = 0;
    fprintf(dump, "b%s %c\n", bits, identifier(index));
}

/* Notes the first failed write; later writes are skipped. */
void checkWrites()
{
    if (failedErrno == 0 && ferror(dump) != 0) {
        failedErrno = errno != 0 ? errno : EIO;
    }
}

/* Keeps the header's comment one comment: no "$end" and no line breaks from a name. */
void writeName(const char *name)
{
    for (const char *c = name; *c != 0; c++) {
        const unsigned char u = static_cast<unsigned char>(*c);
        fputc(u < 0x20 || u == 0x7F || u == '$' ? '?' : u, dump);
    }
}

} // namespace

bool vcdOpen(const char *path, uint32_t startCount, const char *scenarioName, std::string &error)
{
    std::string closing;
    vcdClose(closing);
    const int opened = outputOpen(dumpFile, path, false);
    errno = 0;
    dump = opened == 0 ? outputStream(dumpFile) : nullptr;
    if (dump == nullptr) {
        error = std::string("cannot create: ") + strerror(opened != 0 ? opened : errno != 0 ? errno : EIO);
        outputDiscard(dumpFile);
        return false;
    }
    setvbuf(dump, dumpBuffer, _IOFBF, sizeof dumpBuffer);
    valuesWritten = false;
    lastTime = 0;
    lastPass = 0;
    failedErrno = 0;

    fputs("$comment\n  doorlock-replay run of ", dump);
    writeName(scenarioName);
    fprintf(dump,
            "\n  start count %" PRIu32 ": time 0 is the first pass, which read this millisecond count\n"
            "  levels as stored: 0 is the active or closed level (ON, CLICKED, SENSED, CLOSED)\n"
            "$end\n",
            startCount);
    fputs("$version doorlock-replay $end\n"
          "$timescale 1 ms $end\n"
          "$scope module doorlock $end\n",
          dump);
    signalCount = 0;
    for (const Group &group : groups) {
        fprintf(dump, "$scope module %s $end\n", group.scope);
        for (int v = 0; v < SHARED_VARIABLE_COUNT; v++) {
            const SharedVariable &variable = sharedVariable(v);
            if (variable.group != group.shown) {
                continue;
            }
            /* A level is one wire; every other variable a whole 32-bit int. */
            const bool level = variable.kind == SHARED_LEVEL;
            allSignals[signalCount] = &variable;
            fprintf(dump, "$var %s %d %c %s $end\n", level ? "wire" : "integer", level ? 1 : 32,
                    identifier(signalCount), variable.name);
            signalCount++;
        }
        fputs("$upscope $end\n", dump);
    }
    fputs("$upscope $end\n"
          "$enddefinitions $end\n",
          dump);
    checkWrites();
    return true;
}

void vcdPass(uint64_t elapsedMs)
{
    if (dump == nullptr || failedErrno != 0) {
        return;
    }
    lastPass = elapsedMs;
    if (!valuesWritten) {
        fprintf(dump, "#%" PRIu64 "\n$dumpvars\n", elapsedMs);
        for (int i = 0; i < signalCount; i++) {
            written[i] = *allSignals[i]->address;
            writeValue(i, written[i]);
        }
        fputs("$end\n", dump);
        valuesWritten = true;
        lastTime = elapsedMs;
        checkWrites();
        return;
    }
    bool timeWritten = false;
    for (int i = 0; i < signalCount; i++) {
        const int value = *allSignals[i]->address;
        if (value == written[i]) {
            continue;
        }
        if (!timeWritten) {
            fprintf(dump, "#%" PRIu64 "\n", elapsedMs);
            timeWritten = true;
            lastTime = elapsedMs;
        }
        written[i] = value;
        writeValue(i, value);
    }
    if (timeWritten) {
        checkWrites();
    }
}

bool vcdClose(std::string &error)
{
    if (dump == nullptr) {
        return true;
    }
    if (failedErrno == 0 && valuesWritten && lastPass > lastTime) {
        fprintf(dump, "#%" PRIu64 "\n", lastPass);
    }
    errno = 0;
    if (fflush(dump) != 0) {
        checkWrites();
    }
    checkWrites();
    /* A dump not written whole leaves the file named as it was. */
    if (failedErrno != 0) {
        outputDiscard(dumpFile);
    } else {
        failedErrno = outputClose(dumpFile);
    }
    dump = nullptr;
    if (failedErrno != 0) {
        error = std::string("cannot write: ") + strerror(failedErrno);
        failedErrno = 0;
        return false;
    }
    return true;
}
