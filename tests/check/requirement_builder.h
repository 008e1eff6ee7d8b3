/*
 * requirement_builder.h - requirements built by hand for the tests, as the
 * requirements-file reader would make them (check/requirements/requirement.h).
 */
#ifndef DOORLOCK_TESTS_CHECK_REQUIREMENT_BUILDER_H
#define DOORLOCK_TESTS_CHECK_REQUIREMENT_BUILDER_H

#include "../../check/requirements/derived.h"
#include "../../check/requirements/requirement.h"
#include "../../sim/registry.h"

#include <string>

namespace built {

// Builds a one-node prop whose root is index 0. The text is bracketed the way the parser keeps a
// prop's text, so Requirement fields look as if they were parsed.
inline Prop single(PropNode node, const std::string &text)
{
    Prop prop;
    prop.nodes.push_back(node);
    prop.root = 0;
    prop.text = "[" + text + "]";
    return prop;
}

inline std::string inner(const Prop &prop)
{
    // Drops the leading '[' and trailing ']'. This relies on the text being bracketed, as single,
    // joined and negated always make it.
    return prop.text.substr(1, prop.text.size() - 2);
}

/* VAR = VALUE (or another comparison). */
inline Prop is(const char *variable, int value, int compare = COMPARE_EQ)
{
    PropNode node;
    node.op = PROP_COMPARE;
    // The variable is stored as its index in the shared-variable registry, found by name.
    node.variable = sharedVariableFind(variable);
    node.compare = compare;
    node.value = value;
    // The signs are indexed by compare, so the text is right only while the COMPARE_ constants
    // count from 0 in this order.
    static const char *const signs[] = {"=", "!=", "<", "<=", ">", ">="};
    return single(node, std::string(variable) + " " + signs[compare] + " " + std::to_string(value));
}

inline Prop becomes(const char *variable, int value)
{
    PropNode node;
    node.op = PROP_BECOMES;
    node.variable = sharedVariableFind(variable);
    node.value = value;
    return single(node, std::string(variable) + " becomes " + std::to_string(value));
}

inline Prop derived(const char *name)
{
    PropNode node;
    node.op = PROP_DERIVED;
    node.value = derivedTermFind(name);
    return single(node, name);
}

inline Prop pressed(int key)
{
    PropNode node;
    node.op = PROP_PRESSED;
    node.value = key;
    return single(node, "pressed " + std::to_string(key));
}

inline Prop anyKey()
{
    PropNode node;
    node.op = PROP_ANY_KEY;
    return single(node, "any key pressed");
}

inline Prop joined(int op, const Prop &a, const Prop &b)
{
    Prop prop = a;
    // b's nodes are appended after a's, so each of b's child indices shifts by a's node count,
    // while a negative index (no child) is kept. For example, if a has 1 node and b has 3 nodes
    // with root 2, b's nodes land at 1 to 3 and the new node at 4 has left 0 and right 3.
    const int offset = static_cast<int>(a.nodes.size());
    for (PropNode node : b.nodes) {
        node.left += node.left >= 0 ? offset : 0;
        node.right += node.right >= 0 ? offset : 0;
        prop.nodes.push_back(node);
    }
    PropNode node;
    node.op = op;
    node.left = a.root;
    node.right = b.root + offset;
    prop.nodes.push_back(node);
    // The new operator node is last, so every child index stays below its parent's, the
    // operands-first order the parser also produces.
    prop.root = static_cast<int>(prop.nodes.size()) - 1;
    prop.text = "[(" + inner(a) + (op == PROP_AND ? ") and (" : ") or (") + inner(b) + ")]";
    return prop;
}

inline Prop both(const Prop &a, const Prop &b)
{
    return joined(PROP_AND, a, b);
}
inline Prop either(const Prop &a, const Prop &b)
{
    return joined(PROP_OR, a, b);
}
inline Prop negated(const Prop &a)
{
    Prop prop = a;
    PropNode node;
    node.op = PROP_NOT;
    node.left = a.root;
    prop.nodes.push_back(node);
    prop.root = static_cast<int>(prop.nodes.size()) - 1;
    prop.text = "[not (" + inner(a) + ")]";
    return prop;
}

inline Requirement requirement(const char *name, int scope, int pattern, const Prop &p, const Prop &q = Prop(),
                               long long timeMs = 0)
{
    Requirement r;
    r.name = name;
    r.file = "built";
    r.line = 1;
    r.sentence = name;
    r.scope = scope;
    r.pattern = pattern;
    r.p = p;
    r.q = q;
    r.timeMs = timeMs;
    return r;
}

// Before and After scopes pass only open; close stays an absent Prop.
inline Requirement scoped(Requirement r, const Prop &open, const Prop &close = Prop())
{
    r.open = open;
    r.close = close;
    return r;
}

// Marks the requirement as excused once a key is pressed, the flag that "unless a key is pressed"
// sets in a parsed sentence.
inline Requirement unlessKey(Requirement r)
{
    r.unlessKey = true;
    return r;
}

} // namespace built

#endif
