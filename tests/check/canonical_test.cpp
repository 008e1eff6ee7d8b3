/*
 * The canonical form of a state's digit values: every renaming of a state
 * has the state's form, states of two classes never share one, and the
 * digit keys a search presses from a state leave out only keys that a swap
 * fixing the state makes of one pressed.
 */
#include "../../check/canonical.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace {

/* A password (-1 unset) and the digit keys whose levels are up, packed as the search stores a state. */
struct DigitState {
    std::array<int, 4> password;
    std::vector<int> levelsUp;
};

class CanonicalFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char *error = nullptr;
        ASSERT_TRUE(stateLayoutBuild(error)) << error;
        layout = registryDigitLayout();
        ASSERT_EQ(layout.values.size(), 4u);
        ASSERT_EQ(layout.sets.size(), 1u);
    }

    static PackedState pack(const DigitState &digits)
    {
        SharedSnapshot values{};
        for (int v = 0; v < SHARED_VARIABLE_COUNT; v++) {
            values.values[v] = sharedVariable(v).kind == SHARED_STAMP ? -1 : 0;
        }
        for (int i = 0; i < 4; i++) {
            values.values[sharedVariableFind(("password[" + std::to_string(i) + "]").c_str())] = digits.password[i];
        }
        for (const int d : digits.levelsUp) {
            values.values[sharedVariableFind(("num_" + std::to_string(d)).c_str())] = 1;
        }
        PackedState packed{};
        EXPECT_EQ(statePack(values, 0, packed), -1);
        return packed;
    }

    static DigitState renamed(const DigitState &digits, const std::array<int, DIGIT_VALUES> &to)
    {
        DigitState out = digits;
        for (int &p : out.password) {
            p = p < 0 ? p : to[static_cast<size_t>(p)];
        }
        for (int &d : out.levelsUp) {
            d = to[static_cast<size_t>(d)];
        }
        return out;
    }

    DigitLayout layout;
};

std::vector<DigitState> states()
{
    return {{{-1, -1, -1, -1}, {}},     {{7, -1, -1, -1}, {}},    {{3, 3, 3, 3}, {}},  {{0, 1, 0, 1}, {}},
            {{4, 2, 9, 6}, {}},         {{5, 5, 8, -1}, {2}},     {{1, 2, 3, 4}, {1}}, {{6, 6, 6, 6}, {0, 9}},
            {{-1, -1, -1, -1}, {4, 8}}, {{9, 0, 0, 9}, {0, 3, 7}}};
}

TEST_F(CanonicalFormTest, EveryRenamingOfAStateHasTheStatesForm)
{
    for (const DigitState &state : states()) {
        const PackedState form = canonicalForm(pack(state), layout);
        EXPECT_TRUE(canonicalForm(form, layout) == form) << "the form is its own form";
        std::array<int, DIGIT_VALUES> to{};
        for (int d = 0; d < DIGIT_VALUES; d++) {
            to[static_cast<size_t>(d)] = d;
        }
        /* Every renaming of the values 0 to 5, then the renamings d -> (a * d + b) mod 10 of all ten. */
        do {
            EXPECT_TRUE(canonicalForm(pack(renamed(state, to)), layout) == form);
        } while (std::next_permutation(to.begin(), to.begin() + 6));
        for (const int a : {1, 3, 7, 9}) {
            for (int b = 0; b < DIGIT_VALUES; b++) {
                for (int d = 0; d < DIGIT_VALUES; d++) {
                    to[static_cast<size_t>(d)] = (a * d + b) % DIGIT_VALUES;
                }
                EXPECT_TRUE(canonicalForm(pack(renamed(state, to)), layout) == form);
            }
        }
    }
}

TEST_F(CanonicalFormTest, TheFormIsARenamingOfTheState)
{
    for (const DigitState &state : states()) {
        const PackedState packed = pack(state);
        const DigitRenaming renaming = canonicalRenaming(packed, layout);
        std::array<int, DIGIT_VALUES> to{};
        std::copy(renaming.to, renaming.to + DIGIT_VALUES, to.begin());
        std::array<int, DIGIT_VALUES> sorted = to;
        std::sort(sorted.begin(), sorted.end());
        for (int d = 0; d < DIGIT_VALUES; d++) {
            ASSERT_EQ(sorted[static_cast<size_t>(d)], d) << "a permutation";
        }
        EXPECT_TRUE(renameDigits(packed, layout, renaming) == pack(renamed(state, to)));
    }
}

TEST_F(CanonicalFormTest, StatesOfTwoClassesNeverShareAForm)
{
    /* Pairs alike but for a pattern of equal digits, an unset place, or whose key's level is up. */
    const std::vector<std::pair<DigitState, DigitState>> apart = {
        {{{0, 0, 1, 1}, {}}, {{0, 1, 0, 1}, {}}},          {{{0, 1, 2, 3}, {}}, {{0, 1, 2, 0}, {}}},
        {{{5, -1, -1, -1}, {}}, {{-1, 5, -1, -1}, {}}},    {{{2, 2, 2, 2}, {2}}, {{2, 2, 2, 2}, {3}}},
        {{{2, 2, 2, 2}, {3}}, {{2, 2, 2, 2}, {3, 4}}},     {{{1, 2, -1, -1}, {1}}, {{1, 2, -1, -1}, {2}}},
        {{{-1, -1, -1, -1}, {}}, {{-1, -1, -1, -1}, {0}}},
    };
    for (const auto &pair : apart) {
        EXPECT_FALSE(canonicalForm(pack(pair.first), layout) == canonicalForm(pack(pair.second), layout));
    }
    const std::vector<DigitState> table = states();
    for (size_t i = 0; i < table.size(); i++) {
        for (size_t j = i + 1; j < table.size(); j++) {
            EXPECT_FALSE(canonicalForm(pack(table[i]), layout) == canonicalForm(pack(table[j]), layout))
                << "states " << i << " and " << j;
        }
    }
}

TEST_F(CanonicalFormTest, ASearchPressesEachHeldDigitAndOneOfEachKindOfTheOthers)
{
    struct Case {
        DigitState state;
        int digits;
        uint32_t pressed;
    };
    const std::vector<Case> cases = {
        {{{-1, -1, -1, -1}, {}}, 10, 0x001},       /* nothing held: one digit stands for all */
        {{{0, 1, -1, -1}, {}}, 10, 0x007},         /* the two held and one other */
        {{{4, 2, 9, 6}, {}}, 10, 0x255},           /* 2, 4, 6, 9 and the smallest other, 0 */
        {{{0, 1, -1, -1}, {}}, 2, 0x003},          /* no digit left beside the held ones */
        {{{0, 0, 0, 0}, {5}}, 10, 0x023},          /* 0 held; 1 for those down; 5, whose level is up */
        {{{0, 0, 0, 0}, {5, 7}}, 10, 0x023},       /* 5 and 7 alike */
        {{{-1, -1, -1, -1}, {0, 1, 2}}, 3, 0x001}, /* all alike among the three searched */
    };
    for (const Case &c : cases) {
        EXPECT_EQ(digitKeysToPress(pack(c.state), layout, c.digits), c.pressed);
    }
}

} // namespace
