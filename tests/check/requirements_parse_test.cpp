/*
 * The reader of requirements files: every scope and pattern becomes the
 * Requirement it says, props keep their structure and their place, and bad
 * input is refused at its first fault with FILE:LINE:COLUMN, the line and a
 * caret under the fault.
 */
#include "../../check/requirements/parse.h"

#include "../../sim/registry.h"
#include "../../src/Defind.h"
#include "../../tables/limits.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

// Gives the registry index that the parser stores in a node, so the tests can compare nodes
// against it.
int variable(const char *name)
{
    return sharedVariableFind(name);
}

/* Parses text as file "t.req", expecting success; the requirements it made. */
std::vector<Requirement> parsed(const std::string &text, const std::vector<std::string> &reserved = {})
{
    std::vector<Requirement> requirements;
    std::string error;
    // On failure this prints the input and the parser's error but does not stop the test. The
    // result is returned anyway, and each caller's own ASSERT on the size then stops it.
    EXPECT_TRUE(parseRequirements(text, "t.req", reserved, requirements, error)) << text << "\n" << error;
    return requirements;
}

/* Parses text, expecting a failure; the error. */
std::string refused(const std::string &text, std::vector<Requirement> requirements = {},
                    const std::vector<std::string> &reserved = {})
{
    // requirements is taken by value so a test can pass earlier requirements. The size check
    // asserts that a refused parse appends nothing to them.
    const size_t before = requirements.size();
    std::string error;
    EXPECT_FALSE(parseRequirements(text, "t.req", reserved, requirements, error)) << text;
    EXPECT_EQ(requirements.size(), before) << "a refused file adds nothing";
    return error;
}

// An absent open, close or q is written as "" here, and each is checked both by its text and by
// present().
struct SentenceCase {
    const char *sentence;
    int scope;
    int pattern;
    const char *open, *close, *p, *q;
    long long timeMs;
    bool unlessKey;
};

TEST(RequirementsParser, ReadsEveryScopeAndPatternIntoItsFields)
{
    // Each sentence becomes one requirement named r. Times are read as ms, so "3 s" gives 3000 and
    // "3600 S" gives 3600000. The last case is capitalised to show that keywords and units are
    // matched regardless of case, while the sentence is kept as written.
    const SentenceCase cases[] = {
        {"Globally, it is never the case that [lock = OPENED and door = OPENED] holds.", SCOPE_GLOBALLY,
         PATTERN_ABSENCE, "", "", "[lock = OPENED and door = OPENED]", "", 0, false},
        {"Before [password_state = STATE_PW_SET], it is always the case that [lock = OPENED] holds.", SCOPE_BEFORE,
         PATTERN_UNIVERSALITY, "[password_state = STATE_PW_SET]", "", "[lock = OPENED]", "", 0, false},
        {"After [pressed 0], [password_state != STATE_PW_UNSET] eventually holds.", SCOPE_AFTER, PATTERN_EXISTENCE,
         "[pressed 0]", "", "[password_state != STATE_PW_UNSET]", "", 0, false},
        {"Between [door becomes CLOSED] and [door becomes OPENED], it is always the case that if [true] holds, then "
         "[lock = CLOSED] eventually holds, unless a key is pressed.",
         SCOPE_BETWEEN, PATTERN_RESPONSE, "[door becomes CLOSED]", "[door becomes OPENED]", "[true]", "[lock = CLOSED]",
         0, true},
        {"After [any key pressed] until [no key pressed], it is always the case that if [lock becomes OPENED] holds, "
         "then [any key pressed] previously held.",
         SCOPE_AFTER_UNTIL, PATTERN_PRECEDENCE, "[any key pressed]", "[no key pressed]", "[lock becomes OPENED]",
         "[any key pressed]", 0, false},
        {"Globally, it is always the case that if [h_alarm2 becomes ON] holds, then [h_alarm2 = OFF] holds after at "
         "most 3 s.",
         SCOPE_GLOBALLY, PATTERN_BOUNDED_RESPONSE, "", "", "[h_alarm2 becomes ON]", "[h_alarm2 = OFF]", 3000, false},
        {"Globally, it is always the case that if [pressed left] holds, then [backlight = ON] holds for at least "
         "200 ms.",
         SCOPE_GLOBALLY, PATTERN_BOUNDED_INVARIANCE, "", "", "[pressed left]", "[backlight = ON]", 200, false},
        {"Globally, it is always the case that once [lock = OPENED] becomes satisfied, it holds for at least 1 ms.",
         SCOPE_GLOBALLY, PATTERN_MINIMUM_DURATION, "", "", "[lock = OPENED]", "", 1, false},
        {"from every state, keys can make [lock = OPENED and h_alarm2 = OFF] hold.", SCOPE_GLOBALLY,
         PATTERN_RECOVERABLE, "", "", "[lock = OPENED and h_alarm2 = OFF]", "", 0, false},
        {"GLOBALLY, It Is Always The Case That Once [h_alarm1 = ON] Becomes Satisfied, It Holds For Less Than "
         "3600 S.",
         SCOPE_GLOBALLY, PATTERN_MAXIMUM_DURATION, "", "", "[h_alarm1 = ON]", "", 3600000, false},
    };
    for (const SentenceCase &c : cases) {
        const std::vector<Requirement> out = parsed(std::string("r: ") + c.sentence + "\n");
        ASSERT_EQ(out.size(), 1u) << c.sentence;
        const Requirement &r = out[0];
        EXPECT_EQ(r.name, "r");
        EXPECT_EQ(r.file, "t.req");
        EXPECT_EQ(r.line, 1);
        EXPECT_EQ(r.sentence, c.sentence);
        EXPECT_EQ(r.scope, c.scope) << c.sentence;
        EXPECT_EQ(r.pattern, c.pattern) << c.sentence;
        EXPECT_EQ(r.open.text, c.open) << c.sentence;
        // present() must agree with whether the expected text is empty: an absent prop has empty
        // text, and any present one has bracketed text.
        EXPECT_EQ(r.open.present(), c.open[0] != 0) << c.sentence;
        EXPECT_EQ(r.close.text, c.close) << c.sentence;
        EXPECT_EQ(r.close.present(), c.close[0] != 0) << c.sentence;
        EXPECT_EQ(r.p.text, c.p) << c.sentence;
        EXPECT_EQ(r.q.text, c.q) << c.sentence;
        EXPECT_EQ(r.q.present(), c.q[0] != 0) << c.sentence;
        EXPECT_EQ(r.timeMs, c.timeMs) << c.sentence;
        EXPECT_EQ(r.unlessKey, c.unlessKey) << c.sentence;
    }
}

TEST(RequirementsParser, BuildsEachPropWithNotBeforeAndBeforeOrOperandsFirst)
{
    // The precedence shown is: not binds tightest, then and, then or. Counting 4 terms plus not,
    // two ands and one or gives the 8 nodes checked below.
    const std::vector<Requirement> out = parsed(
        "r: Globally, it is never the case that\n"
        "   [not lock = OPENED or (door != CLOSED and drawCommand >= 5) and password[3] becomes INPUT_3] holds.\n");
    ASSERT_EQ(out.size(), 1u);
    const Prop &p = out[0].p;
    EXPECT_EQ(p.line, 2);
    EXPECT_EQ(p.column, 4);
    /* not(lock = OPENED) or ((door != CLOSED and drawCommand >= 5) and password[3] becomes INPUT_3) */
    ASSERT_EQ(p.nodes.size(), 8u);
    // Operands come first: each child index is below its own node's, and the -1 of a missing child
    // also passes.
    for (size_t i = 0; i < p.nodes.size(); i++) {
        const PropNode &node = p.nodes[i];
        EXPECT_LT(node.left, static_cast<int>(i));
        EXPECT_LT(node.right, static_cast<int>(i));
    }
    const PropNode &root = p.nodes[static_cast<size_t>(p.root)];
    ASSERT_EQ(root.op, PROP_OR);
    const PropNode &negation = p.nodes[static_cast<size_t>(root.left)];
    ASSERT_EQ(negation.op, PROP_NOT);
    // The not sits just after the '[' at column 4. Its operand "lock" follows "not " and starts at
    // column 9.
    EXPECT_EQ(negation.column, 5);
    const PropNode &opened = p.nodes[static_cast<size_t>(negation.left)];
    EXPECT_EQ(opened.op, PROP_COMPARE);
    EXPECT_EQ(opened.variable, variable("lock"));
    EXPECT_EQ(opened.compare, COMPARE_EQ);
    EXPECT_EQ(opened.value, OPENED);
    EXPECT_EQ(opened.column, 9);
    const PropNode &both = p.nodes[static_cast<size_t>(root.right)];
    ASSERT_EQ(both.op, PROP_AND);
    const PropNode &inner = p.nodes[static_cast<size_t>(both.left)];
    // The parenthesised and is the left operand of the outer and, so and groups from the left.
    ASSERT_EQ(inner.op, PROP_AND);
    const PropNode &doorNode = p.nodes[static_cast<size_t>(inner.left)];
    EXPECT_EQ(doorNode.compare, COMPARE_NE);
    EXPECT_EQ(doorNode.value, CLOSED);
    const PropNode &drawNode = p.nodes[static_cast<size_t>(inner.right)];
    EXPECT_EQ(drawNode.variable, variable("drawCommand"));
    EXPECT_EQ(drawNode.compare, COMPARE_GE);
    EXPECT_EQ(drawNode.value, 5);
    const PropNode &digit = p.nodes[static_cast<size_t>(both.right)];
    EXPECT_EQ(digit.op, PROP_BECOMES);
    EXPECT_EQ(digit.variable, variable("password[3]"));
    EXPECT_EQ(digit.value, INPUT_3);
}

TEST(RequirementsParser, ReadsEveryKindOfTerm)
{
    struct TermCase {
        const char *prop;
        int op;
        int variable;
        int compare;
        int value;
    };
    // Terms that name no variable expect -1 there. Keyword case is free ("[FALSE]", "[Any Key
    // Pressed]"), key names give a key number ("right" gives 13), and the text is kept as written.
    // The last case shows that parentheses around one term add no node.
    const TermCase cases[] = {
        {"[true]", PROP_TRUE, -1, COMPARE_EQ, 0},
        {"[FALSE]", PROP_FALSE, -1, COMPARE_EQ, 0},
        {"[pressed 7]", PROP_PRESSED, -1, COMPARE_EQ, 7},
        {"[pressed right]", PROP_PRESSED, -1, COMPARE_EQ, 13},
        {"[Any Key Pressed]", PROP_ANY_KEY, -1, COMPARE_EQ, 0},
        {"[no key pressed]", PROP_NO_KEY, -1, COMPARE_EQ, 0},
        {"[key = SENSED]", PROP_COMPARE, variable("key"), COMPARE_EQ, SENSED},
        {"[lock_state != STATE_LOCK_OPEN]", PROP_COMPARE, variable("lock_state"), COMPARE_NE, STATE_LOCK_OPEN},
        {"[door_tick != -1]", PROP_COMPARE, variable("door_tick"), COMPARE_NE, -1},
        {"[alarm_tick becomes -1]", PROP_BECOMES, variable("alarm_tick"), COMPARE_EQ, -1},
        {"[backlight_tick changes]", PROP_CHANGES, variable("backlight_tick"), COMPARE_EQ, 0},
        {"[drawCommand > 0]", PROP_COMPARE, variable("drawCommand"), COMPARE_GT, 0},
        {"[lock = 1]", PROP_COMPARE, variable("lock"), COMPARE_EQ, 1},
        {"[cover changes]", PROP_CHANGES, variable("cover"), COMPARE_EQ, 0},
        {"[((backlight becomes OFF))]", PROP_BECOMES, variable("backlight"), COMPARE_EQ, OFF},
    };
    for (const TermCase &c : cases) {
        const std::vector<Requirement> out =
            parsed(std::string("r: Globally, it is never the case that ") + c.prop + " holds.");
        ASSERT_EQ(out.size(), 1u) << c.prop;
        const Prop &p = out[0].p;
        // Every case here is a single term, so the prop must be exactly one node at root 0.
        ASSERT_EQ(p.nodes.size(), 1u) << c.prop;
        EXPECT_EQ(p.root, 0);
        EXPECT_EQ(p.text, c.prop);
        EXPECT_EQ(p.nodes[0].op, c.op) << c.prop;
        EXPECT_EQ(p.nodes[0].variable, c.variable) << c.prop;
        EXPECT_EQ(p.nodes[0].compare, c.compare) << c.prop;
        EXPECT_EQ(p.nodes[0].value, c.value) << c.prop;
    }
}

TEST(RequirementsParser, ReadsParagraphsCommentsAndLineEndsAsAFileHoldsThem)
{
    // The input opens with a byte-order mark and mixes CRLF and LF endings. It has a trailing
    // comment on a line, a comment line inside a paragraph, and a line of only spaces that ends
    // the first paragraph.
    const std::vector<Requirement> out = parsed("\xEF\xBB\xBF# The lock's own promises.\r\n"
                                                "\r\n"
                                                "first: Globally,   # the whole run\r\n"
                                                "  # a comment line inside the paragraph\n"
                                                "\tit is never the case that [h_alarm3 = ON] holds.\n"
                                                "   \n"
                                                "# second, after a blank line with spaces\n"
                                                "second: Globally, [lock=OPENED] eventually holds.\n");
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].name, "first");
    // A requirement's line is the line of its name; the byte-order mark and the comment lines
    // before it don't shift it.
    EXPECT_EQ(out[0].line, 3);
    // Comments, line ends and the tab are dropped, and the lines are joined by single spaces.
    EXPECT_EQ(out[0].sentence, "Globally, it is never the case that [h_alarm3 = ON] holds.");
    EXPECT_EQ(out[0].p.line, 5);
    // The tab counts as one column, and "it is never the case that " takes 26 more, so the '[' is
    // at column 28.
    EXPECT_EQ(out[0].p.column, 28);
    EXPECT_EQ(out[1].name, "second");
    EXPECT_EQ(out[1].line, 8);
    EXPECT_EQ(out[1].p.text, "[lock=OPENED]");
    // A file of only comments and blank lines is accepted and yields no requirement.
    EXPECT_TRUE(parsed("# only comments\n\n   \n").empty());
}

struct BadCase {
    std::string text;
    // Only the start of the error is compared, so a case need not spell out the quoted line and
    // caret that follow.
    const char *message; /* the first line of the error */
};

TEST(RequirementsParser, RefusesBadInputAtItsFirstFaultNamingWhatIsWrong)
{
    // These prefixes are 40 and 39 bytes long, so with never a prop's '[' is at column 40 and its
    // first term at 41. For example, in "[lock = OPEN]" the value starts at column 48.
    const std::string always = "r: Globally, it is always the case that ";
    const std::string never = "r: Globally, it is never the case that ";
    // Each case is refused at its first fault. The "holds" case with no '.' reports column 52, one
    // past its 51 bytes. The 40-parenthesis case stops at column 73, on the 33rd parenthesis.
    // Times must lie from 1 ms to 3600000 ms. A valid two-byte character is quoted as itself,
    // while a lone \xff byte is shown escaped. The last case shows a faulty first paragraph
    // reported before the overlong line that follows it.
    const BadCase cases[] = {
        {"Globally, [true] eventually holds.", "t.req:1:9: error: expected ':', not ','"},
        {"1st: Globally, [true] eventually holds.", "t.req:1:1: error: a requirement starts with its name and a colon"},
        {"r Globally, [true] eventually holds.", "t.req:1:3: error: expected ':', not 'Globally'"},
        {"r: Globaly, [true] eventually holds.",
         "t.req:1:4: error: expected a scope (Globally, Before, After, Between) or 'from every state', not 'Globaly'"},
        {"r: Globally [true] eventually holds.", "t.req:1:13: error: expected ',', not '['"},
        {"r: Globally, it is sometimes the case that [true] holds.",
         "t.req:1:14: error: expected 'it is never the case that', 'it is always the case that' or '[', not 'it'"},
        {"r: Globally, [true] holds eventually.", "t.req:1:21: error: expected 'eventually holds', not 'holds'"},
        {always + "if [true] holds, then [true] held before.",
         "t.req:1:70: error: expected 'eventually holds', 'previously held', 'holds after at most' or 'holds for at "
         "least', not 'held'"},
        {always + "once [true] holds, it holds for at least 1 s.",
         "t.req:1:53: error: expected 'becomes satisfied, it holds for', not 'holds'"},
        {always + "once [true] becomes satisfied, it holds for most 1 s.",
         "t.req:1:85: error: expected 'at least' or 'less than', not 'most'"},
        {never + "[true] holds", "t.req:1:52: error: expected '.', not the end of the requirement"},
        {never + "[true] holds.\nq: Globally, [true] eventually holds.",
         "t.req:2:1: error: one requirement per paragraph: leave a blank line before the next"},
        {never + "[true]\n\nholds.", "t.req:1:46: error: expected 'holds', not the end of the requirement"},
        {never + "[lokc = OPENED] holds.",
         "t.req:1:41: error: unknown variable 'lokc' (did you mean 'lock'?); a term is VAR = VALUE"},
        {never + "[lock = OPEN] holds.",
         "t.req:1:48: error: lock takes CLOSED, OPENED or a number, not 'OPEN' (did you mean 'OPENED'?)"},
        {never + "[lock = SENSED] holds.", "t.req:1:48: error: lock takes CLOSED, OPENED or a number, not 'SENSED'"},
        {never + "[lock = door] holds.", "t.req:1:48: error: lock takes CLOSED, OPENED or a number, not 'door'"},
        {never + "[lock_state = STATE_PW_SET] holds.",
         "t.req:1:54: error: lock_state takes STATE_LOCK_OPEN, STATE_LOCK_CLOSE or a number, not 'STATE_PW_SET'"},
        {never + "[lock < 1] holds.",
         "t.req:1:46: error: '<' compares numbers, and lock holds named values: use = or !="},
        {never + "[tick > OPENED] holds.", "t.req:1:48: error: expected a number, not 'OPENED'"},
        {never + "[tick >= 99999999999] holds.",
         "t.req:1:49: error: bad value '99999999999' (a 32-bit decimal number)"},
        /* A state stands for every count it is reached at: of a stamp only whether it runs or changes. */
        {never + "[lock = OPENED and tick < 1000] holds.",
         "t.req:1:59: error: no search keeps the count: a state stands for every count it is reached at, so tick "
         "cannot be read"},
        {never + "[door_tick >= 0] holds.",
         "t.req:1:41: error: a search keeps a timer's age, not its stamp's value: say of door_tick only whether it "
         "runs (= -1, != -1, becomes -1) or changes"},
        {never + "[alarm_tick becomes 400] holds.", "t.req:1:41: error: a search keeps a timer's age"},
        {never + "[(backlight_tick != 0)] holds.", "t.req:1:42: error: a search keeps a timer's age"},
        {never + "[lock is OPENED] holds.",
         "t.req:1:46: error: expected =, !=, <, <=, >, >=, becomes or changes after lock, not 'is'"},
        {never + "[pressed 12] holds.",
         "t.req:1:49: error: unknown key '12' (did you mean '1'?) (keys: 0 to 9, left, down, up, right)"},
        {never + "[pressed Left] holds.", "t.req:1:49: error: unknown key 'Left' (did you mean 'left'?)"},
        {never + "[] holds.", "t.req:1:41: error: expected a term, not ']'"},
        {never + "lock = OPENED holds.", "t.req:1:40: error: expected a prop in brackets, '[', not 'lock'"},
        {never + "[true and] holds.", "t.req:1:49: error: expected a term, not ']'"},
        {never + "[(true] holds.", "t.req:1:46: error: expected ')', not ']'"},
        {never + "[true & false] holds.", "t.req:1:46: error: unexpected character '&'"},
        {never + "[lock = OPENED\xC3\xA9] holds.", "t.req:1:54: error: unexpected character '\xC3\xA9'"},
        {never + "[true\xff] holds.", "t.req:1:45: error: unexpected character '\\xff'"},
        {always + "if [true] holds, then [true] holds after at most 0 ms.",
         "t.req:1:90: error: the time 0 ms is out of range (1 ms to 1 h: 1 to 3600000 ms, 1 to 3600 s)"},
        {always + "if [true] holds, then [true] holds after at most 3601 s.",
         "t.req:1:90: error: the time 3601 s is out of range"},
        {always + "if [true] holds, then [true] holds after at most 3600001 ms.",
         "t.req:1:90: error: the time 3600001 ms is out of range"},
        {always + "if [true] holds, then [true] holds after at most 99999999999999999999999 ms.",
         "t.req:1:90: error: the time 99999999999999999999999 ms is out of range"},
        {always + "if [true] holds, then [true] holds after at most 1.5 s.",
         "t.req:1:90: error: expected a time, a whole number of ms or s, not '1.5'"},
        {always + "if [true] holds, then [true] holds after at most 1 h.",
         "t.req:1:92: error: expected 'ms' or 's' after the time, not 'h'"},
        {always + "if [true] holds, then [true] holds after at most 200 min.",
         "t.req:1:94: error: expected 'ms' or 's' after the time, not 'min'"},
        {never + "[true] holds.\n\n" + never + "[false] holds.",
         "t.req:3:1: error: 'r' names two requirements: the first is at t.req:1"},
        {never + "[" + std::string(40, '(') + "true" + std::string(40, ')') + "] holds.",
         "t.req:1:73: error: the prop nests deeper than 32 parentheses and nots"},
        {never + "[true] holds.\n\n" + std::string(4097, ' ') + "\n",
         "t.req:3:1: error: the line is longer than 4096 bytes"},
        {never + "[lock = OPENED] holds\n\n" + std::string(4097, ' ') + "\n",
         "t.req:1:61: error: expected '.', not the end of the requirement"},
    };
    for (const BadCase &c : cases) {
        // refused also checks that nothing was appended for each bad input.
        const std::string error = refused(c.text);
        EXPECT_EQ(error.compare(0, strlen(c.message), c.message), 0) << "input: " << c.text << "\nerror: " << error;
    }
}

TEST(RequirementsParser, ShowsTheLineWithACaretUnderTheFault)
{
    // The line is shown after four spaces with its tab written as \t, one byte wider. The fault at
    // column 22 therefore puts the caret under byte 23 of the shown line, after 26 spaces.
    EXPECT_EQ(refused("\n# tabs shown escaped\nr:\tGlobally, [lock = OPEN] eventually holds.\n"),
              "t.req:3:22: error: lock takes CLOSED, OPENED or a number, not 'OPEN' (did you mean 'OPENED'?)\n"
              "    r:\\tGlobally, [lock = OPEN] eventually holds.\n"
              "                          ^");
    /* A sentence that matches no pattern lists them all. */
    const std::string error = refused("r: Globally, it is often the case that [true] holds.");
    // An unmatched sentence gets, below its caret, the list of every sentence form, checked here
    // by its first and last forms.
    EXPECT_NE(error.find("    ^\n    a sentence is one of\n"), std::string::npos) << error;
    EXPECT_NE(error.find("once [P] becomes satisfied, it holds for less than TIME."), std::string::npos) << error;
    EXPECT_NE(error.find("from every state, keys can make [P] hold."), std::string::npos) << error;
}

TEST(RequirementsParser, RefusesANameTakenByAnEarlierFileOrABuiltInProperty)
{
    // The earlier requirement is moved to first.req so the duplicate's error must name the earlier
    // file, not the one being read.
    std::vector<Requirement> earlier = parsed("light: Globally, [backlight = ON] eventually holds.");
    earlier[0].file = "first.req";
    EXPECT_EQ(refused("\nlight: Globally, [backlight = OFF] eventually holds.", earlier).substr(0, 77),
              "t.req:2:1: error: 'light' names two requirements: the first is at first.req:1");
    // The reserved list stands for the built-in property names. A requirement taking one is
    // refused at its name, and substr compares only the fixed start of the message.
    EXPECT_EQ(refused("lock-agrees: Globally, [true] eventually holds.", {}, {"opens-only-by-right", "lock-agrees"})
                  .substr(0, 65),
              "t.req:1:1: error: 'lock-agrees' is the name of a built-in propert");

    /* A file that parses adds its requirements after the earlier ones. */
    std::vector<Requirement> both = earlier;
    std::string error;
    // A second parse into the same vector appends after the earlier requirements and leaves them
    // in place.
    ASSERT_TRUE(parseRequirements("dark: Globally, [backlight = OFF] eventually holds.", "t.req", {}, both, error))
        << error;
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[1].name, "dark");
}

TEST(RequirementsParser, RefusesAFileLongerThanAScenarioMayBe)
{
    std::string text = "# long\n";
    // Comment lines are added until the text passes SCENARIO_SIZE_MAX by under 4001 bytes. The
    // refusal must be the size error, which states 16777216 bytes.
    while (text.size() <= SCENARIO_SIZE_MAX) {
        text += std::string(4000, '#') + "\n";
    }
    const std::string error = refused(text);
    EXPECT_NE(error.find("error: the file is longer than 16777216 bytes (16 MiB)"), std::string::npos) << error;
}

TEST(RequirementsParser, ReadsTheShippedFileOfTheLocksOwnPromisesUnderTheBuiltInNames)
{
    std::vector<Requirement> requirements;
    std::string error;
    // The file holds the 18 built-in names in this order, and further promises come after them.
    ASSERT_EQ(readRequirementsFile(DOORLOCK_SOURCE_DIR "/requirements/lock.req", {}, requirements, error),
              REQUIREMENTS_READ)
        << error;
    const char *const names[] = {"opens-only-by-right",
                                 "password-fixed",
                                 "lock-agrees",
                                 "alarms-end",
                                 "alarms-end-after-a-time-out",
                                 "alarms-end-not-early",
                                 "alarms-end-by-its-timer",
                                 "entry-times-out",
                                 "entry-times-out-not-early",
                                 "entry-times-out-by-its-timer",
                                 "auto-locks",
                                 "auto-locks-not-early",
                                 "auto-locks-by-its-timer",
                                 "backlight-dims",
                                 "backlight-dims-not-early",
                                 "backlight-dims-by-its-timer",
                                 "key-always-opens",
                                 "recoverable"};
    /* The built-in properties' sentences come first; the promises no built-in property states follow. */
    ASSERT_GT(requirements.size(), sizeof names / sizeof names[0]);
    for (size_t r = 0; r < sizeof names / sizeof names[0]; r++) {
        EXPECT_EQ(requirements[r].name, names[r]);
    }
    // Index 3 is alarms-end: a bounded response within 500 ms, excused by a key.
    EXPECT_EQ(requirements[3].pattern, PATTERN_BOUNDED_RESPONSE);
    EXPECT_EQ(requirements[3].timeMs, 500);
    EXPECT_TRUE(requirements[3].unlessKey);
    /* A response's bound from below: from its timer's start, only while the timer runs. */
    EXPECT_EQ(requirements[5].pattern, PATTERN_BOUNDED_INVARIANCE);
    EXPECT_EQ(requirements[5].scope, SCOPE_AFTER_UNTIL);
    EXPECT_EQ(requirements[5].timeMs, 500);
    EXPECT_EQ(requirements[6].pattern, PATTERN_ABSENCE);
    EXPECT_EQ(requirements[17].pattern, PATTERN_RECOVERABLE);
}

TEST(RequirementsParser, SaysWhyAFileCannotBeRead)
{
    std::vector<Requirement> requirements;
    std::string error;
    // A missing file and a directory are both reported as unreadable, and the error gives the
    // path, the step that failed and the system's message.
    EXPECT_EQ(readRequirementsFile("/nonexistent/x.req", {}, requirements, error), REQUIREMENTS_CANNOT_READ);
    EXPECT_EQ(error, "/nonexistent/x.req: cannot open: No such file or directory");
    EXPECT_EQ(readRequirementsFile("/", {}, requirements, error), REQUIREMENTS_CANNOT_READ);
    EXPECT_EQ(error, "/: cannot read: Is a directory");
}

TEST(RequirementsParser, ReadsEveryExampleOfItsPageCoveringEachPatternAndScope)
{
    /* Every block of docs/requirements.md marked req, each a file of its own. */
    FILE *page = fopen(DOORLOCK_SOURCE_DIR "/docs/requirements.md", "r");
    ASSERT_NE(page, nullptr);
    std::vector<std::string> blocks;
    bool inBlock = false;
    char line[4096];
    // fgets reads at most 4095 bytes at a time, so a longer line would arrive in pieces.
    while (fgets(line, sizeof line, page) != nullptr) {
        const std::string text = line;
        if (text.compare(0, 3, "```") == 0) {
            // Any line beginning with ``` flips out of a block, and it opens one only if it is
            // exactly "```req\n". Fences of other languages are skipped, and their closing fence
            // opens nothing.
            inBlock = !inBlock && text == "```req\n";
            if (inBlock) {
                blocks.emplace_back();
            }
        } else if (inBlock) {
            blocks.back() += text;
        }
    }
    fclose(page);
    std::vector<Requirement> requirements;
    for (const std::string &block : blocks) {
        std::string error;
        // Each block is parsed as a file of its own, but into the same vector, so its names must
        // not repeat across blocks.
        EXPECT_TRUE(parseRequirements(block, "requirements.md", {}, requirements, error)) << error;
    }
    // The arrays are indexed by the pattern and scope constants, which assumes they run without
    // gaps from PATTERN_ABSENCE and SCOPE_GLOBALLY to the last.
    bool patterns[PATTERN_RECOVERABLE + 1] = {};
    bool scopes[SCOPE_AFTER_UNTIL + 1] = {};
    for (const Requirement &r : requirements) {
        patterns[r.pattern] = true;
        scopes[r.scope] = true;
    }
    for (int p = PATTERN_ABSENCE; p <= PATTERN_RECOVERABLE; p++) {
        EXPECT_TRUE(patterns[p]) << "no example of pattern " << p;
    }
    for (int s = SCOPE_GLOBALLY; s <= SCOPE_AFTER_UNTIL; s++) {
        EXPECT_TRUE(scopes[s]) << "no example of scope " << s;
    }
}

} // namespace
