/*
 * builtin.h - the built-in properties that the requirements language says,
 * decided from the shipped requirements/lock.req (compiled into the checker
 * as LOCK_REQ_TEXT by the build). The property table (properties.h) names,
 * for each such property, the requirements of lock.req that decide it: the
 * property holds when every one holds, and is violated by the first one
 * that is violated.
 */
#ifndef DOORLOCK_CHECK_REQUIREMENTS_BUILTIN_H
#define DOORLOCK_CHECK_REQUIREMENTS_BUILTIN_H

#include "../explore.h"
#include "../result.h"
#include "requirement.h"

#include <string>
#include <vector>

/* The text of requirements/lock.req, as the build found it. */
extern const char LOCK_REQ_TEXT[];

/* The file name the built-in requirements are reported under. */
extern const char LOCK_REQ_NAME[];

/* The requirements of lock.req, parsed once; null with the parser's error when it is refused. */
const std::vector<Requirement> *builtinRequirements(std::string &error);

/* The property is decided from lock.req (its row names requirements), in both searches. */
bool decidedByRequirements(int property);

/*
 * The requirements of lock.req that state the property, in its row's order;
 * false, with the verdict `not checked` and why in missing, when lock.req
 * lacks one.
 */
bool requirementsOf(const std::vector<Requirement> &lockReq, int property, std::vector<const Requirement *> &out,
                    PropertyResult &missing);

/*
 * The property's verdict from the verdicts of its requirements: holds when
 * every one holds, vacuously when every one does, else the first broken
 * (the violation with the shortest run); checked counts the passes of all.
 */
PropertyResult combineRequirements(const std::vector<PropertyResult> &ones);

/*
 * Decides the property from its requirements of lock.req on the stored graph
 * (every action's edge kept); checked counts the passes of every one.
 */
PropertyResult decideBuiltin(const Graph &graph, const std::vector<Requirement> &lockReq, int property);

#endif
