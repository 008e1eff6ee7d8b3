/*
 * parse.cpp - the grammar of requirements files; see parse.h and
 * docs/requirements.md. A recursive descent over the tokens of tokens.h:
 * one requirement per paragraph, keywords in any letter case, variables,
 * values and keys exactly as a scenario's `expect` and `tap` take them.
 */
#include "parse.h"

#include "../../sim/registry.h"
#include "../../sim/scenario.h"
#include "derived.h"
#include "names.h"
#include "tokens.h"

#include <ctype.h>
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

namespace {

// Appended to a grammar fault's message when fail is called with patterns set, and returned as it
// is by requirementPatternList.
const char PATTERN_LIST[] =
    "a sentence is one of\n"
    "      SCOPE, it is never the case that [P] holds.\n"
    "      SCOPE, it is always the case that [P] holds.\n"
    "      SCOPE, [P] eventually holds.\n"
    "      SCOPE, it is always the case that if [P] holds, then [Q] eventually holds.\n"
    "      SCOPE, it is always the case that if [P] holds, then [Q] previously held.\n"
    "      SCOPE, it is always the case that if [P] holds, then [Q] holds after at most TIME.\n"
    "      SCOPE, it is always the case that if [P] holds, then [Q] holds for at least TIME.\n"
    "      SCOPE, it is always the case that once [P] becomes satisfied, it holds for at least "
    "TIME.\n"
    "      SCOPE, it is always the case that once [P] becomes satisfied, it holds for less than "
    "TIME.\n"
    "      from every state, keys can make [P] hold.\n"
    "    each but the last may end in \", unless a key is pressed\"; SCOPE is Globally, "
    "Before [P], After [P], Between [P] and [Q] or After [P] until [Q]; TIME is N ms or N s";

// Appended to the faults of readTerm, where neither a derived term, a keyword term nor a shared
// variable was found at the word.
const char TERM_LIST[] = "a term is VAR = VALUE, VAR != VALUE, VAR < NUMBER (or <=, >, >=), VAR becomes VALUE, "
                         "VAR changes, pressed KEY, any key pressed, no key pressed, true or false";

/* The longest derived term's name, in words. */
const size_t DERIVED_WORDS_MAX = 8;

// The word as scenarioShown renders it (with SCENARIO_WORD_SHOWN), put between single quotes, for
// every message that names a token.
std::string quoted(const std::string &word)
{
    return "'" + scenarioShown(word, SCENARIO_WORD_SHOWN) + "'";
}

// Compares letter case aside by lowering only the word's bytes, so keyword must already be lower
// case; the lengths must match exactly, so "Globally" matches "globally" but "global" does not.
bool sameWord(const std::string &word, const char *keyword)
{
    const size_t length = strlen(keyword);
    if (word.size() != length) {
        return false;
    }
    for (size_t i = 0; i < length; i++) {
        if (tolower(static_cast<unsigned char>(word[i])) != keyword[i]) {
            return false;
        }
    }
    return true;
}

// Empty where nearestName finds no name near enough, so the message it is appended to reads
// unchanged.
std::string didYouMean(const std::string &word, const std::vector<std::string> &names)
{
    const std::string nearest = nearestName(word, names);
    return nearest.empty() ? std::string() : " (did you mean " + quoted(nearest) + "?)";
}

// An optional leading '-' and then at least one digit: "-12" and "7" pass; "-", "" and "1a" fail,
// since the size must exceed the sign's one byte.
bool isNumber(const std::string &word)
{
    const size_t digits = !word.empty() && word[0] == '-' ? 1 : 0;
    return word.size() > digits && word.find_first_not_of("0123456789", digits) == std::string::npos;
}

/* Where the parser is in a file's tokens. */
struct Parser {
    const std::string &text;
    const std::string &fileName;
    const TokenList &list;
    // Index in list.tokens of the next token to read; every rule reads at it and moves it past
    // what it takes.
    size_t at;
    // The paragraph of the requirement being read, set by readRequirement; peek hides every token
    // of another paragraph behind the end token.
    int paragraph;
    std::string error; /* the first fault's message */
};

/* The token k ahead, or the end where the paragraph ends (a fault past a blank line too: a later fault). */
const Token &peek(const Parser &p, size_t k = 0)
{
    // A default-made token, returned for anything past the current paragraph, so no rule reads
    // into the next requirement.
    static const Token end = Token();
    // The index is clamped to the last token, so a look past the list reads that token rather than
    // out of range.
    const Token &token = p.list.tokens[std::min(p.at + k, p.list.tokens.size() - 1)];
    return token.paragraph == p.paragraph ? token : end;
}

/* What a message calls a token. */
std::string found(const Token &token)
{
    return token.kind == TOKEN_END ? "the end of the requirement" : quoted(token.text);
}

/* Fails at the token k ahead: at its place, after the token before where the requirement ended. */
bool fail(Parser &p, const std::string &what, size_t k = 0, bool patterns = false)
{
    const Token &token = peek(p, k);
    // Only the first fault is kept: a later call leaves the stored message as it is and just
    // returns false.
    if (!p.error.empty()) {
        return false;
    }
    // A tokenizer fault carries its own message in list.fault, which replaces `what`.
    if (token.kind == TOKEN_FAULT) {
        p.error = placeError(p.text, p.fileName, token.place, p.list.fault);
    } else if (token.kind == TOKEN_END) {
        // At the end of the requirement the caret goes just after the token before, so "Globally,
        // [x = 1] holds" missing its period points after "holds".
        p.error = placeError(p.text, p.fileName, placeAfter(p.list.tokens[p.at + k - 1]), what);
    } else {
        p.error = placeError(p.text, p.fileName, token.place, what);
    }
    // The pattern list follows only grammar faults, not a tokenizer's.
    if (patterns && token.kind != TOKEN_FAULT) {
        p.error += "\n    " + std::string(PATTERN_LIST);
    }
    return false;
}

/* Takes the words of phrase (space-separated; "," a sign) when the next tokens are they, letter case aside. */
bool accept(Parser &p, const char *phrase)
{
    // k counts the words matched so far; p.at moves only once every word has matched, so a partial
    // match such as "any key" before the end takes nothing.
    size_t k = 0;
    for (const char *word = phrase; *word != 0; k++) {
        const char *space = strchr(word, ' ');
        const std::string keyword(word, space != nullptr ? static_cast<size_t>(space - word) : strlen(word));
        const Token &token = peek(p, k);
        if (token.kind == TOKEN_END || token.kind == TOKEN_FAULT || !sameWord(token.text, keyword.c_str())) {
            return false;
        }
        // On past the single space, or to the terminating NUL after the last word, which ends the
        // loop.
        word = space != nullptr ? space + 1 : word + keyword.size();
    }
    p.at += k;
    return true;
}

bool expect(Parser &p, const char *phrase, bool patterns = false)
{
    std::string shown = phrase;
    // A phrase spells its commas as separate words (" ,") because the tokens split them off; the
    // message shows "holds , then" as "holds, then".
    for (size_t comma = shown.find(" ,"); comma != std::string::npos; comma = shown.find(" ,")) {
        shown.erase(comma, 1);
    }
    return accept(p, phrase) || fail(p, "expected '" + shown + "', not " + found(peek(p)), 0, patterns);
}

/* The grammar's rules, each reading its part at p.at; false (or -1, for a node) at a fault. */
bool readName(Parser &p, Requirement &out, const std::vector<Requirement> &requirements,
              const std::vector<std::string> &reserved);
bool readSentence(Parser &p, Requirement &out);
bool readScope(Parser &p, Requirement &out);
bool readPattern(Parser &p, Requirement &out);
bool readIfPattern(Parser &p, Requirement &out);
bool readOncePattern(Parser &p, Requirement &out);
bool readTime(Parser &p, Requirement &out);
bool readProp(Parser &p, Prop &out);
int readExpression(Parser &p, Prop &out, int depth);
int readConjunction(Parser &p, Prop &out, int depth);
int readUnary(Parser &p, Prop &out, int depth);
int readTerm(Parser &p, Prop &out);
bool readComparison(Parser &p, PropNode &node, int variable);
bool readValue(Parser &p, const SharedVariable &variable, size_t k, bool number, int &out);

bool readRequirement(Parser &p, std::vector<Requirement> &requirements, const std::vector<std::string> &reserved)
{
    // Everything this requirement reads must lie in the paragraph of its first token.
    p.paragraph = p.list.tokens[p.at].paragraph;
    Requirement out;
    out.file = p.fileName;
    out.line = peek(p).place.line;
    if (!readName(p, out, requirements, reserved) || !expect(p, ":")) {
        return false;
    }
    // The sentence's first token, after the colon; with the period just taken, out.sentence keeps
    // the tokens from here to it.
    const size_t first = p.at;
    if (!readSentence(p, out) || !expect(p, ".")) {
        return false;
    }
    out.sentence = tokensText(p.list.tokens, first, p.at - 1);
    // Anything left in the paragraph after the period is refused, and the caret points at it.
    if (peek(p).kind != TOKEN_END) {
        return fail(p, "one requirement per paragraph: leave a blank line before the next");
    }
    requirements.push_back(out);
    return true;
}

bool readName(Parser &p, Requirement &out, const std::vector<Requirement> &requirements,
              const std::vector<std::string> &reserved)
{
    // A name is one word token with a letter first, no '[', and at most REQUIREMENT_NAME_MAX
    // bytes.
    const Token &token = peek(p);
    const std::string &word = token.text;
    if (token.kind != TOKEN_WORD || isalpha(static_cast<unsigned char>(word[0])) == 0 ||
        word.find('[') != std::string::npos || word.size() > REQUIREMENT_NAME_MAX) {
        return fail(p, "a requirement starts with its name and a colon (NAME: SENTENCE.); a name is letters, digits, "
                       "'-' and '_', a letter first, at most " +
                           std::to_string(REQUIREMENT_NAME_MAX) + " bytes, not " + found(token));
    }
    // Each name is checked against every requirement already in the list, earlier files' too; the
    // message points at the first one's file and line.
    for (const Requirement &before : requirements) {
        if (before.name == word) {
            return fail(p, quoted(word) + " names two requirements: the first is at " + before.file + ":" +
                               std::to_string(before.line));
        }
    }
    // Built-in properties' names, passed in by the caller, are refused as well.
    for (const std::string &builtin : reserved) {
        if (builtin == word) {
            return fail(p, quoted(word) + " is the name of a built-in property");
        }
    }
    out.name = word;
    p.at++;
    return true;
}

bool readSentence(Parser &p, Requirement &out)
{
    // Tried first: the recoverable form has no scope, no comma before its pattern and no "unless"
    // clause.
    if (accept(p, "from every state , keys can make")) {
        out.pattern = PATTERN_RECOVERABLE;
        return readProp(p, out.p) && expect(p, "hold");
    }
    // A missing comma after the scope lists the patterns.
    if (!readScope(p, out) || !expect(p, ",", true) || !readPattern(p, out)) {
        return false;
    }
    // Optional: absent, unlessKey is false and the period follows.
    out.unlessKey = accept(p, ", unless a key is pressed");
    return true;
}

bool readScope(Parser &p, Requirement &out)
{
    if (accept(p, "globally")) {
        out.scope = SCOPE_GLOBALLY;
        return true;
    }
    if (accept(p, "before")) {
        out.scope = SCOPE_BEFORE;
        return readProp(p, out.open);
    }
    if (accept(p, "between")) {
        out.scope = SCOPE_BETWEEN;
        return readProp(p, out.open) && expect(p, "and") && readProp(p, out.close);
    }
    // "after" reads its prop before deciding: an "until" after it turns the scope into After-until
    // with a closing prop.
    if (accept(p, "after")) {
        out.scope = SCOPE_AFTER;
        if (!readProp(p, out.open)) {
            return false;
        }
        if (accept(p, "until")) {
            out.scope = SCOPE_AFTER_UNTIL;
            return readProp(p, out.close);
        }
        return true;
    }
    // No scope keyword matched at the sentence's start.
    return fail(p, "expected a scope (Globally, Before, After, Between) or 'from every state', not " + found(peek(p)),
                0, true);
}

bool readPattern(Parser &p, Requirement &out)
{
    if (accept(p, "it is never the case that")) {
        out.pattern = PATTERN_ABSENCE;
        return readProp(p, out.p) && expect(p, "holds");
    }
    if (accept(p, "it is always the case that")) {
        if (accept(p, "if")) {
            return readIfPattern(p, out);
        }
        if (accept(p, "once")) {
            return readOncePattern(p, out);
        }
        // After "it is always the case that", anything but "if", "once" or '[' is refused here, so
        // the message can name all three.
        if (peek(p).text != "[") {
            return fail(p, "expected '[', 'if' or 'once', not " + found(peek(p)), 0, true);
        }
        out.pattern = PATTERN_UNIVERSALITY;
        return readProp(p, out.p) && expect(p, "holds");
    }
    // A bare prop right after the scope's comma is the existence pattern.
    if (peek(p).kind == TOKEN_SIGN && peek(p).text == "[") {
        out.pattern = PATTERN_EXISTENCE;
        return readProp(p, out.p) && expect(p, "eventually holds", true);
    }
    return fail(p, "expected 'it is never the case that', 'it is always the case that' or '[', not " + found(peek(p)),
                0, true);
}

bool readIfPattern(Parser &p, Requirement &out)
{
    // The trigger prop, "holds, then", the second prop, then one of four endings that pick the
    // pattern; the two bounded ones also read a time.
    if (!readProp(p, out.p) || !expect(p, "holds , then", true) || !readProp(p, out.q)) {
        return false;
    }
    if (accept(p, "eventually holds")) {
        out.pattern = PATTERN_RESPONSE;
        return true;
    }
    if (accept(p, "previously held")) {
        out.pattern = PATTERN_PRECEDENCE;
        return true;
    }
    if (accept(p, "holds after at most")) {
        out.pattern = PATTERN_BOUNDED_RESPONSE;
        return readTime(p, out);
    }
    if (accept(p, "holds for at least")) {
        out.pattern = PATTERN_BOUNDED_INVARIANCE;
        return readTime(p, out);
    }
    return fail(p,
                "expected 'eventually holds', 'previously held', 'holds after at most' or 'holds for at least', not " +
                    found(peek(p)),
                0, true);
}

bool readOncePattern(Parser &p, Requirement &out)
{
    // The "once" patterns have one prop; "at least" or "less than" picks minimum or maximum
    // duration.
    if (!readProp(p, out.p) || !expect(p, "becomes satisfied , it holds for", true)) {
        return false;
    }
    if (accept(p, "at least")) {
        out.pattern = PATTERN_MINIMUM_DURATION;
        return readTime(p, out);
    }
    if (accept(p, "less than")) {
        out.pattern = PATTERN_MAXIMUM_DURATION;
        return readTime(p, out);
    }
    return fail(p, "expected 'at least' or 'less than', not " + found(peek(p)), 0, true);
}

bool readTime(Parser &p, Requirement &out)
{
    const Token &number = peek(p);
    // Only digits: a sign or a decimal point is refused here.
    if (number.kind != TOKEN_WORD || number.text.find_first_not_of("0123456789") != std::string::npos) {
        return fail(p, "expected a time, a whole number of ms or s, not " + found(number));
    }
    // The unit is the next word token, "s" or "ms" in any case; anything else fails there.
    const bool seconds = sameWord(peek(p, 1).text, "s") && peek(p, 1).kind == TOKEN_WORD;
    if (!seconds && !(sameWord(peek(p, 1).text, "ms") && peek(p, 1).kind == TOKEN_WORD)) {
        return fail(p, "expected 'ms' or 's' after the time, not " + found(peek(p, 1)), 1);
    }
    const long long limit = 3600000;
    long long ms = 0;
    // Summing stops once past the limit, so a long run of digits cannot overflow: "99999999999"
    // stops at 9999999, above 3600000.
    for (char c : number.text) {
        ms = ms * 10 + (c - '0');
        if (ms > limit) {
            break;
        }
    }
    // Seconds are scaled only after the sum: 3600 s gives 3600000 and passes, 3601 s gives 3601000
    // and is refused, as is 0 by the lower bound.
    ms *= seconds ? 1000 : 1;
    if (ms < 1 || ms > limit) {
        return fail(p, "the time " + scenarioShown(number.text, SCENARIO_WORD_SHOWN) + (seconds ? " s" : " ms") +
                           " is out of range (1 ms to 1 h: 1 to 3600000 ms, 1 to 3600 s)");
    }
    out.timeMs = ms;
    // Takes both the number and its unit.
    p.at += 2;
    return true;
}

bool readProp(Parser &p, Prop &out)
{
    const Token &open = peek(p);
    if (open.kind != TOKEN_SIGN || open.text != "[") {
        return fail(p, "expected a prop in brackets, '[', not " + found(open));
    }
    const size_t first = p.at;
    out.line = open.place.line;
    out.column = open.place.column;
    p.at++;
    out.root = readExpression(p, out, 0);
    // The node count is checked once the whole expression is read; past REQUIREMENT_PROP_NODES_MAX
    // the prop is refused.
    if (out.root >= 0 && out.nodes.size() > REQUIREMENT_PROP_NODES_MAX) {
        out.root = -1;
        return fail(p, "the prop holds more than " + std::to_string(REQUIREMENT_PROP_NODES_MAX) +
                           " terms and operators; split the requirement");
    }
    // Any fault leaves root at -1.
    if (out.root < 0 || !expect(p, "]")) {
        out.root = -1;
        return false;
    }
    // The prop's text runs from its '[' to its ']'.
    out.text = tokensText(p.list.tokens, first, p.at - 1);
    return true;
}

/* Each of these returns the index of the node it made, or -1 on a fault. */

/* Operands read by `operand`, joined by the word: a chain of op nodes that leans left. */
// NOLINTNEXTLINE(misc-no-recursion): nested at most REQUIREMENT_NESTING_MAX deep
int readChain(Parser &p, Prop &out, int depth, const char *word, int op, int (*operand)(Parser &, Prop &, int))
{
    // Each further operand makes a node over the chain so far, so "a or b or c" becomes or(or(a,
    // b), c); a joined chain adds no depth, only parentheses and "not" do.
    int left = operand(p, out, depth);
    while (left >= 0 && accept(p, word)) {
        const int right = operand(p, out, depth);
        if (right < 0) {
            return -1;
        }
        PropNode node;
        node.op = op;
        node.left = left;
        node.right = right;
        // A chain node takes its left operand's column.
        node.column = out.nodes[static_cast<size_t>(left)].column;
        out.nodes.push_back(node);
        left = static_cast<int>(out.nodes.size()) - 1;
    }
    return left;
}

// NOLINTNEXTLINE(misc-no-recursion): nested at most REQUIREMENT_NESTING_MAX deep
int readExpression(Parser &p, Prop &out, int depth)
{
    // "or" joins conjunctions and "and" joins unary operands, so "and" binds tighter: "a or b and
    // c" reads as a or (b and c).
    return readChain(p, out, depth, "or", PROP_OR, readConjunction);
}

// NOLINTNEXTLINE(misc-no-recursion): nested at most REQUIREMENT_NESTING_MAX deep
int readConjunction(Parser &p, Prop &out, int depth)
{
    return readChain(p, out, depth, "and", PROP_AND, readUnary);
}

// NOLINTNEXTLINE(misc-no-recursion): nested at most REQUIREMENT_NESTING_MAX deep
int readUnary(Parser &p, Prop &out, int depth)
{
    // Taken before "not" is read, so the NOT node points at that word.
    const int column = peek(p).place.column;
    // Checked only where one more level would open: depth starts at 0 and each "not" or "(" adds
    // one, so 32 levels are read and a 33rd is refused.
    if ((sameWord(peek(p).text, "not") || peek(p).text == "(") && depth >= REQUIREMENT_NESTING_MAX) {
        fail(p, "the prop nests deeper than " + std::to_string(REQUIREMENT_NESTING_MAX) + " parentheses and nots");
        return -1;
    }
    if (accept(p, "not")) {
        const int operand = readUnary(p, out, depth + 1);
        if (operand < 0) {
            return -1;
        }
        PropNode node;
        node.op = PROP_NOT;
        node.left = operand;
        node.column = column;
        out.nodes.push_back(node);
        return static_cast<int>(out.nodes.size()) - 1;
    }
    // Parentheses make no node of their own; the inner expression's index is returned.
    if (peek(p).kind == TOKEN_SIGN && peek(p).text == "(") {
        p.at++;
        const int inner = readExpression(p, out, depth + 1);
        return inner >= 0 && expect(p, ")") ? inner : -1;
    }
    return readTerm(p, out);
}

int readTerm(Parser &p, Prop &out)
{
    PropNode node;
    node.column = peek(p).place.column;
    const std::string word = peek(p).text;
    if (peek(p).kind != TOKEN_WORD) {
        fail(p, "expected a term, not " + found(peek(p)) + "; " + TERM_LIST);
        return -1;
    }
    /* A derived term's name may be several words: the longest that names one. */
    std::string phrase;
    size_t derivedWords = 0;
    // Phrases of up to DERIVED_WORDS_MAX words are tried; the last match found wins, so a longer
    // derived name beats a shorter one it starts with, and either beats a variable.
    for (size_t k = 0; k < DERIVED_WORDS_MAX && peek(p, k).kind == TOKEN_WORD; k++) {
        phrase += (k > 0 ? " " : "") + peek(p, k).text;
        const int term = derivedTermFind(phrase.c_str());
        if (term >= 0) {
            node.value = term;
            derivedWords = k + 1;
        }
    }
    if (derivedWords > 0) {
        node.op = PROP_DERIVED;
        p.at += derivedWords;
    } else if (accept(p, "true") || accept(p, "false")) {
        // Told apart by the first word, since accept has already moved past it.
        node.op = sameWord(word, "true") ? PROP_TRUE : PROP_FALSE;
    } else if (accept(p, "any key pressed") || accept(p, "no key pressed")) {
        node.op = sameWord(word, "any") ? PROP_ANY_KEY : PROP_NO_KEY;
    } else if (accept(p, "pressed")) {
        node.op = PROP_PRESSED;
        // The word after "pressed" must name a key; a sign or the end gives -1 and the unknown-key
        // fault.
        node.value = peek(p).kind == TOKEN_WORD ? scenarioKeyFind(peek(p).text) : -1;
        if (node.value < 0) {
            fail(p, "unknown key " + found(peek(p)) + didYouMean(peek(p).text, keyNames()) +
                        " (keys: " + scenarioKeyNameList() + ")");
            return -1;
        }
        p.at++;
    } else {
        // Otherwise the word must be a shared variable; suggestions come from termNames.
        const int variable = sharedVariableFind(word.c_str());
        if (variable < 0) {
            fail(p, "unknown variable " + quoted(word) + didYouMean(word, termNames()) + "; " + TERM_LIST);
            return -1;
        }
        if (!readComparison(p, node, variable)) {
            return -1;
        }
    }
    out.nodes.push_back(node);
    return static_cast<int>(out.nodes.size()) - 1;
}

/* The comparison, `becomes` or `changes` of the variable at p into node (its column set). */
bool readComparison(Parser &p, PropNode &node, int variable)
{
    // Indexed by the COMPARE values from COMPARE_EQ to COMPARE_GE, so the order of this array
    // follows theirs.
    static const char *const signs[] = {"=", "!=", "<", "<=", ">", ">="};
    const SharedVariable &shared = sharedVariable(variable);
    node.variable = variable;
    node.op = PROP_COMPARE;
    // Looks ahead without moving: token 1 is the sign and token 2 the value, with p.at still on
    // the variable.
    const Token &sign = peek(p, 1);
    int compare = -1;
    for (int c = COMPARE_EQ; c <= COMPARE_GE; c++) {
        compare = sign.kind == TOKEN_SIGN && sign.text == signs[c] ? c : compare;
    }
    if (compare >= 0) {
        // Ordering comparisons (COMPARE_LT and after) need a variable that holds numbers.
        if (compare >= COMPARE_LT && !holdsNumbers(shared)) {
            return fail(
                p, "'" + sign.text + "' compares numbers, and " + shared.name + " holds named values: use = or !=", 1);
        }
        node.compare = compare;
        if (!readValue(p, shared, 2, compare >= COMPARE_LT, node.value)) {
            return false;
        }
        // Takes the variable, the sign and the value.
        p.at += 3;
    } else if (sign.kind == TOKEN_WORD && sameWord(sign.text, "becomes")) {
        node.op = PROP_BECOMES;
        if (!readValue(p, shared, 2, false, node.value)) {
            return false;
        }
        p.at += 3;
    } else if (sign.kind == TOKEN_WORD && sameWord(sign.text, "changes")) {
        node.op = PROP_CHANGES;
        p.at += 2;
    } else {
        fail(p,
             std::string("expected =, !=, <, <=, >, >=, becomes or changes after ") + shared.name + ", not " +
                 found(sign),
             1);
        return false;
    }
    // termUnreadable's text is empty for a readable term; otherwise p.at steps back to the
    // variable so the caret lands under it.
    if (!termUnreadable(node).empty()) {
        p.at -= node.op == PROP_CHANGES ? 2 : 3; /* the caret under the variable */
        return fail(p, termUnreadable(node));
    }
    return true;
}

/* The value at the token k ahead, as `expect` takes it; a plain number where number is asked. */
bool readValue(Parser &p, const SharedVariable &variable, size_t k, bool number, int &out)
{
    const Token &token = peek(p, k);
    if (token.kind != TOKEN_WORD) {
        return fail(p, std::string("expected a value of ") + variable.name + ", not " + found(token), k);
    }
    // Ordering comparisons take only a plain number; = and != also take named values.
    if (number && !isNumber(token.text)) {
        return fail(p, "expected a number, not " + found(token), k);
    }
    int32_t parsed = 0;
    std::string message;
    // scenarioValue gives the value as a scenario's expect would, or the message that refuses it.
    if (!scenarioValue(variable, token.text, parsed, message)) {
        return fail(p, message + didYouMean(token.text, valueNames(variable)), k);
    }
    out = parsed;
    return true;
}

} // namespace

bool parseRequirements(const std::string &text, const std::string &fileName, const std::vector<std::string> &reserved,
                       std::vector<Requirement> &requirements, std::string &error)
{
    // The whole text is made into tokens before any requirement is read.
    TokenList list;
    readTokens(text, list);
    Parser parser{text, fileName, list, 0, 0, std::string()};
    // The list's size before this file: on any fault it is cut back to it, so earlier files'
    // requirements stay and none of this file's are kept.
    const size_t known = requirements.size();
    // Each pass of the loop reads one paragraph; reading stops at the first token that is not a
    // word, a sign or a fault.
    while (list.tokens[parser.at].kind == TOKEN_WORD || list.tokens[parser.at].kind == TOKEN_SIGN ||
           list.tokens[parser.at].kind == TOKEN_FAULT) {
        // A tokenizer fault at a paragraph's start is reported with the tokenizer's own message.
        if (list.tokens[parser.at].kind == TOKEN_FAULT) {
            error = placeError(text, fileName, list.tokens[parser.at].place, list.fault);
            requirements.resize(known);
            return false;
        }
        if (!readRequirement(parser, requirements, reserved)) {
            error = parser.error;
            requirements.resize(known);
            return false;
        }
    }
    return true;
}

int readRequirementsFile(const std::string &path, const std::vector<std::string> &reserved,
                         std::vector<Requirement> &requirements, std::string &error)
{
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) {
        error = path + ": cannot open: " + strerror(errno);
        return REQUIREMENTS_CANNOT_READ;
    }
    std::string text;
    const bool read = readScenarioText(fd, text);
    // errno is saved before close, which may change it.
    const int readError = errno;
    close(fd);
    if (!read) {
        error = path + ": cannot read: " + strerror(readError);
        return REQUIREMENTS_CANNOT_READ;
    }
    // A file that opens and reads is refused only by the parser.
    return parseRequirements(text, path, reserved, requirements, error) ? REQUIREMENTS_READ : REQUIREMENTS_REFUSED;
}

const char *requirementPatternList()
{
    return PATTERN_LIST;
}
