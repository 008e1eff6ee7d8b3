/*
 * output_file.cpp - writing a file where the user points, on a system with
 * files (POSIX, Windows); see output_file.h.
 */
#include "output_file.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>

#ifdef _WIN32
#include <io.h>
#include <process.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32
#ifndef W_OK
// Where the Windows headers give no W_OK, access() is given 2, the mode that asks whether the file
// may be written.
#define W_OK 2 /* access(): may be written */
#endif
typedef struct _stat FileStatus;
const int CREATE_FLAGS = _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY;
const int DIRECT_FLAGS = _O_WRONLY | _O_BINARY;
int statusOf(const char *path, FileStatus &status)
{
    return _stat(path, &status);
}
long processId()
{
    return static_cast<long>(_getpid());
}
// _stat reports no symbolic links here, so resolveTarget stops on its first status and the path is
// taken as it stands.
bool isLink(const FileStatus & /*status*/)
{
    return false;
}
bool isRegular(const FileStatus &status)
{
    return (status.st_mode & _S_IFMT) == _S_IFREG;
}
bool isFolder(const FileStatus &status)
{
    return (status.st_mode & _S_IFMT) == _S_IFDIR;
}
int syncFile(int fd)
{
    return _commit(fd);
}
int renameOver(const char *from, const char *to)
{
    // The existing target is replaced. Any failure is reported as EACCES, since the Windows error
    // code is not an errno value.
    return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING) != 0 ? 0 : EACCES;
}
#else
typedef struct stat FileStatus;
const int CREATE_FLAGS = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY;
const int DIRECT_FLAGS = O_WRONLY | O_CLOEXEC | O_NOCTTY;
int statusOf(const char *path, FileStatus &status)
{
    // lstat rather than stat, so that a symbolic link is seen as itself and resolveTarget can
    // follow it one hop at a time.
    return lstat(path, &status);
}
long processId()
{
    return static_cast<long>(getpid());
}
bool isLink(const FileStatus &status)
{
    return S_ISLNK(status.st_mode);
}
bool isRegular(const FileStatus &status)
{
    return S_ISREG(status.st_mode);
}
bool isFolder(const FileStatus &status)
{
    return S_ISDIR(status.st_mode);
}
/* On the disk before the rename: a crash leaves the old file or the new one, whole. */
int syncFile(int fd)
{
    return fsync(fd);
}
int renameOver(const char *from, const char *to)
{
    // On POSIX, rename replaces an existing target in one step. The errno is returned so that
    // outputClose can pass it on.
    return rename(from, to) == 0 ? 0 : errno;
}
#endif

// Volatile, so that the handler reads the hook as last stored. It reads it once, into a local.
void (*volatile signalHook)(int) = nullptr;

void onEndingSignal(int signalNumber)
{
    void (*const hook)(int) = signalHook;
    if (hook != nullptr) {
        hook(signalNumber);
    }
    outputRemoveTemporaries();
    // The default action is put back before raising; otherwise raise would enter this handler
    // again, and the program would not end by the signal.
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

/* The temporary files being written, removed by outputRemoveTemporaries on a signal. */
const int SLOT_COUNT = 8;
// Each entry points into an OutputFile's temporary buffer. releaseSlot clears it before that
// buffer is used for another name.
const char *volatile slots[SLOT_COUNT] = {};

// When all 8 entries are taken, this returns -1. The file is still written, but a signal does not
// remove it.
int takeSlot(const char *temporary)
{
    for (int i = 0; i < SLOT_COUNT; i++) {
        if (slots[i] == nullptr) {
            slots[i] = temporary;
            return i;
        }
    }
    return -1;
}

void releaseSlot(OutputFile &out)
{
    if (out.slot >= 0) {
        slots[out.slot] = nullptr;
        out.slot = -1;
    }
}

// A path fits only with its terminating zero: 4095 characters are copied, 4096 are refused.
bool copyPath(char (&into)[OUTPUT_PATH_MAX], const char *from)
{
    const size_t length = strlen(from);
    if (length >= OUTPUT_PATH_MAX) {
        return false;
    }
    memcpy(into, from, length + 1);
    return true;
}

/*
 * Follows out.target through symbolic links to the file it names (which
 * may not exist yet); status holds that file's, exists whether it does.
 * Returns 0 or the reason (ELOOP after 40 links, as the system counts).
 */
int resolveTarget(OutputFile &out, FileStatus &status, bool &exists)
{
    // hops runs from 0 to 40, which is 41 statuses. A chain still on a link after 40 hops gives
    // ELOOP.
    for (int hops = 0; hops <= 40; hops++) {
        // A missing file at the end of the chain is no error: exists is false, and target names
        // the file to create.
        if (statusOf(out.target, status) != 0) {
            exists = false;
            return errno == ENOENT ? 0 : errno;
        }
        exists = true;
        if (!isLink(status)) {
            return 0;
        }
#ifndef _WIN32
        char link[OUTPUT_PATH_MAX];
        // readlink writes no terminating zero; the one byte kept free takes the zero set below.
        const ssize_t length = readlink(out.target, link, sizeof link - 1);
        if (length < 0) {
            return errno;
        }
        link[length] = 0;
        if (link[0] == '/') {
            memcpy(out.target, link, static_cast<size_t>(length) + 1);
            continue;
        }
        /* A relative link is read from the link's folder. */
        char *const slash = strrchr(out.target, '/');
        // For example, target "out/rec" linking to "../x" gives folder 4, so target becomes
        // "out/../x".
        const size_t folder = slash == nullptr ? 0 : static_cast<size_t>(slash - out.target) + 1;
        if (folder + static_cast<size_t>(length) >= OUTPUT_PATH_MAX) {
            return ENAMETOOLONG;
        }
        memcpy(out.target + folder, link, static_cast<size_t>(length) + 1);
#endif
    }
    return ELOOP;
}

/* Opens a temporary file beside out.target: NAME.part-PID-N, never one that exists. */
int openTemporary(OutputFile &out, const FileStatus &status, bool exists)
{
    const long pid = processId();
    // A name that exists (EEXIST) moves on to the next N, up to 100 names. Any other error of open
    // is returned at once.
    for (int attempt = 0; attempt < 100; attempt++) {
        const int length = snprintf(out.temporary, sizeof out.temporary, "%s.part-%ld-%d", out.target, pid, attempt);
        if (length < 0 || static_cast<size_t>(length) >= sizeof out.temporary) {
            return ENAMETOOLONG;
        }
        // The slot is taken before open, so a signal arriving just after the file is created still
        // finds its name. It is released again if open fails.
        out.slot = takeSlot(out.temporary);
        // O_EXCL makes open fail on any existing name, a link included, so no other file is ever
        // written through.
        out.fd = open(out.temporary, CREATE_FLAGS, 0666);
        if (out.fd >= 0) {
            break;
        }
        const int reason = errno;
        releaseSlot(out);
        if (reason != EEXIST) {
            return reason;
        }
    }
    if (out.fd < 0) {
        return EEXIST;
    }
#ifndef _WIN32
    /* The file replaced keeps its permissions. */
    if (exists && fchmod(out.fd, status.st_mode & 07777) != 0) {
        const int reason = errno;
        outputDiscard(out);
        return reason;
    }
#else
    (void)status;
    (void)exists;
#endif
    // From here on, outputClose renames the temporary and outputDiscard removes it.
    out.replacing = true;
    return 0;
}

} // namespace

int outputOpen(OutputFile &out, const char *path, bool allowStandardOutput)
{
    // Whatever out held before is ended first, so one OutputFile can be opened again.
    outputDiscard(out);
    out.standardOutput = false;
    out.replacing = false;
    if (allowStandardOutput && strcmp(path, "-") == 0) {
        out.standardOutput = true;
        // Descriptor 1 is used as is; outputClose and outputDiscard never close it.
        out.fd = 1;
        return 0;
    }
    if (path[0] == 0) {
        return ENOENT;
    }
    if (!copyPath(out.target, path)) {
        return ENAMETOOLONG;
    }
    FileStatus status;
    bool exists = false;
    const int resolved = resolveTarget(out, status, exists);
    if (resolved != 0) {
        return resolved;
    }
    // Checked after resolving, so a link to a folder is refused too.
    if (exists && isFolder(status)) {
        return EISDIR;
    }
    // Devices, FIFOs and sockets are opened without O_CREAT and written in place. Opening a FIFO
    // blocks until it has a reader.
    if (exists && !isRegular(status)) {
        out.fd = open(out.target, DIRECT_FLAGS);
        return out.fd >= 0 ? 0 : errno;
    }
    // A file the user may not write is refused here. The rename would otherwise replace it, as
    // rename needs permission on the folder only.
    if (exists && access(out.target, W_OK) != 0) {
        return errno;
    }
    return openTemporary(out, status, exists);
}

FILE *outputStream(OutputFile &out)
{
    if (out.stream == nullptr && out.fd >= 0) {
        // The stream is made once, on the first call. "-" uses stdout itself.
        out.stream = out.standardOutput ? stdout : fdopen(out.fd, "wb");
    }
    return out.stream;
}

int outputWrite(OutputFile &out, const void *data, size_t size)
{
    const char *at = static_cast<const char *>(data);
    while (size > 0) {
        // Chunks of at most 2^30 bytes keep the count within int: 3 GiB goes out as three writes.
        const int chunk = size > (1u << 30) ? (1 << 30) : static_cast<int>(size);
        const auto written = write(out.fd, at, static_cast<unsigned>(chunk));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        // A write of zero bytes is taken as EIO, so the loop cannot spin.
        if (written <= 0) {
            return written < 0 ? errno : EIO;
        }
        at += written;
        size -= static_cast<size_t>(written);
    }
    return 0;
}

int outputClose(OutputFile &out)
{
    int reason = 0;
    // errno is cleared first, so a failing flush that sets no errno is reported as EIO.
    errno = 0;
    if (out.stream != nullptr) {
        if (fflush(out.stream) != 0 || ferror(out.stream) != 0) {
            reason = errno != 0 ? errno : EIO;
        }
        // Only a replaced file is synced, after the flush and before the close, so the rename
        // comes after its data is on the disk.
        if (out.replacing && reason == 0 && syncFile(out.fd) != 0) {
            reason = errno;
        }
        if (!out.standardOutput && fclose(out.stream) != 0 && reason == 0) {
            reason = errno != 0 ? errno : EIO;
        }
        out.stream = nullptr;
        // fclose has closed the descriptor, except for standard output, whose fd is kept for the
        // branch below.
        out.fd = out.standardOutput ? out.fd : -1;
    } else if (out.fd >= 0 && out.replacing && syncFile(out.fd) != 0) {
        reason = errno;
    }
    if (out.standardOutput) {
        out.fd = -1;
        return reason;
    }
    // The descriptor is still open here only when no stream was made.
    if (out.fd >= 0 && close(out.fd) != 0 && reason == 0) {
        reason = errno;
    }
    out.fd = -1;
    if (out.replacing) {
        if (reason == 0) {
            // The rename comes only when every step before it succeeded. On any failure the
            // temporary is removed and the named file stays as it was.
            reason = renameOver(out.temporary, out.target);
        }
        if (reason != 0) {
            remove(out.temporary);
        }
        releaseSlot(out);
        out.replacing = false;
    }
    return reason;
}

void outputDiscard(OutputFile &out)
{
    if (out.stream != nullptr && !out.standardOutput) {
        fclose(out.stream);
        // fclose closed the descriptor too, so it is not closed a second time.
        out.fd = -1;
    }
    out.stream = nullptr;
    if (out.fd >= 0 && !out.standardOutput) {
        close(out.fd);
    }
    out.fd = -1;
    if (out.replacing) {
        remove(out.temporary);
        out.replacing = false;
    }
    releaseSlot(out);
}

void outputRemoveTemporaries()
{
    for (int i = 0; i < SLOT_COUNT; i++) {
        const char *const temporary = slots[i];
        // Each entry is read once, into a local, so a release between the test and the unlink
        // cannot pass null.
        if (temporary != nullptr) {
            unlink(temporary);
        }
    }
}

void outputRemoveOnSignals(void (*beforeEnd)(int signalNumber))
{
    signalHook = beforeEnd;
#ifdef _WIN32
    const int endingSignals[] = {SIGINT, SIGTERM};
#else
    const int endingSignals[] = {SIGINT, SIGTERM, SIGHUP};
#endif
    for (const int signalNumber : endingSignals) {
        void (*const previous)(int) = signal(signalNumber, onEndingSignal);
        // A signal ignored when this is called is set back to ignored, so it still does not end
        // the program.
        if (previous == SIG_IGN) {
            signal(signalNumber, SIG_IGN);
        }
    }
}
