/*
 * The stores of the timed searches: a set inside a stored set of the same
 * lock state (or pair) adds nothing, a stored set inside a new one is
 * covered, and nothing is lost: the points of the sets not covered are
 * always every point ever added. Random small sets over the five clocks,
 * their points enumerated in a box that holds them all.
 */
#include "../../check/pair_store.h"
#include "../../check/zones.h"

#include "random_sets.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

const int HIGH = 3; /* every clock of a random set within [0, HIGH] */

using Point = std::vector<int32_t>;
using Points = std::set<Point>;

Points pointsOf(const Dbm &d)
{
    Points points;
    int32_t p[ZONE_SIZE] = {0};
    for (int code = 0; code < 4 * 4 * 4 * 4 * 4; code++) {
        int rest = code;
        for (int i = 1; i < ZONE_SIZE; i++) {
            p[i] = rest % (HIGH + 1);
            rest /= HIGH + 1;
        }
        if (dbmContains(d, p)) {
            points.insert(Point(p + 1, p + ZONE_SIZE));
        }
    }
    return points;
}

/* A random non-empty canonical set: a box, sometimes a point, with a difference bound now and then. */
Dbm randomSet(Dice &dice)
{
    for (;;) {
        Dbm d = unboundedSet(ZONE_SIZE);
        const bool point = dice.roll(0, 2) == 0;
        for (int i = 1; i < ZONE_SIZE; i++) {
            const int lo = dice.roll(0, HIGH);
            dbmConstrain(d, 0, i, -lo);
            dbmConstrain(d, i, 0, point ? lo : dice.roll(lo, HIGH));
        }
        if (dice.roll(0, 1) == 0) {
            const int i = dice.roll(1, ZONE_SIZE - 1);
            const int j = dice.roll(1, ZONE_SIZE - 1);
            if (i != j) {
                dbmConstrain(d, i, j, dice.roll(-1, 1));
            }
        }
        dbmClose(d);
        if (!dbmEmpty(d)) {
            return d;
        }
    }
}

PackedState lockState(uint64_t n)
{
    PackedState q{};
    q.word[0] = n;
    return q;
}

TEST(TimedStores, TheSearchStoreLosesNoPointAndKeepsNoSetInsideAnother)
{
    for (uint32_t seed = 1; seed <= 40; seed++) {
        Dice dice{seed};
        ZoneStore store;
        zoneStoreClear(store);
        Points added[2];
        for (int k = 0; k < 30; k++) {
            const int which = dice.roll(0, 1);
            const Dbm set = randomSet(dice);
            bool isNew = false;
            const uint32_t holder = zoneStoreInsert(store, lockState(which), set, NO_NODE, 0, 0, isNew);
            const Points points = pointsOf(set);
            added[which].insert(points.begin(), points.end());
            /* The state returned holds the set, whether new or not. */
            Dbm held;
            zoneStoreSet(store, holder, held);
            ASSERT_TRUE(dbmIncluded(set, held)) << "seed " << seed << " insert " << k;
            ASSERT_EQ(store.nodes[holder].covered, 0);
            for (int l = 0; l < 2; l++) {
                Points live;
                std::vector<Dbm> sets;
                for (uint32_t n = 0; n < store.nodes.size(); n++) {
                    if (store.nodes[n].q == lockState(l) && store.nodes[n].covered == 0) {
                        Dbm d;
                        zoneStoreSet(store, n, d);
                        const Points p = pointsOf(d);
                        live.insert(p.begin(), p.end());
                        sets.push_back(d);
                    }
                }
                ASSERT_EQ(live, added[l]) << "seed " << seed << " insert " << k << " lock state " << l;
                for (size_t a = 0; a < sets.size(); a++) {
                    for (size_t b = 0; b < sets.size(); b++) {
                        ASSERT_TRUE(a == b || !dbmIncluded(sets[a], sets[b])) << "seed " << seed;
                    }
                }
            }
        }
        EXPECT_LE(store.lockStates, 2u);
    }
}

/*
 * A lock state with more sets than are compared for inclusion (lists of
 * single spacings give thousands of single points): a set equal to a
 * stored one is found again, held by a state not covered, without a new
 * state.
 */
TEST(TimedStores, PastTheSetsComparedALockStateLosesNoPointAndFindsEqualSetsAgain)
{
    ZoneStore store;
    zoneStoreClear(store);
    const auto pointSet = [](int32_t a, int32_t b, int32_t c) {
        Dbm d = unboundedSet(ZONE_SIZE);
        const int32_t at[ZONE_SIZE] = {0, a, b, c, 0, 0};
        for (int i = 1; i < ZONE_SIZE; i++) {
            dbmConstrain(d, 0, i, -at[i]);
            dbmConstrain(d, i, 0, at[i]);
        }
        dbmClose(d);
        return d;
    };
    std::vector<Dbm> added;
    for (int32_t a = 0; a < 12; a++) {
        for (int32_t b = 0; b < 12; b++) {
            for (int32_t c = 0; c < 6; c++) {
                added.push_back(pointSet(a * 10, b * 10, c * 10));
            }
        }
    }
    ASSERT_GT(added.size(), 512u);
    for (const Dbm &set : added) {
        bool isNew = false;
        zoneStoreInsert(store, lockState(1), set, NO_NODE, 0, 0, isNew);
        ASSERT_TRUE(isNew);
    }
    for (const Dbm &set : added) {
        bool isNew = true;
        const uint32_t holder = zoneStoreInsert(store, lockState(1), set, NO_NODE, 0, 0, isNew);
        EXPECT_FALSE(isNew);
        Dbm held;
        zoneStoreSet(store, holder, held);
        EXPECT_TRUE(dbmIncluded(set, held));
        EXPECT_EQ(store.nodes[holder].covered, 0);
    }
    EXPECT_EQ(store.nodes.size(), added.size());
}

/* The pair store decides by the inclusions of its sets worked out once, or, past its limit, by comparing sets. */
const uint32_t ORDER_LIMITS[] = {16384, 0};

TEST(TimedStores, ThePairStoreQueuesAPairOnceAndNoSetInsideAStoredOne)
{
    for (const uint32_t limit : ORDER_LIMITS) {
        ZoneIds zones;
        PairStore store;
        store.orderLimit = limit;
        Dbm wide;
        dbmZero(wide, ZONE_SIZE);
        dbmAdvance(wide, 0, 3); /* every clock equal, 0 to 3 */
        Dbm narrow;
        dbmZero(narrow, ZONE_SIZE);
        dbmAdvance(narrow, 1, 2);
        const uint32_t wideZone = zoneIdOf(zones, wide);
        const uint32_t narrowZone = zoneIdOf(zones, narrow);
        EXPECT_EQ(zoneIdOf(zones, wide), wideZone) << "one number per set";

        EXPECT_TRUE(pairStoreAdd(store, zones, 1, 2, narrowZone)) << "limit " << limit;
        EXPECT_FALSE(pairStoreAdd(store, zones, 1, 2, narrowZone)) << "met again";
        EXPECT_TRUE(pairStoreAdd(store, zones, 1, 3, narrowZone)) << "other lock states";
        EXPECT_TRUE(pairStoreAdd(store, zones, 1, 2, wideZone)) << "a wider set covers the narrow one";
        EXPECT_EQ(store.pairs[0].covered, 1);
        EXPECT_EQ(store.pairs[1].covered, 0);
        EXPECT_FALSE(pairStoreAdd(store, zones, 1, 2, narrowZone)) << "inside the wide set";
        ASSERT_EQ(store.pairs.size(), 3u);
    }
}

/*
 * Random sets for three pairs of lock states, new ones and ones made before
 * for another pair, added in turn: the points of each pair's sets not
 * covered are every point added to it, the sets not covered of one pair
 * never lie inside each other, and the two ways of deciding (and a limit
 * of sets or of inclusions reached halfway) store the same.
 */
TEST(TimedStores, ThePairStoreLosesNoPointOfRandomSets)
{
    const uint32_t limits[] = {16384, 0, 6, 16384};
    const uint64_t linkLimits[] = {1u << 22, 1u << 22, 1u << 22, 2};
    for (uint32_t seed = 1; seed <= 30; seed++) {
        std::vector<ZonePair> stored[4];
        for (int l = 0; l < 4; l++) {
            Dice dice{seed};
            ZoneIds zones;
            PairStore store;
            store.orderLimit = limits[l];
            store.orderLinkLimit = linkLimits[l];
            Points added[3];
            std::vector<uint32_t> made;
            for (int k = 0; k < 60; k++) {
                /* A new set, or one made before for another pair: the order then holds sets made after it. */
                Dbm set;
                uint32_t zone = 0;
                if (made.empty() || dice.roll(0, 1) == 0) {
                    set = randomSet(dice);
                    zone = zoneIdOf(zones, set);
                    made.push_back(zone);
                } else {
                    zone = made[static_cast<size_t>(dice.roll(0, static_cast<int>(made.size()) - 1))];
                    zoneIdSet(zones, zone, set);
                }
                const uint32_t first = static_cast<uint32_t>(dice.roll(0, 2));
                pairStoreAdd(store, zones, first, 7, zone);
                const Points points = pointsOf(set);
                added[first].insert(points.begin(), points.end());
                Points live[3];
                std::vector<Dbm> sets[3];
                for (const ZonePair &pair : store.pairs) {
                    if (pair.covered == 0) {
                        Dbm d;
                        zoneIdSet(zones, pair.zone, d);
                        const Points p = pointsOf(d);
                        live[pair.first].insert(p.begin(), p.end());
                        sets[pair.first].push_back(d);
                    }
                }
                for (int f = 0; f < 3; f++) {
                    ASSERT_EQ(live[f], added[f]) << "seed " << seed << " way " << l << " insert " << k;
                    for (size_t a = 0; a < sets[f].size(); a++) {
                        for (size_t b = 0; b < sets[f].size(); b++) {
                            ASSERT_TRUE(a == b || !dbmIncluded(sets[f][a], sets[f][b]))
                                << "seed " << seed << " way " << l;
                        }
                    }
                }
            }
            EXPECT_EQ(store.listed, l != 0) << "seed " << seed << " way " << l << ": the lists taken when past a limit";
            stored[l] = store.pairs;
        }
        for (int l = 1; l < 4; l++) {
            ASSERT_EQ(stored[l].size(), stored[0].size()) << "seed " << seed << " way " << l;
            for (size_t k = 0; k < stored[0].size(); k++) {
                EXPECT_EQ(stored[l][k].zone, stored[0][k].zone) << "seed " << seed << " pair " << k;
                EXPECT_EQ(stored[l][k].covered, stored[0][k].covered) << "seed " << seed << " pair " << k;
            }
        }
    }
}

} // namespace
