/*
 * The JUnit report of doorlock-replay --check: its text is well-formed XML
 * 1.0 in UTF-8 whatever bytes a scenario's name or message holds.
 */
#include "../replay/suite.h"

#include <gtest/gtest.h>

namespace {

// In both modes, markup characters become entity references. Tab and line feed are kept in
// character data but referenced in attributes, and carriage return is referenced in both. Control
// bytes, NUL and every byte of an ill-formed or non-XML UTF-8 sequence become the literal text
// \xNN; well-formed UTF-8 passes through unchanged.
TEST(JunitXmlText, EveryByteComesOutAsTextXmlCanHold)
{
    const struct {
        const char *what;
        std::string text;
        const char *characterData;
        const char *attribute;
    } cases[] = {
        {"plain text", "ok.scn", "ok.scn", "ok.scn"},
        {"markup characters", "a<b>&\"c'", "a&lt;b&gt;&amp;&quot;c&apos;", "a&lt;b&gt;&amp;&quot;c&apos;"},
        {"tab and line feed kept in text, referenced in attributes", "a\tb\nc", "a\tb\nc", "a&#9;b&#10;c"},
        {"a carriage return referenced everywhere", "a\rb", "a&#13;b", "a&#13;b"},
        {"NUL and other control bytes", std::string("a\0b\x1b\x7f", 5), "a\\x00b\\x1b\\x7f", "a\\x00b\\x1b\\x7f"},
        {"well-formed UTF-8 kept", "\xec\x9e\xa0\xea\xb8\x88", "\xec\x9e\xa0\xea\xb8\x88", "\xec\x9e\xa0\xea\xb8\x88"},
        {"a byte that is not UTF-8", "a\xff", "a\\xff", "a\\xff"},
        {"a cut sequence at the end", "a\xec\x9e", "a\\xec\\x9e", "a\\xec\\x9e"},
        {"an overlong form", "\xc0\xaf", "\\xc0\\xaf", "\\xc0\\xaf"},
        {"a surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80", "\\xed\\xa0\\x80"},
        {"U+FFFE and U+FFFF, which XML cannot hold", "\xef\xbf\xbe\xef\xbf\xbf", "\\xef\\xbf\\xbe\\xef\\xbf\\xbf",
         "\\xef\\xbf\\xbe\\xef\\xbf\\xbf"},
        {"a character past the planes", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80", "\\xf4\\x90\\x80\\x80"},
    };
    for (const auto &c : cases) {
        // Labels any failure with the case's description, since the same two checks run for every
        // case.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(xmlEscaped(c.text, false), c.characterData);
        EXPECT_EQ(xmlEscaped(c.text, true), c.attribute);
    }
}

// Each case's group is the index of the path it came from. There is one testsuite for each path,
// with counts per suite and overall.
TEST(JunitReport, HasOneSuitePerPathAndOneCasePerScenarioWithTheFailuresLineAndMessage)
{
    std::vector<SuiteCase> cases(3);
    cases[0].name = "dir/a.scn";
    cases[0].group = 0;
    cases[0].result.outcome = SUITE_PASSED;
    cases[1].name = "dir/b<1>.scn";
    cases[1].group = 0;
    cases[1].result.outcome = SUITE_FAILED;
    cases[1].result.line = 5;
    cases[1].result.message = "expect lock: wanted CLOSED (0), got OPENED (1)";
    cases[2].name = "c.scn";
    cases[2].group = 1;
    cases[2].result.outcome = SUITE_ERROR;
    cases[2].result.message = "cannot open: No such file or directory";
    // Group 0 goes to "dir" and group 1 to "c.scn", giving 3 tests, 1 failure and 1 error in
    // total; dir has 2 tests and 1 failure.
    const std::string xml = junitReport({"dir", "c.scn"}, cases);

    EXPECT_EQ(xml.find("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites "), 0u) << xml;
    EXPECT_NE(xml.find("tests=\"3\" failures=\"1\" errors=\"1\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("<testsuite name=\"dir\" tests=\"2\" failures=\"1\" errors=\"0\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("<testsuite name=\"c.scn\" tests=\"1\" failures=\"0\" errors=\"1\""), std::string::npos) << xml;
    // The escaped name is used for both the name and file attributes, and the line attribute comes
    // from result.line.
    EXPECT_NE(xml.find("name=\"dir/b&lt;1&gt;.scn\" file=\"dir/b&lt;1&gt;.scn\" line=\"5\""), std::string::npos) << xml;
    // A failure has type "expect", its message as an attribute, and a body of "name:line:
    // message".
    EXPECT_NE(xml.find("<failure message=\"expect lock: wanted CLOSED (0), got OPENED (1)\" type=\"expect\">"
                       "dir/b&lt;1&gt;.scn:5: expect lock: wanted CLOSED (0), got OPENED (1)</failure>"),
              std::string::npos)
        << xml;
    // The error case sets no line and gets type "scenario"; its body is "name: message" with no
    // line number.
    EXPECT_NE(xml.find("<error message=\"cannot open: No such file or directory\" type=\"scenario\">"
                       "c.scn: cannot open: No such file or directory</error>"),
              std::string::npos)
        << xml;
    // 14 is the length of "</testsuites>\n": 13 characters plus the newline, so the report must
    // end right after the closing tag.
    EXPECT_EQ(xml.substr(xml.size() - 14), "</testsuites>\n");
}

} // namespace
