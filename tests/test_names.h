/*
 * test_names.h - how the rows of a test table show in test names and
 * failure messages: by what they hold, never by their bytes, so that a name
 * says which row failed and is the same in every build. Each table's row
 * type has a PrintTo beside it that uses these.
 */
#ifndef DOORLOCK_TEST_NAMES_H
#define DOORLOCK_TEST_NAMES_H

#include "../sim/registry.h"

#include <cctype>
#include <string>

/* A code by its name ("STATE_PW_SET"); a value that is no code by its number. */
inline std::string codeText(int value)
{
    const char *name = codeName(value);
    return name != nullptr ? std::string(name) : std::to_string(value);
}

/* A level by its stored value's meaning for a level that is on or off (0 is ON). */
inline const char *onOffText(int level)
{
    return level == 0 ? "on" : level == 1 ? "off" : "neither";
}

/* A text as a row name GoogleTest accepts: letters, digits and underscores, every other byte an underscore. */
inline std::string rowName(const std::string &text)
{
    std::string name;
    for (const char c : text) {
        name += isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
    }
    return name;
}

#endif
