/*
 * source_tokens.h - the system's sources read as tokens, for the scans of
 * the checker's build (premise.h, digit_premise.h): identifiers, numbers and
 * punctuation, without comments and with every string or character literal
 * one token "".
 */
#ifndef DOORLOCK_CHECK_SOURCE_TOKENS_H
#define DOORLOCK_CHECK_SOURCE_TOKENS_H

#include <stddef.h>

#include <initializer_list>
#include <string>
#include <vector>

struct SourceToken {
    std::string text;
    int line;
    bool spaced; /* white space or a comment stood before it */
};

/* Identifiers, numbers and punctuation (==, != kept whole), without comments and strings. */
std::vector<SourceToken> tokenize(const std::string &source);

/* The tokens at [at + offset ...] read as the words given. */
bool wordsAt(const std::vector<SourceToken> &t, size_t at, int offset, std::initializer_list<const char *> words);

/* Whether the name ends with end. */
bool endsWith(const std::string &name, const std::string &end);

/* One source file: its path, as messages name it, and its text. */
struct SourceFile {
    std::string path;
    std::string text;
};

/* Every .cpp and .h file of the folder, in name order; false, with the error, when one cannot be read. */
bool readSourceFolder(const std::string &dir, std::vector<SourceFile> &files, std::string &error);

/* The text as the body of a C string literal, for the sources the scans write. */
std::string quotedForSource(const std::string &text);

/* Writes text as the file at path unless the file holds it already: the
 * build then compiles what the file feeds only when the scan's result
 * changed, not whenever the scan ran again. False when it cannot be written. */
bool writeSourceIfChanged(const std::string &path, const std::string &text);

#endif
