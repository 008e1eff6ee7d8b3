/*
 * digit_premise.cpp - the scan of the system's sources for its use of digit
 * values; see digit_premise.h.
 *
 * The sources are read as tokens. A first sweep finds the functions (their
 * parameters and locals), the enumerations (skipped) and the loops over the
 * ten digit keys. Then every digit term (a digit variable, a password digit
 * D[i], a call of a function that returns a digit, INPUT_0 + K) is judged by
 * the tokens around it; the copies it allows make new digit variables, so
 * the judging is repeated until nothing new is found, and then once more to
 * collect what is refused.
 */
#include "digit_premise.h"

#include "../sim/registry.h"

#include <ctype.h>

#include <algorithm>
#include <map>
#include <set>

namespace {

bool isName(const std::string &text)
{
    return !text.empty() && (isalpha(static_cast<unsigned char>(text[0])) != 0 || text[0] == '_');
}

bool isOneOf(const std::string &text, std::initializer_list<const char *> words)
{
    for (const char *w : words) {
        if (text == w) {
            return true;
        }
    }
    return false;
}

bool isIn(const std::vector<std::string> &list, const std::string &text)
{
    return std::find(list.begin(), list.end(), text) != list.end();
}

bool isTypeWord(const std::string &text)
{
    return isOneOf(text, {"int", "bool", "char", "short", "long", "unsigned", "signed", "uint32_t", "int32_t"});
}

/* The operators the tokenizer leaves as two tokens are joined where written together. */
std::vector<SourceToken> joinOperators(const std::vector<SourceToken> &tokens)
{
    std::vector<SourceToken> out;
    for (const SourceToken &t : tokens) {
        if (!out.empty() && !t.spaced && t.text.size() == 1 && out.back().text.size() == 1) {
            const std::string two = out.back().text + t.text;
            if (isOneOf(two, {"<=", ">=", "&&", "||", "++", "--", "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=", "<<",
                              ">>"})) {
                out.back().text = two;
                continue;
            }
        }
        out.push_back(t);
    }
    return out;
}

struct Function {
    std::vector<std::string> params;
    std::set<std::string> locals;
};

/* One file, as the scan reads it. */
struct Scanned {
    std::string file;
    std::vector<SourceToken> t;
    std::vector<long> match;           /* the other bracket of ( [ { ) ] }, else -1 */
    std::vector<std::string> fn;       /* the function a token is in, "" outside */
    std::vector<char> skip;            /* enumerations and parameter lists */
    std::vector<std::string> keyIndex; /* the index of the loop over the ten digit keys the token is in */
    std::set<size_t> allowedCodes;     /* the digit codes of the range tests */
    std::set<size_t> rangeSecondTerms; /* the second term of each range test */
};

/* What the scan knows, across files. */
struct Flow {
    const DigitVocabulary *words = nullptr;
    std::map<std::string, Function> functions;
    std::map<std::string, std::string> digitNames;     /* "function::name" or "::name": where it became one */
    std::map<std::string, std::string> digitFunctions; /* functions that return a digit value */
    bool changed = false;
    bool collect = false;
    std::vector<DigitBreak> breaks;
};

void matchBrackets(Scanned &s)
{
    s.match.assign(s.t.size(), -1);
    std::vector<size_t> open;
    for (size_t i = 0; i < s.t.size(); i++) {
        const std::string &w = s.t[i].text;
        if (w == "(" || w == "[" || w == "{") {
            open.push_back(i);
        } else if ((w == ")" || w == "]" || w == "}") && !open.empty()) {
            s.match[i] = static_cast<long>(open.back());
            s.match[open.back()] = static_cast<long>(i);
            open.pop_back();
        }
    }
}

/* The parameters' names of a list between two parentheses: the last name of each part. */
std::vector<std::string> parameterNames(const Scanned &s, size_t open, size_t close)
{
    std::vector<std::string> names;
    std::string last;
    for (size_t k = open + 1; k <= close; k++) {
        const std::string &w = s.t[k].text;
        if (w == "," || k == close) {
            if (!last.empty()) {
                names.push_back(last);
            }
            last.clear();
        } else if (isName(w) && !isTypeWord(w) && !isOneOf(w, {"const", "void", "static"})) {
            last = w;
        }
    }
    return names;
}

void markRange(std::vector<std::string> &marks, size_t from, size_t to, const std::string &mark)
{
    for (size_t k = from; k < to && k < marks.size(); k++) {
        marks[k] = mark;
    }
}

/* The locals a body declares: a name after a type word. */
void collectLocals(const Scanned &s, size_t from, size_t to, Function &function)
{
    for (size_t k = from + 1; k < to; k++) {
        if (isName(s.t[k].text) && isTypeWord(s.t[k - 1].text)) {
            function.locals.insert(s.t[k].text);
        }
    }
}

/* The functions, enumerations and loops over the ten digit keys of one file. */
void sweep(Scanned &s, Flow &flow)
{
    const size_t n = s.t.size();
    s.fn.assign(n, "");
    s.skip.assign(n, 0);
    s.keyIndex.assign(n, "");
    size_t i = 0;
    while (i < n) {
        const std::string &w = s.t[i].text;
        const long close = i + 1 < n && s.t[i + 1].text == "(" ? s.match[i + 1] : -1;
        if (w == "enum") {
            while (i < n && s.t[i].text != "{") {
                i++;
            }
            const size_t end = i < n && s.match[i] >= 0 ? static_cast<size_t>(s.match[i]) : n - 1;
            std::fill(s.skip.begin() + static_cast<long>(i), s.skip.begin() + static_cast<long>(end) + 1, 1);
            i = end + 1;
        } else if (isName(w) && close > 0 && static_cast<size_t>(close) + 1 < n && i > 0 &&
                   (isName(s.t[i - 1].text) || s.t[i - 1].text == "*")) {
            const size_t c = static_cast<size_t>(close);
            std::fill(s.skip.begin() + static_cast<long>(i) + 1, s.skip.begin() + static_cast<long>(c) + 1, 1);
            if (s.t[c + 1].text == "{" && s.match[c + 1] > 0) {
                const size_t end = static_cast<size_t>(s.match[c + 1]);
                Function &function = flow.functions[w];
                function.params = parameterNames(s, i + 1, c);
                collectLocals(s, c + 1, end, function);
                markRange(s.fn, c + 1, end + 1, w);
                i = end + 1;
                continue;
            }
            i = c + 1;
        } else if (w == "{" && s.match[i] > 0) {
            i = static_cast<size_t>(s.match[i]) + 1;
        } else {
            i++;
        }
    }
    /* Loops over the ten digit keys: for (int K = 0; K < 10; K++). */
    for (size_t k = 0; k + 14 <= n; k++) {
        const std::string &v = s.t[k + 3].text;
        if (wordsAt(s.t, k, 0, {"for", "(", "int"}) && wordsAt(s.t, k, 4, {"=", "0", ";"}) && s.t[k + 7].text == v &&
            wordsAt(s.t, k, 8, {"<", "10", ";"}) && s.t[k + 11].text == v && wordsAt(s.t, k, 12, {"++", ")"})) {
            size_t end = k + 14;
            if (end < n && s.t[end].text == "{" && s.match[end] > 0) {
                end = static_cast<size_t>(s.match[end]);
            } else {
                while (end < n && s.t[end].text != ";") {
                    end++;
                }
            }
            markRange(s.keyIndex, k + 14, end + 1, v);
        }
    }
}

std::string scopeKey(const Flow &flow, const std::string &function, const std::string &name)
{
    const auto found = flow.functions.find(function);
    if (found != flow.functions.end() && (isIn(found->second.params, name) || found->second.locals.count(name) != 0)) {
        return function + "::" + name;
    }
    return "::" + name;
}

/* One past the end of a digit term starting at i, or 0 when none starts there. */
size_t termEnd(const Flow &flow, const Scanned &s, size_t i)
{
    const size_t n = s.t.size();
    if (i >= n || s.skip[i] != 0 || !isName(s.t[i].text) || (i > 0 && isOneOf(s.t[i - 1].text, {".", "->"}))) {
        return 0;
    }
    const std::string &w = s.t[i].text;
    const bool bracket = i + 1 < n && s.match[i + 1] > 0 && (s.t[i + 1].text == "[" || s.t[i + 1].text == "(");
    if (flow.digitNames.count(scopeKey(flow, s.fn[i], w)) != 0) {
        return bracket && s.t[i + 1].text == "[" ? static_cast<size_t>(s.match[i + 1]) + 1 : i + 1;
    }
    if (flow.digitFunctions.count(w) != 0 && bracket && s.t[i + 1].text == "(") {
        return static_cast<size_t>(s.match[i + 1]) + 1;
    }
    if (w == flow.words->digitCodes[0] && !s.keyIndex[i].empty() && wordsAt(s.t, i, 1, {"+"}) && i + 2 < n &&
        s.t[i + 2].text == s.keyIndex[i]) {
        return i + 3;
    }
    return 0;
}

std::string textOf(const Scanned &s, size_t from, size_t to)
{
    std::string text;
    for (size_t k = from; k < to; k++) {
        text += (text.empty() || !s.t[k].spaced ? "" : " ") + s.t[k].text;
    }
    return text;
}

/* Where [from, to) stops as an operand: the first ) ; && || ? , : or = at its own nesting. */
size_t operandEnd(const Scanned &s, size_t from)
{
    size_t k = from;
    while (k < s.t.size() && !isOneOf(s.t[k].text, {")", "]", "}", ";", "&&", "||", "?", ",", ":", "="})) {
        k = isOneOf(s.t[k].text, {"(", "["}) && s.match[k] > 0 ? static_cast<size_t>(s.match[k]) + 1 : k + 1;
    }
    return k;
}

/* Where the operand ending before to starts, walking back to ( ; && || ? , = return {. */
size_t operandStart(const Scanned &s, size_t to)
{
    size_t k = to;
    while (k > 0 && !isOneOf(s.t[k - 1].text, {"(", "[", "{", ";", "&&", "||", "?", ",", ":", "=", "return"})) {
        k = isOneOf(s.t[k - 1].text, {")", "]"}) && s.match[k - 1] >= 0 ? static_cast<size_t>(s.match[k - 1]) : k - 1;
    }
    return k;
}

/* [from, to) is a digit term, -1, or a code that is no digit: what a digit value may meet. */
bool partnerOk(const Flow &flow, const Scanned &s, size_t from, size_t to)
{
    if (to == from + 2 && wordsAt(s.t, from, 0, {"-", "1"})) {
        return true;
    }
    if (to == from + 1 && isIn(flow.words->otherCodes, s.t[from].text)) {
        return true;
    }
    return to > from && termEnd(flow, s, from) == to;
}

std::string partnerFault(const Flow &flow, const Scanned &s, size_t from, size_t to)
{
    const std::string text = textOf(s, from, to);
    const bool digitConstant =
        to == from + 1 &&
        (isIn(flow.words->digitCodes, text) || (text.size() == 1 && isdigit(static_cast<unsigned char>(text[0])) != 0));
    if (digitConstant) {
        return "compared with the particular digit " + text;
    }
    return "compared with " + text + ", which is no digit value, -1 or another key's code";
}

void addName(Flow &flow, const std::string &key, const std::string &origin)
{
    if (flow.digitNames.try_emplace(key, origin).second) {
        flow.changed = true;
    }
}

std::string where(const Scanned &s, size_t at)
{
    const size_t slash = s.file.find_last_of('/');
    return (slash == std::string::npos ? s.file : s.file.substr(slash + 1)) + ":" + std::to_string(s.t[at].line);
}

/* A switch on a digit value: every case must be a code that is no digit; "" when so. */
std::string switchFault(const Flow &flow, const Scanned &s, size_t close)
{
    const size_t body = close + 1;
    if (body >= s.t.size() || s.t[body].text != "{" || s.match[body] < 0) {
        return "switched on without a body the scan can read";
    }
    for (size_t k = body + 1; k < static_cast<size_t>(s.match[body]); k++) {
        if (s.t[k].text == "{" && s.match[k] > 0) {
            k = static_cast<size_t>(s.match[k]);
        } else if (s.t[k].text == "case" &&
                   !(k + 2 < s.t.size() && isIn(flow.words->otherCodes, s.t[k + 1].text) && s.t[k + 2].text == ":")) {
            return "switched on with the case " + textOf(s, k + 1, operandEnd(s, k + 1));
        }
    }
    return "";
}

/* A digit term given to a call: the callee's parameter becomes a digit value; "" when allowed. */
std::string argumentFault(Flow &flow, const Scanned &s, size_t start, size_t end)
{
    size_t open = start - 1;
    int commas = 0;
    while (s.t[open].text != "(") {
        commas += s.t[open].text == "," ? 1 : 0;
        open = isOneOf(s.t[open].text, {")", "]", "}"}) && s.match[open] >= 0 ? static_cast<size_t>(s.match[open]) - 1
                                                                              : open - 1;
    }
    const std::string callee = open > 0 ? s.t[open - 1].text : "";
    if (callee == "switch" && s.t[end].text == ")") {
        return switchFault(flow, s, end);
    }
    if (isOneOf(callee, {"if", "while", "for"})) {
        return "tested as a truth value";
    }
    if (callee == "printf") {
        return ""; /* written out: the panel shows the password */
    }
    const auto found = flow.functions.find(callee);
    if (found == flow.functions.end()) {
        return "given to " + callee + ", which is no function of the system";
    }
    if (static_cast<size_t>(commas) >= found->second.params.size()) {
        return "given to " + callee + " beyond its parameters";
    }
    addName(flow, callee + "::" + found->second.params[static_cast<size_t>(commas)],
            "a digit value given to " + callee + " at " + where(s, start));
    return "";
}

/* A digit term assigned to: what it is given must be a digit value, -1 or another key's code. */
std::string assignedFault(const Flow &flow, const Scanned &s, size_t end)
{
    const size_t to = operandEnd(s, end + 1);
    if (to < s.t.size() && s.t[to].text == ";" && partnerOk(flow, s, end + 1, to)) {
        return "";
    }
    return "assigned " + textOf(s, end + 1, to) + ", which is no digit value, -1 or another key's code";
}

/* A digit term copied into the name before "=": that name becomes a digit value. */
void copied(Flow &flow, const Scanned &s, size_t start)
{
    size_t k = start - 2;
    if (s.t[k].text == "]" && s.match[k] > 0) {
        k = static_cast<size_t>(s.match[k]) - 1;
    }
    if (isName(s.t[k].text)) {
        addName(flow, scopeKey(flow, s.fn[start], s.t[k].text), "copied from a digit value at " + where(s, start));
    }
}

/* The range test D >= INPUT_0 && D <= INPUT_9 starting with the term [start, end). */
bool rangeTest(const Flow &flow, Scanned &s, size_t start, size_t end)
{
    const size_t length = end - start;
    const size_t second = end + 3;
    const size_t n = s.t.size();
    if (second + length + 2 > n || s.t[end].text != ">=" || s.t[end + 1].text != flow.words->digitCodes[0] ||
        s.t[end + 2].text != "&&" || textOf(s, start, end) != textOf(s, second, second + length) ||
        s.t[second + length].text != "<=" || s.t[second + length + 1].text != flow.words->digitCodes[9]) {
        return false;
    }
    s.allowedCodes.insert(end + 1);
    s.allowedCodes.insert(second + length + 1);
    s.rangeSecondTerms.insert(second);
    return true;
}

std::string neighbourFault(const std::string &prev, const std::string &next)
{
    if (prev == "[" && next == "]") {
        return "used as an index";
    }
    for (const std::string &op : {prev, next}) {
        if (isOneOf(op, {"<", ">", "<=", ">="})) {
            return "compared by order (" + op + ")";
        }
    }
    for (const std::string &op : {prev, next}) {
        if (isOneOf(op, {"+",  "-",  "*",  "/",  "%",  "&",  "|",  "^",  "<<", ">>", "~",
                         "++", "--", "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^="})) {
            return "used in arithmetic (" + op + ")";
        }
    }
    if (prev == "!" || isOneOf(next, {"&&", "||", "?"}) || isOneOf(prev, {"&&", "||"})) {
        return "tested as a truth value";
    }
    return "used other than copied, compared for equality or range-tested";
}

/* The judgement of one digit term in its place: "" when the premise allows it. */
std::string termFault(Flow &flow, Scanned &s, size_t start, size_t end)
{
    const size_t n = s.t.size();
    while (start > 0 && end < n && s.t[start - 1].text == "(" && s.t[end].text == ")" &&
           (start < 2 || !isName(s.t[start - 2].text) || s.t[start - 2].text == "return")) {
        start--;
        end++;
    }
    const std::string prev = start > 0 ? s.t[start - 1].text : "";
    const std::string next = end < n ? s.t[end].text : "";
    if (isTypeWord(prev) && next != "=") {
        return ""; /* its declaration */
    }
    if (s.rangeSecondTerms.count(start) != 0 || rangeTest(flow, s, start, end)) {
        return "";
    }
    if (next == "=") {
        return assignedFault(flow, s, end);
    }
    if (prev == "=" && next == ";") {
        copied(flow, s, start);
        return "";
    }
    if (prev == "return" && next == ";") {
        if (flow.digitFunctions.try_emplace(s.fn[start], "returns a digit value at " + where(s, start)).second) {
            flow.changed = true;
        }
        return "";
    }
    if ((prev == "(" || prev == ",") && (next == "," || next == ")")) {
        return argumentFault(flow, s, start, end);
    }
    if (next == "==" || next == "!=") {
        const size_t to = operandEnd(s, end + 1);
        return partnerOk(flow, s, end + 1, to) ? "" : partnerFault(flow, s, end + 1, to);
    }
    if (prev == "==" || prev == "!=") {
        const size_t from = operandStart(s, start - 1);
        return partnerOk(flow, s, from, start - 1) ? "" : partnerFault(flow, s, from, start - 1);
    }
    return neighbourFault(prev, next);
}

/* Where a digit term's value comes from, for the message. */
std::string describeTerm(const Flow &flow, const Scanned &s, size_t start, size_t end)
{
    const std::string text = textOf(s, start, end);
    const auto name = flow.digitNames.find(scopeKey(flow, s.fn[start], s.t[start].text));
    if (name != flow.digitNames.end()) {
        return "the digit value " + text + " (" + name->second + ")";
    }
    return "the digit value " + text;
}

void refuse(Flow &flow, const Scanned &s, size_t at, const std::string &what)
{
    if (flow.collect) {
        flow.breaks.push_back({s.file, s.t[at].line, what});
    }
}

/* The digit codes, the first key code, the key levels and the keys' index, named alone. */
void checkNames(Flow &flow, const Scanned &s, size_t i)
{
    const DigitVocabulary &words = *flow.words;
    const std::string &w = s.t[i].text;
    const std::string prev = i > 0 ? s.t[i - 1].text : "";
    const bool keyed =
        i + 2 < s.t.size() && s.t[i + 1].text == "+" && !s.keyIndex[i].empty() && s.t[i + 2].text == s.keyIndex[i];
    if (isIn(words.digitCodes, w) && s.allowedCodes.count(i) == 0 && !(w == words.digitCodes[0] && keyed)) {
        refuse(flow, s, i, "the digit code " + w + " is used: a decision on one particular digit");
    } else if (w == words.firstKeyCode && !keyed && !isTypeWord(prev)) {
        refuse(flow, s, i, "the key code " + w + " is used other than as KEYCODE_0 + the index of a digit key");
    } else if (isIn(words.keyLevels, w)) {
        const bool declared = isTypeWord(prev) || (prev == "," && s.fn[i].empty());
        const bool setToConstant = isOneOf(prev, {";", "{", "}"}) && wordsAt(s.t, i, 1, {"="}) && i + 3 < s.t.size() &&
                                   isName(s.t[i + 2].text) && s.t[i + 3].text == ";";
        if (!declared && !setToConstant && prev != "&") {
            refuse(flow, s, i, "the level of one digit key, " + w + ", is used by name");
        }
    } else if (!s.keyIndex[i].empty() && w == s.keyIndex[i]) {
        const bool allowed =
            (i >= 2 && (s.t[i - 2].text == words.digitCodes[0] || s.t[i - 2].text == words.firstKeyCode) &&
             prev == "+") ||
            (prev == "[" && i + 1 < s.t.size() && s.t[i + 1].text == "]" && i >= 2 && isName(s.t[i - 2].text));
        if (!allowed) {
            refuse(flow, s, i,
                   "the index " + w +
                       " of a digit key is used other than for its key code, its digit "
                       "code or its entry in a table of the ten");
        }
    }
}

/* One judging of every digit term of a file; the names alone too when collecting. */
void judgeFile(Flow &flow, Scanned &s)
{
    s.allowedCodes.clear();
    s.rangeSecondTerms.clear();
    for (size_t i = 0; i < s.t.size(); i++) {
        const size_t end = termEnd(flow, s, i);
        if (end == 0) {
            continue;
        }
        const std::string fault = termFault(flow, s, i, end);
        if (!fault.empty()) {
            refuse(flow, s, i, describeTerm(flow, s, i, end) + " is " + fault);
        }
    }
    if (flow.collect) {
        for (size_t i = 0; i < s.t.size(); i++) {
            if (s.skip[i] == 0) {
                checkNames(flow, s, i);
            }
        }
    }
}

} // namespace

std::vector<DigitBreak> digitPremiseScan(const std::vector<SourceFile> &sources, const DigitVocabulary &vocabulary)
{
    Flow flow;
    flow.words = &vocabulary;
    for (const std::string &name : vocabulary.digitVariables) {
        flow.digitNames["::" + name] = "a password digit";
    }
    std::vector<Scanned> files;
    for (const SourceFile &source : sources) {
        Scanned s;
        s.file = source.path;
        s.t = joinOperators(tokenize(source.text));
        matchBrackets(s);
        files.push_back(s);
    }
    for (Scanned &s : files) {
        sweep(s, flow);
    }
    do {
        flow.changed = false;
        for (Scanned &s : files) {
            judgeFile(flow, s);
        }
    } while (flow.changed);
    flow.collect = true;
    for (Scanned &s : files) {
        judgeFile(flow, s);
    }
    /* One message a place: a term and its neighbour may both be refused for one fault. */
    std::vector<DigitBreak> unique;
    for (const DigitBreak &b : flow.breaks) {
        const bool seen = std::any_of(unique.begin(), unique.end(), [&](const DigitBreak &u) {
            return u.file == b.file && u.line == b.line && u.what == b.what;
        });
        if (!seen) {
            unique.push_back(b);
        }
    }
    return unique;
}

DigitVocabulary digitVocabularyFromRegistry()
{
    DigitVocabulary words;
    for (int v = 0; v < SHARED_VARIABLE_COUNT; v++) {
        if (sharedVariable(v).kind == SHARED_DIGIT) {
            std::string name = sharedVariable(v).name;
            const size_t index = name.find('[');
            if (index != std::string::npos) {
                name.resize(index);
            }
            if (!isIn(words.digitVariables, name)) {
                words.digitVariables.push_back(name);
            }
        }
    }
    /* The enumeration begins with the ten digit keys' codes, each key's digit as its value. */
    for (int code = 0; codeName(code) != nullptr; code++) {
        (code <= 9 ? words.digitCodes : words.otherCodes).push_back(codeName(code));
    }
    for (int digit = 0; digit <= 9; digit++) {
        words.keyLevels.push_back("num_" + std::to_string(digit));
    }
    words.firstKeyCode = "KEYCODE_0";
    return words;
}
