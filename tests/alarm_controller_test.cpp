/*
 * The alarm controller: which password state starts which channel, the one
 * 500 ms stamp shared by all three channels, and the time-out that switches
 * all of them off together.
 */
#include "controller_fixture.h"
#include "test_names.h"

#include <climits>
#include <ostream>

// Declared here so the tests can call each channel operation directly and put them in a table as
// function pointers.
void alarm1(int command);
void alarm2(int command);
void alarm3(int command);

namespace {

// The time-out disables channels 1, 2 and 3 unconditionally and in that order, so this exact trace
// is expected whichever channel was on.
const char allOff[] = "KVRNAlarm alarm1(DISABLE)\nKVRNAlarm alarm2(DISABLE)\nKVRNAlarm alarm3(DISABLE)\n";

// The fake clock's start: timerStart stamps the clock's value, so a start with tick at T leaves
// alarm_tick equal to T, and later ticks are written as offsets from it.
const int T = 10000;

class AlarmController : public ControllerTest {
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        // Set after the base set-up so nothing that set-up prepares can replace the clock.
        tick = T;
    }
};

/* The level of channel 1, 2 or 3. */
int channelLevel(int channel)
{
    // Any value other than 1 or 2 reads channel 3.
    return channel == 1 ? h_alarm1 : channel == 2 ? h_alarm2 : h_alarm3;
}

// One accepted password state: the channel it starts, the single trace line, and password_state
// afterwards.
struct StartCase {
    int argument;
    int channel;
    const char *line;
    int stateAfter; /* password_state after the call, given the argument as the state before */
};

// The range STATE_PW_INPUT_1 to STATE_PW_W_3 holds seven states, all starting channel 1 without
// touching the state; WRONG and CANCEL start channels 2 and 3, whose starts also set STATE_PW_SET.
const StartCase startCases[] = {
    {STATE_PW_INPUT_1, 1, "KVRNAlarm alarm1(ENABLE)\n", STATE_PW_INPUT_1},
    {STATE_PW_INPUT_2, 1, "KVRNAlarm alarm1(ENABLE)\n", STATE_PW_INPUT_2},
    {STATE_PW_INPUT_3, 1, "KVRNAlarm alarm1(ENABLE)\n", STATE_PW_INPUT_3},
    {STATE_PW_RIGHT, 1, "KVRNAlarm alarm1(ENABLE)\n", STATE_PW_RIGHT},
    {STATE_PW_W_1, 1, "KVRNAlarm alarm1(ENABLE)\n", STATE_PW_W_1},
    {STATE_PW_W_2, 1, "KVRNAlarm alarm1(ENABLE)\n", STATE_PW_W_2},
    {STATE_PW_W_3, 1, "KVRNAlarm alarm1(ENABLE)\n", STATE_PW_W_3},
    {STATE_PW_WRONG, 2, "KVRNAlarm alarm2(ENABLE)\n", STATE_PW_SET},
    {STATE_PW_CANCEL, 3, "KVRNAlarm alarm3(ENABLE)\n", STATE_PW_SET},
};

// Lets GoogleTest name the row by its state in a failure message instead of by raw bytes.
void PrintTo(const StartCase &c, std::ostream *out)
{
    *out << codeText(c.argument) << " starts channel " << c.channel;
}

class AlarmChannelTable : public AlarmController, public testing::WithParamInterface<StartCase> {};

TEST_P(AlarmChannelTable, APasswordStateStartsItsChannelAndStampsTheTick)
{
    const StartCase &c = GetParam();
    // The state is set to the argument first, so stateAfter shows whether the start changed it.
    password_state = c.argument;
    EXPECT_EQ(traceOf([&] { KVRNAlramController(c.argument); }), c.line);
    for (int channel = 1; channel <= 3; channel++) {
        EXPECT_EQ(channelLevel(channel), channel == c.channel ? ON : OFF) << "channel " << channel;
    }
    // Both the channel operation and the controller stamp the same clock, so the result is T
    // either way.
    EXPECT_EQ(alarm_tick, T);
    EXPECT_EQ(password_state, c.stateAfter);
    EXPECT_EQ(drawCommand, 1);
}

INSTANTIATE_TEST_SUITE_P(EveryStartingState, AlarmChannelTable, testing::ValuesIn(startCases));

/* Arguments that start nothing, whether an alarm is sounding or not. */
class AlarmIgnoredArgument : public AlarmController, public testing::WithParamInterface<int> {};

TEST_P(AlarmIgnoredArgument, ChangesNothingAndWritesNothing)
{
    const int argument = GetParam();
    // First half: from a quiet start the argument must leave alarm_tick at -1 and channel 1 off.
    password_state = STATE_PW_INPUT_2;
    EXPECT_EQ(traceOf([&] { KVRNAlramController(argument); }), "");
    EXPECT_EQ(alarm_tick, -1);
    EXPECT_EQ(h_alarm1, OFF);

    // Channel 1 starts at T; drawCommand is cleared afterwards so any redraw caused by the ignored
    // argument would show.
    traceOf([] { KVRNAlramController(STATE_PW_W_1); });
    drawCommand = 0;
    tick = T + 100;
    EXPECT_EQ(traceOf([&] { KVRNAlramController(argument); }), "");
    // With the clock at T + 100, a restamp would read T + 100, so T proves the stamp was
    // untouched.
    EXPECT_EQ(alarm_tick, T) << "an ignored argument restarted the alarm";
    EXPECT_EQ(h_alarm1, ON);
    EXPECT_EQ(h_alarm2, OFF);
    EXPECT_EQ(h_alarm3, OFF);
    EXPECT_EQ(password_state, STATE_PW_INPUT_2);
    EXPECT_EQ(drawCommand, 0);
}

// Neither -1, which is the time-out test, nor any state from the accepted table appears here.
INSTANTIATE_TEST_SUITE_P(OutsideTheTable, AlarmIgnoredArgument,
                         testing::Values(INT_MIN, -2, INPUT_0, INPUT_9, INPUT_DOOR_SENSOR_CLOSE, STATE_PW_UNSET,
                                         STATE_PW_SET, STATE_PW_SET_1, STATE_PW_SET_3, STATE_LOCK_OPEN, ENABLE, DISABLE,
                                         MY_INPUT_VALUE_STATE_END, INT_MAX));

TEST_F(AlarmController, TheTimeOutTestWhileQuietWritesNothingHoweverLongItWaits)
{
    // With no alarm the stamp is -1, and the test shows timerRunOut never fires for it, even at
    // the clock's extreme values.
    for (const int now : {T, T + 500, T + 100000, INT_MAX, INT_MIN, -1}) {
        tick = now;
        EXPECT_EQ(traceOf([] { KVRNAlramController(-1); }), "") << "tick " << now;
    }
    EXPECT_EQ(alarm_tick, -1);
    EXPECT_EQ(drawCommand, 0);
}

/* Whichever channel started the alarm, the time-out writes all three lines in order. */
class AlarmTimeOut : public AlarmController, public testing::WithParamInterface<int> {};

TEST_P(AlarmTimeOut, EndsAt500MsNot499WithAllThreeDisableLinesInOrder)
{
    const int argument = GetParam();
    // Starting from STATE_PW_SET means every argument leaves that state, so the last check shows
    // the time-out itself leaves password_state alone.
    password_state = STATE_PW_SET;
    traceOf([&] { KVRNAlramController(argument); });

    // 499 ms after the stamp nothing ends; drawCommand is cleared so the check below sees the
    // redraw that the time-out itself causes.
    tick = T + 499;
    drawCommand = 0;
    EXPECT_EQ(traceOf([] { KVRNAlramController(-1); }), "");
    EXPECT_EQ(alarm_tick, T);

    // At exactly 500 ms the time-out fires, so the boundary is inclusive.
    tick = T + 500;
    EXPECT_EQ(traceOf([] { KVRNAlramController(-1); }), allOff);
    EXPECT_EQ(h_alarm1, OFF);
    EXPECT_EQ(h_alarm2, OFF);
    EXPECT_EQ(h_alarm3, OFF);
    EXPECT_EQ(alarm_tick, -1);
    EXPECT_EQ(drawCommand, 1) << "the time-out must redraw the panel";
    EXPECT_EQ(password_state, STATE_PW_SET);
}

INSTANTIATE_TEST_SUITE_P(EachChannelAlone, AlarmTimeOut,
                         testing::Values(STATE_PW_INPUT_1, STATE_PW_WRONG, STATE_PW_CANCEL));

// Channel 1 starts at T and channel 2 at T + 300, which restamps the shared tick; both then end
// together at T + 300 + 500 = T + 800.
TEST_F(AlarmController, ANewStartRestartsTheTimeForEveryChannelThatIsOn)
{
    traceOf([] { KVRNAlramController(STATE_PW_W_3); });
    tick = T + 300;
    EXPECT_EQ(traceOf([] { KVRNAlramController(STATE_PW_WRONG); }), "KVRNAlarm alarm2(ENABLE)\n");
    EXPECT_EQ(alarm_tick, T + 300);

    tick = T + 799; /* channel 1 is 799 ms old, but the shared stamp is 499 ms old */
    EXPECT_EQ(traceOf([] { KVRNAlramController(-1); }), "");
    EXPECT_EQ(h_alarm1, ON);
    EXPECT_EQ(h_alarm2, ON);

    tick = T + 800;
    EXPECT_EQ(traceOf([] { KVRNAlramController(-1); }), allOff);
    EXPECT_EQ(h_alarm1, OFF);
    EXPECT_EQ(h_alarm2, OFF);
}

// Tones at T, T + 400 and T + 800, each followed by the time-out test in the same pass; 400 < 500,
// so no gap ends the alarm, and it ends 500 ms after the last tone, at T + 1300.
TEST_F(AlarmController, KeyTonesLessThan500MsApartStayOnAndEndAfterTheLast)
{
    for (int digit = 0; digit < 3; digit++) {
        tick = T + 400 * digit;
        EXPECT_EQ(traceOf([] {
                      KVRNAlramController(STATE_PW_INPUT_1);
                      KVRNAlramController(-1);
                  }),
                  "KVRNAlarm alarm1(ENABLE)\n");
        EXPECT_EQ(h_alarm1, ON);
    }
    tick = T + 800 + 499;
    EXPECT_EQ(traceOf([] { KVRNAlramController(-1); }), "");
    tick = T + 800 + 500;
    EXPECT_EQ(traceOf([] { KVRNAlramController(-1); }), allOff);
}

// Channel 1 is 600 ms old when channel 3 starts; because the start restamps before the time-out
// test runs, the test sees 0 ms elapsed and channel 1 survives.
TEST_F(AlarmController, AStartInThePassWhereTheOldAlarmWouldEndKeepsItOn)
{
    traceOf([] { KVRNAlramController(STATE_PW_INPUT_1); });
    tick = T + 600;
    /* The password controller's order within one call: the start, then the closing step. */
    EXPECT_EQ(traceOf([] {
                  KVRNAlramController(STATE_PW_CANCEL);
                  KVRNAlramController(-1);
              }),
              "KVRNAlarm alarm3(ENABLE)\n");
    EXPECT_EQ(h_alarm1, ON);
    EXPECT_EQ(h_alarm3, ON);
    EXPECT_EQ(alarm_tick, T + 600);
}

// A direct call of one channel operation and what it must leave behind, starting from all channels
// on.
struct ChannelCall {
    void (*operation)(int);
    int channel;
    int command;
    const char *line; /* "" when the command is ignored */
    int levelAfter;   /* from a channel that was ON */
};

// Only ENABLE and DISABLE act; every other value, including -1 and 0, writes nothing and leaves
// the level on.
const ChannelCall channelCalls[] = {
    {alarm1, 1, ENABLE, "KVRNAlarm alarm1(ENABLE)\n", ON},
    {alarm2, 2, ENABLE, "KVRNAlarm alarm2(ENABLE)\n", ON},
    {alarm3, 3, ENABLE, "KVRNAlarm alarm3(ENABLE)\n", ON},
    {alarm1, 1, DISABLE, "KVRNAlarm alarm1(DISABLE)\n", OFF},
    {alarm2, 2, DISABLE, "KVRNAlarm alarm2(DISABLE)\n", OFF},
    {alarm3, 3, DISABLE, "KVRNAlarm alarm3(DISABLE)\n", OFF},
    {alarm1, 1, -1, "", ON},
    {alarm2, 2, 0, "", ON},
    {alarm3, 3, STATE_PW_CANCEL, "", ON},
    {alarm1, 1, MY_INPUT_VALUE_STATE_END, "", ON},
    {alarm2, 2, STATE_LOCK_CLOSE, "", ON},
    {alarm3, 3, INT_MIN, "", ON},
};

void PrintTo(const ChannelCall &c, std::ostream *out)
{
    *out << "alarm" << c.channel << "(" << codeText(c.command) << ")";
}

/* Channel operations called directly: repeated commands repeat, other commands are ignored. */
class AlarmChannelOperation : public AlarmController, public testing::WithParamInterface<ChannelCall> {};

// Each command is issued twice, so a second ENABLE or DISABLE must again print, redraw and stamp;
// the operation never checks whether the channel is already on.
TEST_P(AlarmChannelOperation, ActsOnEnableAndDisableOnlyAndNeverLooksAtTheLevel)
{
    const ChannelCall &c = GetParam();
    const bool enable = c.command == ENABLE;
    const bool disable = c.command == DISABLE;
    /* Every channel on, stamped earlier, the entry in a state only a start of channel 2 or 3 changes. */
    h_alarm1 = ON;
    h_alarm2 = ON;
    h_alarm3 = ON;
    alarm_tick = T - 100;
    password_state = STATE_PW_W_2;
    for (int call = 0; call < 2; call++) {
        drawCommand = 0;
        EXPECT_EQ(traceOf([&] { c.operation(c.command); }), c.line) << "call " << call + 1;
        EXPECT_EQ(drawCommand, (enable || disable) ? 1 : 0);
    }
    EXPECT_EQ(channelLevel(c.channel), c.levelAfter);
    for (int other = 1; other <= 3; other++) {
        if (other != c.channel) {
            EXPECT_EQ(channelLevel(other), ON) << "channel " << other;
        }
    }
    // A DISABLE sets the shared stamp to -1 even though the other two channels stay on; an ignored
    // command keeps the earlier stamp T - 100.
    EXPECT_EQ(alarm_tick, enable ? T : disable ? -1 : T - 100);
    // Only an ENABLE of channel 2 or 3 moves the entry to STATE_PW_SET.
    EXPECT_EQ(password_state, enable && c.channel != 1 ? STATE_PW_SET : STATE_PW_W_2);
}

INSTANTIATE_TEST_SUITE_P(Commands, AlarmChannelOperation, testing::ValuesIn(channelCalls));

} // namespace
