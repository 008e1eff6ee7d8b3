/*
 * dbm.h - difference-bound matrices over integer clocks: the sets of timer
 * ages the timed search works with.
 *
 * A matrix of size n stands for the clocks x1..x(n-1) and the constant
 * x0 = 0; the entry at (i, j) bounds the difference: xi - xj <= m(i, j).
 * So m(i, 0) is the largest value of xi and -m(0, i) the smallest. Every
 * bound is a whole number and every inequality is "at most": the clocks
 * count whole milliseconds, so "less than c" is "at most c - 1". The set a
 * matrix stands for is its whole-number points.
 *
 * The operations keep a matrix canonical (every entry the tightest bound
 * the others imply) when given a canonical one, except dbmConstrain, which
 * leaves that to dbmClose. An empty set is one whose diagonal is negative;
 * dbmEmpty tells, and every operation on an empty matrix leaves it empty.
 */
#ifndef DOORLOCK_CHECK_DBM_H
#define DOORLOCK_CHECK_DBM_H

#include <stdint.h>

/* The most clocks a matrix holds, with x0: the four timers, the spacing and up to four requirements' observers. */
const int DBM_MAX_SIZE = 10;

/* No bound. Large enough for every sum of two finite bounds to stay below it. */
const int32_t DBM_INFINITY = 0x3FFFFFFF;

struct Dbm {
    int size = 0;
    int32_t m[DBM_MAX_SIZE][DBM_MAX_SIZE];
};

/* Every clock 0. */
void dbmZero(Dbm &d, int size);

/* Tightens every bound by the others (Floyd-Warshall); an empty set shows a negative diagonal. */
void dbmClose(Dbm &d);

bool dbmEmpty(const Dbm &d);

/* Adds xi - xj <= bound (i or j may be 0); call dbmClose after the last one. */
void dbmConstrain(Dbm &d, int i, int j, int32_t bound);

/* Adds xi - xj <= bound and closes the matrix, in O(n^2). */
void dbmConstrainClose(Dbm &d, int i, int j, int32_t bound);

/* Whether every point of a is a point of b (both canonical, same size). */
bool dbmIncluded(const Dbm &a, const Dbm &b);

/* Whether the two sets have a common point (both canonical). */
bool dbmIntersects(const Dbm &a, const Dbm &b);

/* The same set: same canonical matrix. */
bool dbmEqual(const Dbm &a, const Dbm &b);

/* The smallest and largest value of xi. */
inline int32_t dbmLower(const Dbm &d, int i)
{
    return -d.m[0][i];
}
inline int32_t dbmUpper(const Dbm &d, int i)
{
    return d.m[i][0];
}

/*
 * Lets every clock advance together by any whole number of milliseconds
 * from low to high (low <= high): the points y = x + t for every x of the
 * set and every t in [low, high].
 */
void dbmAdvance(Dbm &d, int32_t low, int32_t high);

/*
 * The points the set's points were at before their last advance, when clock
 * c was set to 0 at its start and so measures the advance: every x with
 * x[c] = 0 such that x + t, for some t, lies in the set with clock c at t.
 */
void dbmBeforeAdvance(Dbm &d, int c);

/* Sets clock i to the value (a timer started: 0; or -1, see the timed search). */
void dbmAssign(Dbm &d, int i, int32_t value);

/* Forgets everything about clock i and sets it to 0 (a timer stopped). */
void dbmRelease(Dbm &d, int i);

/*
 * Widens every bound that a test against a constant no larger than
 * limit[i] cannot tell apart (limit[0] is ignored): a clock past its limit
 * keeps only "past it". The matrix stays canonical; the set grows only by
 * points that every such test treats as a point already in it.
 */
void dbmExtrapolate(Dbm &d, const int32_t *limit);

/*
 * The limit test "xi >= limit" splits a set in two: pass true for the part
 * where it holds, false for the rest. The result may be empty.
 */
void dbmSplit(Dbm &d, int i, int32_t limit, bool reached);

/*
 * A whole-number point of a non-empty set: each clock in turn takes its
 * smallest value (lowest true) or its largest (lowest false) in what the
 * earlier choices leave; an unbounded largest takes the smallest plus
 * spare. point[0] is 0.
 */
void dbmPoint(const Dbm &d, bool lowest, int32_t spare, int32_t *point);

/*
 * Widens a to the smallest matrix that holds both sets (both canonical, same
 * size): every bound the larger of the two. The result is canonical; it may
 * hold points of neither, except where b is a moved by whole steps along
 * one direction, as a timer started at 0 or at -1 is.
 */
void dbmJoin(Dbm &a, const Dbm &b);

/* Whether the point (point[0] = 0) lies in the set. */
bool dbmContains(const Dbm &d, const int32_t *point);

/* A hash of the matrix, for grouping equal sets. */
uint64_t dbmHash(const Dbm &d);

#endif
