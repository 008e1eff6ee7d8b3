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
    const uint64_t checked = queueDeliversTypedOrder(keys, 6, 4, 2, failure);
    EXPECT_EQ(failure, "");
    EXPECT_GT(checked, 1000000u);
}

TEST(KeyQueueOrder, TenDigitsInBurstsOfThreeKeepTheirOrder)
{
    int keys[10];
    for (int d = 0; d < 10; d++) {
        keys[d] = KEYCODE_0 + d;
    }
    std::string failure;
    queueDeliversTypedOrder(keys, 10, 3, 2, failure);
    EXPECT_EQ(failure, "");
}

} // namespace
