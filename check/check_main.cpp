/*
 * doorlock-check: explores every state the door lock can reach from
 * start-up, keystroke by keystroke, through the system's own main loop, and
 * checks its promises on every one (docs/checker.md).
 *
 * Exit status: 0 when every property holds, 1 when one is violated (the
 * reordering of the sampled key query is a known limit and counts only with
 * --strict), 2 on a usage error or when the check cannot be carried out, 4
 * when none is violated but one was left not checked: nothing unproven
 * passes as success.
 */
#include "../platform/command_line.h"
#include "../platform/output_file.h"
#include "report.h"
#include "search.h"

#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

const char usage[] = "usage: doorlock-check [OPTION]...\n"
                     "\n"
                     "Explores every state the door lock reaches from start-up, running its own\n"
                     "main loop pass by pass, and checks its promises in each. Prints a table of\n"
                     "the properties with their verdicts, then the size of the search; each\n"
                     "violated property's shortest counterexample is written as a scenario that\n"
                     "doorlock-replay runs (it fails at its last expect).\n"
                     "\n"
                     "  --digits N       digit keys 0 to N-1 in the search, 1 to 10 (default 2;\n"
                     "                   two cover every pattern of digits, see the docs)\n"
                     "  --periods LIST   the spacings a pass may choose, in ms, comma-separated,\n"
                     "                   each 1 to 3600000 (default 200)\n"
                     "  --spacing MIN-MAX  every pass any whole number of ms from MIN to MAX after\n"
                     "                   the previous one, 1 to 3600000: a symbolic search over the\n"
                     "                   timer ages (not with --periods; --keys queued or none);\n"
                     "                   also a comma-separated list of ranges and spacings\n"
                     "  --start COUNT    the millisecond count of the first pass, 0 to 4294967295\n"
                     "                   (default 0)\n"
                     "  --keys MODEL     the key model of opens-only-by-typed-password: queued (the\n"
                     "                   terminal and web backends, default), sampled (the system's\n"
                     "                   own key query: Windows, doorlock-replay), or none\n"
                     "  --burst N        the most keys tapped between two passes, 1 to 4 (default 4)\n"
                     "  --property NAME  check only this property (repeatable; default every one);\n"
                     "                   the report marks the others skipped\n"
                     "  --out DIR        where counterexamples are written (default check-out)\n"
                     "  --json           the report as JSON\n"
                     "  --strict         the known limit of the sampled key model counts as a\n"
                     "                   violation\n"
                     "  --help           this text\n"
                     "  --version        the program's version\n"
                     "\n"
                     "Exit status: 0 every property holds, 1 a property is violated, 2 usage\n"
                     "error or the check could not be carried out, 4 none is violated but one\n"
                     "was left not checked.\n";

/* The options that may be given once each: a second use is refused, naming it. */
const CliOption onceOptions[] = {
    {"--digits", nullptr, "a number", false}, {"--periods", nullptr, "a list", false},
    {"--start", nullptr, "a count", false},   {"--keys", nullptr, "a model", false},
    {"--burst", nullptr, "a number", false},  {"--out", nullptr, "a folder", false},
    {"--json", nullptr, nullptr, false},      {"--strict", nullptr, nullptr, false},
    {"--spacing", nullptr, "a range", false},
};
const CliProgram program = {"doorlock-check", usage, onceOptions,
                            static_cast<int>(sizeof onceOptions / sizeof onceOptions[0]), EXIT_STATUS_USAGE};

int usageError(const std::string &message)
{
    return cliUsageError(program, "%s", message.c_str());
}

/* 0 when the option may be used now; the exit status of a usage error when it was given before. */
int firstUse(const std::string &arg, uint32_t &given)
{
    for (int i = 0; i < program.optionCount; i++) {
        if (arg == onceOptions[i].name) {
            return cliFirstUse(program, i, given);
        }
    }
    return 0;
}

/* A whole decimal number within [low, high]. */
bool parseNumber(const char *text, unsigned long long low, unsigned long long high, unsigned long long &value)
{
    return cliNumber(text, low, high, value);
}

bool parsePeriods(const std::string &text, std::vector<uint32_t> &periods)
{
    periods.clear();
    size_t at = 0;
    for (;;) {
        const size_t comma = text.find(',', at);
        const std::string item = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        unsigned long long value = 0;
        if (!parseNumber(item.c_str(), 1, 3600000, value)) {
            return false;
        }
        for (uint32_t seen : periods) {
            if (seen == value) {
                return false;
            }
        }
        periods.push_back(static_cast<uint32_t>(value));
        if (comma == std::string::npos) {
            break;
        }
        at = comma + 1;
    }
    return periods.size() <= 8;
}

/*
 * MIN-MAX, whole numbers of 1 to 3600000 with MIN at most MAX; or a
 * comma-separated list of such ranges and single spacings (at most 8), to
 * compare with --periods.
 */
bool parseSpacing(const std::string &text, std::vector<SpacingRange> &ranges)
{
    ranges.clear();
    size_t at = 0;
    for (;;) {
        const size_t comma = text.find(',', at);
        const std::string item = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        const size_t dash = item.find('-');
        unsigned long long first = 0;
        unsigned long long last = 0;
        if (!parseNumber(item.substr(0, dash).c_str(), 1, 3600000, first)) {
            return false;
        }
        last = first;
        if (dash != std::string::npos && !parseNumber(item.substr(dash + 1).c_str(), 1, 3600000, last)) {
            return false;
        }
        if (first > last) {
            return false;
        }
        ranges.push_back({static_cast<uint32_t>(first), static_cast<uint32_t>(last)});
        if (comma == std::string::npos) {
            break;
        }
        at = comma + 1;
    }
    return ranges.size() <= 8;
}

/* What the value of an option that takes one is called, as in "--out needs a folder"; null for the others. */
const char *valueName(const std::string &arg)
{
    if (arg == "--digits" || arg == "--burst") {
        return "a number";
    }
    if (arg == "--start") {
        return "a count";
    }
    if (arg == "--periods") {
        return "a list";
    }
    if (arg == "--spacing") {
        return "a range";
    }
    if (arg == "--keys") {
        return "a model";
    }
    if (arg == "--out") {
        return "a folder";
    }
    if (arg == "--property") {
        return "a property's name";
    }
    return nullptr;
}

/* Sets the option of a value; returns 0, or the exit status of a usage error. */
int setValueOption(const std::string &arg, const std::string &value, CheckOptions &options)
{
    unsigned long long number = 0;
    if (arg == "--digits") {
        if (!parseNumber(value.c_str(), 1, 10, number)) {
            return usageError("--digits must be 1 to 10, not '" + value + "'");
        }
        options.digits = static_cast<int>(number);
    } else if (arg == "--burst") {
        if (!parseNumber(value.c_str(), 1, 4, number)) {
            return usageError("--burst must be 1 to 4, not '" + value + "'");
        }
        options.burst = static_cast<int>(number);
    } else if (arg == "--start") {
        if (!parseNumber(value.c_str(), 0, 4294967295ull, number)) {
            return usageError("--start must be 0 to 4294967295, not '" + value + "'");
        }
        options.start = static_cast<uint32_t>(number);
    } else if (arg == "--periods") {
        if (!parsePeriods(value, options.periods)) {
            return usageError("--periods must list 1 to 8 different spacings of 1 to 3600000 ms, not '" + value + "'");
        }
    } else if (arg == "--spacing") {
        if (!parseSpacing(value, options.spacing)) {
            return usageError("--spacing must be MIN-MAX, whole ms from 1 to 3600000 with MIN at most MAX, not '" +
                              value + "'");
        }
    } else if (arg == "--keys") {
        if (value == "queued") {
            options.keys = KEYS_QUEUED;
        } else if (value == "sampled") {
            options.keys = KEYS_SAMPLED;
        } else if (value == "none") {
            options.keys = KEYS_NONE;
        } else {
            return usageError("--keys must be queued, sampled or none, not '" + value + "'");
        }
    } else if (arg == "--property") {
        const int property = propertyFind(value);
        if (property < 0) {
            std::string names;
            for (int p = 0; p < PROPERTY_COUNT; p++) {
                names += std::string(p > 0 ? ", " : "") + propertyName(p);
            }
            return usageError("--property must name one of " + names + ", not '" + value + "'");
        }
        const uint32_t every = (1u << PROPERTY_COUNT) - 1;
        const uint32_t before = (options.selected & every) == every ? 0 : options.selected;
        if ((before & propertyBit(property)) != 0) {
            return usageError("--property " + value + " given more than once");
        }
        options.selected = before | propertyBit(property);
    } else if (arg == "--out") {
        if (value.empty()) {
            return usageError("--out needs a folder");
        }
        options.outDir = value;
    }
    return 0;
}

/*
 * Reads the command line into options; returns -1 to go on, or the exit
 * status to end with (0 after --help, 2 on a usage error).
 */
int parseOptions(int argc, char **argv, CheckOptions &options)
{
    uint32_t given = 0;
    bool sawPeriods = false;
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        std::string value;
        bool hasValue = false;
        const size_t equals = arg.find('=');
        if (arg.compare(0, 2, "--") == 0 && equals != std::string::npos) {
            value = arg.substr(equals + 1);
            arg.resize(equals);
            hasValue = true;
        }
        if (arg == "--help" || arg == "-h") {
            return cliPrint(program, "usage", usage);
        }
        if (arg == "--version") {
            return cliPrintVersion(program);
        }
        const int twice = firstUse(arg, given);
        if (twice != 0) {
            return twice;
        }
        sawPeriods = sawPeriods || arg == "--periods";
        if (arg == "--json" || arg == "--strict") {
            if (hasValue) {
                return usageError(arg + " takes no value");
            }
            (arg == "--json" ? options.json : options.strict) = true;
            continue;
        }
        const char *const missing = valueName(arg);
        if (missing == nullptr && arg.compare(0, 1, "-") != 0) {
            return usageError("unexpected argument '" + std::string(argv[i]) + "'");
        }
        if (missing == nullptr) {
            return usageError("unknown option '" + std::string(argv[i]) + "'");
        }
        if (!hasValue) {
            if (i + 1 >= argc) {
                return usageError(arg + " needs " + missing);
            }
            value = argv[++i];
        }
        const int status = setValueOption(arg, value, options);
        if (status != 0) {
            return status;
        }
    }
    if (sawPeriods && !options.spacing.empty()) {
        return usageError("--spacing and --periods cannot be combined: --spacing covers every spacing in its range");
    }
    return -1;
}

/* What a signal that ends the check clears away: the progress line, and the --out folder it made. */
volatile sig_atomic_t progressShown = 0;
char madeFolder[4096];
size_t madeFrom = 0; /* the length of the part of madeFolder that was there before */

void endCheck(int /*signalNumber*/)
{
    if (progressShown != 0) {
        static const char clear[] = "\r                                                            \r";
        const ssize_t written = write(STDERR_FILENO, clear, sizeof clear - 1);
        static_cast<void>(written);
    }
    outputRemoveTemporaries();
    /* The folders it made, deepest first, each only while it is empty: nothing written is taken away. */
    for (size_t end = strlen(madeFolder); end > madeFrom && rmdir(madeFolder) == 0;) {
        while (end > madeFrom && madeFolder[end - 1] != '/') {
            end--;
        }
        while (end > madeFrom && madeFolder[end - 1] == '/') {
            end--;
        }
        madeFolder[end] = 0;
    }
}

} // namespace

int main(int argc, char **argv)
{
    CheckOptions options;
    const int parsed = parseOptions(argc, argv, options);
    if (parsed >= 0) {
        return parsed;
    }
    if (options.keys != KEYS_NONE && options.digits > 3) {
        return usageError("the keystroke models take --digits 1 to 3 (use --keys none with more)");
    }
    if (!options.spacing.empty() && (options.keys == KEYS_SAMPLED || options.digits > 3)) {
        return usageError("--spacing takes --keys queued or none and --digits 1 to 3");
    }
    options.progress = isatty(STDERR_FILENO) != 0;
    progressShown = options.progress ? 1 : 0;
    std::string outError;
    /* --out is made now; the default folder only when a counterexample goes into it. */
    /* The longest leading part of the --out path that is there already: what a signal must not remove. */
    struct stat outStatus;
    size_t existing = options.outDir.size();
    while (existing > 0 && stat(options.outDir.substr(0, existing).c_str(), &outStatus) != 0) {
        const size_t slash = options.outDir.find_last_of('/', existing - 1);
        existing = slash == std::string::npos ? 0 : slash;
    }
    const bool outExisted = existing == options.outDir.size();
    if (!prepareOutFolder(options.outDir, options.outDir != CheckOptions().outDir, outError)) {
        cliError(program, "%s", outError.c_str());
        return EXIT_STATUS_USAGE;
    }
    if (!outExisted && options.outDir.size() < sizeof madeFolder) {
        memcpy(madeFolder, options.outDir.c_str(), options.outDir.size() + 1);
        madeFrom = existing;
    }
    outputRemoveOnSignals(endCheck);

    CheckReport report;
    runCheck(options, report);
    progressShown = 0;
    if (!report.error.empty()) {
        cliError(program, "%s", report.error.c_str());
        return 2;
    }
    std::vector<std::string> files[PROPERTY_COUNT];
    std::string error;
    if (!writeCounterexamples(options, report, files, error)) {
        cliError(program, "%s", error.c_str());
        return 2;
    }
    errno = 0;
    if (options.json) {
        printReportJson(stdout, options, report, files);
    } else {
        printReport(stdout, options, report, files);
    }
    if (fflush(stdout) != 0 || ferror(stdout) != 0) {
        cliError(program, "cannot write the report to standard output: %s", strerror(errno != 0 ? errno : EIO));
        return 2;
    }
    return checkExitStatus(report, options.strict);
}
