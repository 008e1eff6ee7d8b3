/*
 * explore.h - the input-code search: breadth-first over every state the
 * lock reaches from start-up, running the system's own main loop pass by
 * pass (check_backend.h), one key (or none) per pass, at each listed period.
 *
 * Its result is the stored graph: the states, and for each (state, action)
 * the state the pass left and its trace lines, which the monitors of the
 * graph read (monitors/, and the requirements' observers).
 */
#ifndef DOORLOCK_CHECK_EXPLORE_H
#define DOORLOCK_CHECK_EXPLORE_H

#include "canonical.h"
#include "options.h"
#include "progress.h"
#include "property_ids.h"
#include "store.h"
#include "vars.h"

#include <stdint.h>

#include <string>
#include <vector>

/*
 * The stored graph. An action is (input, period): input * periodCount +
 * period index; input 0 is no key, then the digits, then the four arrows.
 */
struct Graph {
    const CheckOptions *options = nullptr;
    SystemVars vars{};
    int observerOffset = 0;     /* the observer's bit (monitors/pass.h) among the free bits */
    std::vector<int> inputKeys; /* scenario key of each input, -1 for none */
    int periodCount = 1;
    int actions = 0;
    bool fullEdges = false; /* every action's edge is kept, else only the idle ones */
    /*
     * One state per class of digit renamings: from each state the search
     * presses the digit keys digitKeysToPress names (canonical.h); the edge
     * of a digit left out is NO_STATE, a renaming of a pressed one's that
     * leaves the state as it is, and every monitor of the graph passes it by.
     */
    bool reduced = false;
    DigitLayout digitLayout;
    uint64_t alikeDigits = 0; /* the (state, digit) edges left out as renamings */
    Store store;
    std::vector<uint32_t> edgeTarget; /* per state and action (fullEdges), else per state and period */
    std::vector<uint8_t> edgeTrace;   /* the trace lines of the pass, as an interned id (fullEdges) */
    /* Each state's variables as the requirements' props read them (requirements/props.h), when decoded. */
    std::vector<int8_t> readable;
    bool traceIdsFull = false;   /* more trace-line sequences than the ids tell apart */
    bool passAtMinusOne = false; /* a pass read the count 4294967295 (-1) */
    uint64_t transitions = 0;

    uint32_t states() const
    {
        return static_cast<uint32_t>(store.states.size());
    }
    int inputOf(uint32_t how) const
    {
        return static_cast<int>(how) / periodCount;
    }
    int periodOf(uint32_t how) const
    {
        return static_cast<int>(how) % periodCount;
    }
    int keyOf(uint32_t how) const
    {
        return inputKeys[static_cast<size_t>(inputOf(how))];
    }
    uint32_t action(int input, int periodIndex) const
    {
        return static_cast<uint32_t>(input * periodCount + periodIndex);
    }
    PackedView view(uint32_t s) const
    {
        return PackedView{store.states[s], store.count[s]};
    }
    int value(uint32_t s, int variable) const
    {
        return stateValue(store.states[s], variable, store.count[s]);
    }
    uint64_t edge(uint32_t s, uint32_t how) const
    {
        return static_cast<uint64_t>(s) * actions + how;
    }
    /* The action's edge from the state was searched (not left out as a renaming of another). */
    bool searched(uint32_t s, uint32_t how) const
    {
        return !fullEdges || edgeTarget[edge(s, how)] != NO_STATE;
    }
    /* The state a pass with no key at the period leaves. */
    uint32_t idleTarget(uint32_t s, int periodIndex) const
    {
        const uint64_t width = fullEdges ? static_cast<uint64_t>(actions) : static_cast<uint64_t>(periodCount);
        return edgeTarget[static_cast<uint64_t>(s) * width + static_cast<uint32_t>(periodIndex)];
    }
};

/* A pass of the graph where a monitor found what it looks for (a keypad opening, say). */
struct PassFindings {
    struct First {
        bool found = false;
        uint32_t source = 0; /* the state the pass started from */
        uint32_t how = 0;    /* the action */
        const char *expectName = "";
        int expectValue = 0;
        const char *note = "";
    };
};

/* The packed state's layout and the system's variables: false with a message when the registry does not fit. */
bool searchVarsPrepare(SystemVars &vars, std::string &error);

/* A search's inputs, as scenario keys: none (-1), the digits 0 to digits-1, the four arrows. */
std::vector<int> searchInputKeys(int digits);

/* Sets up the graph's inputs for the options: false with a message when the registry does not fit. */
bool graphPrepare(Graph &graph, const CheckOptions &options, std::string &error);

/* Runs the search, filling the graph. */
void exploreInputCodes(Graph &graph, Progress &progress);

/*
 * The shared variables as they stand, packed at the count (now receives
 * them); a value no field can hold stops the check with status 2.
 */
PackedState packSharedNow(uint32_t count, SharedSnapshot &now);

/* At the first clock read, after init, the state init left is stored as the root, 0. */
void storeRootAtFirstRead(Store &store);

#endif
