/*
 * suite.cpp - doorlock-replay --check; see suite.h.
 *
 * Each scenario runs through the harness exactly as a single run does, its
 * transcript sent to the null device. With -j N, on systems that can fork,
 * each scenario runs in a process of its own, N at a time, and hands its
 * result back through a pipe; the lines are printed in the order of the
 * scenarios all the same. Elsewhere (Windows) the scenarios run one after
 * another in this process.
 */
#include "suite.h"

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
#include <process.h>
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32
const char NULL_DEVICE[] = "NUL";
const int WRITE_FLAGS = O_WRONLY | O_CREAT | O_EXCL | O_BINARY;
#else
const char NULL_DEVICE[] = "/dev/null";
const int WRITE_FLAGS = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC;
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
    const int fd = open(name.c_str(), O_RDONLY);
    if (fd < 0) {
        result.message = std::string("cannot open: ") + strerror(errno);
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
    if (status == 0) {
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
 * report on the descriptor standard output had.
 */
bool sendTranscriptsAway(std::string &error)
{
    fflush(stdout);
    const int reportFd = dup(1);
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

/* The JUnit report while the suite runs: a temporary file beside it, renamed over it at the end. */
struct Junit {
    const char *path = nullptr;
    std::string temporary;
    int fd = -1;
};

/* Refuses a report that could not be written, before any scenario runs: creates its temporary file. */
bool junitPrepare(Junit &junit, const std::vector<SuiteCase> &cases, std::string &error)
{
    struct stat target;
    if (stat(junit.path, &target) == 0) {
        if (S_ISDIR(target.st_mode)) {
            error = std::string(junit.path) + " is a folder";
            return false;
        }
        for (const SuiteCase &c : cases) {
            struct stat other;
            if (c.name == junit.path || (stat(c.name.c_str(), &other) == 0 && target.st_ino != 0 &&
                                         other.st_dev == target.st_dev && other.st_ino == target.st_ino)) {
                error = "--junit would overwrite the scenario " + scenarioShown(c.name, c.name.size() + 1);
                return false;
            }
        }
        FILE *check = fopen(junit.path, "ab");
        if (check == nullptr) {
            error = std::string("cannot write ") + junit.path + ": " + strerror(errno);
            return false;
        }
        fclose(check);
    }
#ifdef _WIN32
    const long pid = static_cast<long>(_getpid());
#else
    const long pid = static_cast<long>(getpid());
#endif
    for (int attempt = 0; attempt < 100 && junit.fd < 0; attempt++) {
        junit.temporary = std::string(junit.path) + ".part-" + std::to_string(pid) + "-" + std::to_string(attempt);
        junit.fd = open(junit.temporary.c_str(), WRITE_FLAGS, 0666);
        if (junit.fd < 0 && errno != EEXIST) {
            break;
        }
    }
    if (junit.fd < 0) {
        error = std::string("cannot create ") + junit.path + ": " + strerror(errno);
        return false;
    }
    return true;
}

void junitDiscard(Junit &junit)
{
    if (junit.fd >= 0) {
        close(junit.fd);
        junit.fd = -1;
        remove(junit.temporary.c_str());
    }
}

/* Writes the report whole into the temporary file, then gives it its name. */
bool junitFinish(Junit &junit, const std::string &xml, std::string &error)
{
    size_t done = 0;
    while (done < xml.size()) {
        const auto written = write(junit.fd, xml.data() + done, static_cast<unsigned>(xml.size() - done));
        if (written <= 0) {
            error = std::string("cannot write ") + junit.path + ": " + strerror(written < 0 ? errno : EIO);
            junitDiscard(junit);
            return false;
        }
        done += static_cast<size_t>(written);
    }
    if (close(junit.fd) != 0) {
        junit.fd = -1;
        error = std::string("cannot write ") + junit.path + ": " + strerror(errno);
        remove(junit.temporary.c_str());
        return false;
    }
    junit.fd = -1;
#ifdef _WIN32
    const bool renamed = MoveFileExA(junit.temporary.c_str(), junit.path, MOVEFILE_REPLACE_EXISTING) != 0;
    if (!renamed) {
        errno = EACCES;
    }
#else
    const bool renamed = rename(junit.temporary.c_str(), junit.path) == 0;
#endif
    if (!renamed) {
        error = std::string("cannot write ") + junit.path + ": " + strerror(errno);
        remove(junit.temporary.c_str());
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

bool decodeResult(const std::string &text, SuiteResult &result)
{
    int outcome = 0;
    int line = 0;
    int used = 0;
    if (sscanf(text.c_str(), "%d %d %n", &outcome, &line, &used) < 2 || outcome < SUITE_PASSED ||
        outcome > SUITE_ERROR || used <= 0) {
        return false;
    }
    result.outcome = outcome;
    result.line = line;
    result.message = text.substr(static_cast<size_t>(used));
    return true;
}

struct Child {
    pid_t pid;
    int fd;
    size_t index;
    std::chrono::steady_clock::time_point started;
};

/* Starts a process that runs one case and writes its result into a pipe. */
bool startChild(const SuiteCase &c, size_t index, int encoding, Child &child)
{
    int ends[2];
    if (pipe(ends) != 0) {
        return false;
    }
    fflush(stdout);
    fflush(report);
    fflush(stderr);
    const pid_t pid = fork();
    if (pid < 0) {
        close(ends[0]);
        close(ends[1]);
        return false;
    }
    if (pid == 0) {
        close(ends[0]);
        const std::string text = encodeResult(runCase(c.name, encoding));
        const ssize_t written = write(ends[1], text.data(), text.size());
        _exit(written == static_cast<ssize_t>(text.size()) ? 0 : 1);
    }
    close(ends[1]);
    child.pid = pid;
    child.fd = ends[0];
    child.index = index;
    child.started = std::chrono::steady_clock::now();
    return true;
}

/* The result of a child that has ended: what it wrote, or why it has none. */
SuiteResult childResult(const Child &child, int waitStatus)
{
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(child.fd, buffer, sizeof buffer);
        if (got > 0) {
            text.append(buffer, static_cast<size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            break;
        }
    }
    close(child.fd);
    SuiteResult result;
    if (WIFSIGNALED(waitStatus)) {
        result.message = "the run was ended by signal " + std::to_string(WTERMSIG(waitStatus));
    } else if (!WIFEXITED(waitStatus) || WEXITSTATUS(waitStatus) != 0 || !decodeResult(text, result)) {
        result = SuiteResult();
        result.message = "the run ended without a result";
    }
    result.seconds = secondsSince(child.started);
    return result;
}

/*
 * Runs up to `jobs` cases at once, each in a process of its own, and prints
 * each line as soon as every case before it has been printed. A process
 * that cannot be started is waited for: its case runs when one has ended.
 */
bool runInParallel(std::vector<SuiteCase> &cases, unsigned jobs, int encoding, std::string &error)
{
    std::vector<Child> running;
    std::vector<bool> done(cases.size(), false);
    size_t nextStart = 0;
    size_t nextPrint = 0;
    while (nextPrint < cases.size()) {
        while (running.size() < jobs && nextStart < cases.size()) {
            Child child;
            if (!startChild(cases[nextStart], nextStart, encoding, child)) {
                if (running.empty()) {
                    error = std::string("cannot start a process: ") + strerror(errno);
                    return false;
                }
                break;
            }
            running.push_back(child);
            nextStart++;
        }
        int waitStatus = 0;
        const pid_t ended = waitpid(-1, &waitStatus, 0);
        if (ended < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = std::string("cannot wait for a scenario's process: ") + strerror(errno);
            return false;
        }
        for (size_t i = 0; i < running.size(); i++) {
            if (running[i].pid == ended) {
                cases[running[i].index].result = childResult(running[i], waitStatus);
                done[running[i].index] = true;
                running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
        }
        while (nextPrint < cases.size() && done[nextPrint]) {
            printResult(cases[nextPrint++]);
        }
    }
    return true;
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
            return CLI_USAGE_STATUS;
        }
        if (names.empty()) {
            cliError(program, "%s: no scenario (*.scn) in the folder", shownPath.c_str());
            return CLI_USAGE_STATUS;
        }
        for (const std::string &name : names) {
            cases.push_back({name, g, SuiteResult()});
        }
    }

    Junit junit;
    junit.path = options.junitPath;
    std::string error;
    if (junit.path != nullptr && !junitPrepare(junit, cases, error)) {
        cliError(program, "%s", error.c_str());
        return CLI_USAGE_STATUS;
    }
    if (!sendTranscriptsAway(error)) {
        junitDiscard(junit);
        cliError(program, "%s", error.c_str());
        return CLI_USAGE_STATUS;
    }
    harnessReportFailures(false);

#ifdef _WIN32
    runInTurn(cases, options.encoding);
#else
    if (options.jobs > 1 && cases.size() > 1) {
        if (!runInParallel(cases, options.jobs, options.encoding, error)) {
            junitDiscard(junit);
            cliError(program, "%s", error.c_str());
            return CLI_USAGE_STATUS;
        }
    } else {
        runInTurn(cases, options.encoding);
    }
#endif

    size_t counts[3] = {0, 0, 0};
    for (const SuiteCase &c : cases) {
        counts[c.result.outcome]++;
    }
    std::string summary = std::to_string(counts[SUITE_PASSED]) + " passed, " + std::to_string(counts[SUITE_FAILED]) +
                          " failed";
    if (counts[SUITE_ERROR] > 0) {
        summary += ", " + std::to_string(counts[SUITE_ERROR]) + " error" + (counts[SUITE_ERROR] > 1 ? "s" : "");
    }
    summary += "\n";
    errno = 0;
    if (fputs(summary.c_str(), report) < 0 || fflush(report) != 0) {
        noteReportFailure();
    }

    int status = counts[SUITE_ERROR] > 0 ? 2 : counts[SUITE_FAILED] > 0 ? 1 : 0;
    if (junit.path != nullptr && !junitFinish(junit, junitReport(options.paths, cases), error)) {
        cliError(program, "%s", error.c_str());
        if (status == 0) {
            status = 3;
        }
    }
    if (reportFailed) {
        cliError(program, "cannot write the results to standard output: %s", strerror(reportErrno));
        if (status == 0) {
            status = 3;
        }
    }
    return status;
}
