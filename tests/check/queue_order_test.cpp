/*
 * The shared key queue, as it is, delivers every burst of presses in the
 * order typed, one per pass.
 */
#include "../../check/queue_order.h"

#include "../../src/Defind.h"

#include <gtest/gtest.h>

namespace {

TEST(KeyQueueOrder, EveryBurstOfTwoDigitsAndTheArrowsIsDeliveredInTypedOrder)
{
    const int keys[] = {KEYCODE_0, KEYCODE_0 + 1, KEYCODE_LEFT, KEYCODE_DOWN, KEYCODE_UP, KEYCODE_RIGHT};
    std::string failure;
    /* Every sequence, none taken as a renaming of another. */
    const uint64_t checked = queueDeliversTypedOrder(keys, 6, 0, 4, 2, failure);
    EXPECT_EQ(failure, "");
    EXPECT_GT(checked, 1000000u);
}

TEST(KeyQueueOrder, EveryPatternOfEightArrivalsOfTenDigitsKeepsItsOrder)
{
    int keys[10];
    for (int d = 0; d < 10; d++) {
        keys[d] = KEYCODE_0 + d;
    }
    std::string failure;
    /* Eight arrivals at most, of ten digits alike: every pattern of equal and different keys is run. */
    const uint64_t checked = queueDeliversTypedOrder(keys, 10, 10, 4, 2, failure);
    EXPECT_EQ(failure, "");
    EXPECT_GT(checked, 0u);
}

TEST(KeyQueueOrder, OneSequenceOfEachRenamingOfTheDigitKeysIsRun)
{
    const int keys[] = {KEYCODE_0, KEYCODE_0 + 1};
    std::string failure;
    /* Up to two arrivals before one pass: none, 0, 1, 00, 01, 10, 11; of their renamings none, 0, 00, 01. */
    const uint64_t every = queueDeliversTypedOrder(keys, 2, 0, 2, 1, failure);
    const uint64_t classes = queueDeliversTypedOrder(keys, 2, 2, 2, 1, failure);
    /* Each as presses and as a terminal's bytes. */
    EXPECT_EQ(every, 2u * 7u);
    EXPECT_EQ(classes, 2u * 4u);
}

} // namespace
