/*
 * command_line.cpp - the command-line convention of doorlock's programs;
 * see command_line.h.
 */
#include "command_line.h"

#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

/* The project's version, given by the build (CMake's project(VERSION)). */
#ifndef DOORLOCK_VERSION
#error "DOORLOCK_VERSION must be defined by the build"
#endif

namespace {

#if defined(__GNUC__)
// The format is checked as printf's at argument 2, with no arguments to check, because they arrive
// already gathered in a va_list.
__attribute__((format(printf, 2, 0)))
#endif
void vprintError(const CliProgram &program, const char *format, va_list arguments)
{
    // Standard output is flushed first, so that what was already printed there comes out before
    // the error when both streams end up in the same place.
    fflush(stdout);
    fprintf(stderr, "%s: error: ", program.name);
    vfprintf(stderr, format, arguments);
    fputc('\n', stderr);
}

/* The option of the program named text (its long or its short name), or -1. */
int findOption(const CliProgram &program, const char *text, size_t length)
{
    // A name must match in its length as well as its bytes, so "--rec" does not match "--record";
    // with "--record=x" and length 8 it does.
    for (int i = 0; i < program.optionCount; i++) {
        const CliOption &option = program.options[i];
        if (strlen(option.name) == length && strncmp(option.name, text, length) == 0) {
            return i;
        }
        if (option.shortName != nullptr && strlen(option.shortName) == length &&
            strncmp(option.shortName, text, length) == 0) {
            return i;
        }
    }
    return -1;
}

// Keeps the status for the caller and returns CLI_EXIT, so that every refusal in cliNext is a
// single return.
CliItem exitWith(CliParser &parser, int status)
{
    parser.status = status;
    return CLI_EXIT;
}

} // namespace

const char *cliVersion()
{
    return DOORLOCK_VERSION;
}

/* printf's way: a message is formatted straight into stderr, with no heap. */
void cliError(const CliProgram &program, const char *format, ...) // NOLINT(cert-dcl50-cpp)
{
    va_list arguments;
    va_start(arguments, format);
    vprintError(program, format, arguments);
    va_end(arguments);
}

void cliFileError(const CliProgram &program, const char *path, const char *what, int error)
{
    // An error value of 0 is reported as EIO, so that the message always ends with a reason.
    cliError(program, "%s: %s: %s", path, what, strerror(error != 0 ? error : EIO));
}

int cliUsageError(const CliProgram &program, const char *format, ...) // NOLINT(cert-dcl50-cpp): as cliError
{
    va_list arguments;
    va_start(arguments, format);
    vprintError(program, format, arguments);
    va_end(arguments);
    // The usage follows the message on standard error, not on standard output as --help prints it.
    fputs(program.usage, stderr);
    return EXIT_STATUS_USAGE;
}

int cliPrint(const CliProgram &program, const char *what, const char *text)
{
    // errno is cleared first so that a failure which sets none is reported as EIO; ferror also
    // catches an error left by an earlier write.
    errno = 0;
    if (fputs(text, stdout) < 0 || fflush(stdout) != 0 || ferror(stdout) != 0) {
        const int error = errno != 0 ? errno : EIO;
        cliError(program, "cannot write the %s to standard output: %s", what, strerror(error));
        return program.writeErrorStatus;
    }
    return 0;
}

int cliPrintVersion(const CliProgram &program)
{
    char line[128];
    snprintf(line, sizeof line, "%s %s\n", program.name, cliVersion());
    return cliPrint(program, "version", line);
}

int cliFirstUse(const CliProgram &program, int option, uint32_t &given)
{
    // A bit per option index in a 32-bit mask, hence at most 32 options; a repeatable option still
    // sets its bit but is never refused.
    const uint32_t bit = 1u << option;
    if ((given & bit) != 0 && !program.options[option].repeatable) {
        return cliUsageError(program, "%s given twice", program.options[option].name);
    }
    given |= bit;
    return 0;
}

void cliStart(CliParser &parser, const CliProgram &program, int argc, char **argv)
{
    parser.program = &program;
    parser.argc = argc;
    parser.argv = argv;
    parser.next = 1;
    parser.optionsEnded = false;
    parser.given = 0;
    parser.option = -1;
    parser.value = nullptr;
    parser.status = 0;
}

CliItem cliNext(CliParser &parser)
{
    const CliProgram &program = *parser.program;
    // Both are reset on every call so that an item never shows the option or value of the one
    // before it.
    parser.option = -1;
    parser.value = nullptr;
    // Only the first "--" ends the options and is dropped; once they have ended, a later "--" is
    // returned as an operand.
    if (!parser.optionsEnded && parser.next < parser.argc && strcmp(parser.argv[parser.next], "--") == 0) {
        parser.optionsEnded = true;
        parser.next++;
    }
    if (parser.next >= parser.argc) {
        return CLI_END;
    }
    const char *argument = parser.argv[parser.next++];
    // A lone "-" (argument[1] is 0) is an operand, as is anything not starting with '-' or coming
    // after "--".
    if (parser.optionsEnded || argument[0] != '-' || argument[1] == 0) {
        parser.value = argument;
        return CLI_OPERAND;
    }
    // --help and --version are answered before the lookup, so they need no entry in the options
    // and never set a bit in given.
    if (strcmp(argument, "--help") == 0 || strcmp(argument, "-h") == 0) {
        return exitWith(parser, cliPrint(program, "usage", program.usage));
    }
    if (strcmp(argument, "--version") == 0) {
        return exitWith(parser, cliPrintVersion(program));
    }

    /* The option's name, and its value when joined: "--vcd=FILE", "-j2". */
    const bool isLong = argument[1] == '-';
    // For example, "--vcd=out" gives a name of 5 bytes and the value "out", and "-j2" gives 2
    // bytes and "2"; "-j" and a long option with no '=' keep the whole argument as the name.
    size_t nameLength = strlen(argument);
    const char *joined = nullptr;
    if (isLong) {
        const char *equals = strchr(argument, '=');
        if (equals != nullptr) {
            nameLength = static_cast<size_t>(equals - argument);
            joined = equals + 1;
        }
    } else if (nameLength > 2) {
        nameLength = 2;
        joined = argument + 2;
    }
    const int option = findOption(program, argument, nameLength);
    if (option < 0) {
        return exitWith(parser, cliUsageError(program, "unknown option '%s'", argument));
    }
    const CliOption &known = program.options[option];
    // A short flag with more bytes, such as "-vx", is refused as unknown rather than split, while
    // a long flag with '=' is told that it takes no value.
    if (known.valueName == nullptr && joined != nullptr) {
        if (!isLong) {
            return exitWith(parser, cliUsageError(program, "unknown option '%s'", argument));
        }
        return exitWith(parser, cliUsageError(program, "%s takes no value", known.name));
    }
    // The second use is refused before its value is looked for, so a repeated option fails this
    // way even if its value is missing.
    const int firstUse = cliFirstUse(program, option, parser.given);
    if (firstUse != 0) {
        return exitWith(parser, firstUse);
    }
    const char *value = joined;
    if (known.valueName != nullptr && value == nullptr) {
        if (parser.next >= parser.argc) {
            return exitWith(parser, cliUsageError(program, "%s needs %s", known.name, known.valueName));
        }
        // The next argument is taken as the value whatever it holds, even if it starts with '-' or
        // is "--".
        value = parser.argv[parser.next++];
    }
    // An empty value, as from "--vcd=" or an empty next argument, is refused like a missing one.
    if (known.valueName != nullptr && value[0] == 0) {
        return exitWith(parser, cliUsageError(program, "%s needs %s", known.name, known.valueName));
    }
    parser.option = option;
    parser.value = value;
    return CLI_OPTION;
}

bool cliNumber(const char *text, unsigned long long low, unsigned long long high, unsigned long long &value)
{
    // An empty text, a sign or a leading space fails here; leading zeros pass, so "007" gives 7.
    if (*text < '0' || *text > '9') {
        return false;
    }
    unsigned long long v = 0;
    for (const char *c = text; *c != 0; c++) {
        if (*c < '0' || *c > '9') {
            return false;
        }
        v = v * 10 + static_cast<unsigned long long>(*c - '0');
        // The number is refused as soon as it passes high: "300" with high 255 fails at its third
        // digit.
        if (v > high) {
            return false;
        }
    }
    // low is checked only once the whole number is read.
    if (v < low) {
        return false;
    }
    value = v;
    return true;
}
