/*
 * source_tokens.cpp - the system's sources read as tokens; see
 * source_tokens.h.
 */
#include "source_tokens.h"

#include <ctype.h>
#include <dirent.h>

#include <algorithm>
#include <fstream>
#include <sstream>

/* Identifiers, numbers and punctuation (==, != kept whole), without comments and strings. */
std::vector<SourceToken> tokenize(const std::string &source)
{
    // Tokens are collected in source order; each one records the line it started on and whether
    // white space or a comment came before it.
    std::vector<SourceToken> tokens;
    int line = 1;
    size_t i = 0;
    const size_t n = source.size();
    bool spaced = false; /* white space or a comment since the last token */
    // Each token takes the current line, and spaced is cleared so that the next token counts as
    // spaced only if a gap follows this one.
    const auto push = [&](const std::string &text) {
        tokens.push_back({text, line, spaced});
        spaced = false;
    };
    while (i < n) {
        const char c = source[i];
        if (c == '\n') {
            line++;
            i++;
            spaced = true;
        } else if (c == '/' && i + 1 < n && source[i + 1] == '/') {
            while (i < n && source[i] != '\n') {
                i++;
            }
            spaced = true;
        } else if (c == '/' && i + 1 < n && source[i + 1] == '*') {
            i += 2;
            // Newlines inside a block comment still advance line, so tokens after the comment keep
            // their true line numbers.
            while (i + 1 < n && !(source[i] == '*' && source[i + 1] == '/')) {
                line += source[i] == '\n' ? 1 : 0;
                i++;
            }
            // Skips the closing star and slash.
            i += 2;
            spaced = true;
        } else if (c == '"' || c == '\'') {
            i++;
            // A backslash skips the character after it, so an escaped quote does not end the
            // literal; for example "a\"b" gives one token.
            while (i < n && source[i] != c) {
                i += source[i] == '\\' ? 2 : 1;
            }
            i++;
            // Every string or character literal becomes the same token, whatever it holds, so
            // scans can match a literal's place without its text.
            push("\"\"");
        } else if (isalnum(static_cast<unsigned char>(c)) != 0 || c == '_') {
            size_t end = i;
            while (end < n && (isalnum(static_cast<unsigned char>(source[end])) != 0 || source[end] == '_')) {
                end++;
            }
            push(source.substr(i, end - i));
            i = end;
        } else if (isspace(static_cast<unsigned char>(c)) != 0) {
            i++;
            spaced = true;
        } else {
            // At the last character substr returns only one character, which matches none of the
            // pairs and falls through to a single token.
            const std::string two = source.substr(i, 2);
            // Only these four pairs stay whole; <= for example gives two tokens, < and =.
            if (two == "==" || two == "!=" || two == "->" || two == "::") {
                push(two);
                i += 2;
            } else {
                push(std::string(1, c));
                i++;
            }
        }
    }
    return tokens;
}

/* The tokens at [at + offset ...] read as the words given. */
bool wordsAt(const std::vector<SourceToken> &t, size_t at, int offset, std::initializer_list<const char *> words)
{
    // The start is computed as a signed value so that a negative offset can be refused before any
    // indexing; at 2 with offset -3 it is -1, so the result is false.
    const long start = static_cast<long>(at) + offset;
    // False also when the words would run past the last token.
    if (start < 0 || static_cast<size_t>(start) + words.size() > t.size()) {
        return false;
    }
    size_t k = static_cast<size_t>(start);
    for (const char *w : words) {
        if (t[k++].text != w) {
            return false;
        }
    }
    return true;
}

bool endsWith(const std::string &name, const std::string &end)
{
    // The size test comes first, so the subtraction cannot wrap for a name shorter than end.
    return name.size() >= end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0;
}

bool readSourceFolder(const std::string &dir, std::vector<SourceFile> &files, std::string &error)
{
    DIR *folder = opendir(dir.c_str());
    if (folder == nullptr) {
        error = "cannot read the folder " + dir;
        return false;
    }
    std::vector<std::string> names;
    // cppcheck-suppress readdirCalled ; one thread lists the folder (readdir_r is deprecated)
    while (dirent *entry = readdir(folder)) {
        const std::string name = entry->d_name;
        if (endsWith(name, ".cpp") || endsWith(name, ".h")) {
            names.push_back(name);
        }
    }
    closedir(folder);
    // Sorting makes the file order independent of the order in which readdir lists the folder.
    std::sort(names.begin(), names.end());
    for (const std::string &name : names) {
        std::string path = dir;
        path += '/';
        path += name;
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        // The stream is checked after the whole read, so a file that cannot be opened or read
        // stops the listing with its path in the error.
        if (!in) {
            error = "cannot read " + path;
            return false;
        }
        files.push_back({path, text.str()});
    }
    return true;
}

std::string quotedForSource(const std::string &text)
{
    std::string out;
    for (const char c : text) {
        // Only quotes and backslashes are escaped; any other character, a newline included, is
        // copied as it is.
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    return out;
}

bool writeSourceIfChanged(const std::string &path, const std::string &text)
{
    // Binary mode makes the comparison byte for byte, with no newline translation.
    std::ifstream old(path, std::ios::binary);
    if (old) {
        std::stringstream held;
        held << old.rdbuf();
        // When the content is already there the file is left untouched, so its timestamp does not
        // change.
        if (held.str() == text) {
            return true;
        }
    }
    old.close();
    std::ofstream written(path, std::ios::binary);
    written << text;
    written.close();
    // Reports whether the open, the write and the close all succeeded.
    return static_cast<bool>(written);
}
