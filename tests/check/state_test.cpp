/*
 * The checker's packed state stores every shared variable of the registry:
 * each one, at every value its kind allows, comes back unchanged, and the
 * fields of two variables never share a bit.
 */
#include "../../check/state.h"

#include "../../src/Defind.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Every test starts from a built layout: SetUp stops the test if stateLayoutBuild fails, printing
// the text it left in error.
class PackedStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char *error = nullptr;
        // Pack, unpack and the field queries all depend on this layout, so it must be built before
        // any of them is called.
        ASSERT_TRUE(stateLayoutBuild(error)) << error;
    }
};

/* Values a variable of each kind holds in the running system, the extremes among them. */
std::vector<int> valuesOfKind(int kind, uint32_t count)
{
    // The first value of each list is the background value that every other variable takes while
    // one variable is varied. A kind not listed gets an empty list, which the first test reports
    // by the variable's name.
    switch (kind) {
    case SHARED_COUNT:
        // A count variable holds only the count of the pass, so its one value is the count given
        // to statePack.
        return {static_cast<int>(count)};
    case SHARED_FLAG:
    case SHARED_LEVEL:
        return {0, 1};
    case SHARED_CODE:
        return {0, STATE_PW_UNSET, STATE_PW_SET_3, STATE_LOCK_OPEN, STATE_LOCK_CLOSE, MY_INPUT_VALUE_STATE_END};
    case SHARED_DIGIT:
        // Both ends of 0 to 9, a middle digit, and -1 as well.
        return {-1, 0, 5, 9};
    // The arithmetic is unsigned before the cast. With count 0, count - 2999 wraps to 4294964297,
    // which becomes -2999 as an int, so the stamps sit on both sides of the 2^32 wrap.
    case SHARED_STAMP:
        /* idle, started this pass, the longest limit ago, and the mended start (count -1, stamp 0) */
        return {-1, static_cast<int>(count), static_cast<int>(count - 2999), static_cast<int>(count - 3000)};
    default:
        return {};
    }
}

TEST_F(PackedStateTest, EveryRegistryVariableComesBackAtEveryValueOfItsKind)
{
    // The counts are 0, a middle value, 2^32 - 1 (the last before the wrap), and 2^31, whose bit
    // pattern is negative as an int.
    for (uint32_t count : {0u, 123456u, 4294967295u, 2147483648u}) {
        for (int v = 0; v < SHARED_VARIABLE_COUNT; v++) {
            const std::vector<int> values = valuesOfKind(sharedVariable(v).kind, count);
            ASSERT_FALSE(values.empty()) << sharedVariable(v).name << " has a kind the packing does not know";
            for (int value : values) {
                SharedSnapshot in{};
                for (int w = 0; w < SHARED_VARIABLE_COUNT; w++) {
                    in.values[w] = valuesOfKind(sharedVariable(w).kind, count)[0];
                }
                in.values[v] = value;
                PackedState packed{};
                // statePack returns -1 when every value fits its field, or else the index of a
                // variable that does not fit, as the last test checks.
                ASSERT_EQ(statePack(in, count, packed), -1) << sharedVariable(v).name << " = " << value;
                SharedSnapshot out{};
                // Unpacking with the same count must restore every variable: the count itself, and
                // stamps that are stored relative to it.
                stateUnpack(packed, count, out);
                for (int w = 0; w < SHARED_VARIABLE_COUNT; w++) {
                    EXPECT_EQ(out.values[w], in.values[w])
                        << sharedVariable(w).name << " after packing " << sharedVariable(v).name << " = " << value;
                }
            }
        }
    }
}

TEST_F(PackedStateTest, EveryVariableButTheCountHasBitsOfItsOwn)
{
    // owner[bit] holds the variable that claimed the bit, or -1 while no variable has claimed it.
    std::vector<int> owner(STATE_BITS, -1);
    for (int v = 0; v < SHARED_VARIABLE_COUNT; v++) {
        if (sharedVariable(v).kind == SHARED_COUNT) {
            // The count has no field: unpacking takes it from the count passed in, so it never
            // reaches the packed bits.
            EXPECT_EQ(stateFieldWidth(v), 0) << sharedVariable(v).name;
            continue;
        }
        EXPECT_GT(stateFieldWidth(v), 0) << sharedVariable(v).name;
        for (int bit = stateFieldOffset(v); bit < stateFieldOffset(v) + stateFieldWidth(v); bit++) {
            ASSERT_LT(bit, stateRegistryBits());
            EXPECT_EQ(owner[static_cast<size_t>(bit)], -1)
                << sharedVariable(v).name << " shares bit " << bit << " with another variable";
            owner[static_cast<size_t>(bit)] = v;
        }
    }
}

// Stamps are packed relative to the count, so two states whose stamps have the same age pack to
// equal bits.
TEST_F(PackedStateTest, StatesThatDifferOnlyInTheCountPackAlike)
{
    const int stamp = sharedVariableFind("door_tick");
    const int now = sharedVariableFind("tick");
    ASSERT_GE(stamp, 0);
    ASSERT_GE(now, 0);
    SharedSnapshot early{};
    SharedSnapshot late{};
    for (int v = 0; v < SHARED_VARIABLE_COUNT; v++) {
        early.values[v] = late.values[v] = valuesOfKind(sharedVariable(v).kind, 0)[0];
    }
    // early: tick 1000, door_tick 400, so the age is 1000 - 400 = 600.
    early.values[now] = 1000;
    early.values[stamp] = 400;
    late.values[now] = 5; /* across the wrap: the stamp is 600 ms old in both */
    // late: tick 5 after the wrap, door_tick -595, so the age is 5 - (-595) = 600 again.
    late.values[stamp] = -595;
    PackedState a{};
    PackedState b{};
    ASSERT_EQ(statePack(early, 1000, a), -1);
    ASSERT_EQ(statePack(late, 5, b), -1);
    // Equal packed states show that neither the count nor the absolute stamp is stored, only the
    // 600 ms age.
    EXPECT_TRUE(a == b);
}

TEST_F(PackedStateTest, AValueItsKindCannotHoldIsReportedNotDropped)
{
    const int lockIndex = sharedVariableFind("lock");
    const int digit = sharedVariableFind("password[2]");
    ASSERT_GE(lockIndex, 0);
    ASSERT_GE(digit, 0);
    struct Case {
        int variable;
        int value;
    };
    // The lock takes 2 and -1, and the digit takes 10 and -2. Each lies just outside what its kind
    // holds, so truncating to the field width would turn it into a valid value without any report.
    for (const Case &c : {Case{lockIndex, 2}, Case{lockIndex, -1}, Case{digit, 10}, Case{digit, -2}}) {
        SharedSnapshot in{};
        for (int v = 0; v < SHARED_VARIABLE_COUNT; v++) {
            in.values[v] = valuesOfKind(sharedVariable(v).kind, 0)[0];
        }
        in.values[c.variable] = c.value;
        PackedState packed{};
        // Only one variable is out of range in each case, so the index returned must be exactly
        // that variable.
        EXPECT_EQ(statePack(in, 0, packed), c.variable) << sharedVariable(c.variable).name << " = " << c.value;
    }
}

} // namespace
