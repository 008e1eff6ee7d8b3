/*
 * digit_premise_main.cpp - doorlock-check-digits, run by the build of
 * doorlock-check: scans the system's sources for their use of digit values
 * (digit_premise.h) and either stops the build, naming file and line of
 * every use the premise does not allow, or writes STAMP, which the
 * checker's build waits for.
 *
 * usage: doorlock-check-digits SOURCE_DIR STAMP
 */
#include "digit_premise.h"

#include "../sim/registry.h"

#include <stdio.h>

#include <fstream>
#include <string>
#include <vector>

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: doorlock-check-digits SOURCE_DIR STAMP\n");
        return 2;
    }
    const DigitVocabulary words = digitVocabularyFromRegistry();
    for (const std::string &level : words.keyLevels) {
        if (sharedVariableFind(level.c_str()) < 0) {
            fprintf(stderr, "doorlock-check-digits: error: the registry has no digit key level %s\n", level.c_str());
            return 2;
        }
    }
    std::vector<SourceFile> files;
    std::string error;
    if (!readSourceFolder(argv[1], files, error)) {
        fprintf(stderr, "doorlock-check-digits: error: %s\n", error.c_str());
        return 2;
    }
    const std::vector<DigitBreak> breaks = digitPremiseScan(files, words);
    for (const DigitBreak &b : breaks) {
        fprintf(stderr,
                "%s:%d: error: %s (the digit premise: the system treats every digit value alike, "
                "docs/checker.md)\n",
                b.file.c_str(), b.line, b.what.c_str());
    }
    if (!breaks.empty()) {
        return 1;
    }
    std::ofstream written(argv[2]);
    written << "the digit premise holds for " << files.size() << " files of " << argv[1] << "\n";
    written.close();
    if (!written) {
        fprintf(stderr, "doorlock-check-digits: error: cannot write %s\n", argv[2]);
        return 2;
    }
    return 0;
}
