/*
 * The lock controller: its events on an open lock with the auto-lock timer
 * idle or running and on a closed lock, the 3000 ms auto-lock, and the
 * manager operation that repeats whatever the state.
 */
#include "controller_fixture.h"
#include "test_names.h"

#include <climits>
#include <ostream>
#include <string>

// Controller routines that the tests call directly, declared here by their signatures.
void lockManager(int command);
void handLock(int inputValue);
void autoLock();

namespace {

// Trace of a pass in which the controller calls handLock and then lockManager. It is shared by the
// opening, reopening and button-toggle cases.
const char opensOrToggles[] = "KVRNLock handLock()\nKVRNLock lockManager()\n";
// Trace of the auto-lock path, in which autoLock calls lockManager.
const char autoCloses[] = "KVRNLock autoLock()\nKVRNLock lockManager()\n";

// Start tick for every test. The table's stamps, T minus at most 5000, stay positive and apart
// from the idle value -1.
const int T = 20000;

/* The password set, the lock open with its timer idle, the door closed. */
class LockController : public PasswordSetTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first, so the door level and tick set below lie over whatever it
        // leaves.
        PasswordSetTest::SetUp();
        door = CLOSED;
        tick = T;
    }

    // Keeps lock_state and the device level in step, because the tests compare both after a pass.
    static void setLock(int state)
    {
        lock_state = state;
        lock = state == STATE_LOCK_OPEN ? OPENED : CLOSED;
    }
};

// Runs one lock-controller pass on the given input and returns the trace lines it writes.
std::string lockPass(int inputValue)
{
    return traceOf([&] { KVRNLockController(inputValue); });
}

// What door_tick must hold after the pass: -1 for IDLE, the unchanged stamp for KEPT, and the
// current tick T for STARTED_NOW.
enum TimerAfter { IDLE, KEPT, STARTED_NOW };

struct LockEvent {
    const char *what;
    int lockBefore;
    int stampAge; /* ms since door_tick was stamped; -1 for an idle timer */
    // password_state before the pass; RIGHT rows check that a right password opens the lock.
    int passwordState;
    // The input code of the pass; -1 stands for no input.
    int input;
    // Expected trace; an empty string means the pass must not reach lockManager.
    const char *lines;
    int lockAfter;
    TimerAfter timerAfter;
};

const int OPEN = STATE_LOCK_OPEN;
const int CLOSE = STATE_LOCK_CLOSE;
const int SET = STATE_PW_SET;
const int RIGHT = STATE_PW_RIGHT;

// The rows at 3000 ms show what comes before the timer: a door-open report, the key and a right
// password each win, while a digit or door-closed pass lets the auto-lock close. The 2999 and 3000
// rows bound the timeout.
const LockEvent lockEvents[] = {
    /* Open, timer idle. */
    {"open idle: key opens again", OPEN, -1, SET, INPUT_KEY_SENSOR, opensOrToggles, OPEN, IDLE},
    {"open idle: button closes", OPEN, -1, SET, INPUT_LOCK_BUTTON, opensOrToggles, CLOSE, IDLE},
    {"open idle: door open", OPEN, -1, SET, INPUT_DOOR_SENSOR_OPEN, "", OPEN, IDLE},
    {"open idle: door closed starts the timer", OPEN, -1, SET, INPUT_DOOR_SENSOR_CLOSE, "", OPEN, STARTED_NOW},
    {"open idle: digit", OPEN, -1, SET, INPUT_5, "", OPEN, IDLE},
    {"open idle: cover opened", OPEN, -1, SET, INPUT_COVER_SENSOR_OPEN, "", OPEN, IDLE},
    {"open idle: cover closed", OPEN, -1, SET, INPUT_COVER_SENSOR_CLOSE, "", OPEN, IDLE},
    {"open idle: no input", OPEN, -1, SET, -1, "", OPEN, IDLE},
    {"open idle: right password opens again", OPEN, -1, RIGHT, INPUT_4, opensOrToggles, OPEN, IDLE},
    /* Open, timer running. */
    {"open running: key stops the timer", OPEN, 1000, SET, INPUT_KEY_SENSOR, opensOrToggles, OPEN, IDLE},
    {"open running: button closes", OPEN, 1000, SET, INPUT_LOCK_BUTTON, opensOrToggles, CLOSE, IDLE},
    {"open running: door open stops the timer", OPEN, 1000, SET, INPUT_DOOR_SENSOR_OPEN, "", OPEN, IDLE},
    {"open running: door closed keeps the first stamp", OPEN, 1000, SET, INPUT_DOOR_SENSOR_CLOSE, "", OPEN, KEPT},
    {"open running: digit", OPEN, 1000, SET, INPUT_0, "", OPEN, KEPT},
    {"open running: cover opened", OPEN, 1000, SET, INPUT_COVER_SENSOR_OPEN, "", OPEN, KEPT},
    {"open running: cover closed", OPEN, 1000, SET, INPUT_COVER_SENSOR_CLOSE, "", OPEN, KEPT},
    {"open running: no input", OPEN, 1000, SET, -1, "", OPEN, KEPT},
    {"open running: right password stops the timer", OPEN, 1000, RIGHT, INPUT_4, opensOrToggles, OPEN, IDLE},
    {"open running: 2999 ms", OPEN, 2999, SET, INPUT_DOOR_SENSOR_CLOSE, "", OPEN, KEPT},
    {"open running: 3000 ms closes", OPEN, 3000, SET, INPUT_DOOR_SENSOR_CLOSE, autoCloses, CLOSE, IDLE},
    {"open running: 3000 ms closes on a digit pass too", OPEN, 3000, SET, INPUT_7, autoCloses, CLOSE, IDLE},
    {"open running: door open at 3000 ms stops it first", OPEN, 3000, SET, INPUT_DOOR_SENSOR_OPEN, "", OPEN, IDLE},
    {"open running: key at 3000 ms opens instead", OPEN, 3000, SET, INPUT_KEY_SENSOR, opensOrToggles, OPEN, IDLE},
    {"open running: right password at 3000 ms opens", OPEN, 3000, RIGHT, INPUT_4, opensOrToggles, OPEN, IDLE},
    /* Closed (timer idle). */
    {"closed: key opens", CLOSE, -1, SET, INPUT_KEY_SENSOR, opensOrToggles, OPEN, IDLE},
    {"closed: button opens", CLOSE, -1, SET, INPUT_LOCK_BUTTON, opensOrToggles, OPEN, IDLE},
    {"closed: door open", CLOSE, -1, SET, INPUT_DOOR_SENSOR_OPEN, "", CLOSE, IDLE},
    {"closed: door closed starts no timer", CLOSE, -1, SET, INPUT_DOOR_SENSOR_CLOSE, "", CLOSE, IDLE},
    {"closed: digit", CLOSE, -1, SET, INPUT_9, "", CLOSE, IDLE},
    {"closed: cover opened", CLOSE, -1, SET, INPUT_COVER_SENSOR_OPEN, "", CLOSE, IDLE},
    {"closed: no input", CLOSE, -1, SET, -1, "", CLOSE, IDLE},
    {"closed: right password opens", CLOSE, -1, RIGHT, INPUT_4, opensOrToggles, OPEN, IDLE},
    /* A stamp left on a closed lock is cleared, never acted on. */
    {"closed: stray stamp cleared", CLOSE, 1000, SET, INPUT_1, "", CLOSE, IDLE},
    {"closed: stray old stamp cleared, no auto-lock", CLOSE, 5000, SET, INPUT_DOOR_SENSOR_CLOSE, "", CLOSE, IDLE},
};

class LockEventTable : public LockController, public testing::WithParamInterface<LockEvent> {};

TEST_P(LockEventTable, ActsOnTheInputThenThePasswordThenTheTimer)
{
    const LockEvent &c = GetParam();
    setLock(c.lockBefore);
    // For example, an age of 1000 gives a stamp of 19000, and an idle row stores -1.
    const int stamp = c.stampAge < 0 ? -1 : T - c.stampAge;
    door_tick = stamp;
    password_state = c.passwordState;
    // A pass drives the lock device exactly when its trace is non-empty.
    const bool managed = c.lines[0] != '\0';

    EXPECT_EQ(lockPass(c.input), c.lines);
    EXPECT_EQ(lock_state, c.lockAfter);
    EXPECT_EQ(lock, c.lockAfter == OPEN ? OPENED : CLOSED);
    EXPECT_EQ(door_tick, c.timerAfter == IDLE ? -1 : c.timerAfter == KEPT ? stamp : T);
    // Every row, RIGHT ones included, must leave the password state back at SET.
    EXPECT_EQ(password_state, STATE_PW_SET);
    EXPECT_EQ(drawCommand, managed ? 1 : 0) << "the device setter redraws, even when the level does not change";
}

void PrintTo(const LockEvent &c, std::ostream *out)
{
    *out << c.what;
}

// rowName turns each row's description into a valid test name.
INSTANTIATE_TEST_SUITE_P(Events, LockEventTable, testing::ValuesIn(lockEvents),
                         [](const testing::TestParamInfo<LockEvent> &param) { return rowName(param.param.what); });

TEST_F(LockController, TheFourthDigitPassWritesItsLockLinesAfterTheOthersAndShowsSet)
{
    setLock(STATE_LOCK_CLOSE);
    // Three digits already taken, so this INPUT_4 pass is the fourth digit.
    password_state = STATE_PW_INPUT_3;
    // The previous digit came 200 ms before this pass.
    password_tick = T - 200;
    /* The normal-phase order of one pass: password, backlight, lock. */
    const std::string lines = traceOf([] {
        KVRNPasswordController(INPUT_4);
        KVRNBacklightController(INPUT_4);
        KVRNLockController(INPUT_4);
    });
    // The password comparison and its alarm call come first, then the backlight line, then the
    // lock lines the right password causes.
    EXPECT_EQ(lines, "KVRNPassword comparePassword()\n"
                     "KVRNAlarm alarm1(ENABLE)\n"
                     "KVRNBacklight backlightManager()\n"
                     "KVRNLock handLock()\n"
                     "KVRNLock lockManager()\n");
    // The lock pass turns the right password into an opened lock and returns the state to SET.
    EXPECT_EQ(password_state, STATE_PW_SET);
    EXPECT_EQ(lock_state, STATE_LOCK_OPEN);
    EXPECT_EQ(lock, OPENED);
}

/* The auto-lock wherever the count stands, across 2^31 and across the wrap to 0. */
class AutoLock : public LockController, public testing::WithParamInterface<int> {};

TEST_P(AutoLock, ClosesOnThePass3000MsAfterTheFirstDoorClosedReportNot2999)
{
    const int base = GetParam();
    // The base sets the count at which the door-closed report stamps the timer.
    tick = base;
    EXPECT_EQ(lockPass(INPUT_DOOR_SENSOR_CLOSE), "") << "the pass that sets the stamp never closes the lock";
    EXPECT_EQ(door_tick, base);
    // Door-closed passes every 200 ms up to 2800 ms must leave the stamp at base, so only the
    // first report starts the timer.
    for (int ms = 200; ms <= 2800; ms += 200) {
        // tickAfter gives the count ms after base, carrying the test across 2^31 or past 0 for the
        // bases near those points.
        tick = tickAfter(base, ms);
        EXPECT_EQ(lockPass(INPUT_DOOR_SENSOR_CLOSE), "") << ms << " ms";
        EXPECT_EQ(door_tick, base) << "a later door-closed pass restarted the timer at " << ms << " ms";
    }
    tick = tickAfter(base, 2999);
    EXPECT_EQ(lockPass(INPUT_DOOR_SENSOR_CLOSE), "");
    EXPECT_EQ(lock_state, STATE_LOCK_OPEN);
    tick = tickAfter(base, 3000);
    EXPECT_EQ(lockPass(INPUT_DOOR_SENSOR_CLOSE), autoCloses);
    EXPECT_EQ(lock_state, STATE_LOCK_CLOSE);
    EXPECT_EQ(lock, CLOSED);
    // The auto-lock returns the timer to idle.
    EXPECT_EQ(door_tick, -1);
    EXPECT_EQ(drawCommand, 1) << "the closed lock must reach the panel on a door-code pass";
}

// INT_MAX - 1500 and INT_MAX reach 3000 ms only across 2^31, INT_MIN starts just past it, and
// -1500 and -2 cross 0. There is no base of -1, since that stamp would read as an idle timer.
INSTANTIATE_TEST_SUITE_P(AnyCount, AutoLock, testing::Values(1000, INT_MAX - 1500, INT_MAX, INT_MIN, -1500, -2));

TEST_F(LockController, OpeningTheDoorStopsTheTimerAndTheNextDoorClosedPassStartsItAfresh)
{
    // Stamps the timer at T.
    lockPass(INPUT_DOOR_SENSOR_CLOSE);
    tick = T + 1000;
    // Opening the door at T + 1000 clears the stamp.
    lockPass(INPUT_DOOR_SENSOR_OPEN);
    EXPECT_EQ(door_tick, -1);
    tick = T + 1200;
    // The next door-closed report starts a fresh stamp at T + 1200.
    lockPass(INPUT_DOOR_SENSOR_CLOSE);
    EXPECT_EQ(door_tick, T + 1200);
    // 2999 ms after the fresh stamp, not after the first one, so nothing closes yet.
    tick = T + 4199;
    EXPECT_EQ(lockPass(INPUT_DOOR_SENSOR_CLOSE), "");
    // 3000 ms after the fresh stamp the auto-lock fires.
    tick = T + 4200;
    EXPECT_EQ(lockPass(INPUT_DOOR_SENSOR_CLOSE), autoCloses);
}

TEST_F(LockController, TheMechanicalKeyPostponesTheAutoLock)
{
    lockPass(INPUT_DOOR_SENSOR_CLOSE);
    tick = T + 2800;
    // The key at T + 2800 runs handLock and lockManager and clears the stamp 200 ms before it
    // would have fired.
    EXPECT_EQ(lockPass(INPUT_KEY_SENSOR), opensOrToggles);
    EXPECT_EQ(door_tick, -1);
    tick = T + 3000;
    // At T + 3000 the door-closed pass stamps anew instead of closing the lock.
    EXPECT_EQ(lockPass(INPUT_DOOR_SENSOR_CLOSE), "");
    EXPECT_EQ(door_tick, T + 3000);
    tick = T + 5999;
    EXPECT_EQ(lockPass(INPUT_DOOR_SENSOR_CLOSE), "");
    tick = T + 6000;
    // The lock closes 3000 ms after the new stamp.
    EXPECT_EQ(lockPass(INPUT_DOOR_SENSOR_CLOSE), autoCloses);
}

TEST_F(LockController, AHeldLockButtonTogglesOnEveryPass)
{
    // The set-up leaves the lock open, so the first press closes it and each later press flips it.
    const int expected[] = {STATE_LOCK_CLOSE, STATE_LOCK_OPEN, STATE_LOCK_CLOSE, STATE_LOCK_OPEN, STATE_LOCK_CLOSE};
    for (const int state : expected) {
        EXPECT_EQ(lockPass(INPUT_LOCK_BUTTON), opensOrToggles);
        EXPECT_EQ(lock_state, state);
        EXPECT_EQ(lock, state == STATE_LOCK_OPEN ? OPENED : CLOSED);
        // Advances one 200 ms pass; the button's manager call keeps the timer idle.
        tick += 200;
    }
}

TEST_F(LockController, NoTimerStartsWhileThePasswordIsBeingSet)
{
    // In each password state before SET, a door-closed pass starts no timer.
    for (const int state : {STATE_PW_UNSET, STATE_PW_SET_1, STATE_PW_SET_2, STATE_PW_SET_3}) {
        password_state = state;
        EXPECT_EQ(lockPass(INPUT_DOOR_SENSOR_CLOSE), "");
        EXPECT_EQ(door_tick, -1) << "state " << state;
    }
}

struct ManagerCall {
    // Value passed to lockManager.
    int command;
    int lockBefore;
    int lockAfter; /* lock_state after */
    bool drives;   /* calls a device setter */
};

// codeText shows the command and the starting state by name in a failing case.
void PrintTo(const ManagerCall &c, std::ostream *out)
{
    *out << codeText(c.command) << " from " << codeText(c.lockBefore);
}

class LockManagerRepeats : public LockController, public testing::WithParamInterface<ManagerCall> {};

TEST_P(LockManagerRepeats, NeverLooksAtTheStateAndAlwaysClearsTheTimer)
{
    const ManagerCall &c = GetParam();
    setLock(c.lockBefore);
    const int levelBefore = lock;
    for (int call = 0; call < 2; call++) {
        // A running stamp is planted before each call so that clearing it is visible every time.
        door_tick = T - 100;
        drawCommand = 0;
        // The device level is restored before each call so the second call must drive it again to
        // match.
        lock = levelBefore;
        // lockManager writes its one line whatever the command.
        EXPECT_EQ(traceOf([&] { lockManager(c.command); }), "KVRNLock lockManager()\n") << "call " << call + 1;
        EXPECT_EQ(lock_state, c.lockAfter);
        // Only a driving command moves the device level; the others leave it as it was.
        EXPECT_EQ(lock, c.drives ? (c.lockAfter == STATE_LOCK_OPEN ? OPENED : CLOSED) : levelBefore);
        EXPECT_EQ(door_tick, -1);
        EXPECT_EQ(drawCommand, c.drives ? 1 : 0);
    }
}

// ENABLE opens and DISABLE closes from either state. -1, STATE_LOCK_CLOSE used as a command, and 0
// change neither the state nor the device.
INSTANTIATE_TEST_SUITE_P(Commands, LockManagerRepeats,
                         testing::Values(ManagerCall{ENABLE, STATE_LOCK_OPEN, STATE_LOCK_OPEN, true},
                                         ManagerCall{ENABLE, STATE_LOCK_CLOSE, STATE_LOCK_OPEN, true},
                                         ManagerCall{DISABLE, STATE_LOCK_CLOSE, STATE_LOCK_CLOSE, true},
                                         ManagerCall{DISABLE, STATE_LOCK_OPEN, STATE_LOCK_CLOSE, true},
                                         ManagerCall{-1, STATE_LOCK_OPEN, STATE_LOCK_OPEN, false},
                                         ManagerCall{STATE_LOCK_CLOSE, STATE_LOCK_OPEN, STATE_LOCK_OPEN, false},
                                         ManagerCall{0, STATE_LOCK_CLOSE, STATE_LOCK_CLOSE, false}));

TEST_F(LockController, AnEnableOnAnOpenLockDrivesTheDeviceAgain)
{
    lock = CLOSED; /* a device level out of step shows the setter is called */
    traceOf([] { lockManager(ENABLE); });
    EXPECT_EQ(lock, OPENED);
}

struct HandLockCall {
    // Value passed to handLock.
    int argument;
    int lockBefore;
    const char *lines;
    int lockAfter;
};

void PrintTo(const HandLockCall &c, std::ostream *out)
{
    *out << codeText(c.argument) << " from " << codeText(c.lockBefore);
}

class HandLockTable : public LockController, public testing::WithParamInterface<HandLockCall> {};

TEST_P(HandLockTable, OpensOnMinusOneTogglesOnTheButtonAndOtherwiseOnlyWritesItsLine)
{
    const HandLockCall &c = GetParam();
    // Only the state is set; handLock's result is judged by the state and its trace.
    lock_state = c.lockBefore;
    EXPECT_EQ(traceOf([&] { handLock(c.argument); }), c.lines);
    EXPECT_EQ(lock_state, c.lockAfter);
}

// -1 opens from either state, and the lock button toggles open and closed. A lock_state of 0 stays
// 0 with no manager call, and the key sensor and ENABLE codes only write handLock's line.
INSTANTIATE_TEST_SUITE_P(
    Arguments, HandLockTable,
    testing::Values(HandLockCall{-1, STATE_LOCK_OPEN, opensOrToggles, STATE_LOCK_OPEN},
                    HandLockCall{-1, STATE_LOCK_CLOSE, opensOrToggles, STATE_LOCK_OPEN},
                    HandLockCall{INPUT_LOCK_BUTTON, STATE_LOCK_OPEN, opensOrToggles, STATE_LOCK_CLOSE},
                    HandLockCall{INPUT_LOCK_BUTTON, STATE_LOCK_CLOSE, opensOrToggles, STATE_LOCK_OPEN},
                    HandLockCall{INPUT_LOCK_BUTTON, 0, "KVRNLock handLock()\n", 0},
                    HandLockCall{INPUT_KEY_SENSOR, STATE_LOCK_CLOSE, "KVRNLock handLock()\n", STATE_LOCK_CLOSE},
                    HandLockCall{ENABLE, STATE_LOCK_CLOSE, "KVRNLock handLock()\n", STATE_LOCK_CLOSE}));

TEST_F(LockController, AutoLockClosesWhateverTheState)
{
    for (const int state : {STATE_LOCK_OPEN, STATE_LOCK_CLOSE}) {
        setLock(state);
        // autoLock closes the lock and writes both lines even when the lock is already closed.
        EXPECT_EQ(traceOf([] { autoLock(); }), autoCloses);
        EXPECT_EQ(lock_state, STATE_LOCK_CLOSE);
        EXPECT_EQ(lock, CLOSED);
    }
}

} // namespace
