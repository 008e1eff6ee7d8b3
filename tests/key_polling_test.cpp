/*
 * Key polling: getInput turns the keyboard into exactly one input code per
 * call, the first key found pressed in the order digits 0 to 9, left, down,
 * up, right, and leaves every later key unqueried.
 */
#include "../tables/keys.h"
#include "system_test_support.h"

#include <ostream>
#include <vector>

namespace {

using KeyPolling = FreshSystem;

// All fourteen keys are tapped at once, so the calls must come out one per call in polling order.
// That works only because a key that getInput does not query keeps its tap for the next call.
TEST_F(KeyPolling, EachCallReportsOnlyTheFirstMarkedKeyAndLeavesTheLaterMarksForLaterCalls)
{
    /* Every key marked, none held: a key that is not queried keeps its mark, so
       each call must consume exactly one mark, in polling order. */
    keyboard("tap 0 1 2 3 4 5 6 7 8 9 left down up right");
    std::vector<int> codes;
    // Fifteen calls are made: one for each of the fourteen marks, and one more after every mark is
    // used up.
    for (int call = 0; call < 15; call++) {
        codes.push_back(getInput());
        // Puts the digit, key and lock-button levels back at rest between calls, so each call
        // starts from released inputs.
        resetButton();
    }
    // The four arrows map, in polling order, to the key sensor, cover close, lock button and door
    // close codes.
    const std::vector<int> expected = {INPUT_0,
                                       INPUT_1,
                                       INPUT_2,
                                       INPUT_3,
                                       INPUT_4,
                                       INPUT_5,
                                       INPUT_6,
                                       INPUT_7,
                                       INPUT_8,
                                       INPUT_9,
                                       INPUT_KEY_SENSOR,
                                       INPUT_COVER_SENSOR_CLOSE,
                                       INPUT_LOCK_BUTTON,
                                       INPUT_DOOR_SENSOR_CLOSE,
                                       INPUT_DOOR_SENSOR_CLOSE};
    // The fifteenth call finds no mark left. The right arrow of call fourteen had moved the door
    // to closed, so that call reports the door's own closed code.
    EXPECT_EQ(codes, expected);
}

TEST_F(KeyPolling, AKeyAfterTheReportedOneIsNotQueriedAndKeepsItsMark)
{
    keyboard("tap 3 right");
    EXPECT_EQ(getInput(), INPUT_3);
    // A nonzero answer means the right arrow's tap is still pending. That can only hold if
    // getInput stopped at the 3 and never queried the arrow.
    EXPECT_NE(platformKeyPressed(KEYCODE_RIGHT), 0) << "the right arrow was queried after the 3";
}

TEST_F(KeyPolling, TheKeyTableIsInTheOrderTheSystemPollsTheKeys)
{
    /* Every key marked: each call must take the key of the next row of the table, and no later one. */
    std::string all = "tap";
    // Builds one tap line that names every row of the table, so every key is marked before the
    // first call.
    for (const KeyFact &fact : KEY_TABLE) {
        all += std::string(" ") + fact.name;
    }
    keyboard(all);
    // Call number row must consume exactly the mark of that row. If the table order differed from
    // the polling order, the row checked would still be marked.
    for (int row = 0; row < SCENARIO_KEY_COUNT; row++) {
        getInput();
        resetButton();
        EXPECT_EQ(platformKeyPressed(KEY_TABLE[row].code), 0)
            << "row " << row << " (" << KEY_TABLE[row].name << ") was not the key taken by call " << row;
    }
}

// A set of keys held at once, given as space-separated names, and the input code that the first of
// them in polling order produces.
struct HeldTogether {
    const char *keys;
    int code;
};

void PrintTo(const HeldTogether &held, std::ostream *out)
{
    *out << held.keys;
}

class KeysHeldTogether : public FreshSystem, public testing::WithParamInterface<HeldTogether> {};

TEST_P(KeysHeldTogether, TheFirstKeyInPollingOrderWins)
{
    // Press, unlike tap, keeps the keys held through the call.
    keyboard(std::string("press ") + GetParam().keys);
    EXPECT_EQ(getInput(), GetParam().code);
}

// Any digit beats every arrow, and the lower digit wins whatever its place in the string. Among
// arrows, left beats down, down beats up and up beats right.
INSTANTIATE_TEST_SUITE_P(Pairs, KeysHeldTogether,
                         testing::Values(HeldTogether{"5 2", INPUT_2}, HeldTogether{"9 0", INPUT_0},
                                         HeldTogether{"7 left", INPUT_7}, HeldTogether{"9 down", INPUT_9},
                                         HeldTogether{"0 up", INPUT_0}, HeldTogether{"4 right", INPUT_4},
                                         HeldTogether{"right up down left", INPUT_KEY_SENSOR},
                                         HeldTogether{"right up down", INPUT_COVER_SENSOR_CLOSE},
                                         HeldTogether{"right up", INPUT_LOCK_BUTTON}));

TEST_F(KeyPolling, ADigitReportedSetsOnlyItsOwnLevelToClicked)
{
    keyboard("press 6");
    EXPECT_EQ(getInput(), INPUT_6);
    const int *const levels[10] = {&num_0, &num_1, &num_2, &num_3, &num_4, &num_5, &num_6, &num_7, &num_8, &num_9};
    for (int digit = 0; digit < 10; digit++) {
        // Only digit 6 was reported, so only num_6 may read CLICKED.
        EXPECT_EQ(*levels[digit], digit == 6 ? CLICKED : UNCLICKED) << "num_" << digit;
    }
}

TEST_F(KeyPolling, WithTheCoverClosedDigitsAreNotQueriedAndTheArrowsStillWork)
{
    // With the cover closed no digit is queried, so the call falls back to the door's code, and
    // the fresh door is open.
    cover = CLOSED;
    keyboard("tap 5");
    EXPECT_EQ(getInput(), INPUT_DOOR_SENSOR_OPEN);
    EXPECT_EQ(num_5, UNCLICKED);

    /* The unqueried digit kept its mark: the first call with the cover open reports it. */
    cover = OPENED;
    // Reopening the cover lets the next call query the 5, whose tap was still waiting.
    EXPECT_EQ(getInput(), INPUT_5);

    cover = CLOSED;
    // Even with the 1 held, the closed cover skips it, so the left arrow is the first key found.
    keyboard("press 1 left");
    EXPECT_EQ(getInput(), INPUT_KEY_SENSOR);
    EXPECT_EQ(num_1, UNCLICKED);
}

TEST_F(KeyPolling, AHeldKeyIsReportedAgainOnEveryCall)
{
    // A held key is found again after resetButton releases its level. The key sensor and lock
    // button levels are likewise set again on each call.
    keyboard("press 4");
    for (int call = 0; call < 3; call++) {
        EXPECT_EQ(getInput(), INPUT_4);
        resetButton();
    }
    keyboard("press left");
    for (int call = 0; call < 3; call++) {
        EXPECT_EQ(getInput(), INPUT_KEY_SENSOR);
        EXPECT_EQ(key, SENSED);
        resetButton();
    }
    keyboard("press up");
    for (int call = 0; call < 3; call++) {
        EXPECT_EQ(getInput(), INPUT_LOCK_BUTTON);
        EXPECT_EQ(lockButton, CLICKED);
        resetButton();
    }
}

TEST_F(KeyPolling, TheDownArrowHeldThreeCallsClosesOpensAndClosesTheCoverAndEachCloseTurnsTheBacklightOff)
{
    keyboard("press down");
    const int expectedCodes[3] = {INPUT_COVER_SENSOR_CLOSE, INPUT_COVER_SENSOR_OPEN, INPUT_COVER_SENSOR_CLOSE};
    const int expectedCover[3] = {CLOSED, OPENED, CLOSED};
    const int expectedBacklight[3] = {OFF, ON, OFF};
    for (int call = 0; call < 3; call++) {
        // The backlight is set on and the redraw flag cleared before each call, so a turn-off and
        // its redraw request show up on that call alone.
        backlight = ON;
        drawCommand = 0;
        EXPECT_EQ(getInput(), expectedCodes[call]) << "call " << call;
        EXPECT_EQ(cover, expectedCover[call]) << "call " << call;
        EXPECT_EQ(backlight, expectedBacklight[call]) << "call " << call;
        /* Only the backlight setter requests a redraw: opening changes no output. */
        EXPECT_EQ(drawCommand, call == 1 ? 0 : 1) << "call " << call;
    }
}

TEST_F(KeyPolling, ClosingTheCoverLeavesTheBacklightTimerAlone)
{
    // Any stamp will do here; it must come through the cover close unchanged.
    backlight_tick = 1234;
    keyboard("tap down");
    EXPECT_EQ(getInput(), INPUT_COVER_SENSOR_CLOSE);
    EXPECT_EQ(backlight, OFF);
    EXPECT_EQ(backlight_tick, 1234);
}

TEST_F(KeyPolling, TheRightArrowMovesTheDoorWhileTheLockIsOpenAndRequestsTheRedraw)
{
    // While the lock is open, each call with the right arrow held toggles the door and requests a
    // redraw: first open to closed, then back.
    keyboard("press right");
    drawCommand = 0;
    EXPECT_EQ(getInput(), INPUT_DOOR_SENSOR_CLOSE);
    EXPECT_EQ(door, CLOSED);
    EXPECT_EQ(drawCommand, 1);

    drawCommand = 0;
    EXPECT_EQ(getInput(), INPUT_DOOR_SENSOR_OPEN);
    EXPECT_EQ(door, OPENED);
    EXPECT_EQ(drawCommand, 1);
}

TEST_F(KeyPolling, WhileTheLockIsClosedTheRightArrowGivesTheAskedChangeButTheDoorStaysAndNoRedrawIsRequested)
{
    // With the lock closed, the right arrow reports the code for the opposite of the door's level,
    // but the door stays as it is.
    lock_state = STATE_LOCK_CLOSE;
    door = CLOSED;
    drawCommand = 0;
    keyboard("press right");
    EXPECT_EQ(getInput(), INPUT_DOOR_SENSOR_OPEN);
    EXPECT_EQ(door, CLOSED);
    EXPECT_EQ(drawCommand, 0);

    // An empty script holds no key, so the call reports the door's own code, which is still
    // closed.
    keyboard("");
    EXPECT_EQ(getInput(), INPUT_DOOR_SENSOR_CLOSE);

    door = OPENED;
    keyboard("tap right");
    EXPECT_EQ(getInput(), INPUT_DOOR_SENSOR_CLOSE);
    EXPECT_EQ(door, OPENED);
    EXPECT_EQ(drawCommand, 0);
}

TEST_F(KeyPolling, WithNoKeyPressedTheResultIsTheDoorsOwnCodeAndNothingChanges)
{
    // With no key held, the call returns the code for either door level and leaves every level and
    // the redraw flag as they were set up.
    for (const int level : {OPENED, CLOSED}) {
        door = level;
        drawCommand = 0;
        EXPECT_EQ(getInput(), level == OPENED ? INPUT_DOOR_SENSOR_OPEN : INPUT_DOOR_SENSOR_CLOSE);
        EXPECT_EQ(door, level);
        EXPECT_EQ(cover, OPENED);
        EXPECT_EQ(key, UNSENSED);
        EXPECT_EQ(lockButton, UNCLICKED);
        EXPECT_EQ(backlight, ON);
        EXPECT_EQ(drawCommand, 0);
    }
}

TEST_F(KeyPolling, APressThatEndedBeforeTheQueryIsReportedOnce)
{
    // The key is pressed and released before the first query, yet the press still counts once.
    keyboard("press 8\nrelease 8");
    EXPECT_EQ(getInput(), INPUT_8);
    EXPECT_EQ(getInput(), INPUT_DOOR_SENSOR_OPEN);
}

} // namespace
