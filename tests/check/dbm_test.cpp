/*
 * The difference-bound matrices of the timed search, checked against the
 * sets of whole-number points they stand for: small sets over three clocks
 * are enumerated in a box that holds every point the operations can reach,
 * and each operation's result must be exactly the set the operation means.
 */
#include "../../check/dbm.h"

#include "random_sets.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

const int CLOCKS = 3; /* x1..x3; size 4 with x0 */
const int LOW = -1;
const int HIGH = 14;

using Point = std::vector<int32_t>;
using Points = std::set<Point>;

/* Every whole-number point of the box [LOW, HIGH]^3 in the set. */
Points pointsOf(const Dbm &d)
{
    Points points;
    int32_t p[DBM_MAX_SIZE] = {0};
    for (p[1] = LOW; p[1] <= HIGH; p[1]++) {
        for (p[2] = LOW; p[2] <= HIGH; p[2]++) {
            for (p[3] = LOW; p[3] <= HIGH; p[3]++) {
                if (dbmContains(d, p)) {
                    points.insert({p[1], p[2], p[3]});
                }
            }
        }
    }
    return points;
}

/* A random non-empty set inside [0, 6]^3, canonical. */
Dbm randomZone(Dice &dice)
{
    for (;;) {
        Dbm d = unboundedSet(CLOCKS + 1);
        for (int i = 1; i <= CLOCKS; i++) {
            const int lo = dice.roll(0, 4);
            dbmConstrain(d, 0, i, -lo);
            dbmConstrain(d, i, 0, lo + dice.roll(0, 2));
        }
        for (int k = 0; k < 2; k++) {
            const int i = dice.roll(1, CLOCKS);
            const int j = dice.roll(1, CLOCKS);
            if (i != j) {
                dbmConstrain(d, i, j, dice.roll(-2, 2));
            }
        }
        dbmClose(d);
        if (!dbmEmpty(d)) {
            return d;
        }
    }
}

Dbm fromBounds(std::initializer_list<std::initializer_list<int32_t>> rows)
{
    Dbm d;
    dbmZero(d, static_cast<int>(rows.size()));
    int i = 0;
    for (const auto &row : rows) {
        int j = 0;
        for (int32_t v : row) {
            d.m[i][j++] = v;
        }
        i++;
    }
    return d;
}

const int32_t INF = DBM_INFINITY;

} // namespace

TEST(Dbm, ClosingTightensEveryBoundTheOthersImply)
{
    /* x1 <= 5, x2 - x1 <= 1, x2 >= 0, x1 >= 0: so x2 <= 6 and x1 - x2 >= -1 stays open (x1 - x2 <= 5). */
    Dbm d = fromBounds({{0, 0, 0}, {5, 0, INF}, {INF, 1, 0}});
    dbmClose(d);
    ASSERT_FALSE(dbmEmpty(d));
    EXPECT_EQ(dbmUpper(d, 2), 6);
    EXPECT_EQ(d.m[1][2], 5);
    Dbm again = d;
    dbmClose(again);
    EXPECT_TRUE(dbmEqual(d, again)) << "a canonical matrix is its own closure";
}

TEST(Dbm, ContradictoryBoundsGiveTheEmptySetAndEveryOperationKeepsItEmpty)
{
    struct Case {
        const char *what;
        int i, j;
        int32_t bound;
        bool empty;
    };
    const Case cases[] = {
        {"x1 >= 4 against x1 <= 3", 0, 1, -4, true},
        {"x1 >= 3 against x1 <= 3: one point", 0, 1, -3, false},
        {"x2 - x1 <= -1 against x1 = x2", 2, 1, -1, true},
        {"x2 >= 4 through x1 = x2 and x1 <= 3", 0, 2, -4, true},
    };
    for (const Case &c : cases) {
        Dbm d;
        dbmZero(d, 3);
        for (int i = 0; i < 3; i++) {
            for (int j = 0; j < 3; j++) {
                d.m[i][j] = i == j ? 0 : INF;
            }
        }
        dbmConstrain(d, 1, 0, 3);
        dbmConstrain(d, 1, 2, 0);
        dbmConstrain(d, 2, 1, 0);
        dbmConstrain(d, 0, 1, 0);
        dbmClose(d);
        Dbm incremental = d;
        dbmConstrain(d, c.i, c.j, c.bound);
        dbmClose(d);
        dbmConstrainClose(incremental, c.i, c.j, c.bound);
        EXPECT_EQ(dbmEmpty(d), c.empty) << c.what;
        EXPECT_EQ(dbmEmpty(incremental), c.empty) << c.what << " (incremental)";
        if (c.empty) {
            dbmAdvance(d, 1, 2);
            dbmAssign(d, 1, 0);
            dbmExtrapolate(d, std::vector<int32_t>{0, 5, 5}.data());
            EXPECT_TRUE(dbmEmpty(d)) << c.what;
            EXPECT_TRUE(pointsOf(d).empty());
        }
    }
}

TEST(Dbm, EveryOperationGivesExactlyTheSetItMeans)
{
    Dice dice{12345};
    for (int round = 0; round < 300; round++) {
        const Dbm z = randomZone(dice);
        const Points zp = pointsOf(z);
        ASSERT_FALSE(zp.empty());

        /* Advance by any whole t in [low, high]. */
        const int low = dice.roll(1, 3);
        const int high = low + dice.roll(0, 3);
        Dbm advanced = z;
        dbmAdvance(advanced, low, high);
        Points want;
        for (const Point &p : zp) {
            for (int t = low; t <= high; t++) {
                want.insert({p[0] + t, p[1] + t, p[2] + t});
            }
        }
        ASSERT_EQ(pointsOf(advanced), want) << "advance by " << low << "-" << high << ", round " << round;
        Dbm closed = advanced;
        dbmClose(closed);
        ASSERT_TRUE(dbmEqual(closed, advanced)) << "advancing keeps the matrix canonical";

        /* Before the advance: the points with clock 3 at 0 whose advance by some t lands in the set. */
        Dbm before = advanced;
        dbmSplit(before, 1, dice.roll(2, 8), dice.roll(0, 1) == 1);
        const Points landed = pointsOf(before);
        dbmBeforeAdvance(before, 3);
        want.clear();
        for (const Point &p : pointsOf(z)) {
            for (int t = 0; t <= HIGH; t++) {
                if (p[2] == 0 && landed.count({p[0] + t, p[1] + t, t}) == 1) {
                    want.insert(p);
                }
            }
        }
        Points got;
        for (const Point &p : pointsOf(before)) {
            if (zp.count(p) == 1) {
                got.insert(p);
            }
        }
        ASSERT_EQ(got, want) << "before the advance, round " << round;

        /* Assign a clock (a timer started at 0 or -1). */
        const int clock = dice.roll(1, CLOCKS);
        const int32_t value = dice.roll(-1, 0);
        Dbm assigned = z;
        dbmAssign(assigned, clock, value);
        want.clear();
        for (Point p : zp) {
            p[static_cast<size_t>(clock - 1)] = value;
            want.insert(p);
        }
        ASSERT_EQ(pointsOf(assigned), want) << "assign x" << clock << " := " << value;

        /* A limit test splits the set into two parts that together are the set. */
        const int32_t limit = dice.roll(0, 9);
        Dbm reached = advanced;
        Dbm short_ = advanced;
        dbmSplit(reached, clock, limit, true);
        dbmSplit(short_, clock, limit, false);
        Points inReached = pointsOf(reached);
        Points inShort = pointsOf(short_);
        for (const Point &p : inReached) {
            ASSERT_GE(p[static_cast<size_t>(clock - 1)], limit);
        }
        for (const Point &p : inShort) {
            ASSERT_LT(p[static_cast<size_t>(clock - 1)], limit);
        }
        Points joined = inReached;
        joined.insert(inShort.begin(), inShort.end());
        ASSERT_EQ(joined, pointsOf(advanced)) << "split x" << clock << " >= " << limit;
        ASSERT_EQ(dbmEmpty(reached), inReached.empty());
        ASSERT_EQ(dbmEmpty(short_), inShort.empty());

        /* Inclusion and intersection agree with the point sets. */
        const Dbm other = randomZone(dice);
        const Points op = pointsOf(other);
        bool included = true;
        bool common = false;
        for (const Point &p : zp) {
            included = included && op.count(p) == 1;
            common = common || op.count(p) == 1;
        }
        ASSERT_EQ(dbmIncluded(z, other), included) << "round " << round;
        ASSERT_EQ(dbmIntersects(z, other), common) << "round " << round;
        ASSERT_TRUE(dbmIncluded(short_, advanced));
    }
}

TEST(Dbm, ExtrapolationAddsOnlyPointsThatNoTestUpToTheLimitTellsApart)
{
    /* Clip a clock's value at limit + 1: what a test "x >= c" with c <= limit sees. */
    const int32_t limit[4] = {0, 3, 5, 20};
    auto clip = [&](const Point &p) {
        Point c = p;
        for (size_t i = 0; i < c.size(); i++) {
            c[i] = c[i] > limit[i + 1] ? limit[i + 1] + 1 : c[i];
        }
        return c;
    };
    Dice dice{777};
    for (int round = 0; round < 300; round++) {
        Dbm z = randomZone(dice);
        dbmAdvance(z, dice.roll(1, 4), dice.roll(4, 6));
        const Points before = pointsOf(z);
        Dbm wide = z;
        dbmExtrapolate(wide, limit);
        Dbm closed = wide;
        dbmClose(closed);
        ASSERT_TRUE(dbmEqual(closed, wide)) << "extrapolation leaves a canonical matrix";
        ASSERT_TRUE(dbmIncluded(z, wide));
        std::set<Point> seen;
        for (const Point &p : before) {
            seen.insert(clip(p));
        }
        for (const Point &p : pointsOf(wide)) {
            ASSERT_EQ(seen.count(clip(p)), 1u) << "round " << round << ": an added point no test tells apart";
        }
    }
}

TEST(Dbm, APointIsInTheSetAndTakesTheAskedEnd)
{
    Dice dice{99};
    for (int round = 0; round < 200; round++) {
        const Dbm z = randomZone(dice);
        int32_t lowest[DBM_MAX_SIZE];
        int32_t highest[DBM_MAX_SIZE];
        dbmPoint(z, true, 0, lowest);
        dbmPoint(z, false, 0, highest);
        ASSERT_TRUE(dbmContains(z, lowest));
        ASSERT_TRUE(dbmContains(z, highest));
        EXPECT_EQ(lowest[1], dbmLower(z, 1));
        EXPECT_EQ(highest[1], dbmUpper(z, 1));
    }
    /* An unbounded clock takes its smallest value plus the spare. */
    Dbm open = fromBounds({{0, -7}, {INF, 0}});
    int32_t p[DBM_MAX_SIZE];
    dbmPoint(open, false, 100, p);
    EXPECT_EQ(p[1], 107);
}

TEST(Dbm, JoiningASetWithItsStartAtMinusOneHoldsExactlyBoth)
{
    /* A timer (or two, started together) at 0, joined with the same at -1: the points of both, no others. */
    Dice dice{4242};
    for (int round = 0; round < 200; round++) {
        const Dbm z = randomZone(dice);
        const int first = dice.roll(1, CLOCKS);
        const int second = dice.roll(1, CLOCKS);
        Dbm atZero = z;
        Dbm atMinusOne = z;
        for (int clock : {first, second}) {
            dbmAssign(atZero, clock, 0);
            dbmAssign(atMinusOne, clock, -1);
        }
        Points both = pointsOf(atZero);
        const Points other = pointsOf(atMinusOne);
        both.insert(other.begin(), other.end());
        Dbm joined = atZero;
        dbmJoin(joined, atMinusOne);
        Dbm closed = joined;
        dbmClose(closed);
        ASSERT_TRUE(dbmEqual(closed, joined)) << "the join is canonical";
        ASSERT_EQ(pointsOf(joined), both) << "round " << round;
    }
    /* In general the join may hold more: x1 = 0 joined with x1 = 5 holds 1 to 4 too. */
    Dbm a;
    dbmZero(a, 2);
    Dbm b = a;
    dbmAssign(b, 1, 5);
    dbmJoin(a, b);
    EXPECT_EQ(dbmUpper(a, 1), 5);
    EXPECT_EQ(dbmLower(a, 1), 0);
}
