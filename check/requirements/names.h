/*
 * names.h - the names a requirement may use where a prop names a variable,
 * a value or a key, for the parser's messages: what it takes, and the
 * nearest name to a misspelt one.
 */
#ifndef DOORLOCK_CHECK_REQUIREMENTS_NAMES_H
#define DOORLOCK_CHECK_REQUIREMENTS_NAMES_H

#include <string>
#include <vector>

struct SharedVariable;

/* The shared variables' names (as `expect` takes them) and the derived terms' names. */
std::vector<std::string> termNames();

/* The names of the values a variable takes: its states, its two levels or the digit keys' codes; none for numbers. */
std::vector<std::string> valueNames(const SharedVariable &variable);

/* The keys' names as a scenario writes them. */
std::vector<std::string> keyNames();

/* Whether the variable holds a plain number (the count, the redraw request, a timer stamp): < and > compare it. */
bool holdsNumbers(const SharedVariable &variable);

struct PropNode;

/*
 * Why no search can read the term exactly, or "" when one can: it reads the
 * count (tick) or a timer stamp's value. A state stands for every count it
 * is reached at (the explicit search keeps a stamp as its age, the timed
 * one as a set of ages), so a term may say of a stamp only whether it runs
 * (= -1, != -1, becomes -1) and whether the pass changed it (started or
 * stopped it), and nothing of the count.
 */
std::string termUnreadable(const PropNode &node);

/* The name among names nearest to word (letter case aside, at most a third of its letters wrong), or "". */
std::string nearestName(const std::string &word, const std::vector<std::string> &names);

#endif
