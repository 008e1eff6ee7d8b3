/*
 * dbm.cpp - difference-bound matrices over integer clocks; see dbm.h.
 */
#include "dbm.h"

namespace {

// Saturating sum: if either operand is at or above DBM_INFINITY the result is DBM_INFINITY, so a
// path through an unbounded edge stays unbounded; otherwise the plain sum, which the header's
// choice of DBM_INFINITY keeps below it.
int32_t add(int32_t a, int32_t b)
{
    if (a >= DBM_INFINITY || b >= DBM_INFINITY) {
        return DBM_INFINITY;
    }
    return a + b;
}

// A negative diagonal entry is what dbmEmpty looks for; the other entries are left as they are.
void markEmpty(Dbm &d)
{
    d.m[0][0] = -1;
}

} // namespace

// Clears all DBM_MAX_SIZE by DBM_MAX_SIZE entries, not only the first size, so entries past size
// are 0 too; all differences bounded by 0 is canonical.
void dbmZero(Dbm &d, int size)
{
    d.size = size;
    for (int i = 0; i < DBM_MAX_SIZE; i++) {
        for (int j = 0; j < DBM_MAX_SIZE; j++) {
            d.m[i][j] = 0;
        }
    }
}

void dbmClose(Dbm &d)
{
    const int n = d.size;
    for (int k = 0; k < n; k++) {
        for (int i = 0; i < n; i++) {
            const int32_t ik = d.m[i][k];
            // An unbounded xi - xk cannot shorten any path through k, so the row is skipped.
            if (ik >= DBM_INFINITY) {
                continue;
            }
            for (int j = 0; j < n; j++) {
                const int32_t through = add(ik, d.m[k][j]);
                if (through < d.m[i][j]) {
                    d.m[i][j] = through;
                }
            }
        }
        // A negative m[k][k] after round k is a negative cycle, so the set is empty and the rounds
        // stop early.
        if (d.m[k][k] < 0) {
            markEmpty(d);
            return;
        }
    }
    for (int i = 0; i < n; i++) {
        if (d.m[i][i] < 0) {
            markEmpty(d);
            return;
        }
    }
}

bool dbmEmpty(const Dbm &d)
{
    for (int i = 0; i < d.size; i++) {
        if (d.m[i][i] < 0) {
            return true;
        }
    }
    return false;
}

void dbmConstrain(Dbm &d, int i, int j, int32_t bound)
{
    // Only tightens; a looser bound is ignored, and the matrix may be left not canonical.
    if (bound < d.m[i][j]) {
        d.m[i][j] = bound;
    }
}

void dbmConstrainClose(Dbm &d, int i, int j, int32_t bound)
{
    if (dbmEmpty(d) || bound >= d.m[i][j]) {
        return;
    }
    // xj - xi <= m(j, i) and xi - xj <= bound contradict when their sum is negative: m(j, i) = -3
    // (xi >= xj + 3) with bound 2 gives -1.
    if (add(d.m[j][i], bound) < 0) {
        markEmpty(d);
        return;
    }
    d.m[i][j] = bound;
    const int n = d.size;
    /* Every bound that a path through the new edge i -> j tightens. */
    for (int k = 0; k < n; k++) {
        const int32_t ki = d.m[k][i];
        if (ki >= DBM_INFINITY) {
            continue;
        }
        const int32_t kj = add(ki, bound);
        for (int l = 0; l < n; l++) {
            const int32_t through = add(kj, d.m[j][l]);
            if (through < d.m[k][l]) {
                d.m[k][l] = through;
            }
        }
    }
}

bool dbmIncluded(const Dbm &a, const Dbm &b)
{
    if (dbmEmpty(a)) {
        return true;
    }
    for (int i = 0; i < a.size; i++) {
        for (int j = 0; j < a.size; j++) {
            // Entrywise comparison is enough only because both matrices are canonical.
            if (a.m[i][j] > b.m[i][j]) {
                return false;
            }
        }
    }
    return true;
}

bool dbmIntersects(const Dbm &a, const Dbm &b)
{
    if (dbmEmpty(a) || dbmEmpty(b)) {
        return false;
    }
    // The intersection is the entrywise minimum; closing it shows whether it is empty.
    Dbm both = a;
    for (int i = 0; i < a.size; i++) {
        for (int j = 0; j < a.size; j++) {
            dbmConstrain(both, i, j, b.m[i][j]);
        }
    }
    dbmClose(both);
    return !dbmEmpty(both);
}

bool dbmEqual(const Dbm &a, const Dbm &b)
{
    if (a.size != b.size) {
        return false;
    }
    for (int i = 0; i < a.size; i++) {
        for (int j = 0; j < a.size; j++) {
            if (a.m[i][j] != b.m[i][j]) {
                return false;
            }
        }
    }
    return true;
}

void dbmAdvance(Dbm &d, int32_t low, int32_t high)
{
    if (dbmEmpty(d)) {
        return;
    }
    /* Differences stay; every upper bound grows by high, every lower bound by low. Stays canonical. */
    for (int i = 1; i < d.size; i++) {
        d.m[i][0] = add(d.m[i][0], high);
        if (d.m[0][i] < DBM_INFINITY) {
            d.m[0][i] -= low;
        }
    }
}

void dbmBeforeAdvance(Dbm &d, int c)
{
    if (dbmEmpty(d)) {
        return;
    }
    /* x = y - y[c]: differences stay, x[i] = y[i] - y[c], and x[c] = 0. */
    for (int i = 1; i < d.size; i++) {
        if (i != c) {
            // The new xi is the old xi - xc, so its upper bound is m(i, c) and, from xc - xi <=
            // m(c, i), its lower side is m(c, i).
            d.m[i][0] = d.m[i][c];
            d.m[0][i] = d.m[c][i];
        }
    }
    dbmAssign(d, c, 0);
    dbmClose(d);
}

void dbmAssign(Dbm &d, int i, int32_t value)
{
    if (dbmEmpty(d)) {
        return;
    }
    for (int j = 0; j < d.size; j++) {
        if (j == i) {
            continue;
        }
        // xi - xj = value - xj <= value + m(0, j), and xj - xi <= m(j, 0) - value; with value -1
        // every such bound shifts by one.
        d.m[i][j] = add(value, d.m[0][j]);
        d.m[j][i] = add(d.m[j][0], -value);
    }
    d.m[i][0] = value;
    d.m[0][i] = -value;
    d.m[i][i] = 0;
}

void dbmRelease(Dbm &d, int i)
{
    // Assigning rewrites every bound in row and column i, which drops all earlier knowledge of the
    // clock.
    dbmAssign(d, i, 0);
}

void dbmExtrapolate(Dbm &d, const int32_t *limit)
{
    if (dbmEmpty(d)) {
        return;
    }
    bool changed = false;
    for (int i = 0; i < d.size; i++) {
        for (int j = 0; j < d.size; j++) {
            if (i == j) {
                continue;
            }
            const int32_t mi = i == 0 ? 0 : limit[i];
            const int32_t mj = j == 0 ? 0 : limit[j];
            // Row 0 is skipped here: an upper bound past limit[i] becomes unbounded. Otherwise a
            // bound below -limit[j] - 1 is raised to it: limit[j] 5 turns xj >= 9 into xj >= 6.
            if (i != 0 && d.m[i][j] < DBM_INFINITY && d.m[i][j] > mi) {
                d.m[i][j] = DBM_INFINITY;
                changed = true;
            } else if (d.m[i][j] < -mj - 1) {
                d.m[i][j] = -mj - 1;
                changed = true;
            }
        }
    }
    // Widening breaks canonical form, so the matrix is closed again, but only when something
    // changed.
    if (changed) {
        dbmClose(d);
    }
}

void dbmSplit(Dbm &d, int i, int32_t limit, bool reached)
{
    if (reached) {
        // xi >= limit is x0 - xi <= -limit; its complement is xi <= limit - 1.
        dbmConstrainClose(d, 0, i, -limit);
    } else {
        dbmConstrainClose(d, i, 0, limit - 1);
    }
}

void dbmPoint(const Dbm &d, bool lowest, int32_t spare, int32_t *point)
{
    /*
     * In a canonical matrix every clock at its smallest value is a point of
     * the set (m(0, j) <= m(0, i) + m(i, j)), and so is every clock at its
     * largest when all are bounded: what the choices one by one give too.
     */
    point[0] = 0;
    bool bounded = true;
    for (int i = 1; i < d.size; i++) {
        point[i] = lowest ? dbmLower(d, i) : dbmUpper(d, i);
        bounded = bounded && point[i] < DBM_INFINITY;
    }
    if (bounded) {
        return;
    }
    // Each clock is pinned with two constraints on a copy, so later clocks read bounds that
    // respect earlier choices.
    Dbm at = d;
    for (int i = 1; i < at.size; i++) {
        int32_t value = dbmLower(at, i);
        if (!lowest) {
            value = dbmUpper(at, i) >= DBM_INFINITY ? value + spare : dbmUpper(at, i);
        }
        dbmConstrainClose(at, i, 0, value);
        dbmConstrainClose(at, 0, i, -value);
        point[i] = value;
    }
}

void dbmJoin(Dbm &a, const Dbm &b)
{
    if (dbmEmpty(b)) {
        return;
    }
    if (dbmEmpty(a)) {
        a = b;
        return;
    }
    for (int i = 0; i < a.size; i++) {
        for (int j = 0; j < a.size; j++) {
            // Entrywise maximum; an empty a simply takes b, and an empty b changes nothing.
            if (b.m[i][j] > a.m[i][j]) {
                a.m[i][j] = b.m[i][j];
            }
        }
    }
}

bool dbmContains(const Dbm &d, const int32_t *point)
{
    if (dbmEmpty(d)) {
        return false;
    }
    for (int i = 0; i < d.size; i++) {
        for (int j = 0; j < d.size; j++) {
            // Unbounded entries are skipped, since a coordinate difference could reach
            // DBM_INFINITY.
            if (d.m[i][j] < DBM_INFINITY && point[i] - point[j] > d.m[i][j]) {
                return false;
            }
        }
    }
    return true;
}

uint64_t dbmHash(const Dbm &d)
{
    uint64_t h = 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(d.size);
    // Only the first size rows and columns are mixed in, the same entries dbmEqual compares, so
    // equal matrices hash alike.
    for (int i = 0; i < d.size; i++) {
        for (int j = 0; j < d.size; j++) {
            h ^= static_cast<uint32_t>(d.m[i][j]);
            h *= 0x100000001B3ull;
            h ^= h >> 29;
        }
    }
    return h;
}
