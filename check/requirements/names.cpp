/*
 * names.cpp - the names a requirement may use, and the nearest of them to
 * a misspelt one; see names.h.
 */
#include "names.h"

#include "../../sim/registry.h"
#include "../../src/Defind.h"
#include "../../tables/keys.h"
#include "derived.h"
#include "requirement.h"

#include <ctype.h>

#include <algorithm>

std::vector<std::string> termNames()
{
    std::vector<std::string> names;
    names.reserve(static_cast<size_t>(SHARED_VARIABLE_COUNT) + static_cast<size_t>(derivedTermCount()));
    for (int v = 0; v < SHARED_VARIABLE_COUNT; v++) {
        names.emplace_back(sharedVariable(v).name);
    }
    for (int term = 0; term < derivedTermCount(); term++) {
        names.emplace_back(derivedTermName(term));
    }
    return names;
}

std::vector<std::string> valueNames(const SharedVariable &variable)
{
    std::vector<std::string> names;
    int first = 0;
    int last = -1;
    // Level variables give their two level names; other kinds with a code range give one code name
    // per value. Digit variables give the ten digit keys' codes. Number kinds give an empty list.
    if (variable.kind == SHARED_LEVEL) {
        names = {variable.level0, variable.level1};
    } else if (sharedCodeRange(variable, first, last)) {
        names.reserve(static_cast<size_t>(last) - static_cast<size_t>(first) + 1);
        for (int code = first; code <= last; code++) {
            names.emplace_back(codeName(code));
        }
    } else if (variable.kind == SHARED_DIGIT) {
        names.reserve(INPUT_9 - INPUT_0 + 1);
        for (int code = INPUT_0; code <= INPUT_9; code++) {
            names.emplace_back(codeName(code));
        }
    }
    return names;
}

std::vector<std::string> keyNames()
{
    std::vector<std::string> names;
    names.reserve(SCENARIO_KEY_COUNT);
    for (int k = 0; k < SCENARIO_KEY_COUNT; k++) {
        names.emplace_back(KEY_TABLE[k].name);
    }
    return names;
}

bool holdsNumbers(const SharedVariable &variable)
{
    return variable.kind == SHARED_COUNT || variable.kind == SHARED_FLAG || variable.kind == SHARED_STAMP;
}

// A name qualifies at edit distance at most max(2, size/3), since bestDistance starts one above
// that and only a strictly smaller distance replaces it. For example, a 9-letter word accepts up
// to 3 edits and a 4-letter word up to 2. On a tie the earlier name in the list is kept.
std::string nearestName(const std::string &word, const std::vector<std::string> &names)
{
    // Words over 64 letters get no suggestion, which bounds the cost of the table below.
    if (word.size() > 64) {
        return "";
    }
    std::string best;
    size_t bestDistance = std::max<size_t>(2, word.size() / 3) + 1;
    for (const std::string &name : names) {
        /* Edit distance, letter case aside, one row at a time. */
        std::vector<size_t> row(name.size() + 1);
        for (size_t j = 0; j <= name.size(); j++) {
            row[j] = j;
        }
        for (size_t i = 1; i <= word.size(); i++) {
            // diagonal keeps the previous row's row[j - 1] before it is overwritten, which is the
            // substitution cell of the classic table.
            size_t diagonal = row[0];
            row[0] = i;
            for (size_t j = 1; j <= name.size(); j++) {
                const bool same = tolower(static_cast<unsigned char>(word[i - 1])) ==
                                  tolower(static_cast<unsigned char>(name[j - 1]));
                const size_t next = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
                diagonal = row[j];
                row[j] = next;
            }
        }
        // The exact word is skipped by this case-sensitive comparison, but a name differing only
        // in letter case scores 0 and is returned.
        if (row[name.size()] < bestDistance && name != word) {
            bestDistance = row[name.size()];
            best = name;
        }
    }
    return best;
}

// Only comparisons, becomes and changes that name a variable are judged here; every other node
// passes with "".
std::string termUnreadable(const PropNode &node)
{
    if (node.variable < 0 || (node.op != PROP_COMPARE && node.op != PROP_BECOMES && node.op != PROP_CHANGES)) {
        return "";
    }
    const SharedVariable &variable = sharedVariable(node.variable);
    // The count is refused under any operator or value.
    if (variable.kind == SHARED_COUNT) {
        return std::string("no search keeps the count: a state stands for every count it is reached at, so ") +
               variable.name + " cannot be read";
    }
    // A stamp is readable only when the term asks whether its timer runs: any changes, or -1 under
    // becomes, = or !=. So "stamp < 5" or "stamp = 3" get the message.
    const bool runs =
        node.op == PROP_CHANGES ||
        (node.value == -1 && (node.op == PROP_BECOMES || node.compare == COMPARE_EQ || node.compare == COMPARE_NE));
    if (variable.kind != SHARED_STAMP || runs) {
        return "";
    }
    return std::string("a search keeps a timer's age, not its stamp's value: say of ") + variable.name +
           " only whether it runs (= -1, != -1, becomes -1) or changes";
}
