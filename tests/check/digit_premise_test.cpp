/*
 * The digit premise (docs/checker.md, "Two digits stand for ten"): the
 * system treats every digit value alike. The scan (check/digit_premise.h)
 * runs in the build of doorlock-check; these tests check the scan itself on
 * planted lines, so that a scan that sees nothing cannot pass, and the
 * system's sources through it.
 */
#include "../../check/digit_premise.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

/* The lines of the source the scan refuses, "line: what" each. */
std::vector<std::string> digitBreaks(const std::string &source)
{
    std::vector<std::string> found;
    for (const DigitBreak &b : digitPremiseScan({{"planted.cpp", source}}, digitVocabularyFromRegistry())) {
        found.push_back(std::to_string(b.line) + ": " + b.what);
    }
    return found;
}

/* Every snippet is the body of a function; a second line, where there is one, is where the break is. */
std::string inFunction(const std::string &body)
{
    return "void taker(int spare) {\n" + body + "\n}\n";
}

} // namespace

TEST(DigitPremise, TheScannerAllowsCopiesEqualityAndTheRangeTestAndRefusesEveryOtherUse)
{
    struct Case {
        const char *body;
        bool allowed;
    };
    const Case cases[] = {
        {"int d = password[0]; password[1] = d;", true},
        {"if (password[0] == password[1]) {}", true},
        {"if (password[0] != -1) {}", true},
        {"if (password[0] == INPUT_KEY_SENSOR) {}", true},
        {"printf(\"%d\", password[0]);", true},
        {"int d = password[0]; if (d >= INPUT_0 && d <= INPUT_9) {}", true},
        {"switch (password[0]) { case INPUT_LOCK_BUTTON: break; default: break; }", true},
        {"for (int k = 0; k < 10; k++) { if (platformKeyPressed(KEYCODE_0 + k) != 0) { password[0] = INPUT_0 + k; } }",
         true},
        {"num_3 = UNCLICKED;", true},
        {"password[2] = -1;", true},
        {"if (password[0] < password[1]) {}", false},
        {"int x = password[0] + 1;", false},
        {"int x = table[password[0]];", false},
        {"if (password[0] == 3) {}", false},
        {"if (password[0] == INPUT_3) {}", false},
        {"if (password[0]) {}", false},
        {"unknownCall(password[0]);", false},
        {"switch (password[0]) { case INPUT_4: break; }", false},
        {"password[0] = 5;", false},
        {"if (num_3 == CLICKED) {}", false},
        {"for (int k = 0; k < 10; k++) { if (k == 3) {} }", false},
        {"for (int k = 0; k < 9; k++) { password[0] = INPUT_0 + k; }", false},
        {"int d = password[0]; d++;", false},
        {"int d = password[0]; int e = d; if (e > 4) {}", false},
    };
    for (const Case &c : cases) {
        const std::vector<std::string> found = digitBreaks(inFunction(c.body));
        EXPECT_EQ(found.empty(), c.allowed) << c.body << (found.empty() ? "" : "\n  first: " + found.front());
        for (const std::string &b : found) {
            EXPECT_EQ(b.rfind("2: ", 0), 0u) << c.body << ": " << b;
        }
    }
}

TEST(DigitPremise, ADigitValueIsFollowedThroughParametersAndReturnValuesAcrossFiles)
{
    const std::string callee = "static void judge(int typed, int position)\n{\n    if (typed < 5) {}\n}\n"
                               "int stored() { return password[1]; }\n";
    const std::string caller = "void taker()\n{\n    judge(password[0], 2);\n    if (stored() > 4) {}\n}\n";
    std::vector<std::string> found;
    for (const DigitBreak &b :
         digitPremiseScan({{"callee.cpp", callee}, {"caller.cpp", caller}}, digitVocabularyFromRegistry())) {
        found.push_back(b.file + ":" + std::to_string(b.line) + ": " + b.what);
    }
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], "callee.cpp:3: the digit value typed (a digit value given to judge at caller.cpp:3) is "
                        "compared by order (<)");
    EXPECT_EQ(found[1], "caller.cpp:4: the digit value stored() is compared by order (>)");
}

TEST(DigitPremise, TheSystemsOwnSourcesTreatEveryDigitAlike)
{
    std::vector<SourceFile> files;
    std::string error;
    ASSERT_TRUE(readSourceFolder(std::string(DOORLOCK_SOURCE_DIR) + "/src", files, error)) << error;
    ASSERT_GE(files.size(), 8u);
    for (const DigitBreak &b : digitPremiseScan(files, digitVocabularyFromRegistry())) {
        ADD_FAILURE() << b.file << ":" << b.line << ": " << b.what;
    }
}
