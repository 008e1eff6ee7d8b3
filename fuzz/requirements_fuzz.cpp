/*
 * requirements_fuzz.cpp - libFuzzer target for the reader of requirements
 * files.
 *
 * Beyond not crashing, every input must keep the reader's promises:
 * - it succeeds exactly when it leaves no error message, and parsing is
 *   deterministic;
 * - a refused file adds nothing to the requirements read before it;
 * - a message reads "FILE:LINE:COLUMN: error: WHAT", LINE naming a line of
 *   the input, then the line shown and a caret, and holds no control byte
 *   but its line ends;
 * - every requirement read has a name, a scope and a pattern in range, the
 *   props its pattern and scope need and no others, each a well-formed
 *   expression (operands before the nodes that use them, every variable,
 *   key and derived term known), and a time of 1 ms to 1 h exactly where
 *   its pattern takes one.
 */
#include "../check/requirements/derived.h"
#include "../check/requirements/parse.h"
#include "../sim/registry.h"
#include "../tables/keys.h"

#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

namespace {

const char fileName[] = "fuzz.req";

void check(bool holds, const char *promise, const std::string &detail = std::string())
{
    if (!holds) {
        fprintf(stderr, "requirements reader broke a promise: %s\n%s\n", promise, detail.c_str());
        abort();
    }
}

void checkProp(const Prop &prop, bool wanted, const std::string &name)
{
    check(prop.present() == wanted, "a prop where the sentence has one, and only there", name);
    if (!wanted) {
        return;
    }
    check(prop.root == static_cast<int>(prop.nodes.size()) - 1, "the root is the last node", name);
    check(prop.text.size() >= 3 && prop.text.front() == '[' && prop.text.back() == ']', "a prop's text is bracketed",
          prop.text);
    check(prop.line >= 1 && prop.column >= 1, "a prop has its place", name);
    for (size_t i = 0; i < prop.nodes.size(); i++) {
        const PropNode &node = prop.nodes[i];
        const int index = static_cast<int>(i);
        check(node.column >= 1, "a node has its column", name);
        switch (node.op) {
        case PROP_NOT:
        case PROP_AND:
        case PROP_OR:
            check(node.left >= 0 && node.left < index, "operands come first", name);
            check(node.op == PROP_NOT ? node.right == -1 : node.right >= 0 && node.right < index,
                  "a binary node has two operands, not one", name);
            break;
        case PROP_COMPARE:
        case PROP_BECOMES:
        case PROP_CHANGES:
            check(node.variable >= 0 && node.variable < SHARED_VARIABLE_COUNT, "a known variable", name);
            check(node.compare >= COMPARE_EQ && node.compare <= COMPARE_GE, "a known comparison", name);
            break;
        case PROP_PRESSED:
            check(node.value >= 0 && node.value < SCENARIO_KEY_COUNT, "a known key", name);
            break;
        case PROP_DERIVED:
            check(node.value >= 0 && node.value < derivedTermCount(), "a known derived term", name);
            break;
        default:
            check(node.op == PROP_TRUE || node.op == PROP_FALSE || node.op == PROP_ANY_KEY || node.op == PROP_NO_KEY,
                  "a known kind of node", name);
        }
    }
}

void checkRequirement(const Requirement &r)
{
    check(!r.name.empty() && r.name.size() <= REQUIREMENT_NAME_MAX, "a name of 1 to 64 bytes", r.name);
    check(r.file == fileName && r.line >= 1, "the file and line of the name", r.name);
    check(r.scope >= SCOPE_GLOBALLY && r.scope <= SCOPE_AFTER_UNTIL, "a known scope", r.name);
    check(r.pattern >= PATTERN_ABSENCE && r.pattern <= PATTERN_RECOVERABLE, "a known pattern", r.name);
    check(!r.sentence.empty() && r.sentence.back() == '.' && r.sentence.find('\n') == std::string::npos,
          "the sentence on one line, ending in its period", r.sentence);
    const bool timed = r.pattern == PATTERN_BOUNDED_RESPONSE || r.pattern == PATTERN_BOUNDED_INVARIANCE ||
                       r.pattern == PATTERN_MINIMUM_DURATION || r.pattern == PATTERN_MAXIMUM_DURATION;
    check(timed ? r.timeMs >= 1 && r.timeMs <= 3600000 : r.timeMs == 0, "a time of 1 ms to 1 h where one is taken",
          r.name);
    const bool second = r.pattern == PATTERN_RESPONSE || r.pattern == PATTERN_PRECEDENCE ||
                        r.pattern == PATTERN_BOUNDED_RESPONSE || r.pattern == PATTERN_BOUNDED_INVARIANCE;
    checkProp(r.p, true, r.name);
    checkProp(r.q, second, r.name);
    checkProp(r.open, r.scope != SCOPE_GLOBALLY, r.name);
    checkProp(r.close, r.scope == SCOPE_BETWEEN || r.scope == SCOPE_AFTER_UNTIL, r.name);
}

void checkError(const std::string &error, int lines)
{
    const std::string prefix = std::string(fileName) + ":";
    check(error.compare(0, prefix.size(), prefix) == 0, "the message starts with the file name", error);
    size_t at = prefix.size();
    long line = 0;
    while (at < error.size() && error[at] >= '0' && error[at] <= '9' && line <= lines) {
        line = line * 10 + (error[at] - '0');
        at++;
    }
    check(line >= 1 && line <= lines, "the message names a line of the input", error);
    check(error.find(": error: ") != std::string::npos, "the message reads FILE:LINE:COLUMN: error: WHAT", error);
    size_t lineEnds = 0;
    for (char c : error) {
        lineEnds += c == '\n' ? 1 : 0;
        check(c == '\n' || (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F),
              "the message holds no control byte but its line ends", error);
    }
    check(lineEnds >= 2, "the line and a caret follow the message", error);
    check(error.size() <= 4096, "the message is short", error);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    int lines = 1;
    for (char c : text) {
        lines += c == '\n' ? 1 : 0;
    }
    /* One requirement read before, as from an earlier file. */
    std::vector<Requirement> requirements(1);
    requirements[0].name = "earlier";
    std::string error;
    const bool parsed = parseRequirements(text, fileName, {"builtin"}, requirements, error);

    std::vector<Requirement> again(1);
    again[0].name = "earlier";
    std::string errorAgain;
    const bool parsedAgain = parseRequirements(text, fileName, {"builtin"}, again, errorAgain);
    check(parsed == parsedAgain && error == errorAgain && requirements.size() == again.size(),
          "parsing is deterministic", error + " / " + errorAgain);

    if (!parsed) {
        check(!error.empty(), "failure leaves an error message");
        check(requirements.size() == 1, "a refused file adds nothing");
        checkError(error, lines);
        return 0;
    }
    check(error.empty(), "success leaves no error message", error);
    for (size_t r = 1; r < requirements.size(); r++) {
        checkRequirement(requirements[r]);
        check(requirements[r].name != "earlier" && requirements[r].name != "builtin", "names are never taken twice",
              requirements[r].name);
    }
    return 0;
}
