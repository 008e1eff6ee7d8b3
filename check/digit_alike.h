/*
 * digit_alike.h - whether a requirement treats digit values alike: the
 * reduced search (one state per class of digit renamings, explore.h) decides
 * only requirements that read the same under every renaming.
 *
 * A requirement treats them alike when each of its props reads the same
 * under every swap of two searched digit values: "pressed 5" and
 * "password[0] = 3" name one value and do not; "pressed 0 and password[0]
 * != 0, or pressed 1 and password[0] != 1, ..." over every searched value
 * does. The props are compared as written, "and" and "or" taken in any order
 * of their operands, so a prop that says the same in other words may be
 * taken for one that does not: the search is then the unreduced one, never
 * a wrong one. An ordered comparison of a digit never reads alike.
 */
#ifndef DOORLOCK_CHECK_DIGIT_ALIKE_H
#define DOORLOCK_CHECK_DIGIT_ALIKE_H

#include "options.h"
#include "requirements/requirement.h"

#include <string>
#include <vector>

/* Every prop of the requirement reads the same under every swap of two of the digit values 0 to digits-1. */
bool requirementTreatsDigitsAlike(const Requirement &requirement, int digits);

/*
 * Whether a search (the explicit one or the timed one) keeps one state per
 * class of digit renamings: unless --no-symmetry asks for every state, or a
 * requirement it decides (lock.req's, the options' selected ones) names a
 * digit value; then why is that requirement's name.
 */
bool searchKeepsClasses(const CheckOptions &options, const std::vector<Requirement> &lockReq, std::string &why);

#endif
