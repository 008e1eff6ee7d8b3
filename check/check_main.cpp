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
#include "properties.h"
#include "report.h"
#include "requirements/builtin.h"
#include "requirements/parse.h"
#include "search.h"

#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <new>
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
                     "  --digits N       digit keys 0 to N-1 in the search, 1 to 10, one state\n"
                     "                   per class of renamings of their values (default 10:\n"
                     "                   all 10,000 passwords; 2 where every state is kept:\n"
                     "                   --keys sampled, --no-symmetry, or a requirement that\n"
                     "                   names a digit value; --keys sampled takes 1 to 3, and\n"
                     "                   so do --keys queued and --spacing under --no-symmetry)\n"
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
                     "  --property NAME  check only this property or requirement (repeatable;\n"
                     "                   default every one); the report marks the others skipped\n"
                     "  --requirements FILE  also read the requirements of FILE, a requirements\n"
                     "                   file (doorlock-requirements(5)); repeatable. They are\n"
                     "                   listed with their file:line and decided by the search,\n"
                     "                   --spacing's too\n"
                     "  --no-builtin     leave the built-in properties out (reported skipped):\n"
                     "                   only the requirements of the files are listed\n"
                     "  --promises       also check the lock's promises that no built-in property\n"
                     "                   states (the rest of the built-in lock.req), listed after\n"
                     "                   the properties and before the files' requirements\n"
                     "  --no-symmetry    keep every state, not one per class of renamings of\n"
                     "                   digit values, and leave out the run-time check that digit\n"
                     "                   values behave alike (--keys queued and --spacing then\n"
                     "                   take 1 to 3 digits)\n"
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

enum {
    OPTION_DIGITS,
    OPTION_PERIODS,
    OPTION_START,
    OPTION_KEYS,
    OPTION_BURST,
    OPTION_OUT,
    OPTION_JSON,
    OPTION_STRICT,
    OPTION_SPACING,
    OPTION_PROPERTY,
    OPTION_REQUIREMENTS,
    OPTION_NO_BUILTIN,
    OPTION_PROMISES,
    OPTION_NO_SYMMETRY,
    OPTION_COUNT
};
/* Each may be given once, but --property and --requirements, given once per item. */
const CliOption optionTable[OPTION_COUNT] = {
    {"--digits", nullptr, "a number", false},    {"--periods", nullptr, "a list", false},
    {"--start", nullptr, "a count", false},      {"--keys", nullptr, "a model", false},
    {"--burst", nullptr, "a number", false},     {"--out", nullptr, "a folder", false},
    {"--json", nullptr, nullptr, false},         {"--strict", nullptr, nullptr, false},
    {"--spacing", nullptr, "a range", false},    {"--property", nullptr, "a property's name", true},
    {"--requirements", nullptr, "a file", true}, {"--no-builtin", nullptr, nullptr, false},
    {"--promises", nullptr, nullptr, false},     {"--no-symmetry", nullptr, nullptr, false},
};
const CliProgram program = {"doorlock-check", usage, optionTable, OPTION_COUNT, EXIT_STATUS_USAGE};

int usageError(const std::string &message)
{
    return cliUsageError(program, "%s", message.c_str());
}

/* The comma-separated items of text: one item when it has none. */
std::vector<std::string> commaItems(const std::string &text)
{
    std::vector<std::string> items;
    size_t at = 0;
    for (size_t comma = text.find(','); comma != std::string::npos; comma = text.find(',', at)) {
        items.push_back(text.substr(at, comma - at));
        at = comma + 1;
    }
    items.push_back(text.substr(at));
    return items;
}

bool parsePeriods(const std::string &text, std::vector<uint32_t> &periods)
{
    periods.clear();
    for (const std::string &item : commaItems(text)) {
        unsigned long long value = 0;
        if (!cliNumber(item.c_str(), 1, 3600000, value)) {
            return false;
        }
        for (uint32_t seen : periods) {
            if (seen == value) {
                return false;
            }
        }
        periods.push_back(static_cast<uint32_t>(value));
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
    for (const std::string &item : commaItems(text)) {
        const size_t dash = item.find('-');
        unsigned long long first = 0;
        unsigned long long last = 0;
        if (!cliNumber(item.substr(0, dash).c_str(), 1, 3600000, first)) {
            return false;
        }
        last = first;
        if (dash != std::string::npos && !cliNumber(item.substr(dash + 1).c_str(), 1, 3600000, last)) {
            return false;
        }
        if (first > last) {
            return false;
        }
        ranges.push_back({static_cast<uint32_t>(first), static_cast<uint32_t>(last)});
    }
    return ranges.size() <= 8;
}

/* Sets the option of a value; returns 0, or the exit status of a usage error. */
int setValueOption(int option, const std::string &value, CheckOptions &options)
{
    unsigned long long number = 0;
    if (option == OPTION_DIGITS) {
        if (!cliNumber(value.c_str(), 1, 10, number)) {
            return usageError("--digits must be 1 to 10, not '" + value + "'");
        }
        options.digits = static_cast<int>(number);
        options.digitsGiven = true;
    } else if (option == OPTION_BURST) {
        if (!cliNumber(value.c_str(), 1, 4, number)) {
            return usageError("--burst must be 1 to 4, not '" + value + "'");
        }
        options.burst = static_cast<int>(number);
    } else if (option == OPTION_START) {
        if (!cliNumber(value.c_str(), 0, 4294967295ull, number)) {
            return usageError("--start must be 0 to 4294967295, not '" + value + "'");
        }
        options.start = static_cast<uint32_t>(number);
    } else if (option == OPTION_PERIODS) {
        if (!parsePeriods(value, options.periods)) {
            return usageError("--periods must list 1 to 8 different spacings of 1 to 3600000 ms, not '" + value + "'");
        }
    } else if (option == OPTION_SPACING) {
        if (!parseSpacing(value, options.spacing)) {
            return usageError("--spacing must be MIN-MAX, whole ms from 1 to 3600000 with MIN at most MAX, not '" +
                              value + "'");
        }
    } else if (option == OPTION_KEYS) {
        if (value == "queued") {
            options.keys = KEYS_QUEUED;
        } else if (value == "sampled") {
            options.keys = KEYS_SAMPLED;
        } else if (value == "none") {
            options.keys = KEYS_NONE;
        } else {
            return usageError("--keys must be queued, sampled or none, not '" + value + "'");
        }
    } else if (option == OPTION_OUT) {
        if (value.empty()) {
            return usageError("--out needs a folder");
        }
        options.outDir = value;
    }
    return 0;
}

/*
 * Reads the command line into options, the files of --requirements not yet
 * (their names into requirementFiles, --property's into propertyNames);
 * returns -1 to go on, or the exit status to end with (0 after --help, 2 on
 * a usage error).
 */
int parseOptions(int argc, char **argv, CheckOptions &options, std::vector<std::string> &requirementFiles,
                 std::vector<std::string> &propertyNames)
{
    CliParser parser;
    cliStart(parser, program, argc, argv);
    for (CliItem item = cliNext(parser); item != CLI_END; item = cliNext(parser)) {
        if (item == CLI_EXIT) {
            return parser.status;
        }
        if (item == CLI_OPERAND) {
            return usageError("unexpected argument '" + std::string(parser.value) + "'");
        }
        const std::string value = parser.value != nullptr ? parser.value : "";
        if (parser.option == OPTION_JSON || parser.option == OPTION_STRICT) {
            (parser.option == OPTION_JSON ? options.json : options.strict) = true;
        } else if (parser.option == OPTION_NO_BUILTIN || parser.option == OPTION_PROMISES) {
            (parser.option == OPTION_NO_BUILTIN ? options.noBuiltin : options.promises) = true;
        } else if (parser.option == OPTION_NO_SYMMETRY) {
            options.noSymmetry = true;
        } else if (parser.option == OPTION_REQUIREMENTS) {
            requirementFiles.push_back(value);
        } else if (parser.option == OPTION_PROPERTY) {
            for (const std::string &named : propertyNames) {
                if (named == value) {
                    return usageError("--property " + value + " given more than once");
                }
            }
            propertyNames.push_back(value);
        } else {
            const int status = setValueOption(parser.option, value, options);
            if (status != 0) {
                return status;
            }
        }
    }
    if ((parser.given & (1u << OPTION_PERIODS)) != 0 && !options.spacing.empty()) {
        return usageError("--spacing and --periods cannot be combined: --spacing covers every spacing in its range");
    }
    return -1;
}

/* The built-in properties' names: no requirement of a file may take one. */
std::vector<std::string> builtinNames()
{
    std::vector<std::string> names;
    names.reserve(PROPERTY_COUNT);
    for (int p = 0; p < PROPERTY_COUNT; p++) {
        names.emplace_back(propertyName(p));
    }
    return names;
}

/* Reads every --requirements file into options; returns -1 to go on, or 2 when one cannot be read or is refused. */
int readRequirements(const std::vector<std::string> &files, CheckOptions &options)
{
    /* Under --no-builtin a file may take a built-in property's name: the shipped lock.req takes them all. */
    const std::vector<std::string> reserved = options.noBuiltin ? std::vector<std::string>() : builtinNames();
    /* --promises: the lock's promises (lock.req's requirements that state no built-in property) go first. */
    if (options.promises) {
        std::string error;
        const std::vector<Requirement> *lockReq = builtinRequirements(error);
        if (lockReq == nullptr) {
            cliError(program, "the built-in lock.req is refused: %s", error.c_str());
            return EXIT_STATUS_USAGE;
        }
        options.requirements = lockPromises(*lockReq);
    }
    for (const std::string &file : files) {
        std::string error;
        const int read = readRequirementsFile(file, reserved, options.requirements, error);
        if (read == REQUIREMENTS_CANNOT_READ) {
            cliError(program, "%s", error.c_str());
            return EXIT_STATUS_USAGE;
        }
        if (read == REQUIREMENTS_REFUSED) {
            fprintf(stderr, "%s\n", error.c_str());
            return EXIT_STATUS_USAGE;
        }
    }
    return -1;
}

/*
 * Selects what --property names, among the built-in properties and the
 * requirements read (every one when it names none), and leaves the built-in
 * properties out under --no-builtin; -1 to go on, or the status of a usage error.
 */
int selectByName(const std::vector<std::string> &names, CheckOptions &options)
{
    if (options.noBuiltin && options.requirements.empty()) {
        return usageError("--no-builtin leaves nothing to check: give a file of requirements with --requirements");
    }
    if (options.noBuiltin) {
        options.selected = 0;
    }
    if (names.empty()) {
        return -1;
    }
    options.selected = 0;
    for (Requirement &requirement : options.requirements) {
        requirement.selected = false;
    }
    for (const std::string &name : names) {
        const int property = propertyFind(name);
        Requirement *requirement = nullptr;
        for (Requirement &candidate : options.requirements) {
            requirement = candidate.name == name ? &candidate : requirement;
        }
        if (requirement != nullptr) {
            requirement->selected = true;
        } else if (property >= 0 && options.noBuiltin) {
            return usageError("--property " + name + " names a built-in property, which --no-builtin leaves out");
        } else if (property >= 0) {
            options.selected |= propertyBit(property);
        } else {
            std::vector<std::string> known = options.noBuiltin ? std::vector<std::string>() : builtinNames();
            for (const Requirement &read : options.requirements) {
                known.push_back(read.name);
            }
            std::string message = "--property must name one of ";
            for (size_t k = 0; k < known.size(); k++) {
                message += k > 0 ? ", " : "";
                message += known[k];
            }
            message += ", not '";
            message += name;
            message += "'";
            return usageError(message);
        }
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

/*
 * Reads the --requirements files, selects what --property names, and then
 * the default digits, which follow what the search keeps: -1 to go on, or
 * the exit status of a usage error or of a file refused.
 */
int settleRequirements(const std::vector<std::string> &files, const std::vector<std::string> &names,
                       CheckOptions &options)
{
    const int read = readRequirements(files, options);
    if (read >= 0) {
        return read;
    }
    const int chosen = selectByName(names, options);
    if (chosen >= 0) {
        return chosen;
    }
    std::string error;
    if (!chooseDefaultDigits(options, error)) {
        cliError(program, "the built-in lock.req is refused: %s", error.c_str());
        return EXIT_STATUS_USAGE;
    }
    return -1;
}

/*
 * Makes the --out folder (the default one only when a counterexample goes
 * into it), noting what a signal may remove of it; -1 to go on, or 2 when it
 * cannot be made.
 */
int prepareOut(const std::string &outDir)
{
    std::string outError;
    /* The longest leading part of the --out path that is there already: what a signal must not remove. */
    struct stat outStatus;
    size_t existing = outDir.size();
    while (existing > 0 && stat(outDir.substr(0, existing).c_str(), &outStatus) != 0) {
        const size_t slash = outDir.find_last_of('/', existing - 1);
        existing = slash == std::string::npos ? 0 : slash;
    }
    const bool outExisted = existing == outDir.size();
    if (!prepareOutFolder(outDir, outDir != CheckOptions().outDir, outError)) {
        cliError(program, "%s", outError.c_str());
        return EXIT_STATUS_USAGE;
    }
    if (!outExisted && outDir.size() < sizeof madeFolder) {
        memcpy(madeFolder, outDir.c_str(), outDir.size() + 1);
        madeFrom = existing;
    }
    return -1;
}

} // namespace

/* The whole check: the exit status. */
int check(int argc, char **argv)
{
    CheckOptions options;
    std::vector<std::string> requirementFiles;
    std::vector<std::string> propertyNames;
    const int parsed = parseOptions(argc, argv, options, requirementFiles, propertyNames);
    if (parsed >= 0) {
        return parsed;
    }
    /* The timed search keeps one state per class of digit renamings unless --no-symmetry: then it keeps every one. */
    if (!options.spacing.empty() && (options.keys == KEYS_SAMPLED || (options.noSymmetry && options.digits > 3))) {
        return usageError("--spacing takes --keys queued or none, and under --no-symmetry --digits 1 to 3");
    }
    /* The sampled model's keystroke search keeps every state; the queued one rests on the input-code search. */
    if ((options.keys == KEYS_SAMPLED || (options.keys == KEYS_QUEUED && options.noSymmetry)) && options.digits > 3) {
        return usageError("--keys sampled, and --keys queued under --no-symmetry, take --digits 1 to 3 (use --keys "
                          "none with more)");
    }
    const int settled = settleRequirements(requirementFiles, propertyNames, options);
    if (settled >= 0) {
        return settled;
    }
    options.progress = isatty(STDERR_FILENO) != 0;
    progressShown = options.progress ? 1 : 0;
    const int prepared = prepareOut(options.outDir);
    if (prepared >= 0) {
        return prepared;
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

/*
 * A search that needs more memory than the machine gives ends as a check
 * that could not be carried out (status 2), with the reason, its progress
 * line cleared and the --out folder it made taken away, never as a crash.
 */
int main(int argc, char **argv)
{
    try {
        return check(argc, argv);
    } catch (const std::bad_alloc &) {
        endCheck(0);
        progressShown = 0;
        fflush(stdout);
        fprintf(stderr,
                "%s: out of memory: the check needs more than this machine gives (fewer --digits, a narrower "
                "--spacing or one --property need less)\n",
                program.name);
        return 2;
    }
}
