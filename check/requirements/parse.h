/*
 * parse.h - reads requirements files (*.req) into Requirement values
 * (requirement.h); the language is described in docs/requirements.md.
 *
 * A file is UTF-8 text, with the limits of a scenario (tables/limits.h):
 * at most 16 MiB, at most 4096 bytes a line; a byte-order mark at its start
 * is skipped, a carriage return before a line end ignored, and from `#` to
 * the end of a line is a comment. One requirement per paragraph (paragraphs
 * are separated by blank lines), each `NAME: SENTENCE.`
 *
 * The whole file is checked before anything is kept: on the first fault the
 * requirements given are left as they were and the error reads
 *
 *   FILE:LINE:COLUMN: error: WHAT
 *     the line, control bytes and bytes that are not UTF-8 shown escaped
 *     a caret under the fault
 *
 * (three lines, and for a sentence that matches no pattern the patterns
 * after them). COLUMN counts characters from 1.
 */
#ifndef DOORLOCK_CHECK_REQUIREMENTS_PARSE_H
#define DOORLOCK_CHECK_REQUIREMENTS_PARSE_H

#include "requirement.h"

#include <stddef.h>

#include <string>
#include <vector>

/* How deep parentheses and `not` may nest in one prop. */
const int REQUIREMENT_NESTING_MAX = 32;

/*
 * How many terms and operators one prop may hold: it bounds the depth of
 * the expression's tree (a chain of "or" nests one level per term), so that
 * reading it on a pass needs a bounded stack.
 */
const size_t REQUIREMENT_PROP_NODES_MAX = 256;

/* The longest name of a requirement, in bytes. */
const size_t REQUIREMENT_NAME_MAX = 64;

/*
 * Parses the text of one requirements file and appends its requirements to
 * `requirements`. A name must differ from every name already there (the
 * files read before) and from each of `reserved` (the built-in properties'
 * names). False with the error described above; `requirements` is then as
 * it was.
 */
bool parseRequirements(const std::string &text, const std::string &fileName, const std::vector<std::string> &reserved,
                       std::vector<Requirement> &requirements, std::string &error);

enum RequirementsRead {
    REQUIREMENTS_READ,        /* parsed: its requirements appended */
    REQUIREMENTS_CANNOT_READ, /* error: "PATH: cannot open: WHY" or "PATH: cannot read: WHY" */
    REQUIREMENTS_REFUSED      /* error: as parseRequirements's */
};

/*
 * Reads the file at path (no more of it than the limits let through) and
 * parses it as parseRequirements does. Returns a RequirementsRead.
 */
int readRequirementsFile(const std::string &path, const std::vector<std::string> &reserved,
                         std::vector<Requirement> &requirements, std::string &error);

/* The patterns and scopes, one a line, as an error message lists them. */
const char *requirementPatternList();

#endif
