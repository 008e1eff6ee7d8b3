/*
 * posix_terminal.cpp - the platform services on a POSIX terminal.
 *
 * Keys come from standard input. When it is a terminal, canonical mode and
 * echo are turned off so that every key arrives at once and is not shown;
 * everything else stays as it was, so Ctrl-C, Ctrl-\ and Ctrl-Z still send
 * their signals. The terminal's modes are put back exactly on every way out:
 * normal exit, the signals that end the program (the handler restores, then
 * ends the program with the same signal, so the exit status tells what
 * happened), a closed output pipe, and around a suspension (Ctrl-Z leaves
 * the shell its own modes; on resumption the keys are read raw again).
 *
 * Keys are read as they arrive, during the pause between passes and at the
 * start of each pass, never waiting for them, and decoded (key_decoder.h).
 * Each key goes into the key queue (key_queue.h) with the time it was read,
 * and the program takes them one per pass in the order they were typed.
 * A terminal sends no key-up; a key held down comes again with the
 * terminal's auto-repeat, which the queue tells from typing. Standard input
 * that is not a terminal (a pipe, a file, /dev/null, or closed) is read the
 * same way, without touching any modes; at its end there are simply no more
 * keys.
 *
 * With a record file (consoleRecordTo), every pass is written down as it
 * ends, as a scenario (session_record.h) that doorlock-replay plays back to
 * the same transcript. The run of passes still open is written when a signal
 * ends the program, so the file is a whole scenario however the session ends.
 *
 * The front end calls consoleSetUp once its command line is accepted;
 * nothing is allocated.
 */
#include "../src/Defind.h"
#include "console.h"
#include "key_decoder.h"
#include "key_queue.h"
#include "output_file.h"
#include "session_record.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

namespace {

/* At most this much input is read per pass, so endless input can neither stall a pass nor keep the program busy. */
const size_t READ_LIMIT = 4096;

/* Keys. */
int inputFd = STDIN_FILENO;
bool inputNonBlocking = false; /* inputFd is our own non-blocking description of the terminal */
bool inputOpen = true;         /* false after the end of input */
KeyDecoder decoder;
KeyQueue keys;
uint32_t lastInputMs = 0; /* when input last arrived */
size_t readThisPass = 0;  /* bytes read since the pass began */

/* The session record. */
OutputFile recordFile; /* platform/output_file.h: a regular file gets its name when the record ends */
int recordFd = -1;
const char *recordPath = "";
SessionRecord record;
uint32_t passCount = 0; /* the count the current pass read */
int passKey = 0;        /* the key the program took in the current pass */

/* Terminal modes. */
bool terminalManaged = false; /* standard input is a terminal and its modes are ours to set */
struct termios originalModes;
struct termios rawModes;
volatile sig_atomic_t modesChanged = 0; /* the raw modes may be in force */

/* Output. */
bool watchOutputReader = false; /* standard output is a pipe or socket */
bool pipeSignalIgnored = false; /* SIGPIPE was ignored when the program started */

/* Signals that end the program by default; they restore the terminal first. */
const int endingSignals[] = {SIGINT,  SIGTERM,   SIGHUP,  SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU,
                             SIGXFSZ, SIGVTALRM, SIGABRT, SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,  SIGSYS};

/* From here to restoreAtExit the functions run in signal handlers: async-signal-safe calls only. */

/* Writes all of text; false when the file takes no more. */
bool writeAll(int fd, const char *text, size_t length)
{
    while (length > 0) {
        const ssize_t written = write(fd, text, length);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        text += written;
        length -= static_cast<size_t>(written);
    }
    return true;
}

/* Completes the record with the run still open; the record ends here. */
void finishRecord()
{
    if (recordFd < 0) {
        return;
    }
    const int savedErrno = errno;
    char text[SESSION_RECORD_TEXT_MAX];
    const int fd = recordFd;
    recordFd = -1;
    if (writeAll(fd, text, sessionRecordEnd(&record, text))) {
        outputClose(recordFile);
    } else {
        outputDiscard(recordFile);
    }
    errno = savedErrno;
}

void blockTerminalStopsAround(bool block, sigset_t *previous)
{
    if (block) {
        sigset_t stops;
        sigemptyset(&stops);
        sigaddset(&stops, SIGTTOU);
        sigprocmask(SIG_BLOCK, &stops, previous);
    } else {
        sigprocmask(SIG_SETMASK, previous, nullptr);
    }
}

/* Puts the terminal's modes back as they were found. */
void restoreModes()
{
    if (modesChanged == 0) {
        return;
    }
    /* From the background this would stop the program (SIGTTOU); restoring is always allowed. */
    sigset_t previous;
    blockTerminalStopsAround(true, &previous);
    tcsetattr(STDIN_FILENO, TCSANOW, &originalModes);
    blockTerminalStopsAround(false, &previous);
    modesChanged = 0;
}

/*
 * Turns canonical mode and echo off, unless the program is a background job
 * of the terminal (then it waits to be brought to the foreground; a terminal
 * that is not the controlling one has no foreground and is always ours).
 */
void applyRawModes()
{
    if (!terminalManaged) {
        return;
    }
    const pid_t foreground = tcgetpgrp(STDIN_FILENO);
    if (foreground != -1 && foreground != getpgrp()) {
        return;
    }
    modesChanged = 1; /* before the change, so that a signal arriving meanwhile restores */
    tcsetattr(STDIN_FILENO, TCSANOW, &rawModes);
}

void setDisposition(int signalNumber, void (*handler)(int))
{
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    for (const int other : endingSignals) {
        sigaddset(&action.sa_mask, other);
    }
    sigaddset(&action.sa_mask, SIGTSTP);
    sigaddset(&action.sa_mask, SIGCONT);
    /* Interrupted writes and reads go on; the pause resumes by itself. */
    action.sa_flags = SA_RESTART;
    sigaction(signalNumber, &action, nullptr);
}

/* Delivers the signal again with its default action, which ends or stops the program. */
void raiseWithDefaultAction(int signalNumber)
{
    setDisposition(signalNumber, SIG_DFL);
    raise(signalNumber);
    /* raise returns: the signal is blocked while its handler runs, and arrives at the unblocking below. */
    // cppcheck-suppress unreachableCode
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signalNumber);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
}

void onEndingSignal(int signalNumber)
{
    restoreModes();
    finishRecord();
    raiseWithDefaultAction(signalNumber);
}

void onStop(int signalNumber)
{
    const int savedErrno = errno;
    restoreModes();
    raiseWithDefaultAction(signalNumber);
    /* Here after SIGCONT, or at once if the stop was refused (an orphaned process group). */
    setDisposition(signalNumber, onStop);
    applyRawModes();
    errno = savedErrno;
}

void onContinue(int /*signalNumber*/)
{
    const int savedErrno = errno;
    applyRawModes();
    errno = savedErrno;
}

void restoreAtExit()
{
    restoreModes();
    finishRecord();
}

bool ignoredNow(int signalNumber)
{
    struct sigaction current;
    return sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

bool defaultNow(int signalNumber)
{
    struct sigaction current;
    return sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler == SIG_DFL &&
           (current.sa_flags & SA_SIGINFO) == 0;
}

/*
 * A description of the terminal of our own, non-blocking, so that the
 * description standard input shares with the shell keeps its flags.
 */
int openOwnTerminalDescription()
{
    char path[PATH_MAX] = {0};
    if (ttyname_r(STDIN_FILENO, path, sizeof path) != 0) {
        return -1;
    }
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    struct stat opened;
    struct stat input;
    if (fstat(fd, &opened) != 0 || fstat(STDIN_FILENO, &input) != 0 || opened.st_rdev != input.st_rdev) {
        close(fd);
        return -1;
    }
    return fd;
}

/* The ending signals, blocked or unblocked around an update of the record. */
void blockEndingSignals(bool block)
{
    sigset_t ending;
    sigemptyset(&ending);
    for (const int signalNumber : endingSignals) {
        sigaddset(&ending, signalNumber);
    }
    sigprocmask(block ? SIG_BLOCK : SIG_UNBLOCK, &ending, nullptr);
}

/* Reads the terminal's modes; false when standard input is no terminal to manage. */
bool takeTerminal()
{
    if (isatty(STDIN_FILENO) == 0 || tcgetattr(STDIN_FILENO, &originalModes) != 0) {
        return false;
    }
    rawModes = originalModes;
    rawModes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    rawModes.c_cc[VMIN] = 1;
    rawModes.c_cc[VTIME] = 0;

    const int own = openOwnTerminalDescription();
    if (own >= 0) {
        inputFd = own;
        inputNonBlocking = true;
    }
    return true;
}

void endOfInput()
{
    inputOpen = false;
    keyDecoderPause(&decoder);
}
/* Milliseconds of the monotonic clock. */
uint64_t monotonicMs()
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}

/* The keys of one read, which arrived together at nowMs. */
void decodeInto(const unsigned char *bytes, size_t count, uint32_t nowMs)
{
    /* A sequence begun before the input paused was a lone Esc, not the start of these bytes' sequence. */
    if (keyDecoderPending(&decoder) != 0 && nowMs - lastInputMs >= KEY_SEQUENCE_WAIT_MS) {
        keyDecoderPause(&decoder);
    }
    lastInputMs = nowMs;
    for (size_t i = 0; i < count; i++) {
        const int decoded = keyDecoderByte(&decoder, bytes[i]);
        if (decoded != KEY_NONE) {
            keyQueueArrive(&keys, decoded, nowMs, KEY_ARRIVAL_UNKNOWN);
        }
    }
}

/* True when input can be read without waiting (or its end or an error is there). */
bool inputReady()
{
    struct pollfd watch;
    watch.fd = inputFd;
    watch.events = POLLIN;
    watch.revents = 0;
    if (poll(&watch, 1, 0) <= 0) {
        return false;
    }
    if ((watch.revents & POLLNVAL) != 0) {
        endOfInput(); /* standard input is closed */
        return false;
    }
    return true;
}

/* Reads and decodes whatever input has arrived, up to what is left of this pass's share. */
void drainInput()
{
    static unsigned char buffer[256];
    while (inputOpen && readThisPass < READ_LIMIT) {
        if (!inputNonBlocking && !inputReady()) {
            break;
        }
        const ssize_t count = read(inputFd, buffer, sizeof buffer);
        if (count > 0) {
            decodeInto(buffer, static_cast<size_t>(count), static_cast<uint32_t>(monotonicMs()));
            readThisPass += static_cast<size_t>(count);
        } else if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break;
        } else if (count == 0 || errno != EINTR) {
            endOfInput(); /* the end of input, a terminal that hung up, or input that cannot be read */
        }
    }
    if (keyDecoderPending(&decoder) != 0 &&
        static_cast<uint32_t>(monotonicMs()) - lastInputMs >= KEY_SEQUENCE_WAIT_MS) {
        keyDecoderPause(&decoder);
    }
}

/*
 * Pauses for ms, reading keys the moment they arrive, so that each read
 * carries its own time: the key queue tells a key's auto-repeat from the
 * same key typed again by those times. The pause ends on a whole
 * millisecond of the clock (less than 1 ms later), so the passes of a quiet
 * stretch read counts a steady 201 ms apart rather than 200 or 201 by
 * chance, and a session record of it stays short.
 */
void pauseReadingKeys(int ms)
{
    struct timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    const uint64_t startNs = static_cast<uint64_t>(start.tv_sec) * 1000000000u + static_cast<uint64_t>(start.tv_nsec);
    const uint64_t end = (startNs + static_cast<uint64_t>(ms > 0 ? ms : 0) * 1000000u + 999999u) / 1000000u;
    for (uint64_t now = monotonicMs(); now < end; now = monotonicMs()) {
        const int left = static_cast<int>(end - now);
        if (!inputOpen || readThisPass >= READ_LIMIT) {
            /* No keys to wait for: a plain sleep; a signal cuts it short and the loop sleeps the rest. */
            struct timespec rest = {left / 1000, static_cast<long>(left % 1000) * 1000000L};
            nanosleep(&rest, nullptr);
            continue;
        }
        struct pollfd watch = {inputFd, POLLIN, 0};
        const int ready = poll(&watch, 1, left);
        if (ready > 0 && (watch.revents & POLLNVAL) != 0) {
            endOfInput(); /* standard input is closed */
        } else if (ready > 0) {
            drainInput();
        }
    }
}

/* The pass that has just ended goes into the record; a record that cannot be written ends the program. */
[[noreturn]] void recordFailed(int error);

void recordPass()
{
    if (recordFd < 0) {
        return;
    }
    char text[SESSION_RECORD_TEXT_MAX];
    /* A signal that ends the program meanwhile would find the record half updated. */
    blockEndingSignals(true);
    const size_t length = sessionRecordPass(&record, passCount, passKey, text);
    const bool written = writeAll(recordFd, text, length);
    const int error = errno;
    blockEndingSignals(false);
    if (!written) {
        recordFailed(error);
    }
}

/* The reader of the output pipe has gone: a write would fail with EPIPE. */
bool outputReaderGone()
{
    struct pollfd watch;
    watch.fd = STDOUT_FILENO;
    watch.events = 0;
    watch.revents = 0;
    return poll(&watch, 1, 0) > 0 && (watch.revents & (POLLERR | POLLHUP)) != 0;
}

/* A write from where stdio cannot be trusted; when it fails there is nobody left to tell. */
void writeToError(const char *text, size_t length)
{
    const ssize_t written = write(STDERR_FILENO, text, length);
    static_cast<void>(written);
}

/* Standard output cannot take the panels any more: the program ends, the terminal restored. */
/*
 * Says on standard error what could not be written and why, and ends the
 * program with status 1: "cannot write standard output: WHY" when path is
 * null, else "PATH: cannot write: WHY".
 */
[[noreturn]] void endForWriteError(const char *path, int error)
{
    const char *reason = error != 0 ? strerror(error) : "write error";
    static const char prefix[] = "doorlock: error: ";
    static const char output[] = "cannot write standard output: ";
    static const char middle[] = ": cannot write: ";
    writeToError(prefix, sizeof prefix - 1);
    if (path == nullptr) {
        writeToError(output, sizeof output - 1);
    } else {
        writeToError(path, strlen(path));
        writeToError(middle, sizeof middle - 1);
    }
    writeToError(reason, strlen(reason));
    writeToError("\n", 1);
    _exit(1);
}

[[noreturn]] void outputFailed(int error)
{
    restoreModes();
    finishRecord();
    if (error == EPIPE && !pipeSignalIgnored) {
        /* As when a write meets the closed pipe: ended by SIGPIPE, silently. */
        signal(SIGPIPE, SIG_DFL);
        raise(SIGPIPE);
    }
    endForWriteError(nullptr, error);
}

[[noreturn]] void recordFailed(int error)
{
    restoreModes();
    recordFd = -1;
    /* A record not written whole leaves the file named as it was. */
    outputDiscard(recordFile);
    endForWriteError(recordPath, error);
}

} // namespace

int consoleCanRecord()
{
    return 1;
}

int consoleRecordTo(const char *path)
{
    const int opened = outputOpen(recordFile, path, false);
    if (opened != 0) {
        return opened;
    }
    recordFd = recordFile.fd;
    recordPath = path;
    sessionRecordInit(&record);
    return 0;
}

void consoleSetUp()
{
    keyDecoderInit(&decoder);
    keyQueueInit(&keys);
    pipeSignalIgnored = ignoredNow(SIGPIPE);

    struct stat output;
    watchOutputReader = fstat(STDOUT_FILENO, &output) == 0 && (S_ISFIFO(output.st_mode) || S_ISSOCK(output.st_mode));

    terminalManaged = takeTerminal();
    if (!terminalManaged && recordFd < 0) {
        return; /* nothing to put back or to complete at the end */
    }

    /* No handled signal may come between the handlers and the change of modes. */
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &previous);
    for (const int signalNumber : endingSignals) {
        /* An ignored signal stays ignored; one with a handler already (a sanitizer's) keeps it. */
        if (defaultNow(signalNumber)) {
            setDisposition(signalNumber, onEndingSignal);
        }
    }
    if (terminalManaged) {
        if (defaultNow(SIGTSTP)) {
            setDisposition(SIGTSTP, onStop);
        }
        setDisposition(SIGCONT, onContinue);
    }
    atexit(restoreAtExit);
    applyRawModes();
    sigprocmask(SIG_SETMASK, &previous, nullptr);
}

int platformKeyPressed(int keyCode)
{
    const int pressed = keyQueuePressed(&keys, keyCode);
    if (pressed != 0) {
        passKey = keyCode;
    }
    return pressed;
}

/* Read once at the start of every pass: the pass takes the next key typed. */
uint32_t platformTickCount()
{
    const uint32_t now = static_cast<uint32_t>(monotonicMs());
    readThisPass = 0;
    drainInput();
    keyQueueNextPass(&keys);
    passCount = now;
    passKey = 0;
    return now;
}

void platformSleep(int milliseconds)
{
    const int flushed = fflush(stdout);
    const int flushError = flushed != 0 ? errno : 0;
    if (ferror(stdout) != 0) {
        outputFailed(flushError);
    }
    if (watchOutputReader && outputReaderGone()) {
        outputFailed(EPIPE);
    }
    recordPass();
    pauseReadingKeys(milliseconds);
}

int platformTextEncoding()
{
    return TEXT_UTF8;
}
