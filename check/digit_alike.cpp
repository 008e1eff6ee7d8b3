/*
 * digit_alike.cpp - whether a requirement treats digit values alike; see digit_alike.h.
 */
#include "digit_alike.h"

#include "../sim/registry.h"
#include "../tables/keys.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

/* A swap of two digit values (none: -1 and -1). */
struct Swap {
    int a, b;
};

int swapOf(const Swap &swap, int digit)
{
    return digit == swap.a ? swap.b : digit == swap.b ? swap.a : digit;
}

bool readsDigit(const PropNode &node)
{
    return node.variable >= 0 && sharedVariable(node.variable).kind == SHARED_DIGIT;
}

/*
 * The operands of a chain of one operator ("a and b and c"), in the order
 * written. The recursion is bounded: a node's operands stand before it in
 * Prop::nodes, so it is at most as deep as the prop has nodes.
 */
void chainOperands(const Prop &prop, int at, int op, std::vector<int> &operands) // NOLINT(misc-no-recursion)
{
    const PropNode &node = prop.nodes[static_cast<size_t>(at)];
    if (node.op != op) {
        operands.push_back(at);
        return;
    }
    chainOperands(prop, node.left, op, operands);
    chainOperands(prop, node.right, op, operands);
}

/*
 * The node as text with the swap applied, the operands of "and" and "or"
 * sorted; false for an ordered digit test. Bounded as chainOperands is.
 */
bool nodeText(const Prop &prop, int at, const Swap &swap, std::string &text) // NOLINT(misc-no-recursion)
{
    const PropNode &node = prop.nodes[static_cast<size_t>(at)];
    int value = node.value;
    switch (node.op) {
    case PROP_AND:
    case PROP_OR: {
        std::vector<int> operands;
        chainOperands(prop, at, node.op, operands);
        std::vector<std::string> texts(operands.size());
        for (size_t i = 0; i < operands.size(); i++) {
            if (!nodeText(prop, operands[i], swap, texts[i])) {
                return false;
            }
        }
        std::sort(texts.begin(), texts.end());
        text = node.op == PROP_AND ? "and(" : "or(";
        for (const std::string &operand : texts) {
            text += operand + ",";
        }
        text += ")";
        return true;
    }
    case PROP_NOT: {
        std::string operand;
        const bool alike = nodeText(prop, node.left, swap, operand);
        text = "not(" + operand + ")";
        return alike;
    }
    case PROP_COMPARE:
    case PROP_BECOMES:
        if (readsDigit(node)) {
            if (node.op == PROP_COMPARE && node.compare != COMPARE_EQ && node.compare != COMPARE_NE) {
                return false;
            }
            value = value >= 0 ? swapOf(swap, value) : value;
        }
        break;
    case PROP_PRESSED:
        value = value >= SCENARIO_KEY_0 && value <= SCENARIO_KEY_0 + 9
                    ? SCENARIO_KEY_0 + swapOf(swap, value - SCENARIO_KEY_0)
                    : value;
        break;
    default:
        break; /* the derived terms read the observer, which holds no digit value */
    }
    text = std::to_string(node.op) + ":" + std::to_string(node.variable) + ":" + std::to_string(node.compare) + ":" +
           std::to_string(value);
    return true;
}

bool propAlike(const Prop &prop, int digits)
{
    if (!prop.present()) {
        return true;
    }
    std::string as;
    if (!nodeText(prop, prop.root, Swap{-1, -1}, as)) {
        return false;
    }
    for (int a = 0; a < digits; a++) {
        for (int b = a + 1; b < digits; b++) {
            std::string swapped;
            if (!nodeText(prop, prop.root, Swap{a, b}, swapped) || swapped != as) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

bool requirementTreatsDigitsAlike(const Requirement &requirement, int digits)
{
    return propAlike(requirement.open, digits) && propAlike(requirement.close, digits) &&
           propAlike(requirement.p, digits) && propAlike(requirement.q, digits);
}

bool searchKeepsClasses(const CheckOptions &options, const std::vector<Requirement> &lockReq, std::string &why)
{
    if (options.noSymmetry) {
        return false;
    }
    for (const Requirement &requirement : lockReq) {
        if (!requirementTreatsDigitsAlike(requirement, options.digits)) {
            why = requirement.name;
            return false;
        }
    }
    for (const Requirement &requirement : options.requirements) {
        if (requirement.selected && !requirementTreatsDigitsAlike(requirement, options.digits)) {
            why = requirement.name;
            return false;
        }
    }
    return true;
}
