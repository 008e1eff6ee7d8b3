/*
 * suite.cpp - doorlock-replay --check; see suite.h.
 *
 * Each scenario runs through the harness exactly as a single run does, its
 * transcript sent to the null device. With -j N, on systems that can fork,
 * N worker processes run the scenarios, each handed the next one as soon as
 * it is done, and hand their results back through pipes; the lines are
 * printed in the order of the scenarios all the same. Elsewhere (Windows)
 * the scenarios run one after another in this process.
 */
#include "suite.h"

#include "../platform/output_file.h"
#include "../sim/harness.h"
#include "../sim/scenario.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <algorithm>
#include <chrono>

#ifdef _WIN32
#include <io.h>
#else
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#endif

namespace {

#ifdef _WIN32
const char NULL_DEVICE[] = "NUL";
const int READ_FLAGS = O_RDONLY | O_BINARY;
#else
const char NULL_DEVICE[] = "/dev/null";
/* Non-blocking: a FIFO without a writer is refused below, not waited for. */
const int READ_FLAGS = O_RDONLY | O_CLOEXEC | O_NONBLOCK;
#endif

/* A result's message, as a child hands it back, is cut to this many bytes: the pipe takes it whole. */
const size_t MESSAGE_MAX = 2000;

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool isFolder(const char *path)
{
    struct stat status;
    return stat(path, &status) == 0 && S_ISDIR(status.st_mode);
}

bool endsWith(const std::string &text, const char *end)
{
    const size_t length = strlen(end);
    return text.size() >= length && text.compare(text.size() - length, length, end) == 0;
}

/*
 * The scenarios of a folder: its *.scn that are not folders, sorted by
 * their bytes. Names that begin with '.' are left out, as a shell's * does.
 */
bool listFolder(const char *folder, std::vector<std::string> &names, std::string &error)
{
    DIR *listing = opendir(folder);
    if (listing == nullptr) {
        error = std::string("cannot read the folder: ") + strerror(errno);
        return false;
    }
    std::string prefix = folder;
    if (!endsWith(prefix, "/")) {
        prefix += "/";
    }
    errno = 0;
    /* One thread lists one folder at a time: readdir is the portable call (readdir_r is deprecated). */
    // cppcheck-suppress readdirCalled
    while (struct dirent *entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (name[0] == '.' || !endsWith(name, ".scn")) {
            continue;
        }
        const std::string path = prefix + name;
        if (!isFolder(path.c_str())) {
            names.push_back(path);
        }
        errno = 0;
    }
    const int readError = errno;
    closedir(listing);
    if (readError != 0) {
        error = std::string("cannot read the folder: ") + strerror(readError);
        return false;
    }
    std::sort(names.begin(), names.end());
    return true;
}

/* "NAME:LINE: error: MESSAGE", as the parser reports a fault, into its line and message. */
void splitParseError(const std::string &name, const std::string &error, SuiteResult &result)
{
    result.message = error;
    if (error.compare(0, name.size() + 1, name + ":") != 0) {
        return;
    }
    size_t at = name.size() + 1;
    int line = 0;
    while (at < error.size() && error[at] >= '0' && error[at] <= '9' && line < 100000000) {
        line = line * 10 + (error[at] - '0');
        at++;
    }
    static const char marker[] = ": error: ";
    if (line > 0 && error.compare(at, sizeof marker - 1, marker) == 0) {
        result.line = line;
        result.message = error.substr(at + sizeof marker - 1);
    }
}

Scenario scenario;

/* Runs one scenario here, its transcript to standard output (the null device). */
SuiteResult runCase(const std::string &name, int encoding)
{
    const auto started = std::chrono::steady_clock::now();
    SuiteResult result;
    result.outcome = SUITE_ERROR;
    /* Only a regular file is a scenario here: a FIFO, a socket or a device could hold the suite up for ever. */
    struct stat kind;
    if (stat(name.c_str(), &kind) == 0 && !S_ISREG(kind.st_mode)) {
        result.message = "cannot open: not a regular file";
        return result;
    }
    const int fd = open(name.c_str(), READ_FLAGS);
    if (fd < 0) {
        result.message = std::string("cannot open: ") + strerror(errno);
        return result;
    }
    if (fstat(fd, &kind) != 0 || !S_ISREG(kind.st_mode)) {
        close(fd);
        result.message = "cannot open: not a regular file";
        return result;
    }
    std::string text;
    const bool read = readScenarioText(fd, text);
    const int readError = errno;
    close(fd);
    if (!read) {
        result.message = std::string("cannot read: ") + strerror(readError);
        return result;
    }
    std::string error;
    if (!parseScenario(text, name, scenario, error)) {
        splitParseError(name, error, result);
        return result;
    }
    text.clear();
    text.shrink_to_fit();
    const int status = harnessRunScenario(scenario, name.c_str(), encoding);
    fflush(stdout);
    if (status == EXIT_STATUS_PASSED) {
        result.outcome = SUITE_PASSED;
    } else {
        result.outcome = SUITE_FAILED;
        result.line = harnessFailedLine();
        result.message = harnessFailure();
    }
    result.seconds = secondsSince(started);
    return result;
}

/* The line of a result, as printed. */
std::string resultLine(const SuiteCase &c)
{
    const std::string name = scenarioShown(c.name, c.name.size() + 1);
    const SuiteResult &r = c.result;
    if (r.outcome == SUITE_PASSED) {
        return "ok " + name;
    }
    std::string line = (r.outcome == SUITE_FAILED ? "FAIL " : "ERROR ") + name;
    if (r.line > 0) {
        line += ":" + std::to_string(r.line);
    }
    return line + ": " + r.message;
}

/* Where the lines go: standard output as it was before the transcripts were sent away. */
FILE *report = nullptr;
bool reportFailed = false;
int reportErrno = 0; /* of the first failed write of the lines */

void noteReportFailure()
{
    if (!reportFailed) {
        reportFailed = true;
        reportErrno = errno != 0 ? errno : EIO;
    }
}

void printResult(const SuiteCase &c)
{
    const std::string line = resultLine(c) + "\n";
    errno = 0;
    if (fputs(line.c_str(), report) < 0 || fflush(report) != 0) {
        noteReportFailure();
    }
}

/*
 * Sends the transcripts (standard output) to the null device, and opens the
 * lines on the descriptor standard output had (standard error's when the
 * JUnit report goes to standard output).
 */
bool sendTranscriptsAway(bool linesToError, std::string &error)
{
    fflush(stdout);
    const int reportFd = dup(linesToError ? 2 : 1);
    const int nullFd = open(NULL_DEVICE, O_WRONLY);
    if (reportFd < 0 || nullFd < 0 || dup2(nullFd, 1) < 0) {
        error = std::string("cannot send the transcripts to ") + NULL_DEVICE + ": " + strerror(errno);
        return false;
    }
    close(nullFd);
    report = fdopen(reportFd, "w");
    if (report == nullptr) {
        error = std::string("cannot write to standard output: ") + strerror(errno);
        return false;
    }
    return true;
}

/*
 * Refuses a report that could not be written, before any scenario runs, and
 * opens it (platform/output_file.h): a regular file is written under a
 * temporary name and renamed at the end, anything else written into. "-" is
 * the original standard output, taken before the transcripts are sent away.
 */
bool junitPrepare(OutputFile &junit, const char *path, const std::vector<SuiteCase> &cases, std::string &error)
{
    struct stat target;
    if (stat(path, &target) == 0) {
        for (const SuiteCase &c : cases) {
            struct stat other;
            if (S_ISREG(target.st_mode) &&
                (c.name == path || (stat(c.name.c_str(), &other) == 0 && target.st_ino != 0 &&
                                    other.st_dev == target.st_dev && other.st_ino == target.st_ino))) {
                error = "--junit would overwrite the scenario " + scenarioShown(c.name, c.name.size() + 1);
                return false;
            }
        }
    }
    const int opened = outputOpen(junit, path, true);
    if (opened != 0) {
        error = std::string(path) + ": cannot create: " + strerror(opened);
        return false;
    }
    if (junit.standardOutput) {
        junit.standardOutput = false;
        junit.fd = dup(1);
        if (junit.fd < 0) {
            error = std::string("-: cannot write: ") + strerror(errno);
            return false;
        }
    }
    return true;
}

/* Writes the report whole, then gives a regular file its name. */
bool junitFinish(OutputFile &junit, const char *path, const std::string &xml, std::string &error)
{
    const int written = outputWrite(junit, xml.data(), xml.size());
    if (written != 0) {
        outputDiscard(junit);
        error = std::string(path) + ": cannot write: " + strerror(written);
        return false;
    }
    const int closed = outputClose(junit);
    if (closed != 0) {
        error = std::string(path) + ": cannot write: " + strerror(closed);
        return false;
    }
    return true;
}

/* Runs the cases one after another in this process, printing each line as it ends. */
void runInTurn(std::vector<SuiteCase> &cases, int encoding)
{
    for (SuiteCase &c : cases) {
        c.result = runCase(c.name, encoding);
        printResult(c);
    }
}

#ifndef _WIN32
/* A scenario's result as a child hands it back: outcome, line, message. */
std::string encodeResult(const SuiteResult &result)
{
    std::string message = result.message.substr(0, MESSAGE_MAX);
    return std::to_string(result.outcome) + " " + std::to_string(result.line) + " " + message;
}

/* A number of the encoded result, and the space after it; false for anything else. */
bool decodeNumber(const std::string &text, size_t &at, int &number)
{
    const size_t start = at;
    number = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - start < 9) {
        number = number * 10 + (text[at] - '0');
        at++;
    }
    if (at == start || at >= text.size() || text[at] != ' ') {
        return false;
    }
    at++;
    return true;
}

bool decodeResult(const std::string &text, SuiteResult &result)
{
    size_t at = 0;
    int outcome = 0;
    int line = 0;
    if (!decodeNumber(text, at, outcome) || !decodeNumber(text, at, line) || outcome > SUITE_ERROR) {
        return false;
    }
    result.outcome = outcome;
    result.line = line;
    result.message = text.substr(at);
    return true;
}

/* Reads exactly size bytes; false at the end of the input or on an error. */
bool readWhole(int fd, void *into, size_t size)
{
    char *at = static_cast<char *>(into);
    while (size > 0) {
        const ssize_t got = read(fd, at, size);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        at += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

bool writeWhole(int fd, const void *from, size_t size)
{
    const char *at = static_cast<const char *>(from);
    while (size > 0) {
        const ssize_t put = write(fd, at, size);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            return false;
        }
        at += put;
        size -= static_cast<size_t>(put);
    }
    return true;
}

/*
 * A worker: a process that runs the cases it is handed, one at a time. It
 * reads a case's index (4 bytes) from its orders, runs it, and writes the
 * result's length (4 bytes) and the result to its answers; it ends when its
 * orders end.
 */
struct Worker {
    pid_t pid = -1;
    int orders = -1;  /* written by the parent */
    int answers = -1; /* read by the parent */
    long busyWith = -1;
    std::chrono::steady_clock::time_point started;
};

/* The workers running, for the signal handler that ends them with the runner. */
volatile pid_t runningWorkers[SUITE_JOBS_MAX];

void noteWorker(pid_t pid, bool running)
{
    for (volatile pid_t &slot : runningWorkers) {
        if (running ? slot <= 0 : slot == pid) {
            slot = running ? pid : 0;
            return;
        }
    }
}

/* On a signal that ends the runner: every worker ended, and waited for, before it goes. */
void endWorkers(int signalNumber)
{
    for (const volatile pid_t &slot : runningWorkers) {
        if (slot > 0) {
            kill(slot, signalNumber);
        }
    }
    for (const volatile pid_t &slot : runningWorkers) {
        if (slot > 0) {
            while (waitpid(slot, nullptr, 0) < 0 && errno == EINTR) {
            }
        }
    }
}

[[noreturn]] void workerLoop(const std::vector<SuiteCase> &cases, int encoding, int orders, int answers, pid_t parent)
{
    /* Ended by the runner's signals as any process is, and with the runner when it dies. */
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    signal(SIGHUP, SIG_DFL);
#ifdef __linux__
    prctl(PR_SET_PDEATHSIG, SIGTERM);
#endif
    uint32_t index = 0;
    while (getppid() == parent && readWhole(orders, &index, sizeof index) && index < cases.size()) {
        const std::string text = encodeResult(runCase(cases[index].name, encoding));
        const uint32_t length = static_cast<uint32_t>(text.size());
        if (!writeWhole(answers, &length, sizeof length) || !writeWhole(answers, text.data(), text.size())) {
            _exit(1);
        }
    }
    _exit(0);
}

bool startWorker(const std::vector<SuiteCase> &cases, int encoding, const std::vector<Worker> &workers, Worker &worker)
{
    int orders[2];
    int answers[2];
    if (pipe(orders) != 0) {
        return false;
    }
    if (pipe(answers) != 0) {
        close(orders[0]);
        close(orders[1]);
        return false;
    }
    fflush(stdout);
    fflush(report);
    fflush(stderr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        close(orders[0]);
        close(orders[1]);
        close(answers[0]);
        close(answers[1]);
        return false;
    }
    if (pid == 0) {
        /* The other workers' pipes are theirs: an order or an end must reach only them. */
        for (const Worker &other : workers) {
            close(other.orders);
            close(other.answers);
        }
        close(orders[1]);
        close(answers[0]);
        workerLoop(cases, encoding, orders[0], answers[1], parent);
    }
    noteWorker(pid, true);
    close(orders[0]);
    close(answers[1]);
    worker.pid = pid;
    worker.orders = orders[1];
    worker.answers = answers[0];
    worker.busyWith = -1;
    return true;
}

/* Ends a worker: its orders end, and it is waited for; its status, for a worker that died. */
int stopWorker(Worker &worker)
{
    close(worker.orders);
    close(worker.answers);
    int status = 0;
    while (waitpid(worker.pid, &status, 0) < 0 && errno == EINTR) {
    }
    noteWorker(worker.pid, false);
    worker.pid = -1;
    return status;
}

/* What a case's result is when its worker died while running it. */
SuiteResult diedResult(int waitStatus)
{
    SuiteResult result;
    if (WIFSIGNALED(waitStatus)) {
        result.message = "the run was ended by signal " + std::to_string(WTERMSIG(waitStatus));
    } else {
        result.message = "the run ended without a result";
    }
    return result;
}

/*
 * The answer of a busy worker whose pipe has something: its case's result,
 * or, when the worker has died, the error of its death (the worker is
 * stopped, its pid then -1). The worker is idle again.
 */
SuiteResult takeAnswer(Worker &worker)
{
    uint32_t length = 0;
    std::string text;
    bool answered = readWhole(worker.answers, &length, sizeof length) && length <= 2 * MESSAGE_MAX;
    if (answered) {
        text.resize(length);
        answered = readWhole(worker.answers, text.data(), length);
    }
    SuiteResult result;
    if (!answered || !decodeResult(text, result)) {
        result = diedResult(stopWorker(worker));
    }
    result.seconds = secondsSince(worker.started);
    worker.busyWith = -1;
    return result;
}

/*
 * Runs the cases in `jobs` worker processes, each handed the next case as
 * soon as it is done with one, and prints each line as soon as every case
 * before it has been printed. A worker that dies takes only its case with
 * it (an error); another takes its place. A pipe whose reader has gone is
 * an error of a write here, not the end of the program.
 */
bool runInParallel(std::vector<SuiteCase> &cases, unsigned jobs, int encoding, std::string &error)
{
    void (*previousPipeAction)(int) = signal(SIGPIPE, SIG_IGN);
    std::vector<Worker> workers;
    std::vector<bool> done(cases.size(), false);
    size_t nextStart = 0;
    size_t nextPrint = 0;
    bool ok = true;
    while (nextPrint < cases.size()) {
        /* Enough workers for the cases not yet handed out, every idle one handed one. */
        size_t busy = 0;
        for (const Worker &worker : workers) {
            busy += worker.busyWith >= 0 ? 1 : 0;
        }
        while (workers.size() < jobs && workers.size() - busy < cases.size() - nextStart) {
            Worker worker;
            if (!startWorker(cases, encoding, workers, worker)) {
                break;
            }
            workers.push_back(worker);
        }
        if (workers.empty()) {
            error = std::string("cannot start a process: ") + strerror(errno);
            ok = false;
            break;
        }
        for (Worker &worker : workers) {
            if (worker.busyWith < 0 && nextStart < cases.size()) {
                const uint32_t index = static_cast<uint32_t>(nextStart);
                worker.busyWith = static_cast<long>(nextStart++);
                worker.started = std::chrono::steady_clock::now();
                /* A worker gone meanwhile is found below, when its answers end. */
                writeWhole(worker.orders, &index, sizeof index);
            }
        }

        /* The next answer of any busy worker. */
        std::vector<struct pollfd> watch;
        for (const Worker &worker : workers) {
            if (worker.busyWith >= 0) {
                watch.push_back({worker.answers, POLLIN, 0});
            }
        }
        if (watch.empty()) {
            break;
        }
        if (poll(watch.data(), watch.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = std::string("cannot wait for the scenarios' processes: ") + strerror(errno);
            ok = false;
            break;
        }
        for (Worker &worker : workers) {
            bool ready = false;
            for (const struct pollfd &entry : watch) {
                ready = ready || (entry.fd == worker.answers && entry.revents != 0);
            }
            if (worker.busyWith >= 0 && ready) {
                const size_t index = static_cast<size_t>(worker.busyWith);
                cases[index].result = takeAnswer(worker);
                done[index] = true;
            }
        }
        for (size_t w = workers.size(); w-- > 0;) {
            if (workers[w].pid < 0) {
                workers.erase(workers.begin() + static_cast<std::ptrdiff_t>(w));
            }
        }
        while (nextPrint < cases.size() && done[nextPrint]) {
            printResult(cases[nextPrint++]);
        }
    }
    for (Worker &worker : workers) {
        stopWorker(worker);
    }
    signal(SIGPIPE, previousPipeAction);
    return ok;
}
#endif

} // namespace

int runSuite(const CliProgram &program, const SuiteOptions &options)
{
    /* What will run, each folder listed: all before any scenario runs. */
    std::vector<SuiteCase> cases;
    for (size_t g = 0; g < options.paths.size(); g++) {
        const char *path = options.paths[g];
        if (!isFolder(path)) {
            cases.push_back({path, g, SuiteResult()});
            continue;
        }
        std::vector<std::string> names;
        std::string error;
        const std::string shownPath = scenarioShown(path, strlen(path) + 1);
        if (!listFolder(path, names, error)) {
            cliError(program, "%s: %s", shownPath.c_str(), error.c_str());
            return EXIT_STATUS_USAGE;
        }
        if (names.empty()) {
            cliError(program, "%s: no scenario (*.scn) in the folder", shownPath.c_str());
            return EXIT_STATUS_USAGE;
        }
        for (const std::string &name : names) {
            cases.push_back({name, g, SuiteResult()});
        }
    }

    /* A signal that ends the run ends the workers with it and leaves no temporary file. */
#ifdef _WIN32
    outputRemoveOnSignals(nullptr);
#else
    outputRemoveOnSignals(endWorkers);
#endif
    static OutputFile junit;
    const char *junitPath = options.junitPath;
    std::string error;
    if (junitPath != nullptr && !junitPrepare(junit, junitPath, cases, error)) {
        outputDiscard(junit);
        cliError(program, "%s", error.c_str());
        return EXIT_STATUS_USAGE;
    }
    if (!sendTranscriptsAway(junitPath != nullptr && strcmp(junitPath, "-") == 0, error)) {
        outputDiscard(junit);
        cliError(program, "%s", error.c_str());
        return EXIT_STATUS_USAGE;
    }
    harnessReportFailures(false);

#ifdef _WIN32
    runInTurn(cases, options.encoding);
#else
    if (options.jobs > 1 && cases.size() > 1) {
        if (!runInParallel(cases, options.jobs, options.encoding, error)) {
            outputDiscard(junit);
            cliError(program, "%s", error.c_str());
            return EXIT_STATUS_USAGE;
        }
    } else {
        runInTurn(cases, options.encoding);
    }
#endif

    size_t counts[3] = {0, 0, 0};
    for (const SuiteCase &c : cases) {
        counts[c.result.outcome]++;
    }
    std::string summary =
        std::to_string(counts[SUITE_PASSED]) + " passed, " + std::to_string(counts[SUITE_FAILED]) + " failed";
    if (counts[SUITE_ERROR] > 0) {
        summary += ", " + std::to_string(counts[SUITE_ERROR]) + " error" + (counts[SUITE_ERROR] > 1 ? "s" : "");
    }
    summary += "\n";
    errno = 0;
    if (fputs(summary.c_str(), report) < 0 || fflush(report) != 0) {
        noteReportFailure();
    }

    int status = counts[SUITE_ERROR] > 0    ? EXIT_STATUS_USAGE
                 : counts[SUITE_FAILED] > 0 ? EXIT_STATUS_FAILED
                                            : EXIT_STATUS_PASSED;
    if (junitPath != nullptr && !junitFinish(junit, junitPath, junitReport(options.paths, cases), error)) {
        cliError(program, "%s", error.c_str());
        if (status == EXIT_STATUS_PASSED) {
            status = EXIT_STATUS_OUTPUT;
        }
    }
    if (reportFailed) {
        cliError(program, "cannot write the results to standard output: %s", strerror(reportErrno));
        if (status == EXIT_STATUS_PASSED) {
            status = EXIT_STATUS_OUTPUT;
        }
    }
    return status;
}
