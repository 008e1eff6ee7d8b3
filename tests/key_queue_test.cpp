/*
 * The key queue: presses reach the program in the order they arrive, one per
 * pass, none lost and none merged, while a key held down (its auto-repeat)
 * is taken about once per pass and leaves at most one press behind.
 */
#include "../platform/key_queue.h"

#include "../src/Defind.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <sstream>
#include <string>

namespace {

/* Keys in a script: the digits as themselves, the arrows as l, d, u, r. */
int codeOf(char name)
{
    switch (name) {
    case 'l':
        return KEYCODE_LEFT;
    case 'd':
        return KEYCODE_DOWN;
    case 'u':
        return KEYCODE_UP;
    case 'r':
        return KEYCODE_RIGHT;
    default:
        return KEYCODE_0 + (name - '0');
    }
}

char nameOf(int code)
{
    const char *const names = "ldur";
    const int arrows[] = {KEYCODE_LEFT, KEYCODE_DOWN, KEYCODE_UP, KEYCODE_RIGHT};
    for (int a = 0; a < 4; a++) {
        if (code == arrows[a]) {
            return names[a];
        }
    }
    return code == 0 ? '.' : static_cast<char>('0' + (code - KEYCODE_0));
}

/*
 * Runs a script against a fresh queue and returns the key of every pass, '.'
 * for a pass without one. Words of the script, in time order:
 *   KEYS@MS   the keys arrive at MS, in this order (one read); a trailing
 *             P or R marks them as known presses or known repeats
 *   |         a pass starts
 */
std::string run(const std::string &script)
{
    KeyQueue queue;
    keyQueueInit(&queue);
    std::string taken;
    std::istringstream words(script);
    std::string word;
    while (words >> word) {
        if (word == "|") {
            taken += nameOf(keyQueueNextPass(&queue));
            continue;
        }
        const size_t at = word.find('@');
        char *end = nullptr;
        const uint32_t ms = static_cast<uint32_t>(strtoul(word.c_str() + at + 1, &end, 10));
        const int arrival = *end == 'P' ? KEY_ARRIVAL_PRESS : *end == 'R' ? KEY_ARRIVAL_REPEAT : KEY_ARRIVAL_UNKNOWN;
        for (size_t k = 0; k < at; k++) {
            keyQueueArrive(&queue, codeOf(word[k]), ms, arrival);
        }
    }
    return taken;
}

std::string passes(int count)
{
    std::string out;
    for (int i = 0; i < count; i++) {
        out += " |";
    }
    return out;
}

TEST(KeyQueue, TakesEveryPressInTheOrderItArrived)
{
    const struct {
        const char *what;
        std::string script;
        std::string taken;
    } cases[] = {
        {"keys typed within one pass, in one read", "4321@0 | | | | |", "4321."},
        {"keys typed within one pass, one read each", "4@0 3@20 2@40 1@60 | | | | |", "4321."},
        {"the same key twice 30 ms apart, both before the pass", "5@0 5@30 | | |", "55."},
        {"the same key twice 30 ms apart, a pass between", "5@0 | 5@30 | |", "55."},
        {"the same key four times 30 ms apart", "5@0 5@30 5@60 5@90 | | | | |", "5555."},
        {"the same key typed by hand, 150 ms apart", "5@0 | 5@150 | 5@300 | 5@450 | |", "5555."},
        {"a paste of twenty digits", "12345678900987654321@0" + passes(21), "12345678900987654321."},
        {"a paste of the same digit after a held run of it", "5@0 | 5@500 | 55555@1000 |" + passes(5), "5555555."},
        {"keys interleaved", "5@0 6@20 5@40 | | | |", "565."},
        {"arrows and digits in one read", "d1l@0 | | | |", "d1l."},
        {"a key the program did not ask about is gone after its pass", "1@0 u@10 | | |", "1u."},
        {"known presses never merge", "5@0P 5@10P 5@20P | | | |", "555."},
        {"a known repeat of a waiting key adds nothing", "5@0P 5@500R 5@533R | |", "5."},
        {"a known repeat of a key taken already comes once more", "5@0P | 5@500R 5@533R 5@566R | |", "55."},
        {"a known repeat merges with its key waiting behind others", "5@0P 6@1P 5@2R | | |", "56."},
        {"no arrivals, no keys", "| | |", "..."},
        {"an auto-repeat run across the count's wrap", "5@4294967000 | 5@204 5@237 5@270 | |", "55."},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(run(c.script), c.taken) << c.what << ": " << c.script;
    }
}

/* A key held down for `holdMs`: the press, the first repeat 500 ms later, then one every 33 ms; passes every 200 ms. */
std::string heldKeyScript(char keyName, uint32_t holdMs, int passesAfter)
{
    std::string script;
    uint32_t nextPass = 100;
    uint32_t nextArrival = 0;
    while (nextArrival <= holdMs || nextPass <= holdMs) {
        if (nextArrival <= holdMs && nextArrival < nextPass) {
            script += std::string(" ") + keyName + "@" + std::to_string(nextArrival);
            nextArrival += nextArrival == 0 ? 500 : 33;
        } else {
            script += " |";
            nextPass += 200;
        }
    }
    return script + passes(passesAfter);
}

TEST(KeyQueue, AKeyHeldDownIsTakenOncePerPassAndLeavesAtMostOnePressBehind)
{
    /* Held 2 s: passes at 100, 300, ... 1900; the press is taken in the first, the repeats from 700 on. */
    const std::string taken = run(heldKeyScript('r', 2000, 4));
    EXPECT_EQ(taken, "r..rrrrrrr"
                     "r...")
        << taken;
}

TEST(KeyQueue, AKeyHeldBehindAPasteLeavesNoBacklog)
{
    /* Twenty digits, then the up arrow held 2 s from the moment of the paste. */
    std::string script = "12345678901234567890@0";
    script += heldKeyScript('u', 2000, 14);
    const std::string taken = run(script);
    EXPECT_EQ(taken.substr(0, 20), "12345678901234567890");
    /* Its passes went to the digits: the press and one repeat are left, then nothing. */
    EXPECT_EQ(taken.substr(20), "uu..") << taken;
}

TEST(KeyQueue, BeyondItsCapacityTheOldestWaitingPressesAreDropped)
{
    std::string burst;
    for (int i = 0; i < KEY_QUEUE_CAPACITY + 6; i++) {
        burst += static_cast<char>('0' + i % 10);
    }
    const std::string taken = run(burst + "@0" + passes(KEY_QUEUE_CAPACITY + 1));
    EXPECT_EQ(taken, burst.substr(6) + ".");
}

TEST(KeyQueue, OnlyThePassKeyAnswersPressedAndItAnswersEveryTimeItIsAsked)
{
    KeyQueue queue;
    keyQueueInit(&queue);
    keyQueueArrive(&queue, KEYCODE_0 + 7, 0, KEY_ARRIVAL_UNKNOWN);
    keyQueueArrive(&queue, KEYCODE_DOWN, 0, KEY_ARRIVAL_UNKNOWN);
    EXPECT_EQ(keyQueuePressed(&queue, KEYCODE_0 + 7), 0) << "before its pass";
    EXPECT_EQ(keyQueueNextPass(&queue), KEYCODE_0 + 7);
    EXPECT_EQ(keyQueueWaiting(&queue), 1);
    EXPECT_NE(keyQueuePressed(&queue, KEYCODE_0 + 7), 0);
    EXPECT_NE(keyQueuePressed(&queue, KEYCODE_0 + 7), 0) << "asked twice in its pass";
    EXPECT_EQ(keyQueuePressed(&queue, KEYCODE_DOWN), 0) << "waiting for the next pass";
    EXPECT_EQ(keyQueuePressed(&queue, 0), 0);
}

TEST(KeyQueue, KeyCodesOutsideOneTo255AreIgnored)
{
    KeyQueue queue;
    keyQueueInit(&queue);
    for (const int code : {0, -1, 256, 100000}) {
        keyQueueArrive(&queue, code, 0, KEY_ARRIVAL_PRESS);
    }
    EXPECT_EQ(keyQueueWaiting(&queue), 0);
    EXPECT_EQ(keyQueueNextPass(&queue), 0);
}

} // namespace
