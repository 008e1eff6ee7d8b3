/*
 * The password controller: the setting phase, the digit-by-digit comparison
 * with its key tone, dropped digits while the lock is open, and the entry
 * time-out measured from the last accepted digit.
 */
#include "controller_fixture.h"
#include "test_names.h"

#include <array>
#include <climits>
#include <ostream>
#include <string>
#include <vector>

// The tests below call the controller's steps directly as well as through KVRNPasswordController,
// so their signatures are declared here just as the calls use them.
void setPassword(int inputValue);
int comparePassword(int inputValue);
int cancelPassword();

namespace {

// Each expected trace is the exact sequence of lines written, each ending in a line end; compared
// is written by every direct call of comparePassword, including calls whose state is outside its
// table.
const char compared[] = "KVRNPassword comparePassword()\n";
// The key tone is the same alarm1 line for every accepted entry digit, a right fourth digit
// included, as WholeEntry and the race cases check.
const char keyTone[] = "KVRNAlarm alarm1(ENABLE)\n";
// A wrong fourth digit writes this alarm2 line in place of the key tone.
const char wrongAlarm[] = "KVRNAlarm alarm2(ENABLE)\n";
// A cancel writes its own line and then sounds alarm3; both a due time-out and a dropped digit
// with a due time-out produce exactly these two lines.
const char cancelled[] = "KVRNPassword cancelPassword()\nKVRNAlarm alarm3(ENABLE)\n";
// Written in one call when a sounding alarm ends, all three in this order; seen 600 ms after a key
// tone.
const char allOff[] = "KVRNAlarm alarm1(DISABLE)\nKVRNAlarm alarm2(DISABLE)\nKVRNAlarm alarm3(DISABLE)\n";

// Base count for the entry tests, far enough from 0 that stamps such as T - 2000 = 48000 stay
// positive.
const int T = 50000;

/* The lines one call of the controller writes. */
std::string pass(int inputValue)
{
    // traceOf returns what the lambda writes, so this yields the lines of exactly one controller
    // call made with the current globals, which the call then leaves changed.
    return traceOf([&] { KVRNPasswordController(inputValue); });
}

/* ---- The setting phase ---- */

struct SettingCase {
    // Passed one by one as input codes; the checks expect each stored digit to equal the value
    // passed, so digit d is given as the code d.
    std::array<int, 4> digits;
    // Held during the whole setting; the test checks at the end that the setting leaves it
    // unchanged.
    int lockState;
};

/* Four digits as one word: "1234". */
std::string digitsText(const std::array<int, 4> &digits)
{
    std::string text;
    for (const int digit : digits) {
        text += std::to_string(digit);
    }
    return text;
}

// gtest finds this overload by argument lookup and prints a failing case as e.g. "1234 with"
// followed by codeText of the lock state.
void PrintTo(const SettingCase &c, std::ostream *out)
{
    *out << digitsText(c.digits) << " with " << codeText(c.lockState);
}

class PasswordSetting : public ControllerTest, public testing::WithParamInterface<SettingCase> {};

TEST_P(PasswordSetting, TheFirstFourDigitsBecomeThePasswordWithoutToneOrTimer)
{
    const SettingCase &c = GetParam();
    lock_state = c.lockState;
    // The state after each of the four digits; the fourth digit ends the setting in STATE_PW_SET.
    const int statesAfter[4] = {STATE_PW_SET_1, STATE_PW_SET_2, STATE_PW_SET_3, STATE_PW_SET};
    for (int i = 0; i < 4; i++) {
        tick = 1000 + 100000 * i; /* any pause between the digits is allowed */
        EXPECT_EQ(pass(c.digits[i]), "KVRNPassword setPassword()\n") << "digit " << i + 1;
        EXPECT_EQ(password_state, statesAfter[i]);
        for (int j = 0; j < 4; j++) {
            // Slots not yet set read -1: after the second digit of 1 2 3 4 the array is 1 2 -1 -1.
            EXPECT_EQ(password[j], j <= i ? c.digits[j] : -1) << "after digit " << i + 1 << ", password[" << j << "]";
        }
        // The backlight stays ON through the first three digits and is OFF once the fourth is
        // stored.
        EXPECT_EQ(backlight, i < 3 ? ON : OFF) << "after digit " << i + 1;
        // Neither an entry stamp nor an alarm stamp: the setting sounds no tone and starts no
        // time-out.
        EXPECT_EQ(password_tick, -1);
        EXPECT_EQ(alarm_tick, -1);
        EXPECT_EQ(h_alarm1, OFF);
        EXPECT_EQ(drawCommand, 1);
        // Cleared so that each digit's own redraw request is counted separately.
        drawCommand = 0;
    }
    EXPECT_EQ(lock_state, c.lockState);
}

// The cases cover all-zero and repeated digits and both lock states, each of which the setting
// must ignore.
INSTANTIATE_TEST_SUITE_P(Passwords, PasswordSetting,
                         testing::Values(SettingCase{{1, 2, 3, 4}, STATE_LOCK_OPEN},
                                         SettingCase{{0, 0, 0, 0}, STATE_LOCK_OPEN},
                                         SettingCase{{0, 9, 0, 9}, STATE_LOCK_CLOSE},
                                         SettingCase{{7, 7, 3, 7}, STATE_LOCK_CLOSE},
                                         SettingCase{{9, 8, 8, 0}, STATE_LOCK_OPEN}));

TEST_F(ControllerTest, AFirstSettingDigitZeroIsStoredAsZeroNotAsTheUnsetMarker)
{
    // INPUT_0 must store 0, a value distinct from the -1 that marks an unset slot.
    pass(INPUT_0);
    EXPECT_EQ(password[0], 0);
    EXPECT_EQ(password[1], -1);
    EXPECT_EQ(password_state, STATE_PW_SET_1);
}

TEST_F(ControllerTest, CodesOtherThanDigitsDoNothingWhileThePasswordIsBeingSet)
{
    // Checked before any digit has been given and again in the middle of the setting.
    for (const int state : {STATE_PW_UNSET, STATE_PW_SET_2}) {
        password_state = state;
        // Every code between the two constants by value, and -1 after them; none of them may
        // write, store or change state.
        for (int code = INPUT_KEY_SENSOR; code <= INPUT_DOOR_SENSOR_CLOSE; code++) {
            EXPECT_EQ(pass(code), "") << "code " << code;
        }
        EXPECT_EQ(pass(-1), "");
        EXPECT_EQ(password_state, state);
    }
    // No slot filled and no redraw requested by any of the calls above.
    EXPECT_EQ(password[0], -1);
    EXPECT_EQ(drawCommand, 0);
}

TEST_F(PasswordSetTest, SetPasswordOutsideTheSettingPhaseOnlyWritesItsLineAndRedraws)
{
    backlight = ON;
    // Called directly after the setting is done, it writes its line and requests a redraw but
    // keeps the stored digits, the state and the backlight.
    EXPECT_EQ(traceOf([] { setPassword(INPUT_9); }), "KVRNPassword setPassword()\n");
    EXPECT_EQ(password_state, STATE_PW_SET);
    EXPECT_EQ(password[0], 1);
    EXPECT_EQ(password[3], 4);
    EXPECT_EQ(backlight, ON);
    EXPECT_EQ(drawCommand, 1);
}

/* ---- After the setting: the password 1 2 3 4, the lock closed, the alarm quiet ---- */

class PasswordEntry : public PasswordSetTest {
protected:
    void SetUp() override
    {
        // The base fixture's setup runs first; the lock is then closed so digits are compared
        // rather than dropped, and the count is put at T so that stamps can be checked against it.
        PasswordSetTest::SetUp();
        lock_state = STATE_LOCK_CLOSE;
        tick = T;
    }
};

struct CompareCase {
    // The entry state before the digit; the rows list every state the comparison accepts.
    int stateBefore;
    int digit;
    int stateAfter;
    // The stamp is cleared after a fourth digit, right or wrong, since the entry is then over and
    // no time-out is pending.
    bool stamped; /* password_tick = tick after, else -1 */
};

/* With the password 1 2 3 4. */
const CompareCase compareCases[] = {
    {STATE_PW_SET, 1, STATE_PW_INPUT_1, true},     {STATE_PW_SET, 2, STATE_PW_W_1, true},
    {STATE_PW_INPUT_1, 2, STATE_PW_INPUT_2, true}, {STATE_PW_INPUT_1, 1, STATE_PW_W_2, true},
    {STATE_PW_INPUT_2, 3, STATE_PW_INPUT_3, true}, {STATE_PW_INPUT_2, 0, STATE_PW_W_3, true},
    {STATE_PW_INPUT_3, 4, STATE_PW_RIGHT, false},  {STATE_PW_INPUT_3, 3, STATE_PW_WRONG, false},
    {STATE_PW_W_1, 2, STATE_PW_W_2, true},         {STATE_PW_W_1, 9, STATE_PW_W_2, true},
    {STATE_PW_W_2, 3, STATE_PW_W_3, true},         {STATE_PW_W_3, 4, STATE_PW_WRONG, false},
    {STATE_PW_W_3, 0, STATE_PW_WRONG, false},
};

// Names a row as its starting state and digit, e.g. STATE_PW_W_1 then 9.
void PrintTo(const CompareCase &c, std::ostream *out)
{
    *out << codeText(c.stateBefore) << " then " << c.digit;
}

class ComparisonTable : public PasswordEntry, public testing::WithParamInterface<CompareCase> {};

TEST_P(ComparisonTable, MovesTheEntryOnAndStampsOrClearsTheTimeOut)
{
    const CompareCase &c = GetParam();
    password_state = c.stateBefore;
    // A stale stamp, so reading T afterwards shows a fresh stamp and -1 shows a cleared one.
    password_tick = T - 700;
    int result = 0;
    EXPECT_EQ(traceOf([&] { result = comparePassword(c.digit); }), compared);
    EXPECT_EQ(password_state, c.stateAfter);
    // comparePassword returns the state it leaves behind.
    EXPECT_EQ(result, c.stateAfter);
    EXPECT_EQ(password_tick, c.stamped ? T : -1);
    EXPECT_EQ(drawCommand, 1);
}

// Rows such as STATE_PW_W_1 with 2 and with 9 both reach STATE_PW_W_2: once an entry has gone
// wrong, the later digits only count positions.
INSTANTIATE_TEST_SUITE_P(EveryRow, ComparisonTable, testing::ValuesIn(compareCases));

TEST_F(PasswordEntry, ComparePasswordInAStateOutsideItsTableChangesNothingButTheRedraw)
{
    // The result states, the cancelled state and the setting states all lie outside the
    // comparison's table.
    for (const int state : {STATE_PW_RIGHT, STATE_PW_WRONG, STATE_PW_CANCEL, STATE_PW_UNSET, STATE_PW_SET_2}) {
        password_state = state;
        password_tick = T - 700;
        drawCommand = 0;
        int result = 0;
        EXPECT_EQ(traceOf([&] { result = comparePassword(INPUT_1); }), compared);
        EXPECT_EQ(result, state);
        EXPECT_EQ(password_state, state);
        // The stamp from before the call is kept, so no time-out is started or cancelled by it.
        EXPECT_EQ(password_tick, T - 700);
        EXPECT_EQ(drawCommand, 1);
    }
}

TEST_F(PasswordEntry, CancelPasswordClearsTheStampAndReturnsTheCancelledState)
{
    password_state = STATE_PW_W_2;
    password_tick = T - 2000;
    int result = 0;
    EXPECT_EQ(traceOf([&] { result = cancelPassword(); }), "KVRNPassword cancelPassword()\n");
    EXPECT_EQ(result, STATE_PW_CANCEL);
    EXPECT_EQ(password_state, STATE_PW_CANCEL);
    // Cancelling clears the stamp, so no time-out remains pending after it.
    EXPECT_EQ(password_tick, -1);
    EXPECT_EQ(drawCommand, 1);
}

struct EntryCase {
    // The password stored before the entry.
    std::array<int, 4> stored;
    std::array<int, 4> entry;
    std::array<int, 4> statesAfter; /* after each call of the controller */
    // True only when the entry matches stored in every position.
    bool right;
};

// Through the controller a wrong fourth digit ends in STATE_PW_SET, not in comparePassword's own
// STATE_PW_WRONG: the same call moves on from the result. The rotated entry 2341 is wrong although
// it uses the same digits.
const EntryCase entryCases[] = {
    {{1, 2, 3, 4}, {1, 2, 3, 4}, {STATE_PW_INPUT_1, STATE_PW_INPUT_2, STATE_PW_INPUT_3, STATE_PW_RIGHT}, true},
    {{1, 2, 3, 4}, {5, 2, 3, 4}, {STATE_PW_W_1, STATE_PW_W_2, STATE_PW_W_3, STATE_PW_SET}, false},
    {{1, 2, 3, 4}, {1, 9, 3, 4}, {STATE_PW_INPUT_1, STATE_PW_W_2, STATE_PW_W_3, STATE_PW_SET}, false},
    {{1, 2, 3, 4}, {1, 2, 3, 5}, {STATE_PW_INPUT_1, STATE_PW_INPUT_2, STATE_PW_INPUT_3, STATE_PW_SET}, false},
    {{1, 2, 3, 4}, {2, 3, 4, 1}, {STATE_PW_W_1, STATE_PW_W_2, STATE_PW_W_3, STATE_PW_SET}, false},
    {{0, 0, 0, 0}, {0, 0, 0, 0}, {STATE_PW_INPUT_1, STATE_PW_INPUT_2, STATE_PW_INPUT_3, STATE_PW_RIGHT}, true},
    {{0, 0, 0, 0}, {0, 0, 0, 1}, {STATE_PW_INPUT_1, STATE_PW_INPUT_2, STATE_PW_INPUT_3, STATE_PW_SET}, false},
};

void PrintTo(const EntryCase &c, std::ostream *out)
{
    *out << digitsText(c.entry) << " for " << digitsText(c.stored);
}

class WholeEntry : public PasswordEntry, public testing::WithParamInterface<EntryCase> {};

TEST_P(WholeEntry, SoundsTheSameKeyToneForEveryDigitAndDecidesOnlyAtTheFourth)
{
    const EntryCase &c = GetParam();
    // The fixture's password is replaced by the case's own.
    storePassword(c.stored[0], c.stored[1], c.stored[2], c.stored[3]);
    for (int i = 0; i < 4; i++) {
        // The digits come 200 ms apart, so the fourth arrives at T + 600.
        tick = T + 200 * i;
        const std::string fourth = std::string(compared) + (c.right ? keyTone : wrongAlarm);
        EXPECT_EQ(pass(c.entry[i]), i < 3 ? std::string(compared) + keyTone : fourth) << "digit " << i + 1;
        EXPECT_EQ(password_state, c.statesAfter[i]) << "digit " << i + 1;
        // The first three digits stamp the time they arrived; the fourth clears the stamp.
        EXPECT_EQ(password_tick, i < 3 ? tick : -1) << "digit " << i + 1;
    }
    EXPECT_EQ(h_alarm1, ON); /* the third digit's tone is 200 ms old */
    EXPECT_EQ(h_alarm2, c.right ? OFF : ON);
    // The last alarm started with the fourth digit at T + 3 * 200, whether it was the key tone or
    // alarm2.
    EXPECT_EQ(alarm_tick, T + 600);
}

INSTANTIATE_TEST_SUITE_P(Entries, WholeEntry, testing::ValuesIn(entryCases));

TEST_F(PasswordEntry, AfterAWrongEntryTheNextDigitIsComparedWithTheFirstStoredDigit)
{
    // Four wrong digits against 1 2 3 4 end back in STATE_PW_SET.
    for (const int digit : {5, 6, 7, 8}) {
        pass(digit);
    }
    ASSERT_EQ(password_state, STATE_PW_SET);
    // The new entry starts again at the first stored digit, not where the wrong one stopped.
    EXPECT_EQ(pass(INPUT_1), std::string(compared) + keyTone);
    EXPECT_EQ(password_state, STATE_PW_INPUT_1);
}

TEST_F(PasswordEntry, DigitsAreIgnoredInTheThreeResultStates)
{
    for (const int state : {STATE_PW_RIGHT, STATE_PW_WRONG, STATE_PW_CANCEL}) {
        password_state = state;
        // Nothing is written here, while a direct call of comparePassword writes its line, so the
        // controller does not call it in these states.
        EXPECT_EQ(pass(INPUT_1), "");
        EXPECT_EQ(password_state, state);
    }
}

struct DropCase {
    // The entry state when the digit arrives.
    int state;
    // The pending entry stamp, or -1 when none is pending.
    int stamp;
};

void PrintTo(const DropCase &c, std::ostream *out)
{
    *out << codeText(c.state) << ", stamp " << c.stamp;
}

class DroppedDigit : public PasswordEntry, public testing::WithParamInterface<DropCase> {};

TEST_P(DroppedDigit, WhileTheLockIsOpenReturnsToSetSilentlyAndLeavesTheStampRunning)
{
    const DropCase &c = GetParam();
    // With the lock open, a digit is dropped instead of compared.
    lock_state = STATE_LOCK_OPEN;
    password_state = c.state;
    password_tick = c.stamp;
    EXPECT_EQ(pass(INPUT_1), "");
    EXPECT_EQ(password_state, STATE_PW_SET);
    // The stamp is left running, so an entry that was begun is still cancelled on time.
    EXPECT_EQ(password_tick, c.stamp);
    EXPECT_EQ(alarm_tick, -1);
    EXPECT_EQ(h_alarm1, OFF);
    // The drop writes nothing, sounds no tone and requests no redraw.
    EXPECT_EQ(drawCommand, 0);
}

// The stamps T - 1999 lie one millisecond short of the time-out, so nothing fires in the same
// call.
INSTANTIATE_TEST_SUITE_P(EveryEntryState, DroppedDigit,
                         testing::Values(DropCase{STATE_PW_SET, -1}, DropCase{STATE_PW_SET, T - 100},
                                         DropCase{STATE_PW_INPUT_1, T - 100}, DropCase{STATE_PW_INPUT_2, T - 1999},
                                         DropCase{STATE_PW_INPUT_3, T - 100}, DropCase{STATE_PW_W_1, T - 100},
                                         DropCase{STATE_PW_W_2, T - 100}, DropCase{STATE_PW_W_3, T - 1999}));

TEST_F(PasswordEntry, CodesOtherThanDigitsNeverChangeTheEntry)
{
    for (const int state : {STATE_PW_SET, STATE_PW_INPUT_2, STATE_PW_W_3}) {
        // -1, the values 10 to 15 and two constants of other kinds, all passed as if they were
        // input codes.
        for (const int code : {-1, 10, 11, 12, 13, 14, 15, int{STATE_PW_SET}, int{ENABLE}}) {
            password_state = state;
            // T - 1000 lies inside the 2000 ms window, so no time-out interferes with the check.
            password_tick = T - 1000;
            EXPECT_EQ(pass(code), "") << "state " << state << ", code " << code;
            EXPECT_EQ(password_state, state);
            EXPECT_EQ(password_tick, T - 1000);
        }
    }
}

/* A digit in the pass where the time-out would fire (2000 ms after the stamp). */
struct RaceCase {
    // The case's description, printed as its name and shown with each failure.
    const char *what;
    int stateBefore;
    int lockState;
    int digit;
    // The whole trace expected from the single call.
    std::string lines;
    int stateAfter;
    // True when the stamp is renewed to T, false when it is cleared to -1.
    bool stamped;
};

void PrintTo(const RaceCase &c, std::ostream *out)
{
    *out << c.what;
}

class DigitBeforeTimeOut : public PasswordEntry, public testing::WithParamInterface<RaceCase> {};

TEST_P(DigitBeforeTimeOut, TheDigitStepComesFirst)
{
    const RaceCase &c = GetParam();
    password_state = c.stateBefore;
    // The stamp is exactly 2000 ms old, so the time-out is due in this very call.
    password_tick = T - 2000;
    lock_state = c.lockState;
    EXPECT_EQ(pass(c.digit), c.lines) << c.what;
    EXPECT_EQ(password_state, c.stateAfter) << c.what;
    // A digit that continues the entry renews the stamp to T, so the due time-out does not fire; a
    // completed entry clears it.
    EXPECT_EQ(password_tick, c.stamped ? T : -1) << c.what;
}

// In the last case the digit is dropped and the entry returns to STATE_PW_SET, yet the due
// time-out still fires and writes the cancel.
INSTANTIATE_TEST_SUITE_P(
    Cases, DigitBeforeTimeOut,
    testing::Values(RaceCase{"a second digit restarts the time-out", STATE_PW_INPUT_1, STATE_LOCK_CLOSE, 2,
                             std::string(compared) + keyTone, STATE_PW_INPUT_2, true},
                    RaceCase{"a wrong digit restarts it too", STATE_PW_W_1, STATE_LOCK_CLOSE, 2,
                             std::string(compared) + keyTone, STATE_PW_W_2, true},
                    RaceCase{"a right fourth digit completes the entry", STATE_PW_INPUT_3, STATE_LOCK_CLOSE, 4,
                             std::string(compared) + keyTone, STATE_PW_RIGHT, false},
                    RaceCase{"a wrong fourth digit completes it", STATE_PW_W_3, STATE_LOCK_CLOSE, 4,
                             std::string(compared) + wrongAlarm, STATE_PW_SET, false},
                    RaceCase{"a dropped digit does not prevent the cancel", STATE_PW_INPUT_2, STATE_LOCK_OPEN, 3,
                             cancelled, STATE_PW_SET, false}));

/* The entry time-out wherever the count stands, across 2^31 and across the wrap to 0. */
class EntryTimeOut : public PasswordEntry, public testing::WithParamInterface<int> {};

TEST_P(EntryTimeOut, CancelsAt2000MsAfterTheLastDigitNot1999)
{
    const int base = GetParam();
    // The first digit is given at the case's count, which becomes the stamp.
    tick = base;
    pass(INPUT_1);
    ASSERT_EQ(password_tick, base);
    // The later counts come from tickAfter, so that for base INT_MAX - 999 the time-out point lies
    // beyond 2^31.
    tick = tickAfter(base, 600);
    EXPECT_EQ(pass(INPUT_DOOR_SENSOR_CLOSE), allOff) << "the key tone ends first";
    tick = tickAfter(base, 1999);
    // At 1999 ms the call writes nothing and the entry stays at its first digit.
    EXPECT_EQ(pass(INPUT_DOOR_SENSOR_CLOSE), "");
    EXPECT_EQ(password_state, STATE_PW_INPUT_1);
    tick = tickAfter(base, 2000);
    EXPECT_EQ(pass(INPUT_DOOR_SENSOR_CLOSE), cancelled);
    EXPECT_EQ(password_state, STATE_PW_SET);
    EXPECT_EQ(password_tick, -1);
    EXPECT_EQ(h_alarm3, ON);
    // The cancel stamps the alarm with the count at which it fired.
    EXPECT_EQ(alarm_tick, tick);
}

// INT_MAX - 999 and INT_MAX cross 2^31 inside the window, and -2000 and -2 cross 0; for base -2
// the time-out comes at 1998.
INSTANTIATE_TEST_SUITE_P(AnyCount, EntryTimeOut,
                         testing::Values(1000, INT_MAX - 999, INT_MAX, INT_MIN, -1000, -2000, -2));

TEST_F(PasswordEntry, TheTimeOutRunsFromTheLastAcceptedDigitWrongDigitsIncluded)
{
    // 9 is not the stored first digit 1, so the entry goes to STATE_PW_W_1 and is stamped at T.
    pass(INPUT_9); /* wrong */
    tick = T + 1500;
    // The second wrong digit restamps at T + 1500, which moves the time-out to T + 3500.
    pass(INPUT_9);
    ASSERT_EQ(password_state, STATE_PW_W_2);
    tick = T + 2000;
    EXPECT_EQ(pass(INPUT_DOOR_SENSOR_OPEN), allOff) << "no cancel 2000 ms after the first digit";
    tick = T + 3499;
    EXPECT_EQ(pass(INPUT_DOOR_SENSOR_OPEN), "");
    tick = T + 3500;
    // 1500 + 2000 ms: the cancel comes 2000 ms after the last digit.
    EXPECT_EQ(pass(INPUT_DOOR_SENSOR_OPEN), cancelled);
}

TEST_F(PasswordEntry, AnEntryInterruptedByOpeningTheLockIsStillCancelledOnTime)
{
    pass(INPUT_1);
    pass(INPUT_2);
    lock_state = STATE_LOCK_OPEN; /* the mechanical key opened it */
    tick = T + 1000;
    // The dropped digit at T + 1000 does not renew the stamp set at T.
    EXPECT_EQ(pass(INPUT_3), allOff) << "dropped: only the key tone ends";
    EXPECT_EQ(password_state, STATE_PW_SET);
    tick = T + 1999;
    EXPECT_EQ(pass(INPUT_DOOR_SENSOR_CLOSE), "");
    tick = T + 2000;
    // The time-out is still measured from the second digit at T.
    EXPECT_EQ(pass(INPUT_DOOR_SENSOR_CLOSE), cancelled);
    EXPECT_EQ(password_state, STATE_PW_SET);
    EXPECT_EQ(h_alarm3, ON);
}

} // namespace
