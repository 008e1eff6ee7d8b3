/*
 * output_file_plain.cpp - writing a file where there are no links, devices
 * or other users' files to protect (a board's semihosting, a web page's
 * file system): the file is written straight; see output_file.h.
 */
#include "output_file.h"

#include <errno.h>
#include <string.h>

int outputOpen(OutputFile &out, const char *path, bool allowStandardOutput)
{
    outputDiscard(out);
    out.standardOutput = allowStandardOutput && strcmp(path, "-") == 0;
    if (out.standardOutput) {
        out.stream = stdout;
        return 0;
    }
    errno = 0;
    out.stream = fopen(path, "wb");
    if (out.stream == nullptr) {
        return errno != 0 ? errno : EIO;
    }
    return 0;
}

/* The stream is made by outputOpen here; the header's signature is the hosted one's, which makes it. */
// cppcheck-suppress constParameter
FILE *outputStream(OutputFile &out)
{
    return out.stream;
}

int outputWrite(OutputFile &out, const void *data, size_t size)
{
    errno = 0;
    if (fwrite(data, 1, size, out.stream) != size) {
        return errno != 0 ? errno : EIO;
    }
    return 0;
}

int outputClose(OutputFile &out)
{
    int reason = 0;
    errno = 0;
    if (out.stream != nullptr) {
        if (fflush(out.stream) != 0 || ferror(out.stream) != 0) {
            reason = errno != 0 ? errno : EIO;
        }
        if (!out.standardOutput && fclose(out.stream) != 0 && reason == 0) {
            reason = errno != 0 ? errno : EIO;
        }
    }
    out.stream = nullptr;
    return reason;
}

void outputDiscard(OutputFile &out)
{
    if (out.stream != nullptr && !out.standardOutput) {
        fclose(out.stream);
    }
    out.stream = nullptr;
}

void outputRemoveTemporaries()
{
}

void outputRemoveOnSignals(void (*beforeEnd)(int signalNumber))
{
    (void)beforeEnd;
}
