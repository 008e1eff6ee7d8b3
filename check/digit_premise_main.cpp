/*
 * digit_premise_main.cpp - doorlock-check-digits, run by the build of every
 * doorlock-check: scans the system's sources for their use of digit values
 * (digit_premise.h) and writes OUTPUT, the source of that checker's
 * DIGIT_SCAN (digit_scan.h), which its report reads. A use the premise
 * does not allow stops the build, naming file and line of every one and
 * writing nothing; with --record (the checkers of planted faults and of
 * the soundness fuzzer's mutants, which must build to show what the
 * searches find) it is noted instead, and the first one is written into
 * DIGIT_SCAN for the report to say.
 *
 * usage: doorlock-check-digits [--record] SOURCE_DIR SCAN_HEADER OUTPUT
 */
#include "digit_premise.h"

#include "../sim/registry.h"

#include <stdio.h>
#include <string.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

/* The first break as the report names it: the file by its own name, its line, what it does. */
std::string refusal(const DigitBreak &first)
{
    const size_t slash = first.file.find_last_of('/');
    return (slash == std::string::npos ? first.file : first.file.substr(slash + 1)) + ":" + std::to_string(first.line) +
           ": " + first.what;
}

/* The source of DIGIT_SCAN for what the scan of dir found. */
std::string scanSource(const std::string &dir, const char *header, const std::vector<DigitBreak> &breaks)
{
    std::ostringstream out;
    out << "/* Written by doorlock-check-digits from " << dir << ": what its scan of the digit premise found. */\n"
        << "#include \"" << quotedForSource(header) << "\"\n\n"
        << "extern const DigitScan DIGIT_SCAN = {";
    if (breaks.empty()) {
        out << "DIGIT_SCAN_HOLDS, \"\"};\n";
    } else {
        out << "DIGIT_SCAN_REFUSED, \"" << quotedForSource(refusal(breaks.front())) << "\"};\n";
    }
    return out.str();
}

} // namespace

int main(int argc, char **argv)
{
    const bool record = argc == 5 && strcmp(argv[1], "--record") == 0;
    if (argc != (record ? 5 : 4)) {
        fprintf(stderr, "usage: doorlock-check-digits [--record] SOURCE_DIR SCAN_HEADER OUTPUT\n");
        return 2;
    }
    const char *dir = argv[record ? 2 : 1];
    const char *header = argv[record ? 3 : 2];
    const char *output = argv[record ? 4 : 3];
    const DigitVocabulary words = digitVocabularyFromRegistry();
    for (const std::string &level : words.keyLevels) {
        if (sharedVariableFind(level.c_str()) < 0) {
            fprintf(stderr, "doorlock-check-digits: error: the registry has no digit key level %s\n", level.c_str());
            return 2;
        }
    }
    std::vector<SourceFile> files;
    std::string error;
    if (!readSourceFolder(dir, files, error)) {
        fprintf(stderr, "doorlock-check-digits: error: %s\n", error.c_str());
        return 2;
    }
    const std::vector<DigitBreak> breaks = digitPremiseScan(files, words);
    for (const DigitBreak &b : breaks) {
        fprintf(stderr,
                "%s:%d: %s: %s (the digit premise: the system treats every digit value alike, docs/checker.md)\n",
                b.file.c_str(), b.line, record ? "note" : "error", b.what.c_str());
    }
    if (!breaks.empty() && !record) {
        return 1;
    }
    if (!writeSourceIfChanged(output, scanSource(dir, header, breaks))) {
        fprintf(stderr, "doorlock-check-digits: error: cannot write %s\n", output);
        return 2;
    }
    return 0;
}
