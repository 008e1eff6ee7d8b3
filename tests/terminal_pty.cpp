/*
 * The real doorlock program in a pseudo-terminal: keys typed into the
 * terminal move the panel, nothing is echoed, and every way out leaves the
 * terminal's modes as they were. And doorlock-replay, with a scenario typed
 * at the terminal or its transcript into a pipe that closes.
 *
 * Each test opens a pseudo-terminal and starts a small stand-in for a shell
 * as the leader of a new session with the terminal as its controlling
 * terminal. It starts doorlock in a process group of its own, in the
 * terminal's foreground, and waits for it, as a shell with job control does
 * (so Ctrl-Z really stops it). The test types into the terminal's master
 * side, reads what doorlock writes, and reads the modes on the terminal side.
 */
#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

const int WAIT_MS = 5000;

long long nowMs()
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void napMs(int ms)
{
    struct timespec pause = {0, ms * 1000000L};
    nanosleep(&pause, nullptr);
}

/* The differences between two sets of terminal modes, empty when they are the same. */
std::string modeDifferences(const struct termios &want, const struct termios &got)
{
    std::string out;
    char line[96];
    const struct {
        const char *name;
        tcflag_t want;
        tcflag_t got;
    } flags[] = {{"c_iflag", want.c_iflag, got.c_iflag},
                 {"c_oflag", want.c_oflag, got.c_oflag},
                 {"c_cflag", want.c_cflag, got.c_cflag},
                 {"c_lflag", want.c_lflag, got.c_lflag}};
    for (const auto &flag : flags) {
        if (flag.want != flag.got) {
            snprintf(line, sizeof line, "%s: wanted %#o, got %#o\n", flag.name, static_cast<unsigned>(flag.want),
                     static_cast<unsigned>(flag.got));
            out += line;
        }
    }
    for (int i = 0; i < NCCS; i++) {
        if (want.c_cc[i] != got.c_cc[i]) {
            snprintf(line, sizeof line, "c_cc[%d]: wanted %d, got %d\n", i, want.c_cc[i], got.c_cc[i]);
            out += line;
        }
    }
    if (want.c_line != got.c_line || cfgetispeed(&want) != cfgetispeed(&got) ||
        cfgetospeed(&want) != cfgetospeed(&got)) {
        out += "line discipline or speed differ\n";
    }
    return out;
}

/* Where doorlock's standard input and output go. */
enum class Input { Terminal, KeysThenEnd, DevNull, Closed };
enum class Output { Terminal, Pipe, PipeWithSigpipeIgnored };

struct Options {
    const char *program = DOORLOCK_PROGRAM;
    const char *name = "doorlock"; /* its argv[0] */
    Input input = Input::Terminal;
    Output output = Output::Terminal;
    std::string keys;              /* for Input::KeysThenEnd */
    std::vector<std::string> args; /* doorlock's command line */
};

/* Accumulates what is read from one descriptor. */
struct Reader {
    int fd = -1;
    std::string text;

    /* Reads what is there within ms; false when nothing came. */
    bool readSome(int ms)
    {
        struct pollfd watch = {fd, POLLIN, 0};
        if (poll(&watch, 1, ms) <= 0) {
            return false;
        }
        char buffer[4096];
        const ssize_t count = read(fd, buffer, sizeof buffer);
        if (count <= 0) {
            napMs(ms < 5 ? ms : 5); /* end of output: nothing more will come */
            return false;
        }
        text.append(buffer, static_cast<size_t>(count));
        return true;
    }

    /* Reads until the writer has gone (or WAIT_MS have passed). */
    void readToEnd()
    {
        for (const long long deadline = nowMs() + WAIT_MS; nowMs() < deadline;) {
            struct pollfd watch = {fd, POLLIN, 0};
            if (poll(&watch, 1, 100) > 0) {
                char buffer[4096];
                const ssize_t count = read(fd, buffer, sizeof buffer);
                if (count <= 0) {
                    return;
                }
                text.append(buffer, static_cast<size_t>(count));
            }
        }
    }

    /* Reads until text holds at least `times` occurrences of needle. */
    bool waitFor(const std::string &needle, int times = 1)
    {
        const long long deadline = nowMs() + WAIT_MS;
        for (;;) {
            int found = 0;
            for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) {
                found++;
            }
            if (found >= times) {
                return true;
            }
            const long long left = deadline - nowMs();
            if (left <= 0) {
                return false;
            }
            readSome(static_cast<int>(left));
        }
    }
};

int countOf(const std::string &text, const std::string &needle)
{
    int found = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) {
        found++;
    }
    return found;
}

const char PANEL_END[] = "alarm3 = ";

/* doorlock running in a fresh pseudo-terminal. */
class DoorlockInTerminal {
public:
    int master = -1;
    int terminal = -1;  /* the terminal side, kept open here to read its modes */
    pid_t leader = -1;  /* the stand-in for a shell */
    pid_t program = -1; /* doorlock */
    struct termios before;
    Reader screen;     /* what appears on the terminal */
    Reader outputPipe; /* doorlock's standard output when it is a pipe */

    explicit DoorlockInTerminal(const Options &options = Options())
    {
        struct winsize size = {40, 100, 0, 0};
        if (openpty(&master, &terminal, nullptr, nullptr, &size) != 0) {
            ADD_FAILURE() << "openpty: " << strerror(errno);
            return;
        }
        fcntl(master, F_SETFD, FD_CLOEXEC);
        fcntl(terminal, F_SETFD, FD_CLOEXEC);
        tcgetattr(terminal, &before);
        screen.fd = master;

        int pidPipe[2];
        int outPipe[2] = {-1, -1};
        int inPipe[2] = {-1, -1};
        if (pipe2(pidPipe, O_CLOEXEC) != 0 || (options.output != Output::Terminal && pipe2(outPipe, O_CLOEXEC) != 0) ||
            (options.input == Input::KeysThenEnd && pipe2(inPipe, O_CLOEXEC) != 0)) {
            ADD_FAILURE() << "pipe: " << strerror(errno);
            return;
        }
        leader = fork();
        if (leader == 0) {
            /* Only doorlock's ends of the pipes stay open, or no end would ever be seen. */
            for (int fd : {master, pidPipe[0], outPipe[0], inPipe[1]}) {
                if (fd >= 0) {
                    close(fd);
                }
            }
            runLeader(options, pidPipe[1], outPipe[1], inPipe[0]);
        }
        close(pidPipe[1]);
        if (outPipe[1] >= 0) {
            close(outPipe[1]);
        }
        if (inPipe[0] >= 0) {
            close(inPipe[0]);
            const ssize_t written = write(inPipe[1], options.keys.data(), options.keys.size());
            EXPECT_EQ(written, static_cast<ssize_t>(options.keys.size()));
            close(inPipe[1]);
        }
        outputPipe.fd = outPipe[0];
        if (read(pidPipe[0], &program, sizeof program) != static_cast<ssize_t>(sizeof program)) {
            ADD_FAILURE() << "doorlock did not start";
            program = -1;
        }
        close(pidPipe[0]);
    }

    ~DoorlockInTerminal()
    {
        if (program > 0) {
            kill(program, SIGKILL);
        }
        if (leader > 0) {
            waitpid(leader, nullptr, 0);
        }
        for (int fd : {master, terminal, outputPipe.fd}) {
            if (fd >= 0) {
                close(fd);
            }
        }
    }

    DoorlockInTerminal(const DoorlockInTerminal &) = delete;
    DoorlockInTerminal &operator=(const DoorlockInTerminal &) = delete;

    void type(const std::string &bytes) const
    {
        ASSERT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    struct termios modesNow() const
    {
        struct termios now;
        tcgetattr(terminal, &now);
        return now;
    }

    bool rawNow() const
    {
        return (modesNow().c_lflag & (ICANON | ECHO)) == 0;
    }

    /* Waits until doorlock has turned canonical mode and echo off. */
    bool waitForRawModes() const
    {
        for (const long long deadline = nowMs() + WAIT_MS; nowMs() < deadline; napMs(2)) {
            if (rawNow()) {
                return true;
            }
        }
        return false;
    }

    /* Waits until the first panel is on the terminal (or the pipe) and the modes are raw. */
    bool waitForStart(bool expectRaw = true)
    {
        Reader &out = outputPipe.fd >= 0 ? outputPipe : screen;
        return out.waitFor(PANEL_END) && (!expectRaw || waitForRawModes());
    }

    /* The state letter of doorlock in /proc (R, S, T, ...). */
    char processState() const
    {
        char path[64];
        snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(program));
        FILE *file = fopen(path, "r");
        if (file == nullptr) {
            return '?';
        }
        char line[512] = {0};
        const bool got = fgets(line, sizeof line, file) != nullptr;
        fclose(file);
        const char *afterName = got ? strrchr(line, ')') : nullptr;
        return afterName != nullptr && afterName[1] == ' ' ? afterName[2] : '?';
    }

    bool waitForState(char state) const
    {
        for (const long long deadline = nowMs() + WAIT_MS; nowMs() < deadline; napMs(2)) {
            if (processState() == state) {
                return true;
            }
        }
        return false;
    }

    /*
     * Waits until doorlock sleeps in a wait (the pause between passes). Once
     * the output of a pass has been seen, this tells that the pass has ended
     * and is in the record file: from the flush of a pass's output to its
     * record line nothing waits, and a signal sent within that stretch would
     * end the program with that pass left out of the record.
     */
    bool waitForPause() const
    {
        return waitForState('S');
    }

    /* Waits for doorlock to end: 128 + signal when a signal ended it, else its exit status; -1 on time-out. */
    int waitForEnd()
    {
        for (const long long deadline = nowMs() + WAIT_MS; nowMs() < deadline; screen.readSome(2)) {
            int status = 0;
            const pid_t done = waitpid(leader, &status, WNOHANG);
            if (done == leader) {
                leader = -1;
                program = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
        }
        return -1;
    }

private:
    /* The stand-in for a shell: session leader, starts doorlock in the foreground, waits for it. */
    [[noreturn]] void runLeader(const Options &options, int pidOut, int outWrite, int inRead)
    {
        setsid();
        ioctl(terminal, TIOCSCTTY, 0);
        const pid_t child = fork();
        if (child == 0) {
            setpgid(0, 0);
            sigset_t stops;
            sigset_t previous;
            sigemptyset(&stops);
            sigaddset(&stops, SIGTTOU);
            sigprocmask(SIG_BLOCK, &stops, &previous);
            tcsetpgrp(terminal, getpid());
            sigprocmask(SIG_SETMASK, &previous, nullptr);

            switch (options.input) {
            case Input::Terminal:
                dup2(terminal, STDIN_FILENO);
                break;
            case Input::KeysThenEnd:
                dup2(inRead, STDIN_FILENO);
                break;
            case Input::DevNull: {
                const int null = open("/dev/null", O_RDONLY);
                dup2(null, STDIN_FILENO);
                close(null);
                break;
            }
            case Input::Closed:
                close(STDIN_FILENO);
                break;
            }
            dup2(options.output == Output::Terminal ? terminal : outWrite, STDOUT_FILENO);
            dup2(terminal, STDERR_FILENO);
            signal(SIGPIPE, options.output == Output::PipeWithSigpipeIgnored ? SIG_IGN : SIG_DFL);
            const struct rlimit noCore = {0, 0};
            setrlimit(RLIMIT_CORE, &noCore);
            std::vector<char *> argv = {const_cast<char *>(options.name)};
            for (const std::string &arg : options.args) {
                argv.push_back(const_cast<char *>(arg.c_str()));
            }
            argv.push_back(nullptr);
            execv(options.program, argv.data());
            _exit(127);
        }
        setpgid(child, child);
        const ssize_t written = write(pidOut, &child, sizeof child);
        static_cast<void>(written); /* on failure the test reports that doorlock did not start */
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        _exit(WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status));
    }
};

const char PASSWORD_TRACE[] = "KVRNPassword setPassword()";

TEST(Terminal, ArrowKeysInEveryFormMoveThePanel)
{
    DoorlockInTerminal run;
    ASSERT_TRUE(run.waitForStart());
    const struct {
        const char *bytes;
        const char *shows;
    } steps[] = {
        {"\x1b[B", "커버 = 닫힘"},  /* down, CSI form: the cover closes */
        {"\x1bOB", "커버 = 열림"},  /* down, SS3 form: it opens again */
        {"\x1b[1;5C", "문 = 닫힘"}, /* Ctrl-Right: the door closes */
        {"\x1b[C", "문 = 열림"},    /* right: it opens */
    };
    int panels = 1;
    for (const auto &step : steps) {
        run.type(step.bytes);
        panels++;
        ASSERT_TRUE(run.screen.waitFor(PANEL_END, panels)) << "no panel after " << step.bytes + 1;
        const std::string panel = run.screen.text.substr(run.screen.text.rfind("-----\r\n"));
        EXPECT_NE(panel.find(step.shows), std::string::npos) << step.bytes + 1 << ":\n" << panel;
    }
}

TEST(Terminal, DigitsAreNotEchoedAndTheDigitsOfAFunctionKeyAreNoKeys)
{
    DoorlockInTerminal run;
    ASSERT_TRUE(run.waitForStart());
    const size_t start = run.screen.text.size();
    run.type("\x1b[15~"); /* F5 */
    run.type("7");
    ASSERT_TRUE(run.screen.waitFor(PANEL_END, 2));
    const std::string after = run.screen.text.substr(start);
    /* The first thing written is the controller's trace: no echoed 7 before it. */
    EXPECT_EQ(after.rfind(PASSWORD_TRACE, 0), 0u) << after;
    EXPECT_EQ(countOf(after, PASSWORD_TRACE), 1) << after;
    EXPECT_NE(after.find("비밀번호7-1-1-1"), std::string::npos) << after;
}

TEST(Terminal, ASequenceSplitByAMomentStillCountsAndALoneEscIsDropped)
{
    DoorlockInTerminal run;
    ASSERT_TRUE(run.waitForStart());
    run.type("\x1b[");
    napMs(20);
    run.type("B");
    ASSERT_TRUE(run.screen.waitFor("커버 = 닫힘"));
    run.type("\x1bOB"); /* open the cover again, for the digit below */
    ASSERT_TRUE(run.screen.waitFor("커버 = 열림", 2));

    /* Esc alone, then a digit well after the next pass: the digit counts (not Alt plus it). */
    run.type("\x1b");
    napMs(600);
    run.type("8");
    ASSERT_TRUE(run.screen.waitFor(PASSWORD_TRACE)) << run.screen.text;
    EXPECT_TRUE(run.screen.waitFor("비밀번호8-1-1-1")) << run.screen.text;
}

TEST(Terminal, EveryEndingSignalRestoresTheModesAndEndsTheProgramWithThatSignal)
{
    const struct {
        const char *way;
        int signalNumber;
        bool typed; /* sent as the terminal's character for it, else with kill */
    } ways[] = {
        {"Ctrl-C", SIGINT, true},  {"Ctrl-\\", SIGQUIT, true},  {"SIGTERM", SIGTERM, false},
        {"SIGHUP", SIGHUP, false}, {"SIGQUIT", SIGQUIT, false}, {"SIGINT", SIGINT, false},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.way);
        DoorlockInTerminal run;
        ASSERT_TRUE(run.waitForStart());
        /* Standard input shares its open file description with the shell: its flags stay. */
        EXPECT_EQ(fcntl(run.terminal, F_GETFL) & O_NONBLOCK, 0);
        if (way.typed) {
            const cc_t character = run.before.c_cc[way.signalNumber == SIGINT ? VINTR : VQUIT];
            run.type(std::string(1, static_cast<char>(character)));
        } else {
            kill(run.program, way.signalNumber);
        }
        EXPECT_EQ(run.waitForEnd(), 128 + way.signalNumber);
        EXPECT_EQ(modeDifferences(run.before, run.modesNow()), "");
        EXPECT_EQ(fcntl(run.terminal, F_GETFL) & O_NONBLOCK, 0);
    }
}

TEST(Terminal, AClosedOutputPipeEndsTheProgramWithSigpipeAndRestoresTheModes)
{
    Options options;
    options.output = Output::Pipe;
    DoorlockInTerminal run(options);
    ASSERT_TRUE(run.waitForStart());
    close(run.outputPipe.fd); /* as `doorlock | head -n 3` when head is done */
    run.outputPipe.fd = -1;
    EXPECT_EQ(run.waitForEnd(), 128 + SIGPIPE);
    EXPECT_EQ(modeDifferences(run.before, run.modesNow()), "");
}

TEST(Terminal, AClosedOutputPipeWithSigpipeIgnoredEndsTheProgramWithAnErrorAndRestoresTheModes)
{
    Options options;
    options.output = Output::PipeWithSigpipeIgnored;
    DoorlockInTerminal run(options);
    ASSERT_TRUE(run.waitForStart());
    close(run.outputPipe.fd);
    run.outputPipe.fd = -1;
    EXPECT_EQ(run.waitForEnd(), 1);
    EXPECT_EQ(modeDifferences(run.before, run.modesNow()), "");
    /* The terminal passes on what was written a moment after the writer has gone: waited for. */
    EXPECT_TRUE(run.screen.waitFor("doorlock: error: cannot write standard output: Broken pipe")) << run.screen.text;
}

/* doorlock-replay, its output into a pipe, running a scenario whose every pass writes a panel. */
Options replayWritingPanels(Output output)
{
    Options options;
    options.program = DOORLOCK_REPLAY;
    options.name = "doorlock-replay";
    options.input = Input::KeysThenEnd;
    /*
     * The key held down. Twenty thousand panels are far more than the pipe
     * and the output buffer hold, so the program is still writing when the
     * pipe is closed, and few enough that a slow (sanitizer) build ends in a
     * moment after the close.
     */
    options.keys = "press left\npass 20000\n";
    options.output = output;
    return options;
}

TEST(ReplayInTerminal, AClosedOutputPipeEndsTheRunWithSigpipeAsItEndsAnyFilter)
{
    DoorlockInTerminal run(replayWritingPanels(Output::Pipe));
    ASSERT_TRUE(run.outputPipe.waitFor(PANEL_END));
    close(run.outputPipe.fd); /* as `doorlock-replay story.scn | head` when head is done */
    run.outputPipe.fd = -1;
    EXPECT_EQ(run.waitForEnd(), 128 + SIGPIPE);
    while (run.screen.readSome(100)) {
        /* what was written before the end and is not read yet */
    }
    EXPECT_EQ(run.screen.text, "") << "a closed pipe is no error to report";
}

TEST(ReplayInTerminal, AClosedOutputPipeWithSigpipeIgnoredIsATranscriptThatCannotBeWritten)
{
    DoorlockInTerminal run(replayWritingPanels(Output::PipeWithSigpipeIgnored));
    ASSERT_TRUE(run.outputPipe.waitFor(PANEL_END));
    close(run.outputPipe.fd);
    run.outputPipe.fd = -1;
    EXPECT_EQ(run.waitForEnd(), 3);
    EXPECT_TRUE(run.screen.waitFor("doorlock-replay: error: cannot write the transcript to standard output: "
                                   "Broken pipe"))
        << run.screen.text;
}

TEST(ReplayInTerminal, OneCtrlDAtTheStartOfALineEndsAScenarioTypedAtTheTerminal)
{
    Options options;
    options.program = DOORLOCK_REPLAY;
    options.name = "doorlock-replay";
    DoorlockInTerminal run(options);
    run.type("pass\n");
    ASSERT_TRUE(run.screen.waitFor("pass\r\n")) << run.screen.text; /* echoed: the line was read */
    run.type(std::string(1, static_cast<char>(run.before.c_cc[VEOF])));
    EXPECT_EQ(run.waitForEnd(), 0) << run.screen.text;
    EXPECT_TRUE(run.screen.waitFor(PANEL_END)) << run.screen.text;
}

TEST(Terminal, SuspendRestoresTheModesAndResumeReadsKeysRawAgain)
{
    DoorlockInTerminal run;
    ASSERT_TRUE(run.waitForStart());
    run.type(std::string(1, static_cast<char>(run.before.c_cc[VSUSP])));
    ASSERT_TRUE(run.waitForState('T')) << "not stopped by Ctrl-Z";
    EXPECT_EQ(modeDifferences(run.before, run.modesNow()), "");

    kill(run.program, SIGCONT);
    ASSERT_TRUE(run.waitForRawModes()) << "raw modes not applied again after SIGCONT";
    run.type("\x1b[B");
    ASSERT_TRUE(run.screen.waitFor("커버 = 닫힘")) << "no key read after resumption";

    run.type(std::string(1, static_cast<char>(run.before.c_cc[VINTR])));
    EXPECT_EQ(run.waitForEnd(), 128 + SIGINT);
    EXPECT_EQ(modeDifferences(run.before, run.modesNow()), "");
}

TEST(Terminal, KeysFromAPipeAreDecodedAndTheEndOfInputEndsNothing)
{
    const struct {
        const char *keys;
        const char *shows;
    } inputs[] = {
        {"\x1b[B", "커버 = 닫힘"},
        {"4321\n", "비밀번호4321"}, /* as `echo 4321 | doorlock`: one key per pass, in the order written */
    };
    for (const auto &input : inputs) {
        SCOPED_TRACE(input.shows);
        Options options;
        options.input = Input::KeysThenEnd;
        options.output = Output::Pipe;
        options.keys = input.keys;
        DoorlockInTerminal run(options);
        EXPECT_TRUE(run.outputPipe.waitFor(input.shows)) << run.outputPipe.text;
        /* Input has ended; the program runs on, and the terminal's modes were never touched. */
        const char state = run.processState();
        EXPECT_TRUE(state == 'S' || state == 'R') << state;
        EXPECT_EQ(modeDifferences(run.before, run.modesNow()), "");
        kill(run.program, SIGTERM);
        EXPECT_EQ(run.waitForEnd(), 128 + SIGTERM);
    }
}

TEST(Terminal, WithNoInputTheProgramRunsOnWithoutTouchingTheModes)
{
    for (const Input input : {Input::DevNull, Input::Closed}) {
        SCOPED_TRACE(input == Input::DevNull ? "/dev/null" : "closed");
        Options options;
        options.input = input;
        DoorlockInTerminal run(options);
        ASSERT_TRUE(run.waitForStart(false));
        napMs(300); /* past the first pause and a few key questions */
        EXPECT_NE(run.processState(), '?') << "the program ended";
        EXPECT_EQ(modeDifferences(run.before, run.modesNow()), "");
        kill(run.program, SIGTERM);
        EXPECT_EQ(run.waitForEnd(), 128 + SIGTERM);
    }
}

/* ---------------------------------------------------------------- keys in the order typed, and the record */

const char PANEL_START[] = "-----------------------------------------------------";

/* The last panel written so far. */
std::string lastPanel(const std::string &text)
{
    const size_t at = text.rfind(PANEL_START);
    return at == std::string::npos ? std::string() : text.substr(at);
}

/* A path for a test's record file, fresh for each call. */
std::string recordPath(const char *name)
{
    std::string path = std::string(DOORLOCK_WORK_DIR) + "/" + name + "." + std::to_string(getpid()) + ".scn";
    unlink(path.c_str());
    return path;
}

std::string fileText(const std::string &path)
{
    std::string text;
    FILE *file = fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return text;
    }
    char buffer[4096];
    size_t got = 0;
    while ((got = fread(buffer, 1, sizeof buffer, file)) > 0) {
        text.append(buffer, got);
    }
    fclose(file);
    return text;
}

/* What doorlock-replay writes for a scenario file; status receives its exit status. */
std::string replayOf(const std::string &path, int &status)
{
    const std::string command = std::string(DOORLOCK_REPLAY) + " '" + path + "' 2>&1";
    // NOLINTNEXTLINE(cert-env33-c): runs the built doorlock-replay on the test's own file
    FILE *pipe = popen(command.c_str(), "r");
    std::string out;
    if (pipe == nullptr) {
        status = -1;
        return out;
    }
    char buffer[4096];
    size_t got = 0;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        out.append(buffer, got);
    }
    const int raw = pclose(pipe);
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return out;
}

/* The taps of a record, in order, as one string of key names. */
std::string tapsOf(const std::string &record)
{
    std::string taps;
    for (size_t at = record.find("tap "); at != std::string::npos; at = record.find("tap ", at + 1)) {
        taps += record.substr(at + 4, record.find('\n', at) - at - 4);
    }
    return taps;
}

/* Waits until the record holds at least `count` taps, so the pass that took the last of them has ended. */
bool waitForTaps(const std::string &path, size_t count)
{
    for (const long long deadline = nowMs() + WAIT_MS; nowMs() < deadline; napMs(5)) {
        if (tapsOf(fileText(path)).size() >= count) {
            return true;
        }
    }
    return false;
}

/* Sets the password 1234 and closes the lock with the up arrow. */
void setPasswordAndLock(const DoorlockInTerminal &run, Reader &out)
{
    run.type("1234");
    ASSERT_TRUE(out.waitFor("비밀번호1234")) << out.text;
    run.type("\x1b[A");
    ASSERT_TRUE(out.waitFor("STATE_PW_SET\tSTATE_LOCK_CLOSE")) << out.text;
}

TEST(TerminalKeys, FourKeysTypedWithinOnePassCountInTheOrderTyped)
{
    DoorlockInTerminal run;
    ASSERT_TRUE(run.waitForStart());
    setPasswordAndLock(run, run.screen);
    const size_t from = run.screen.text.size();
    run.type("4321"); /* all four before the next pass */
    ASSERT_TRUE(run.screen.waitFor("KVRNAlarm alarm2(ENABLE)")) << run.screen.text.substr(from);
    /* The pass that sounds the alarm writes its panel after that line: wait for the whole of it. */
    const size_t alarm = run.screen.text.find("KVRNAlarm alarm2(ENABLE)", from);
    ASSERT_TRUE(run.screen.waitFor(PANEL_END, countOf(run.screen.text.substr(0, alarm), PANEL_END) + 1))
        << run.screen.text.substr(from);
    const std::string after = run.screen.text.substr(from);
    EXPECT_EQ(countOf(after, "KVRNPassword comparePassword()"), 4) << after;
    EXPECT_EQ(after.find("STATE_LOCK_OPEN"), std::string::npos) << "the lock opened:\n" << after;
    EXPECT_NE(lastPanel(after).find("STATE_LOCK_CLOSE"), std::string::npos) << after;
}

TEST(TerminalKeys, TheSameKeyTypedTwiceQuicklyCountsTwice)
{
    const struct {
        const char *what;
        int gapMs;
    } ways[] = {{"in one write", 0}, {"30 ms apart", 30}};
    for (const auto &way : ways) {
        SCOPED_TRACE(way.what);
        DoorlockInTerminal run;
        ASSERT_TRUE(run.waitForStart());
        run.type("5");
        if (way.gapMs > 0) {
            napMs(way.gapMs);
        }
        run.type("512");
        EXPECT_TRUE(run.screen.waitFor("비밀번호5512")) << run.screen.text;
    }
}

TEST(TerminalKeys, APasteOfTwentyDigitsCountsTwentyInOrder)
{
    const std::string path = recordPath("paste");
    Options options;
    options.args = {"--record", path};
    DoorlockInTerminal run(options);
    ASSERT_TRUE(run.waitForStart());
    const std::string digits = "12345678900987654321";
    run.type(digits);
    /* The first panel, then one for each digit: 4 s of passes, waited for in two halves. */
    ASSERT_TRUE(run.screen.waitFor(PANEL_END, 11)) << run.screen.text;
    ASSERT_TRUE(run.screen.waitFor(PANEL_END, 21)) << run.screen.text;
    EXPECT_NE(run.screen.text.find("비밀번호1234"), std::string::npos);
    /*
     * The last panel is out while its pass still runs; that pass is in the
     * record only when it ends. The record is written under a temporary name
     * beside its own (NAME.part-PID-0) and takes its name when the program ends.
     */
    const std::string writing = path + ".part-" + std::to_string(run.program) + "-0";
    EXPECT_TRUE(waitForTaps(writing, digits.size())) << fileText(writing);
    kill(run.program, SIGTERM);
    EXPECT_EQ(run.waitForEnd(), 128 + SIGTERM);
    const std::string recorded = fileText(path);
    EXPECT_EQ(tapsOf(recorded), digits) << recorded;
    /* A whole scenario: it replays, to the first panel and one for each digit. */
    int status = 0;
    const std::string replayed = replayOf(path, status);
    EXPECT_EQ(status, 0) << replayed;
    EXPECT_EQ(countOf(replayed, PANEL_END), 21) << replayed;
    EXPECT_NE(replayed.find("비밀번호1234"), std::string::npos) << replayed;
    unlink(path.c_str());
}

TEST(TerminalKeys, AnArrowHeldDownLeavesNoPressesBehindWhenLetGo)
{
    DoorlockInTerminal run;
    ASSERT_TRUE(run.waitForStart());
    /* The terminal's auto-repeat: the press, the first repeat 500 ms later, then one every 33 ms, for 2 s. */
    const long long start = nowMs();
    run.type("\x1b[B");
    napMs(500);
    while (nowMs() - start < 2000) {
        run.type("\x1b[B");
        napMs(33);
    }
    napMs(450); /* the pass after the last repeat, and one more */
    run.screen.readSome(50);
    const int panelsAfterRelease = countOf(run.screen.text, PANEL_END);
    /* Held, the cover moved on about every pass: some 8 of the 10 passes, not 45 times. */
    EXPECT_GE(panelsAfterRelease, 1 + 6);
    EXPECT_LE(panelsAfterRelease, 1 + 12);
    napMs(1000);
    run.screen.readSome(50);
    EXPECT_EQ(countOf(run.screen.text, PANEL_END), panelsAfterRelease) << "the cover went on moving after release";
}

TEST(TerminalRecord, ARecordedSessionReplaysToTheSameTranscript)
{
    const std::string path = recordPath("session");
    Options options;
    options.output = Output::Pipe;
    options.args = {"--record", path};
    DoorlockInTerminal run(options);
    Reader &out = run.outputPipe;
    ASSERT_TRUE(run.waitForStart());
    setPasswordAndLock(run, out);
    run.type("1111"); /* a wrong entry */
    ASSERT_TRUE(out.waitFor("KVRNAlarm alarm2(ENABLE)")) << out.text;
    run.type("12"); /* an entry left unfinished: cancelled 2 s later */
    ASSERT_TRUE(out.waitFor("KVRNAlarm alarm3(ENABLE)")) << out.text;
    run.type("1234"); /* the right one opens the lock */
    ASSERT_TRUE(out.waitFor("STATE_PW_SET\tSTATE_LOCK_OPEN")) << out.text;
    run.type("\x1b[C"); /* the door shuts; the lock closes by itself 3 s later */
    ASSERT_TRUE(out.waitFor("KVRNLock autoLock()")) << out.text;
    run.screen.readSome(250);
    ASSERT_TRUE(run.waitForPause()) << "state " << run.processState();
    kill(run.program, SIGTERM);
    EXPECT_EQ(run.waitForEnd(), 128 + SIGTERM);
    out.readToEnd();

    int status = 0;
    const std::string replayed = replayOf(path, status);
    EXPECT_EQ(status, 0) << replayed;
    EXPECT_TRUE(replayed == out.text) << "live:\n"
                                      << out.text << "\nreplayed:\n"
                                      << replayed << "\nrecord:\n"
                                      << fileText(path);
    unlink(path.c_str());
}

TEST(TerminalRecord, ARecordThatCannotBeWrittenEndsTheProgramWithAnErrorAndRestoresTheModes)
{
    Options options;
    options.output = Output::Pipe;
    options.args = {"--record", "/dev/full"};
    DoorlockInTerminal run(options);
    /* The first pass's line ("start COUNT") already cannot be written. */
    EXPECT_EQ(run.waitForEnd(), 1);
    EXPECT_EQ(modeDifferences(run.before, run.modesNow()), "");
    EXPECT_TRUE(run.screen.waitFor("doorlock: error: /dev/full: cannot write: No space left on device"))
        << run.screen.text;
}

TEST(TerminalRecord, ARecordEndedByASignalIsCompleteAndReplays)
{
    const struct {
        const char *way;
        int signalNumber;
    } ways[] = {{"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGINT", SIGINT}};
    for (const auto &way : ways) {
        SCOPED_TRACE(way.way);
        const std::string path = recordPath("signal");
        Options options;
        options.output = Output::Pipe;
        options.args = {"--record", path};
        DoorlockInTerminal run(options);
        ASSERT_TRUE(run.waitForStart());
        run.type("12");
        ASSERT_TRUE(run.outputPipe.waitFor("비밀번호12-1-1")) << run.outputPipe.text;
        napMs(700); /* quiet passes: the open run that the signal must complete */
        ASSERT_TRUE(run.waitForPause()) << "state " << run.processState();
        kill(run.program, way.signalNumber);
        EXPECT_EQ(run.waitForEnd(), 128 + way.signalNumber);
        EXPECT_EQ(modeDifferences(run.before, run.modesNow()), "");
        run.outputPipe.readToEnd();

        int status = 0;
        const std::string replayed = replayOf(path, status);
        EXPECT_EQ(status, 0) << replayed;
        EXPECT_TRUE(replayed == run.outputPipe.text) << "live:\n"
                                                     << run.outputPipe.text << "\nreplayed:\n"
                                                     << replayed << "\nrecord:\n"
                                                     << fileText(path);
        unlink(path.c_str());
    }
}

TEST(TerminalCommandLine, AWrongArgumentIsRefusedBeforeTheTerminalIsTouched)
{
    const struct {
        std::vector<std::string> args;
        const char *says;
    } cases[] = {
        {{"--bogus"}, "doorlock: error: unknown option '--bogus'"},
        {{"extra"}, "doorlock: error: unexpected argument 'extra'"},
        {{"--record"}, "doorlock: error: --record needs a file"},
        {{"--record", "a.scn", "--record", "b.scn"}, "doorlock: error: --record given twice"},
        {{"--record=", "x"}, "doorlock: error: --record needs a file"},
        {{"--record", "/nonexistent-dir/x.scn"},
         "doorlock: error: /nonexistent-dir/x.scn: cannot create: No such file or directory"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.says);
        Options options;
        options.args = c.args;
        DoorlockInTerminal run(options);
        EXPECT_EQ(run.waitForEnd(), 2);
        while (run.screen.readSome(100)) {
            /* what was written before the end and is not read yet */
        }
        EXPECT_TRUE(run.screen.waitFor(c.says)) << run.screen.text;
        EXPECT_EQ(run.screen.text.find("KVRNMain init()"), std::string::npos) << run.screen.text;
        EXPECT_EQ(modeDifferences(run.before, run.modesNow()), "");
    }
}

} // namespace
