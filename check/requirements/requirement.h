/*
 * requirement.h - a requirement as a requirements file states it: a scope, a
 * pattern and the props they name, each prop a small expression over the
 * state at the end of a pass. The parser (parse.h) makes these from text;
 * the observer (observer.h) decides them on the searched passes. Neither
 * side needs more than this header from the other.
 *
 *   sentence = scope "," pattern [ ", unless a key is pressed" ]
 *            | "from every state, keys can make" prop "hold"
 */
#ifndef DOORLOCK_CHECK_REQUIREMENTS_REQUIREMENT_H
#define DOORLOCK_CHECK_REQUIREMENTS_REQUIREMENT_H

#include <string>
#include <vector>

/* What a node of a prop's expression is. */
enum PropOp {
    PROP_TRUE,
    PROP_FALSE,
    PROP_COMPARE, /* variable compare value, read at the end of the pass */
    PROP_BECOMES, /* variable = value now and != value at the end of the pass before */
    PROP_CHANGES, /* variable differs from the end of the pass before */
    PROP_PRESSED, /* the pass took key `value` (a row of KEY_TABLE) */
    PROP_ANY_KEY, /* the pass took a key */
    PROP_NO_KEY,  /* the pass took no key */
    PROP_DERIVED, /* derived term number `value` (the observer's table of derived terms) */
    PROP_NOT,     /* not left */
    PROP_AND,     /* left and right */
    PROP_OR       /* left or right */
};

enum CompareOp { COMPARE_EQ, COMPARE_NE, COMPARE_LT, COMPARE_LE, COMPARE_GT, COMPARE_GE };

struct PropNode {
    int op = PROP_TRUE;       /* PropOp */
    int variable = -1;        /* COMPARE, BECOMES, CHANGES: index in the registry (sim/registry.h) */
    int compare = COMPARE_EQ; /* COMPARE: CompareOp */
    int value = 0; /* COMPARE, BECOMES: the value as the variable holds it; PRESSED: key row; DERIVED: term */
    int left = -1, right = -1; /* NOT, AND, OR: operands, indices in Prop::nodes */
    int column = 0;            /* where the term begins in its line, from 1 */
};

/*
 * A term of a prop with the term read next when it holds and when it does
 * not, or the prop's value (PROP_STEP_TRUE, PROP_STEP_FALSE): the terms in
 * the order `and`, `or` and `not` read them, with no node of their own.
 */
const int PROP_STEP_TRUE = -1, PROP_STEP_FALSE = -2;
struct PropStep {
    PropNode term;
    int onTrue, onFalse;
};

/*
 * A prop's steps, made from its nodes at its first read (props.cpp). A copy
 * starts without them, so that a prop copied and then changed (joined into
 * a larger one) makes its own.
 */
struct PropSteps {
    std::vector<PropStep> steps;
    int first = PROP_STEP_TRUE;
    bool made = false;

    PropSteps() = default;
    PropSteps(const PropSteps & /*other*/)
    {
    }
    PropSteps &operator=(const PropSteps & /*other*/)
    {
        steps.clear();
        first = PROP_STEP_TRUE;
        made = false;
        return *this;
    }
    ~PropSteps() = default;
};

/* A prop: "[" expr "]". */
struct Prop {
    std::vector<PropNode> nodes; /* operands before the nodes that use them */
    int root = -1;               /* -1: no prop (a part of the sentence that has none) */
    std::string text;            /* as written, brackets included: for the report and vacuity */
    int line = 0, column = 0;    /* where "[" is */
    mutable PropSteps steps;     /* read, not written, by all but the first read: the nodes are not changed after */

    bool present() const
    {
        return root >= 0;
    }
};

enum Scope {
    SCOPE_GLOBALLY,
    SCOPE_BEFORE,     /* Before open */
    SCOPE_AFTER,      /* After open */
    SCOPE_BETWEEN,    /* Between open and close */
    SCOPE_AFTER_UNTIL /* After open until close */
};

enum Pattern {
    PATTERN_ABSENCE,            /* it is never the case that p holds */
    PATTERN_UNIVERSALITY,       /* it is always the case that p holds */
    PATTERN_EXISTENCE,          /* p eventually holds */
    PATTERN_RESPONSE,           /* if p holds, then q eventually holds */
    PATTERN_PRECEDENCE,         /* if p holds, then q previously held */
    PATTERN_BOUNDED_RESPONSE,   /* if p holds, then q holds after at most time */
    PATTERN_BOUNDED_INVARIANCE, /* if p holds, then q holds for at least time */
    PATTERN_MINIMUM_DURATION,   /* once p becomes satisfied, it holds for at least time */
    PATTERN_MAXIMUM_DURATION,   /* once p becomes satisfied, it holds for less than time */
    PATTERN_RECOVERABLE         /* from every state, keys can make p hold (no scope) */
};

struct Requirement {
    std::string name;     /* before the colon; unique across every file read and the built-ins */
    std::string file;     /* as given on the command line, or the installed lock.req */
    int line = 0;         /* of the name */
    std::string sentence; /* the sentence after the colon, as written, one line, spaces folded */
    int scope = SCOPE_GLOBALLY;
    Prop open, close; /* the scope's props: Before/After/Between/After-until use open; Between and until use close */
    int pattern = PATTERN_ABSENCE;
    Prop p;                 /* the pattern's first prop (the trigger of if/once patterns, the only one of the others) */
    Prop q;                 /* response, precedence, bounded response and bounded invariance: the second */
    long long timeMs = 0;   /* timed patterns: 1 to 3,600,000 */
    bool unlessKey = false; /* ", unless a key is pressed": an obligation ends when a pass takes a key */
    bool selected = true;   /* false when --property named others and not this one: reported skipped */
};

#endif
