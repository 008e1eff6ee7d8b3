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
#include "../sim/harness.h"
#include "../sim/scenario.h"
#include "../sim/vcd.h"
#include "../src/Defind.h"
#include "../tables/exit_status.h"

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
                     "\n"
                     "Runs the door lock against SCENARIO (standard input when omitted or -)\n"
                     "and writes what the program writes. Panel texts are UTF-8; --cp949 writes\n"
                     "them as code page 949 bytes.\n"
                     "\n"
                     "  --vcd FILE  also write a waveform of the run to FILE: a Value Change\n"
                     "              Dump (1 ms per unit, time 0 at the first pass) of the input\n"
                     "              and output levels, the states and the timer stamps\n"
                     "\n"
                     "Exit status: 0 scenario ran and every expect held, 1 an expect failed,\n"
                     "2 usage or scenario error, 3 the transcript or the waveform could not be\n"
                     "written.\n";

int usageError(const std::string &message)
{
    fprintf(stderr, "doorlock-replay: error: %s\n%s", message.c_str(), usage);
    return EXIT_STATUS_USAGE;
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
int transcriptErrno = 0; /* of the first failed write of the transcript, 0 while none failed */

/*
 * After every pass: notes the reason of the first failed write of the
 * transcript, which is reported at the end; writes the waveform.
 */
void afterPass(uint64_t elapsedMs)
{
    if (transcriptErrno == 0 && ferror(stdout) != 0) {
        transcriptErrno = errno != 0 ? errno : EIO;
    }
    if (vcdPath != nullptr) {
        vcdPass(elapsedMs);
    }
}

/*
 * The run's end. Output that could not be written in full (the transcript or
 * the waveform) is an error, never a success: status 3, unless an expect
 * already failed (1).
 */
int endRun(int status)
{
    if (vcdPath != nullptr) {
        std::string error;
        if (!vcdClose(error)) {
            fprintf(stderr, "%s: error: %s\n", vcdPath, error.c_str());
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
        fprintf(stderr, "doorlock-replay: error: cannot write the transcript to standard output: %s\n",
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
    bool optionsEnded = false;
    for (int i = 1; i < argc; i++) {
        const std::string arg = argv[i];
        if (!optionsEnded && (arg == "--help" || arg == "-h")) {
            errno = 0;
            if (fputs(usage, stdout) < 0 || fflush(stdout) != 0) {
                fprintf(stderr, "doorlock-replay: error: cannot write the usage to standard output: %s\n",
                        strerror(errno != 0 ? errno : EIO));
                return EXIT_STATUS_OUTPUT;
            }
            return EXIT_STATUS_PASSED;
        }
        if (!optionsEnded && arg == "--cp949") {
            encoding = TEXT_CP949;
        } else if (!optionsEnded && (arg == "--vcd" || arg.compare(0, 6, "--vcd=") == 0)) {
            if (vcdPath != nullptr) {
                return usageError("--vcd given more than once");
            }
            if (arg == "--vcd") {
                if (i + 1 >= argc) {
                    return usageError("--vcd needs a file name");
                }
                vcdPath = argv[++i];
            } else {
                vcdPath = argv[i] + 6;
            }
            if (vcdPath[0] == 0) {
                return usageError("--vcd needs a file name");
            }
            if (strcmp(vcdPath, "-") == 0) {
                return usageError("--vcd needs a file: standard output carries the transcript");
            }
        } else if (!optionsEnded && arg == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            return usageError("unknown option '" + arg + "'");
        } else if (path != nullptr) {
            return usageError("more than one scenario given");
        } else {
            path = argv[i];
        }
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
            fprintf(stderr, "%s: error: cannot open: %s\n", path, strerror(errno));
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
        fprintf(stderr, "%s: error: cannot read%s: %s\n", scenarioName.c_str(), fromStdin ? " standard input" : "",
                strerror(readErrno));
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
    /* The dump is created only once the scenario is known to be good, before any pass. */
    if (vcdPath != nullptr && !vcdOpen(vcdPath, scenario.start, scenarioName.c_str(), error)) {
        fprintf(stderr, "%s: error: %s\n", vcdPath, error.c_str());
        return EXIT_STATUS_USAGE;
    }

    setvbuf(stdout, outputBuffer, _IOFBF, sizeof outputBuffer);
    const int status = harnessRunScenario(scenario, scenarioName.c_str(), encoding, afterPass);
    return endRun(status);
}
