/*
 * The one timer rule every controller uses: a stamp runs out once at least
 * its limit has passed, measured as the wrap-around difference of the count,
 * and a timer started when the count reads -1 still runs.
 */
#include "controller_fixture.h"
#include "test_names.h"

#include <climits>
#include <ostream>

namespace {

struct RunOutCase {
    const char *what;
    int stamp;
    int elapsedMs; /* tick is stamp + elapsedMs, wrapping */
    int limitMs;
    bool runOut;
};

const RunOutCase runOutCases[] = {
    {"alarm, 499 ms", 1000, 499, 500, false},
    {"alarm, 500 ms", 1000, 500, 500, true},
    {"entry or backlight, 1999 ms", 1000, 1999, 2000, false},
    {"entry or backlight, 2000 ms", 1000, 2000, 2000, true},
    {"auto-lock, 2999 ms", 1000, 2999, 3000, false},
    {"auto-lock, 3000 ms", 1000, 3000, 3000, true},
    {"same pass", 1000, 0, 500, false},
    {"long after", 1000, 100000, 500, true},
    /* Started 300 ms before the count passes 2^31: tick is negative 1000 ms later. */
    {"across 2^31, 999 ms", INT_MAX - 299, 999, 1000, false},
    {"across 2^31, 1000 ms", INT_MAX - 299, 1000, 1000, true},
    {"across 2^31, 2999 ms", INT_MAX - 299, 2999, 3000, false},
    {"across 2^31, 3000 ms", INT_MAX - 299, 3000, 3000, true},
    /* Started 500 ms before the count wraps to 0: at tick 1500 the difference is 2000. */
    {"across the wrap, 1999 ms", -500, 1999, 2000, false},
    {"across the wrap, 2000 ms", -500, 2000, 2000, true},
    {"across the wrap, 499 ms", -2, 499, 500, false},
    {"across the wrap, 500 ms", -2, 500, 500, true},
    {"from INT_MIN, 2999 ms", INT_MIN, 2999, 3000, false},
    {"from INT_MIN, 3000 ms", INT_MIN, 3000, 3000, true},
    {"to INT_MIN, 1 ms", INT_MAX, 1, 500, false},
};

void PrintTo(const RunOutCase &c, std::ostream *out)
{
    *out << c.what;
}

class TimerRunOut : public ControllerTest, public testing::WithParamInterface<RunOutCase> {};

TEST_P(TimerRunOut, RunsOutOnceTheWrapAroundDifferenceReachesTheLimit)
{
    const RunOutCase &c = GetParam();
    tick = tickAfter(c.stamp, c.elapsedMs);
    EXPECT_EQ(timerRunOut(c.stamp, c.limitMs), c.runOut) << c.what << ": stamp " << c.stamp << ", tick " << tick;
}

INSTANTIATE_TEST_SUITE_P(Boundaries, TimerRunOut, testing::ValuesIn(runOutCases));

TEST_F(ControllerTest, TimerStampAtTick1500Of500MsBeforeTheWrapShowsTwoThousandMs)
{
    tick = 1500;
    EXPECT_FALSE(timerRunOut(-500, 2001));
    EXPECT_TRUE(timerRunOut(-500, 2000));
}

TEST_F(ControllerTest, AnIdleStampNeverRunsOut)
{
    for (const int now : {0, 499, 500, 3000, INT_MAX, INT_MIN, -2, -1}) {
        tick = now;
        for (const int limit : {500, 2000, 3000}) {
            EXPECT_FALSE(timerRunOut(-1, limit)) << "tick " << now << ", limit " << limit;
        }
    }
}

TEST_F(ControllerTest, DifferencesOfAlmostTwoToTheThirtyTwoAreComputedWithoutOverflow)
{
    /* Half a wrap apart either way: the signed reading is INT_MIN or INT_MAX, never an overflow. */
    tick = INT_MIN;
    EXPECT_FALSE(timerRunOut(0, 500));
    EXPECT_FALSE(timerRunOut(INT_MAX, 500));
    tick = INT_MAX;
    EXPECT_TRUE(timerRunOut(0, 500));
    EXPECT_FALSE(timerRunOut(INT_MIN, 500));
}

TEST_F(ControllerTest, TimerStartStoresTheTickOfThePass)
{
    for (const int now : {0, 1, 1234, INT_MAX, INT_MIN, -2}) {
        tick = now;
        EXPECT_EQ(timerStart(), now);
    }
}

/*
 * A timer started on a pass whose tick is -1 must not store the idle marker
 * -1: it stores 0, and so runs out at its limit after the start as if
 * started one millisecond later, never not at all. First the rule itself
 * (timerStart), then each controller's timer started by the controller.
 */
struct MinusOneCase {
    const char *what;
    int limitMs;
    void (*prepare)();         /* the state the starting pass finds */
    void (*start)();           /* the call on the pass at tick -1 that starts the timer */
    const int *stamp;          /* the stamp it writes */
    void (*later)();           /* a later pass: nothing to do but test the timer */
    bool (*ranOut)(int limit); /* whether that pass ran the timer out */
};

void PrintTo(const MinusOneCase &c, std::ostream *out)
{
    *out << c.what;
}

int startedStamp = -1; /* what timerStart returned, for the rows of the rule itself */

void nothing()
{
}

void startTimer()
{
    startedStamp = timerStart();
}

bool startedTimerRanOut(int limit)
{
    return timerRunOut(startedStamp, limit);
}

/* Each controller's timer: its starting pass, a pass that only tests it, and what running out does. */
void startAlarm()
{
    KVRNAlramController(STATE_PW_WRONG);
}

void testAlarm()
{
    KVRNAlramController(-1);
}

bool alarmEnded(int /*limit*/)
{
    return h_alarm2 == OFF && alarm_tick == -1;
}

void lightBacklight()
{
    KVRNBacklightController(INPUT_1);
}

void testBacklight()
{
    KVRNBacklightController(INPUT_DOOR_SENSOR_CLOSE);
}

bool backlightOut(int /*limit*/)
{
    return backlight == OFF && backlight_tick == -1;
}

void shutDoorWithLockOpen()
{
    setPasswordOneTwoThreeFour();
    door = CLOSED;
}

void reportDoorClosed()
{
    KVRNLockController(INPUT_DOOR_SENSOR_CLOSE);
}

bool lockClosed(int /*limit*/)
{
    return lock_state == STATE_LOCK_CLOSE && door_tick == -1;
}

void closeLock()
{
    setPasswordOneTwoThreeFour();
    lock_state = STATE_LOCK_CLOSE;
}

void enterFirstDigit()
{
    KVRNPasswordController(INPUT_1);
}

void testEntry()
{
    KVRNPasswordController(INPUT_DOOR_SENSOR_CLOSE);
}

bool entryCancelled(int /*limit*/)
{
    return password_state == STATE_PW_SET && h_alarm3 == ON && password_tick == -1;
}

const MinusOneCase minusOneCases[] = {
    {"timerStart 500 ms", 500, nothing, startTimer, &startedStamp, nothing, startedTimerRanOut},
    {"timerStart 2000 ms", 2000, nothing, startTimer, &startedStamp, nothing, startedTimerRanOut},
    {"timerStart 3000 ms", 3000, nothing, startTimer, &startedStamp, nothing, startedTimerRanOut},
    {"the wrong-password alarm", 500, nothing, startAlarm, &alarm_tick, testAlarm, alarmEnded},
    {"the backlight after a digit", 2000, setPasswordOneTwoThreeFour, lightBacklight, &backlight_tick, testBacklight,
     backlightOut},
    {"the auto-lock after the door closed", 3000, shutDoorWithLockOpen, reportDoorClosed, &door_tick, reportDoorClosed,
     lockClosed},
    {"the entry time-out after a digit", 2000, closeLock, enterFirstDigit, &password_tick, testEntry, entryCancelled},
};

class TimerStartedAtMinusOne : public ControllerTest, public testing::WithParamInterface<MinusOneCase> {};

TEST_P(TimerStartedAtMinusOne, RunsAsIfStartedOneMillisecondLater)
{
    const MinusOneCase &c = GetParam();
    c.prepare();
    tick = -1;
    traceOf(c.start);
    EXPECT_EQ(*c.stamp, 0) << "the idle marker -1 was stored";
    tick = c.limitMs - 1; /* limit ms after the start, limit - 1 after the stored stamp */
    traceOf(c.later);
    EXPECT_FALSE(c.ranOut(c.limitMs)) << "ran out one millisecond early";
    tick = c.limitMs;
    traceOf(c.later);
    EXPECT_TRUE(c.ranOut(c.limitMs)) << "did not run out at its limit";
}

INSTANTIATE_TEST_SUITE_P(EveryTimer, TimerStartedAtMinusOne, testing::ValuesIn(minusOneCases),
                         [](const testing::TestParamInfo<MinusOneCase> &param) { return rowName(param.param.what); });

} // namespace
