/*
 * The scenario format of doorlock-replay: which lines are rejected (with the
 * file, the line and the reason), and what the accepted steps do to the
 * scripted keyboard and the virtual clock.
 */
#include "../sim/scripted.h"
#include "../src/Defind.h"
#include "scenario_runner.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

struct BadScenario {
    // The instantiation's name generator uses it as the test name, so it must be unique and fit
    // gtest's rules for names.
    const char *name;
    // The whole file text, which may hold NUL bytes when it is built with BYTES.
    std::string text;
    // The expected message, in the form file:line: error: reason, with no line end.
    std::string error;
};

/* A text that may hold NUL bytes: all of the literal. */
#define BYTES(literal) std::string(literal, sizeof(literal) - 1)

void PrintTo(const BadScenario &bad, std::ostream *out)
{
    *out << bad.name;
}

class RejectedScenario : public testing::TestWithParam<BadScenario> {};

TEST_P(RejectedScenario, IsReportedWithItsFileLineAndReasonAndNotRun)
{
    // Parsing alone must fail and report exactly this message.
    Scenario parsed;
    std::string error;
    EXPECT_FALSE(parseScenario(GetParam().text, "bad.scn", parsed, error));
    EXPECT_EQ(error, GetParam().error);

    // The runner must refuse the same text too: status 2 and nothing written, not even init's
    // line, so no step ran.
    const ScenarioRun run = runScenario(GetParam().text, TEXT_UTF8, "bad.scn");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.output, "");
}

/* 65 ones: one digit more than a type step takes. */
#define SIXTY_FIVE_DIGITS "11111111111111111111111111111111111111111111111111111111111111111"

/* A line of exactly this many bytes: "#" and dashes, a comment. */
std::string commentLine(size_t bytes)
{
    // bytes must be at least 1; commentLine(4096) gives the longest line that is still accepted.
    return "#" + std::string(bytes - 1, '-');
}

// Only the first faulty line is reported, counted with blank, comment and CRLF lines; numbers must
// be plain decimal digits within their step's range, and a word in a message is escaped byte by
// byte and cut after 80 input bytes with "...", never in the middle of a character.
INSTANTIATE_TEST_SUITE_P(
    Lines, RejectedScenario,
    testing::Values(
        BadScenario{"unknown_step", "jump\n", "bad.scn:1: error: unknown step 'jump'"},
        BadScenario{"upper_case_step", "PASS\n", "bad.scn:1: error: unknown step 'PASS'"},
        BadScenario{"capitalised_step", "pass\nPress 1\n", "bad.scn:2: error: unknown step 'Press'"},
        BadScenario{"line_counts_blank_and_comment_lines", "\n# set-up\n\n  \t\npass 0\n",
                    "bad.scn:5: error: 0 is out of range (1 to 1000000000)"},
        BadScenario{"first_of_two_faults", "pass\njump\nleap\n", "bad.scn:2: error: unknown step 'jump'"},
        BadScenario{"fault_on_last_line_without_line_end", "pass\npass x", "bad.scn:2: error: 'x' is not a number"},
        BadScenario{"comment_does_not_hide_the_step", "jump # not a step\n", "bad.scn:1: error: unknown step 'jump'"},
        BadScenario{"step_glued_to_a_number", "pass2\n", "bad.scn:1: error: unknown step 'pass2'"},
        BadScenario{"crlf_line_numbers", "pass\r\n\r\njump\r\n", "bad.scn:3: error: unknown step 'jump'"},
        BadScenario{"start_without_count", "start\n", "bad.scn:1: error: start needs one count"},
        BadScenario{"start_with_two_counts", "start 1 2\n", "bad.scn:1: error: start takes only one count"},
        BadScenario{"start_negative", "start -1\n", "bad.scn:1: error: '-1' is not a number"},
        BadScenario{"start_above_32_bits", "start 4294967296\n",
                    "bad.scn:1: error: 4294967296 is out of range (0 to 4294967295)"},
        BadScenario{"start_twice", "start 1\nstart 1\n", "bad.scn:2: error: start given twice"},
        BadScenario{"start_after_pass", "pass\nstart 5\n", "bad.scn:2: error: start must come before the first pass"},
        BadScenario{"start_after_wait", "wait 10\nstart 5\n",
                    "bad.scn:2: error: start must come before the first pass"},
        BadScenario{"start_after_type", "type 1\nstart 5\n", "bad.scn:2: error: start must come before the first pass"},
        BadScenario{"period_without_time", "period\n", "bad.scn:1: error: period needs one time in ms"},
        BadScenario{"period_with_two_times", "period 1 2\n", "bad.scn:1: error: period takes only one time in ms"},
        BadScenario{"period_zero", "period 0\n", "bad.scn:1: error: 0 is out of range (1 to 4294967295)"},
        BadScenario{"period_beyond_the_count", "period 4294967296\n",
                    "bad.scn:1: error: 4294967296 is out of range (1 to 4294967295)"},
        BadScenario{"period_fraction", "period 2.5\n", "bad.scn:1: error: '2.5' is not a number"},
        BadScenario{"period_hexadecimal", "period 0x10\n", "bad.scn:1: error: '0x10' is not a number"},
        BadScenario{"period_with_plus", "period +5\n", "bad.scn:1: error: '+5' is not a number"},
        BadScenario{"period_exponent", "period 1e3\n", "bad.scn:1: error: '1e3' is not a number"},
        BadScenario{"pass_zero", "pass 0\n", "bad.scn:1: error: 0 is out of range (1 to 1000000000)"},
        BadScenario{"pass_above_a_billion", "pass 1000000001\n",
                    "bad.scn:1: error: 1000000001 is out of range (1 to 1000000000)"},
        BadScenario{"pass_far_above_64_bits", "pass 123456789012345678901234567890\n",
                    "bad.scn:1: error: 123456789012345678901234567890 is out of range (1 to 1000000000)"},
        BadScenario{"pass_with_two_counts", "pass 1 2\n", "bad.scn:1: error: pass takes only one count"},
        BadScenario{"wait_without_time", "wait\n", "bad.scn:1: error: wait needs one time in ms"},
        BadScenario{"wait_zero", "wait 0\n", "bad.scn:1: error: 0 is out of range (1 to 4294967295)"},
        BadScenario{"wait_above_32_bits", "wait 4294967296\n",
                    "bad.scn:1: error: 4294967296 is out of range (1 to 4294967295)"},
        BadScenario{"wait_negative", "wait -200\n", "bad.scn:1: error: '-200' is not a number"},
        BadScenario{"press_without_keys", "press\n", "bad.scn:1: error: press needs at least one key"},
        BadScenario{"release_without_keys", "release\n", "bad.scn:1: error: release needs at least one key"},
        BadScenario{"tap_without_keys", "tap  # nothing\n", "bad.scn:1: error: tap needs at least one key"},
        BadScenario{"upper_case_key", "press LEFT\n",
                    "bad.scn:1: error: unknown key 'LEFT' (keys: 0 to 9, left, down, up, right)"},
        BadScenario{"two_digit_key", "tap 10\n",
                    "bad.scn:1: error: unknown key '10' (keys: 0 to 9, left, down, up, right)"},
        BadScenario{"bad_key_after_good_ones", "release 1 down enter\n",
                    "bad.scn:1: error: unknown key 'enter' (keys: 0 to 9, left, down, up, right)"},
        BadScenario{"type_without_digits", "type\n", "bad.scn:1: error: type needs one word of digits"},
        BadScenario{"type_two_words", "type 12 34\n", "bad.scn:1: error: type takes only one word of digits"},
        BadScenario{"type_non_digit", "type 12a4\n", "bad.scn:1: error: type needs 1 to 64 digits, not '12a4'"},
        BadScenario{"type_negative", "type -1\n", "bad.scn:1: error: type needs 1 to 64 digits, not '-1'"},
        BadScenario{"type_65_digits", "type " SIXTY_FIVE_DIGITS "\n",
                    "bad.scn:1: error: type needs 1 to 64 digits, not '" SIXTY_FIVE_DIGITS "'"},
        BadScenario{"expect_without_arguments", "expect\n", "bad.scn:1: error: expect needs a variable and a value"},
        BadScenario{"expect_without_value", "expect tick\n", "bad.scn:1: error: expect needs a variable and a value"},
        BadScenario{"expect_with_extra_word", "expect tick 0 0\n",
                    "bad.scn:1: error: expect takes only a variable and a value"},
        BadScenario{"expect_unknown_variable", "expect Tick 0\n", "bad.scn:1: error: unknown variable 'Tick'"},
        BadScenario{"expect_whole_array", "expect password -1\n", "bad.scn:1: error: unknown variable 'password'"},
        BadScenario{"expect_past_the_array", "expect password[4] -1\n",
                    "bad.scn:1: error: unknown variable 'password[4]'"},
        BadScenario{"expect_value_above_int", "expect tick 2147483648\n",
                    "bad.scn:1: error: bad value '2147483648' (a 32-bit decimal number)"},
        BadScenario{"expect_value_below_int", "expect tick -2147483649\n",
                    "bad.scn:1: error: bad value '-2147483649' (a 32-bit decimal number)"},
        BadScenario{"expect_unsigned_spelling", "expect tick 4294967295\n",
                    "bad.scn:1: error: bad value '4294967295' (a 32-bit decimal number)"},
        BadScenario{"expect_lower_case_constant", "expect cover opened\n",
                    "bad.scn:1: error: cover takes CLOSED, OPENED or a number, not 'opened'"},
        BadScenario{"expect_lone_minus", "expect tick -\n", "bad.scn:1: error: tick takes a number, not '-'"},
        BadScenario{"expect_double_minus", "expect tick --1\n", "bad.scn:1: error: tick takes a number, not '--1'"},
        BadScenario{"expect_plus", "expect tick +1\n", "bad.scn:1: error: tick takes a number, not '+1'"},
        BadScenario{"expect_hexadecimal", "expect tick 0x1\n", "bad.scn:1: error: tick takes a number, not '0x1'"},
        /* A constant's name must be one of the variable's own values. */
        BadScenario{
            "expect_level_for_a_state", "expect password_state OFF\n",
            "bad.scn:1: error: password_state takes STATE_PW_UNSET, STATE_PW_SET, STATE_PW_INPUT_1, STATE_PW_INPUT_2, "
            "STATE_PW_INPUT_3, STATE_PW_RIGHT, STATE_PW_W_1, STATE_PW_W_2, STATE_PW_W_3, STATE_PW_WRONG, "
            "\xe2\x80\xa6 or a number, not 'OFF'"},
        BadScenario{"expect_level_for_the_lock_state", "expect lock_state CLOSED\n",
                    "bad.scn:1: error: lock_state takes STATE_LOCK_OPEN, STATE_LOCK_CLOSE or a number, not 'CLOSED'"},
        /* Another state machine's state, or an input code, is no state of this one. */
        BadScenario{"expect_password_state_for_the_lock_state", "expect lock_state STATE_PW_SET\n",
                    "bad.scn:1: error: lock_state takes STATE_LOCK_OPEN, STATE_LOCK_CLOSE or a number, not "
                    "'STATE_PW_SET'"},
        BadScenario{"expect_input_code_for_the_lock_state", "expect lock_state INPUT_3\n",
                    "bad.scn:1: error: lock_state takes STATE_LOCK_OPEN, STATE_LOCK_CLOSE or a number, not 'INPUT_3'"},
        BadScenario{"expect_lock_state_for_the_password_state", "expect password_state STATE_LOCK_OPEN\n",
                    "bad.scn:1: error: password_state takes STATE_PW_UNSET, STATE_PW_SET, STATE_PW_INPUT_1, "
                    "STATE_PW_INPUT_2, STATE_PW_INPUT_3, STATE_PW_RIGHT, STATE_PW_W_1, STATE_PW_W_2, STATE_PW_W_3, "
                    "STATE_PW_WRONG, \xe2\x80\xa6 or a number, not 'STATE_LOCK_OPEN'"},
        BadScenario{"expect_command_for_the_password_state", "expect password_state ENABLE\n",
                    "bad.scn:1: error: password_state takes STATE_PW_UNSET, STATE_PW_SET, STATE_PW_INPUT_1, "
                    "STATE_PW_INPUT_2, STATE_PW_INPUT_3, STATE_PW_RIGHT, STATE_PW_W_1, STATE_PW_W_2, STATE_PW_W_3, "
                    "STATE_PW_WRONG, \xe2\x80\xa6 or a number, not 'ENABLE'"},
        BadScenario{"expect_misspelt_state", "expect lock_state STATE_LOCK_CLOSED\n",
                    "bad.scn:1: error: lock_state takes STATE_LOCK_OPEN, STATE_LOCK_CLOSE or a number, not "
                    "'STATE_LOCK_CLOSED'"},
        BadScenario{"expect_code_for_a_level", "expect lock STATE_LOCK_CLOSE\n",
                    "bad.scn:1: error: lock takes CLOSED, OPENED or a number, not 'STATE_LOCK_CLOSE'"},
        BadScenario{"expect_other_pairs_level", "expect cover ON\n",
                    "bad.scn:1: error: cover takes CLOSED, OPENED or a number, not 'ON'"},
        BadScenario{"expect_other_pairs_level_for_an_output", "expect backlight OPENED\n",
                    "bad.scn:1: error: backlight takes ON, OFF or a number, not 'OPENED'"},
        BadScenario{"expect_other_pairs_level_for_the_key", "expect key CLICKED\n",
                    "bad.scn:1: error: key takes SENSED, UNSENSED or a number, not 'CLICKED'"},
        BadScenario{"expect_level_for_a_digit", "expect password[1] ON\n",
                    "bad.scn:1: error: password[1] takes INPUT_0 to INPUT_9 or a number, not 'ON'"},
        BadScenario{"expect_state_for_a_digit", "expect password[1] STATE_PW_SET\n",
                    "bad.scn:1: error: password[1] takes INPUT_0 to INPUT_9 or a number, not 'STATE_PW_SET'"},
        BadScenario{"expect_name_for_the_count", "expect tick OFF\n",
                    "bad.scn:1: error: tick takes a number, not 'OFF'"},
        BadScenario{"expect_name_for_a_stamp", "expect door_tick DISABLE\n",
                    "bad.scn:1: error: door_tick takes a number, not 'DISABLE'"},
        BadScenario{"expect_name_for_the_redraw_request", "expect drawCommand ENABLE\n",
                    "bad.scn:1: error: drawCommand takes a number, not 'ENABLE'"},
        /* A byte-order mark is skipped at the start only. */
        BadScenario{"byte_order_mark_then_fault", "\xEF\xBB\xBFjump\npass\n", "bad.scn:1: error: unknown step 'jump'"},
        BadScenario{"byte_order_mark_inside", "pass\n\xEF\xBB\xBFpass\n",
                    "bad.scn:2: error: unknown step '\\xef\\xbb\\xbfpass'"},
        /* Words are shown escaped, so that no byte of theirs acts on the terminal. */
        BadScenario{"stray_carriage_return", "pass\r\r\n", "bad.scn:1: error: unknown step 'pass\\r'"},
        BadScenario{"carriage_return_inside_a_word", "pa\rss\n", "bad.scn:1: error: unknown step 'pa\\rss'"},
        BadScenario{"escape_sequence", "\x1b[31mred\n", "bad.scn:1: error: unknown step '\\x1b[31mred'"},
        BadScenario{"nul_byte", BYTES("pa\0ss\n"), "bad.scn:1: error: unknown step 'pa\\0ss'"},
        BadScenario{"nul_byte_after_a_variable", BYTES("expect tick\0x 0\n"),
                    "bad.scn:1: error: unknown variable 'tick\\0x'"},
        BadScenario{"nul_byte_after_a_value", BYTES("expect lock CLOSED\0\n"),
                    "bad.scn:1: error: lock takes CLOSED, OPENED or a number, not 'CLOSED\\0'"},
        BadScenario{"nul_byte_after_a_key", BYTES("tap 1\0\n"),
                    "bad.scn:1: error: unknown key '1\\0' (keys: 0 to 9, left, down, up, right)"},
        BadScenario{"delete_and_other_control_bytes", "\x7f\x01\x1f\x0b\n",
                    "bad.scn:1: error: unknown step '\\x7f\\x01\\x1f\\x0b'"},
        BadScenario{"backslash", "pass\\r\n", "bad.scn:1: error: unknown step 'pass\\\\r'"},
        BadScenario{"utf8_shown_as_it_is", "문\n", "bad.scn:1: error: unknown step '문'"},
        BadScenario{"bytes_that_are_not_utf8", "\xff\xc3\x28\xe2\x82\n",
                    "bad.scn:1: error: unknown step '\\xff\\xc3(\\xe2\\x82'"},
        BadScenario{"overlong_utf8_and_surrogate", "\xc0\xaf\xed\xa0\x80\n",
                    "bad.scn:1: error: unknown step '\\xc0\\xaf\\xed\\xa0\\x80'"},
        BadScenario{"c1_control_character",
                    "\xc2\x9b"
                    "31m\n",
                    "bad.scn:1: error: unknown step '\\xc2\\x9b31m'"},
        /* Words are shown up to 80 bytes, never cutting a character. */
        BadScenario{"word_of_80_bytes_shown_whole", std::string(80, 'x') + "\n",
                    "bad.scn:1: error: unknown step '" + std::string(80, 'x') + "'"},
        BadScenario{"word_of_81_bytes_cut", std::string(81, 'x') + "\n",
                    "bad.scn:1: error: unknown step '" + std::string(80, 'x') + "...'"},
        BadScenario{"cut_before_a_character", std::string(79, 'x') + "문\n",
                    "bad.scn:1: error: unknown step '" + std::string(79, 'x') + "...'"},
        BadScenario{"cut_counts_bytes_not_escapes", std::string(81, '\x01') + "\n",
                    "bad.scn:1: error: unknown step '" +
                        [] {
                            // Each escaped \x01 is four characters long, so the shown word has 320
                            // characters, yet the cut still falls after 80 input bytes.
                            std::string shown;
                            for (int i = 0; i < 80; i++) {
                                shown += "\\x01";
                            }
                            return shown;
                        }() +
                        "...'"},
        BadScenario{"long_number_cut", "pass " + std::string(100, '9') + "\n",
                    "bad.scn:1: error: " + std::string(80, '9') + "... is out of range (1 to 1000000000)"},
        BadScenario{"long_value_cut", "expect tick " + std::string(4000, 'v') + "\n",
                    "bad.scn:1: error: tick takes a number, not '" + std::string(80, 'v') + "...'"},
        /* A line may hold 4096 bytes, its line end not counted; comments count. */
        BadScenario{"line_of_4097_bytes", "pass\n" + commentLine(4097) + "\n",
                    "bad.scn:2: error: the line is longer than 4096 bytes"},
        BadScenario{"last_line_of_4097_bytes", "pass\n" + commentLine(4097),
                    "bad.scn:2: error: the line is longer than 4096 bytes"},
        BadScenario{"line_of_4097_bytes_and_crlf", commentLine(4097) + "\r\n",
                    "bad.scn:1: error: the line is longer than 4096 bytes"},
        BadScenario{"line_of_spaces", "\n\n" + std::string(5000, ' ') + "\npass\n",
                    "bad.scn:3: error: the line is longer than 4096 bytes"},
        BadScenario{"fault_before_a_long_line", "jump\n" + commentLine(5000) + "\n",
                    "bad.scn:1: error: unknown step 'jump'"}),
    [](const testing::TestParamInfo<BadScenario> &param) { return std::string(param.param.name); });

/* A scenario that must run to its end with every expect holding. */
struct AcceptedCase {
    // The case's description; the name generator adds the row's index to it.
    const char *behaviour;
    // The whole scenario text, run with the runner's defaults.
    std::string text;
};

void PrintTo(const AcceptedCase &accepted, std::ostream *out)
{
    *out << accepted.behaviour;
}

/* Scenarios that must parse and run to their end with every expect holding. */
std::vector<AcceptedCase> acceptedCases()
{
    // The times check out as follows: without start the first pass reads 0 and passes come 200 ms
    // apart. From start 2147483647 the next pass reads 2147483847 - 2^32 = -2147483449. With
    // period 3600000, wait 4294967295 needs 1194 passes, and 1194 * 3600000 mod 2^32 = 3432704.
    return {
        {"IgnoresCommentsBlankLinesTabsAndACarriageReturnBeforeTheLineEnd", "# only a comment\n"
                                                                            "\n"
                                                                            "   \t  \n"
                                                                            "\tpass\t2\t# two passes\r\n"
                                                                            "expect\ttick\t200\r\n"
                                                                            "pass#glued comment\n"
                                                                            "expect tick 400"},
        {"WithoutStartOrPeriodTheFirstPassReadsZeroAndPassesAre200MsApart",
         "pass\nexpect tick 0\npass\nexpect tick 200\npass 3\nexpect tick 800\n"},
        {"StartIsTheCountOfTheFirstPassAndTheCountWrapsModulo2To32",
         "start 2147483647\npass\nexpect tick 2147483647\npass\nexpect tick -2147483449\n"},
        {"StartIsTheCountOfTheFirstPassAndTheCountWrapsModulo2To32",
         "start 4294967295\npass\nexpect tick -1\npass\nexpect tick 199\n"},
        {"PeriodSetsThePauseBeforeTheNextPass",
         "pass\nperiod 250\npass\nexpect tick 250\npass\nexpect tick 500\nperiod 1\npass\nexpect tick 501\n"},
        {"PeriodSetsThePauseBeforeTheNextPass",
         "start 1000\nperiod 7\npass\nexpect tick 1000\npass\nexpect tick 1007\n"},
        {"AWaitAsLongAsTheCounterWrapsAround", "pass\nperiod 3600000\nwait 4294967295\nexpect tick 3432704\n"},
        {"APressedKeyIsReportedOnEveryPassUntilReleased",
         "press 5\npass 3\nexpect password[2] 5\nexpect password[3] -1\n"
         "release 5\npass\nexpect password[3] -1\n"},
        {"ATappedKeyIsReportedOnceAndATapLeavesAHeldKeyDown",
         "tap 5\npass 3\nexpect password[0] 5\nexpect password[1] -1\n"},
        {"ATappedKeyIsReportedOnceAndATapLeavesAHeldKeyDown", "press 6\ntap 6\npass 2\nexpect password[1] 6\n"},
        {"APressAndReleaseBeforeAPassIsReportedOnce",
         "press 5\nrelease 5\npass 2\nexpect password[0] 5\nexpect password[1] -1\n"},
        {"SeveralKeysOnOneLineAndReleasingAKeyThatIsUp",
         "release 3 right\npress 2 7\npass\nexpect password[0] 2\nrelease 2\npass\n"
         "expect password[1] 7\nrelease 7\npass\nexpect password[2] -1\n"},
        {"TypeTapsEachDigitAndRunsOnePassForIt",
         "type 4096\nexpect tick 600\nexpect password[0] 4\nexpect password[1] 0\n"
         "expect password[2] 9\nexpect password[3] 6\nexpect password_state STATE_PW_SET\n"},
        {"ExpectAfterAPassSeesTheStateAfterItsPanel", "start 500\npass\nexpect tick 500\nexpect drawCommand 0\n"},
        {"ExpectAcceptsTheNamesOfTheEnumeratorsAndTheLevelConstants",
         "expect lock_state STATE_LOCK_OPEN\nexpect lock_state 30\nexpect cover OPENED\n"
         "expect cover 1\nexpect h_alarm1 OFF\nexpect num_0 UNCLICKED\nexpect key UNSENSED\n"
         "tap 9\npass\nexpect password[0] INPUT_9\nexpect password_state STATE_PW_SET_1\n"
         "tap down\npass\nexpect cover CLOSED\nexpect backlight OFF\n"},
        {"SkipsAByteOrderMarkAtTheStart", "\xEF\xBB\xBFpass\nexpect tick 0\n"},
        {"SkipsAByteOrderMarkAtTheStart", "\xEF\xBB\xBF# a comment after the mark\r\npass 2\r\nexpect tick 200\r\n"},
        {"SkipsAByteOrderMarkAtTheStart", "\xEF\xBB\xBF"},
        {"TakesLinesOf4096BytesWithEitherLineEnd",
         commentLine(4096) + "\npass\n" + commentLine(4096) + "\r\nexpect tick 0\n" + commentLine(4096)},
        {"TakesLinesOf4096BytesWithEitherLineEnd", "pass\n" + commentLine(4096) + "\r"},
    };
}

class AcceptedScenarioTable : public testing::TestWithParam<AcceptedCase> {};

TEST_P(AcceptedScenarioTable, RunsToItsEndWithEveryExpectHolding)
{
    // runScenario with only a text takes UTF-8 and the file name test.scn, as the failed-expect
    // tests show.
    const ScenarioRun run = runScenario(GetParam().text);
    // An empty error together with status 0 means the text parsed and every expect held.
    EXPECT_EQ(run.error, "");
    EXPECT_EQ(run.status, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, AcceptedScenarioTable, testing::ValuesIn(acceptedCases()),
                         [](const testing::TestParamInfo<AcceptedCase> &param) {
                             // Rows share behaviour names, so the index keeps each test name
                             // unique.
                             return std::string(param.param.behaviour) + "_" + std::to_string(param.index);
                         });

void expectRunsClean(const std::string &text)
{
    // The text is streamed into each failure, so a failing inline scenario is shown in full.
    const ScenarioRun run = runScenario(text);
    EXPECT_EQ(run.error, "") << text;
    EXPECT_EQ(run.status, 0) << text;
}

TEST(AcceptedScenario, TakesTheExtremesOfEveryRange)
{
    // From start 4294967295 the first pass reads -1; the period is changed to 1 before the next
    // pass, so that pass reads 0.
    expectRunsClean("start 4294967295\nperiod 3600000\npass\nperiod 1\npass 1\nexpect tick 0\n");
    /* A period as long as the count goes round: a suspended session's gap. */
    expectRunsClean(
        "start 5\npass\nperiod 4294967295\npass\nexpect tick 4\nperiod 86400000\npass\nexpect tick 86400004\n");
    // 64 digits, the most a type step takes, are 64 passes at 0 to 63 when the period is 1.
    expectRunsClean("start 0\nperiod 1\ntype " + std::string(64, '7') + "\nexpect tick 63\n");
    Scenario parsed;
    std::string error;
    // Both ends of the int range are taken, and -0 parses as 0.
    EXPECT_TRUE(parseScenario("expect tick 2147483647\nexpect tick -2147483648\nexpect tick -0\npass 1000000000\n",
                              "x.scn", parsed, error))
        << error;
    ASSERT_EQ(parsed.steps.size(), 4u);
    EXPECT_EQ(parsed.steps[0].value, 2147483647);
    // Spelt as -2147483647 - 1 because 2147483648 does not fit in an int literal.
    EXPECT_EQ(parsed.steps[1].value, -2147483647 - 1);
    EXPECT_EQ(parsed.steps[2].value, 0);
    // The count of a pass step is kept as an unsigned number.
    EXPECT_EQ(parsed.steps[3].number, 1000000000u);
}

TEST(ScenarioSize, SixteenMiBOfPassLinesParseIntoSixteenBytesAStepAndOneByteMoreIsRefused)
{
    /* 3355443 lines of "pass" and one line end more: exactly 16 MiB. */
    const size_t lines = SCENARIO_SIZE_MAX / 5;
    std::string text;
    // One byte more is reserved for the character appended below.
    text.reserve(SCENARIO_SIZE_MAX + 1);
    for (size_t i = 0; i < lines; i++) {
        text += "pass\n";
    }
    text += "\n";
    // 3355443 lines of five bytes each make 16777215 bytes; the extra line end brings the total to
    // 16777216.
    ASSERT_EQ(text.size(), SCENARIO_SIZE_MAX);

    Scenario parsed;
    std::string error;
    ASSERT_TRUE(parseScenario(text, "big.scn", parsed, error)) << error;
    ASSERT_EQ(parsed.steps.size(), lines);
    /* The steps take about three times the text, and no more is held for them. */
    EXPECT_LE(parsed.steps.capacity() * sizeof(ScenarioStep), 4 * SCENARIO_SIZE_MAX);
    // Each "pass" line is one pass.
    EXPECT_EQ(scenarioPassCount(parsed), lines);

    /* The first byte past the limit begins line lines + 2. */
    text += "p";
    EXPECT_FALSE(parseScenario(text, "big.scn", parsed, error));
    EXPECT_EQ(error,
              "big.scn:" + std::to_string(lines + 2) + ": error: the scenario is longer than 16777216 bytes (16 MiB)");

    /* A fault before the limit is reported first. */
    text[5] = 'x';
    EXPECT_FALSE(parseScenario(text, "big.scn", parsed, error));
    EXPECT_EQ(error, "big.scn:2: error: unknown step 'xass'");
}

struct Wait {
    // The pause between passes, in ms.
    int period;
    // The wait's time, as the text that appears in the scenario.
    const char *ms;
    // The passes the wait must run, so that its last pass reads passes * period.
    int passes;
};

void PrintTo(const Wait &wait, std::ostream *out)
{
    *out << "period " << wait.period << ", wait " << wait.ms;
}

class WaitStep : public testing::TestWithParam<Wait> {};

TEST_P(WaitStep, RunsAsManyPassesAsPeriodsFitIntoItsTimeRoundedUp)
{
    const Wait &wait = GetParam();
    /* A first pass at 0, then the wait: its last pass reads passes * period. */
    const std::string text = "pass\nperiod " + std::to_string(wait.period) + "\nwait " + wait.ms + "\nexpect tick " +
                             std::to_string(wait.passes * wait.period) + "\n";
    // The expect at the end holds only if the wait ran exactly that many passes.
    expectRunsClean(text);
}

// passes = ceil(ms / period), at least 1: 201 / 200 gives 2, 2000 / 200 gives 10, and 3600001 /
// 3600000 gives 2.
INSTANTIATE_TEST_SUITE_P(Rounding, WaitStep,
                         testing::Values(Wait{200, "1", 1}, Wait{200, "199", 1}, Wait{200, "200", 1},
                                         Wait{200, "201", 2}, Wait{200, "2000", 10}, Wait{300, "301", 2},
                                         Wait{1, "1999", 1999}, Wait{3600000, "3600001", 2}));

TEST(AcceptedScenario, ExpectBeforeAnyPassSeesTheStateAfterStartUp)
{
    // Before the first pass the count still reads 0 although start is 500; init has requested a
    // redraw, and password_state is 16, shown elsewhere as STATE_PW_UNSET.
    const ScenarioRun run = runScenario("start 500\nexpect tick 0\nexpect drawCommand 1\n"
                                        "expect password_state 16\nexpect backlight ON\n");
    EXPECT_EQ(run.status, 0);
    // Only init's own line has been written, because no pass has run.
    EXPECT_EQ(run.output, "KVRNMain init()\n");
}

TEST(FailedExpect, StopsTheRunThereAndSaysWhatWasWantedAndWhatWasFound)
{
    // Expect failures are reported on stderr, which gtest's capture collects here for comparison.
    testing::internal::CaptureStderr();
    const ScenarioRun run = runScenario("pass\nexpect cover CLOSED\npass\n", TEXT_UTF8, "door.scn");
    const std::string error = testing::internal::GetCapturedStderr();
    EXPECT_EQ(run.status, 1);
    // The message gives file:line, the variable, the wanted value and the found value, each with
    // its name and its number.
    EXPECT_EQ(error, "door.scn:2: expect cover: wanted CLOSED (0), got OPENED (1)\n");
    const ScenarioRun onePass = runScenario("pass\n");
    // The run stops at the failed expect: its output equals that of a single pass, so the third
    // line never ran.
    EXPECT_EQ(run.output, onePass.output);
}

struct FailedExpectCase {
    // A two-line scenario whose second line is the failing expect.
    const char *scenario;
    // The message that follows "expect " on stderr.
    const char *message;
};

void PrintTo(const FailedExpectCase &failed, std::ostream *out)
{
    *out << failed.scenario;
}

class FailedExpectMessage : public testing::TestWithParam<FailedExpectCase> {};

TEST_P(FailedExpectMessage, NamesTheCodeOrLevelOfEachValueAndShowsPlainNumbersAsThey)
{
    testing::internal::CaptureStderr();
    const ScenarioRun run = runScenario(GetParam().scenario, TEXT_UTF8, "x.scn");
    const std::string error = testing::internal::GetCapturedStderr();
    EXPECT_EQ(run.status, 1);
    // Every case fails on its second line, under the file name x.scn.
    EXPECT_EQ(error, std::string("x.scn:2: expect ") + GetParam().message + "\n");
}

// A value for which the variable has a name is shown as NAME (n); any other value is shown as a
// bare number, including password digits, where INPUT_5 shows as 5.
INSTANTIATE_TEST_SUITE_P(
    Values, FailedExpectMessage,
    testing::Values(
        FailedExpectCase{"type 123\nexpect password_state STATE_PW_SET\n",
                         "password_state: wanted STATE_PW_SET (17), got STATE_PW_SET_3 (29)"},
        FailedExpectCase{"pass\nexpect lock_state 31\n",
                         "lock_state: wanted STATE_LOCK_CLOSE (31), got STATE_LOCK_OPEN (30)"},
        FailedExpectCase{"pass\nexpect password_state 99\n", "password_state: wanted 99, got STATE_PW_UNSET (16)"},
        FailedExpectCase{"pass\nexpect backlight OFF\n", "backlight: wanted OFF (1), got ON (0)"},
        FailedExpectCase{"pass\nexpect cover 0\n", "cover: wanted CLOSED (0), got OPENED (1)"},
        FailedExpectCase{"pass\nexpect key 7\n", "key: wanted 7, got UNSENSED (1)"},
        FailedExpectCase{"pass\nexpect lockButton CLICKED\n", "lockButton: wanted CLICKED (0), got UNCLICKED (1)"},
        FailedExpectCase{"type 4\nexpect password[0] INPUT_5\n", "password[0]: wanted 5, got 4"},
        FailedExpectCase{"pass\nexpect tick 17\n", "tick: wanted 17, got 0"},
        FailedExpectCase{"pass\nexpect drawCommand 1\n", "drawCommand: wanted 1, got 0"},
        FailedExpectCase{"pass\nexpect backlight_tick 0\n", "backlight_tick: wanted 0, got -1"}));

TEST(FailedExpect, BeforeAnyPassLeavesOnlyTheStartUpLine)
{
    testing::internal::CaptureStderr();
    const ScenarioRun run = runScenario("expect password[0] 3\npass\n");
    const std::string error = testing::internal::GetCapturedStderr();
    EXPECT_EQ(run.status, 1);
    // test.scn is the file name runScenario reports when it is given none.
    EXPECT_EQ(error, "test.scn:1: expect password[0]: wanted 3, got -1\n");
    // The expect fails before the first pass, so only init's line is written.
    EXPECT_EQ(run.output, "KVRNMain init()\n");
}

TEST(FailedExpect, AfterTheLastPassIsStillChecked)
{
    testing::internal::CaptureStderr();
    const ScenarioRun run = runScenario("pass 2\nrelease 1\n# end\nexpect tick -5\n");
    const std::string error = testing::internal::GetCapturedStderr();
    EXPECT_EQ(run.status, 1);
    // After two passes the count reads 200; the release and the comment that follow do not prevent
    // the final expect from being checked.
    EXPECT_EQ(error, "test.scn:4: expect tick: wanted -5, got 200\n");
}

TEST(AcceptedScenario, AnEmptyScenarioRunsNoPass)
{
    // Texts with no pass step, press, period and expect included, run no pass and leave only
    // init's line.
    for (const char *text : {"", "\n", "# nothing\n", "press 1\nperiod 5\nexpect tick 0\n"}) {
        const ScenarioRun run = runScenario(text);
        EXPECT_EQ(run.status, 0) << text;
        EXPECT_EQ(run.output, "KVRNMain init()\n") << text;
    }
}

} // namespace
