/*
 * doorlock-replay: runs the door lock's own main loop against a scenario
 * file, with a scripted keyboard and a virtual clock, as fast as it can.
 *
 * Exit status: 0 when the scenario ran to its end and every expect held,
 * 1 at the first failed expect, 2 on a usage or scenario error, 3 when the
 * run ended but its transcript or its waveform (--vcd) could not be written.
 * A closed pipe on standard output ends it by SIGPIPE, as it ends any other
 * filter; where SIGPIPE is ignored, that is a transcript that could not be
 * written.
 */
#include "../platform/output_file.h"
#include "../sim/harness.h"
#include "../sim/scenario.h"
#include "../sim/vcd.h"
#include "../src/Defind.h"
#include "../tables/exit_status.h"
#include "suite.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>

#include <string>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

const char usage[] = "usage: doorlock-replay [--cp949] [--vcd FILE] [SCENARIO]\n"
                     "       doorlock-replay --check [--junit FILE] [-j N] PATH...\n"
                     "\n"
                     "Runs the door lock against SCENARIO (standard input when omitted or -)\n"
                     "and writes what the program writes. Panel texts are UTF-8; --cp949 writes\n"
                     "them as code page 949 bytes.\n"
                     "\n"
                     "  --vcd FILE    also write a waveform of the run to FILE: a Value Change\n"
                     "                Dump (1 ms per unit, time 0 at the first pass) of the input\n"
                     "                and output levels, the states and the timer stamps\n"
                     "  --check       run every scenario given (a folder: its *.scn, sorted)\n"
                     "                without transcripts: one line each (ok, FAIL or ERROR),\n"
                     "                then how many passed, failed and had errors\n"
                     "  --junit FILE  with --check, also write a JUnit XML report to FILE\n"
                     "  -j, --jobs N  with --check, run up to N scenarios at once (1 to 64)\n"
                     "  --help        show this text\n"
                     "  --version     show the program's version\n"
                     "\n"
                     "Exit status: 0 scenario ran and every expect held, 1 an expect failed,\n"
                     "2 usage or scenario error, 3 the transcript, the waveform or the report\n"
                     "could not be written.\n";

enum { OPTION_CP949, OPTION_VCD, OPTION_CHECK, OPTION_JUNIT, OPTION_JOBS, OPTION_COUNT };
const CliOption options[OPTION_COUNT] = {
    {"--cp949", nullptr, nullptr, false}, {"--vcd", nullptr, "a file name", false},
    {"--check", nullptr, nullptr, false}, {"--junit", nullptr, "a file name", false},
    {"--jobs", "-j", "a number", false},
};
const CliProgram program = {"doorlock-replay", usage, options, OPTION_COUNT, EXIT_STATUS_OUTPUT};

int usageError(const std::string &message)
{
    return cliUsageError(program, "%s", message.c_str());
}

/* Files by descriptor, in the spelling of the platform. */
#ifdef _WIN32
typedef struct _stat FileStatus;
int openToRead(const char *path)
{
    return _open(path, _O_RDONLY | _O_BINARY);
}
int closeFile(int fd)
{
    return _close(fd);
}
int pathStatus(const char *path, FileStatus &status)
{
    return _stat(path, &status);
}
int descriptorStatus(int fd, FileStatus &status)
{
    return _fstat(fd, &status);
}
#else
typedef struct stat FileStatus;
int openToRead(const char *path)
{
    return open(path, O_RDONLY);
}
int closeFile(int fd)
{
    return close(fd);
}
int pathStatus(const char *path, FileStatus &status)
{
    return stat(path, &status);
}
int descriptorStatus(int fd, FileStatus &status)
{
    return fstat(fd, &status);
}
#endif

/*
 * Whether two files are known to be one, by device and inode. Windows has
 * no inode numbers in its stat, nor has a board's semihosting (inode 0), so
 * there only the same spelling is known to be the same file.
 */
bool sameFile(const FileStatus &a, const FileStatus &b)
{
#ifdef _WIN32
    (void)a;
    (void)b;
    return false;
#else
    return a.st_ino != 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
#endif
}

/*
 * Refuses a waveform that would be written over a file the run reads or
 * writes otherwise, whatever path names it: the scenario (open at
 * scenarioFd), standard output, which carries the transcript, or standard
 * input. Checked before anything is opened for writing. A path that does
 * not exist yet is none of them; the null device keeps nothing, so it may
 * be all of them at once.
 */
bool vcdPathAllowed(const char *vcdPath, const char *scenarioPath, int scenarioFd, std::string &message)
{
    if (scenarioPath != nullptr && strcmp(vcdPath, scenarioPath) == 0) {
        message = "--vcd would overwrite the scenario '" + std::string(scenarioPath) + "'";
        return false;
    }
    FileStatus target;
    if (pathStatus(vcdPath, target) != 0) {
        return true;
    }
    FileStatus other;
    if (pathStatus("/dev/null", other) == 0 && sameFile(target, other)) {
        return true;
    }
    if (descriptorStatus(scenarioFd, other) == 0 && sameFile(target, other)) {
        message =
            "--vcd would overwrite the scenario '" + std::string(scenarioPath != nullptr ? scenarioPath : "-") + "'";
        return false;
    }
    if (descriptorStatus(1, other) == 0 && sameFile(target, other)) {
        message = "--vcd '" + std::string(vcdPath) + "' is standard output, which carries the transcript";
        return false;
    }
    if (descriptorStatus(0, other) == 0 && sameFile(target, other)) {
        message = "--vcd '" + std::string(vcdPath) + "' is standard input, which is never written";
        return false;
    }
    return true;
}

Scenario scenario;
std::string scenarioName;
char outputBuffer[1 << 16];
const char *vcdPath = nullptr;
int transcriptErrno = 0; /* of a failed write of the transcript, 0 while none is known */

/*
 * After every pass of a run with a waveform: notes the reason of the first
 * failed write of the transcript, before the waveform's own writes can set
 * errno; writes the waveform. A run without a waveform has no pass handler:
 * an idle pass costs nothing here (see endRun for its reason).
 */
void afterPassWithWaveform(uint64_t elapsedMs)
{
    if (transcriptErrno == 0 && ferror(stdout) != 0) {
        transcriptErrno = errno != 0 ? errno : EIO;
    }
    vcdPass(elapsedMs);
}

/*
 * The run's end. Output that could not be written in full (the transcript or
 * the waveform) is an error, never a success: status 3, unless an expect
 * already failed (1).
 */
int endRun(int status)
{
    /*
     * errno is cleared before the run, and in a run without a waveform only
     * a failed write sets it: after a failed write of the transcript it
     * holds the reason of the latest one.
     */
    if (vcdPath == nullptr && ferror(stdout) != 0 && errno != 0) {
        transcriptErrno = errno;
    }
    if (vcdPath != nullptr) {
        std::string error;
        if (!vcdClose(error)) {
            cliError(program, "%s: %s", vcdPath, error.c_str());
            if (status == EXIT_STATUS_PASSED) {
                status = EXIT_STATUS_OUTPUT;
            }
        }
    }
    errno = 0;
    if (fflush(stdout) != 0 && transcriptErrno == 0) {
        transcriptErrno = errno != 0 ? errno : EIO;
    }
    if (ferror(stdout) != 0) {
        cliError(program, "cannot write the transcript to standard output: %s",
                 strerror(transcriptErrno != 0 ? transcriptErrno : EIO));
        if (status == EXIT_STATUS_PASSED) {
            status = EXIT_STATUS_OUTPUT;
        }
    }
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    int encoding = TEXT_UTF8;
    const char *path = nullptr;
    SuiteOptions suite;
    bool check = false;
    CliParser parser;
    cliStart(parser, program, argc, argv);
    for (CliItem item = cliNext(parser); item != CLI_END; item = cliNext(parser)) {
        if (item == CLI_EXIT) {
            return parser.status;
        }
        if (item == CLI_OPERAND) {
            if (path != nullptr && !check) {
                return cliUsageError(program, "more than one scenario given");
            }
            path = parser.value;
            suite.paths.push_back(parser.value);
            continue;
        }
        unsigned long long jobs = 0;
        switch (parser.option) {
        case OPTION_CP949:
            encoding = TEXT_CP949;
            break;
        case OPTION_VCD:
            vcdPath = parser.value;
            if (strcmp(vcdPath, "-") == 0) {
                return cliUsageError(program, "--vcd needs a file: standard output carries the transcript");
            }
            break;
        case OPTION_CHECK:
            check = true;
            break;
        case OPTION_JUNIT:
            suite.junitPath = parser.value;
            break;
        case OPTION_JOBS:
            if (!cliNumber(parser.value, 1, SUITE_JOBS_MAX, jobs)) {
                return cliUsageError(program, "--jobs must be 1 to %u, not '%s'", SUITE_JOBS_MAX, parser.value);
            }
            suite.jobs = static_cast<unsigned>(jobs);
            break;
        default:
            break;
        }
    }
    if (!check && (suite.junitPath != nullptr || (parser.given & (1u << OPTION_JOBS)) != 0)) {
        return cliUsageError(program, "%s works with --check only", suite.junitPath != nullptr ? "--junit" : "--jobs");
    }
    if (check) {
        if (vcdPath != nullptr) {
            return cliUsageError(program, "--vcd writes the waveform of one run: it does not go with --check");
        }
        if (suite.paths.empty()) {
            return cliUsageError(program, "--check needs a scenario or a folder of them");
        }
        for (const char *given : suite.paths) {
            if (strcmp(given, "-") == 0) {
                return cliUsageError(program, "--check runs files and folders, not standard input");
            }
        }
        suite.encoding = encoding;
        setvbuf(stdout, outputBuffer, _IOFBF, sizeof outputBuffer);
        return runSuite(program, suite);
    }
    std::string text;
    const bool fromStdin = path == nullptr || strcmp(path, "-") == 0;
    int fd = 0;
    if (fromStdin) {
        path = nullptr;
        scenarioName = "-";
#ifdef _WIN32
        _setmode(0, _O_BINARY);
#endif
    } else {
        scenarioName = path;
        fd = openToRead(path);
        if (fd < 0) {
            cliFileError(program, path, "cannot open", errno);
            return EXIT_STATUS_USAGE;
        }
    }
    std::string message;
    if (vcdPath != nullptr && !vcdPathAllowed(vcdPath, path, fd, message)) {
        if (!fromStdin) {
            closeFile(fd);
        }
        return usageError(message);
    }
    const bool read = readScenarioText(fd, text);
    const int readErrno = errno;
    if (!fromStdin) {
        closeFile(fd);
    }
    if (!read) {
        cliFileError(program, scenarioName.c_str(), fromStdin ? "cannot read standard input" : "cannot read",
                     readErrno);
        return EXIT_STATUS_USAGE;
    }

    std::string error;
    if (!parseScenario(text, scenarioName, scenario, error)) {
        fprintf(stderr, "%s\n", error.c_str());
        return EXIT_STATUS_USAGE;
    }

#ifdef _WIN32
    /* "\n" line ends on every platform, so transcripts compare byte for byte. */
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    /* A signal that ends the run leaves no temporary file of the dump behind. */
    outputRemoveOnSignals(nullptr);
    /* The dump is created only once the scenario is known to be good, before any pass. */
    if (vcdPath != nullptr && !vcdOpen(vcdPath, scenario.start, scenarioName.c_str(), error)) {
        cliError(program, "%s: %s", vcdPath, error.c_str());
        return EXIT_STATUS_USAGE;
    }

    setvbuf(stdout, outputBuffer, _IOFBF, sizeof outputBuffer);
    errno = 0;
    const int status = harnessRunScenario(scenario, scenarioName.c_str(), encoding,
                                          vcdPath != nullptr ? afterPassWithWaveform : nullptr);
    return endRun(status);
}
