/*
 * The observer of a requirement: what each scope and pattern means on the
 * pass grid (one step at a time), and requirements decided on the real
 * lock's stored graph, with their verdicts, vacuity and counterexamples.
 */
#include "../../check/requirements/borrowed_clocks.h"
#include "../../check/requirements/observer.h"
#include "../../check/requirements/parse.h"
#include "../../check/requirements/props.h"
#include "requirement_builder.h"

#include "../../check/explore.h"
#include "../../check/search.h"
#include "../../src/Defind.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace built;

namespace {

/*
 * A run of passes 200 ms apart, one word per pass: p, q (the pattern's
 * props), o, c (the scope's opening and closing props), k (a key taken),
 * "-" for none of them. Returns the pass at which the requirement broke, or -1.
 */
int firstBreak(const Requirement &r, const std::vector<std::string> &passes, int *kind = nullptr)
{
    // The observer is started once and then fed one PassProps per word. Each step returns the
    // verdict of that pass together with the state to carry into the next, so the run is read
    // strictly in order.
    ObserverState state = observerStart(r);
    for (size_t i = 0; i < passes.size(); i++) {
        const std::string &w = passes[i];
        // A word may hold several letters, so "pq" makes both pattern props true in the same pass
        // and "ck" closes the scope and takes a key at once.
        const auto has = [&](char c) { return w.find(c) != std::string::npos; };
        // The fields are p, q, o, c and k in that order, followed by the pass's length in
        // milliseconds. Each pass therefore adds 200 ms to the age of an open obligation: pass 3
        // after a trigger is 600 ms after it.
        const PassProps pass{has('p'), has('q'), has('o'), has('c'), has('k'), 200};
        const ObserverStep step = observerStep(r, state, pass);
        // The index of the first pass that breaks is returned at once, and the state is never
        // advanced past a break.
        if (step.broke != BREAK_NONE) {
            if (kind != nullptr) {
                *kind = step.broke;
            }
            return static_cast<int>(i);
        }
        // The state moves on only after a pass that did not break.
        state = step.next;
    }
    // No end-of-run check is made, so an obligation still pending when the words run out yields
    // -1, as the case of an interval that never closes expects.
    return -1;
}

// One row of the table. The what field names the row in a failure message. The timeMs field is the
// pattern's bound, unless becomes the requirement's unlessKey, breaksAt is the pass expected from
// firstBreak (-1 for none), and passes are the words it reads.
struct StepCase {
    const char *what;
    int scope;
    int pattern;
    long long timeMs;
    bool unless;
    int breaksAt;
    std::vector<std::string> passes;
};

// Every prop of the requirement is the same placeholder. firstBreak hands the observer the truth
// of p, q, o and c directly as letters, so what the prop itself says is never read here.
Requirement fromCase(const StepCase &c)
{
    const Prop some = is("lock", CLOSED);
    Requirement r = requirement(c.what, c.scope, c.pattern, some, some, c.timeMs);
    // A scope other than globally gets its first prop, read as the letter o. Only between and
    // after-until get a second one, read as c; the others get an empty Prop. The before-scope rows
    // therefore use o as their closing prop.
    if (c.scope != SCOPE_GLOBALLY) {
        r = scoped(r, some, c.scope == SCOPE_BETWEEN || c.scope == SCOPE_AFTER_UNTIL ? some : Prop());
    }
    // With unlessKey set, a pass holding k ends an open obligation, as the rows marked true show
    // for bounded response and for existence between.
    r.unlessKey = c.unless;
    return r;
}

} // namespace

TEST(RequirementObserver, eachPatternAndScopeBreaksExactlyWhereItsMeaningSays)
{
    const int G = SCOPE_GLOBALLY;
    const int B = SCOPE_BEFORE;
    const int A = SCOPE_AFTER;
    const int BW = SCOPE_BETWEEN;
    const int U = SCOPE_AFTER_UNTIL;
    // Worked numbers for the timed rows, with passes at 0, 200, 400 and 600 ms after the trigger.
    // Bounded invariance at 500 needs q at 0, 200 and 400 ms and no longer, so "-" at pass 2
    // breaks but at pass 3 does not. Minimum duration at 500 breaks when p ends at 400 ms, yet
    // holds when it ends at 600. Maximum duration breaks when p is still held at 600 ms, which is
    // pass 3.
    const StepCase cases[] = {
        {"absence breaks at the pass p holds", G, PATTERN_ABSENCE, 0, false, 2, {"-", "-", "p"}},
        {"universality breaks at the pass p fails", G, PATTERN_UNIVERSALITY, 0, false, 1, {"p", "-", "p"}},
        {"precedence: p before any q breaks", G, PATTERN_PRECEDENCE, 0, false, 1, {"-", "p", "q"}},
        {"precedence: q in the same pass comes first", G, PATTERN_PRECEDENCE, 0, false, -1, {"pq", "p"}},
        /* 500 ms at 200 ms passes: q is due by the pass 600 ms after the trigger's. */
        {"bounded response: due at the first pass at or past the bound",
         G,
         PATTERN_BOUNDED_RESPONSE,
         500,
         false,
         3,
         {"p", "-", "-", "-"}},
        {"bounded response: q at that pass is in time",
         G,
         PATTERN_BOUNDED_RESPONSE,
         500,
         false,
         -1,
         {"p", "-", "-", "q", "-", "-", "-"}},
        {"bounded response: exactly on the bound is due there",
         G,
         PATTERN_BOUNDED_RESPONSE,
         400,
         false,
         2,
         {"p", "-", "-"}},
        {"bounded response: a key ends it when asked",
         G,
         PATTERN_BOUNDED_RESPONSE,
         500,
         true,
         -1,
         {"p", "-", "k", "-", "-"}},
        {"bounded response: a trigger in the key's pass starts a new one",
         G,
         PATTERN_BOUNDED_RESPONSE,
         500,
         true,
         4,
         {"-", "pk", "-", "-", "-"}},
        {"bounded invariance: q must hold below the bound",
         G,
         PATTERN_BOUNDED_INVARIANCE,
         500,
         false,
         2,
         {"pq", "q", "-"}},
        {"bounded invariance: not at or past it", G, PATTERN_BOUNDED_INVARIANCE, 500, false, -1, {"pq", "q", "q", "-"}},
        {"bounded invariance: q in the trigger's own pass", G, PATTERN_BOUNDED_INVARIANCE, 500, false, 0, {"p"}},
        {"minimum duration: p ending before the bound breaks",
         G,
         PATTERN_MINIMUM_DURATION,
         500,
         false,
         2,
         {"p", "p", "-"}},
        {"minimum duration: ending at the bound is enough",
         G,
         PATTERN_MINIMUM_DURATION,
         500,
         false,
         -1,
         {"p", "p", "p", "-"}},
        {"maximum duration: p still held at the bound breaks",
         G,
         PATTERN_MAXIMUM_DURATION,
         500,
         false,
         3,
         {"p", "p", "p", "p"}},
        {"maximum duration: p over before the bound holds",
         G,
         PATTERN_MAXIMUM_DURATION,
         500,
         false,
         -1,
         {"p", "p", "p", "-", "p", "p"}},
        {"before: a break counts once the closing prop comes", B, PATTERN_ABSENCE, 0, false, 2, {"p", "-", "o"}},
        {"before: without the closing prop nothing breaks", B, PATTERN_ABSENCE, 0, false, -1, {"p", "-", "-"}},
        {"before: p after the closing prop is out of scope", B, PATTERN_ABSENCE, 0, false, -1, {"-", "o", "p"}},
        {"before: existence needs p before the closing prop", B, PATTERN_EXISTENCE, 0, false, 1, {"-", "o"}},
        {"after: p before the opening prop is out of scope", A, PATTERN_ABSENCE, 0, false, 3, {"p", "o", "-", "p"}},
        {"after: the opening pass is in scope", A, PATTERN_ABSENCE, 0, false, 1, {"-", "op"}},
        {"between: an interval that never closes breaks nothing", BW, PATTERN_ABSENCE, 0, false, -1, {"o", "p", "-"}},
        {"between: it breaks when the interval closes", BW, PATTERN_ABSENCE, 0, false, 3, {"o", "p", "-", "c"}},
        {"between: the closing pass is outside the interval", BW, PATTERN_ABSENCE, 0, false, -1, {"o", "-", "cp"}},
        {"between: a response still owed at the close breaks", BW, PATTERN_RESPONSE, 0, false, 3, {"o", "p", "-", "c"}},
        {"between: existence without p breaks at the close", BW, PATTERN_EXISTENCE, 0, false, 2, {"o", "-", "c"}},
        {"between: a new interval opens after the close",
         BW,
         PATTERN_ABSENCE,
         0,
         false,
         5,
         {"o", "c", "p", "o", "p", "c"}},
        {"after-until: a break counts at once", U, PATTERN_ABSENCE, 0, false, 1, {"o", "p"}},
        {"after-until: nothing after the close until a new opening", U, PATTERN_ABSENCE, 0, false, -1, {"o", "c", "p"}},
        {"after-until: a bounded response is owed within the interval",
         U,
         PATTERN_BOUNDED_RESPONSE,
         1000,
         false,
         2,
         {"o", "p", "c"}},
        {"between: a key in the closing pass ends an obligation it would end",
         BW,
         PATTERN_RESPONSE,
         0,
         true,
         -1,
         {"o", "p", "-", "ck"}},
        {"between: a key in the closing pass leaves a break inside counted",
         BW,
         PATTERN_ABSENCE,
         0,
         true,
         3,
         {"o", "p", "-", "ck"}},
        {"between: existence opened by a key's pass is owed at the close",
         BW,
         PATTERN_EXISTENCE,
         0,
         true,
         2,
         {"ok", "-", "c"}},
        {"between: existence ends at a later key", BW, PATTERN_EXISTENCE, 0, true, -1, {"o", "k", "c"}},
    };
    // Each row starts from a fresh observer, and the row's text labels any mismatch.
    for (const StepCase &c : cases) {
        EXPECT_EQ(firstBreak(fromCase(c), c.passes), c.breaksAt) << c.what;
    }
}

TEST(RequirementObserver, anAgeIsKeptBelowItsBoundSoTheObserverHasFewStates)
{
    // Both the bound and every pass are one hour long, so the run spans a hundred hours while the
    // trigger holds only at the first pass and q holds at every pass.
    Requirement r = requirement("bounded", SCOPE_GLOBALLY, PATTERN_BOUNDED_INVARIANCE, is("lock", CLOSED),
                                is("lock", CLOSED), 3600000);
    ObserverState state = observerStart(r);
    for (int i = 0; i < 100; i++) {
        // Only the next state matters here; whether a pass broke is not checked.
        state = observerStep(r, state, PassProps{i == 0, true, false, false, false, 3600000}).next;
        // However much time passes, the age stays strictly below the bound. The set of ages the
        // observer can hold is therefore limited by the bound and does not grow with the run.
        EXPECT_LT(state.age, 3600000u);
        // Packing a state and unpacking it again must give back the same age, or stored states
        // would lose their timing.
        EXPECT_EQ(observerStateUnpack(observerStatePack(state)).age, state.age);
    }
}

namespace {

/* The real lock's check with only these requirements besides one cheap property. */
CheckReport checkRealLock(const std::vector<Requirement> &requirements, const std::vector<uint32_t> &periods = {200},
                          int digits = 2, bool everyState = false, const std::vector<SpacingRange> &spacing = {})
{
    // The options narrow the check to these requirements. The periods, digits and spacing ranges
    // come from the caller, and everyState turns off symmetry reduction.
    CheckOptions options;
    options.spacing = spacing;
    options.noSymmetry = everyState;
    options.keys = KEYS_NONE;
    // Only the lock-agrees property is selected, so the requirements are the bulk of what runCheck
    // decides.
    options.selected = propertyBit(P_LOCK_AGREES);
    options.periods = periods;
    options.digits = digits;
    options.requirements = requirements;
    CheckReport report;
    runCheck(options, report);
    /* The checker takes the standard output while it runs the loop: what a failed test says goes to stderr. */
    for (size_t i = 0; i < report.requirements.size() && i < requirements.size(); i++) {
        fprintf(stderr, "%-45s verdict %d %s\n", requirements[i].name.c_str(), report.requirements[i].verdict,
                report.requirements[i].note.c_str());
    }
    return report;
}

} // namespace

TEST(RequirementsOnTheRealLock, everyRequirementOfTheShippedFileHoldsAndIsNotVacuous)
{
    // The shipped requirements are read with no extra names passed in; a read that fails stops the
    // test and prints the parser's error.
    std::vector<Requirement> shipped;
    std::string error;
    ASSERT_EQ(readRequirementsFile(DOORLOCK_SOURCE_DIR "/requirements/lock.req", {}, shipped, error), REQUIREMENTS_READ)
        << error;
    const CheckReport report = checkRealLock(shipped);
    ASSERT_TRUE(report.error.empty()) << report.error;
    // Results come back one per requirement in the order given, which lets index i pair each
    // verdict with its requirement.
    ASSERT_EQ(report.requirements.size(), shipped.size());
    for (size_t i = 0; i < shipped.size(); i++) {
        // VERDICT_HOLDS is a verdict of its own, separate from VERDICT_VACUOUS, so this check also
        // rules out a requirement whose trigger or scope is never met.
        EXPECT_EQ(report.requirements[i].verdict, VERDICT_HOLDS)
            << shipped[i].name << ": " << report.requirements[i].note;
    }
}

TEST(RequirementsOnTheRealLock, aBrokenRequirementEndsItsShortestRunInAnExpectThatFails)
{
    const CheckReport report = checkRealLock({
        requirement("light-never-on", SCOPE_GLOBALLY, PATTERN_ABSENCE,
                    both(is("backlight", ON), derived("passwordSet"))),
        /* The alarm is on at most 500 ms: bounded by less than that, it breaks where the tone is still on. */
        requirement("tone-shorter-than-it-is", SCOPE_GLOBALLY, PATTERN_MAXIMUM_DURATION, is("h_alarm1", ON), Prop(),
                    ALARM_TIMEOUT_MS - 200),
    });
    ASSERT_EQ(report.requirements.size(), 2u);
    // Reaching the backlight on while the password is set breaks the absence pattern. The
    // counterexample is a single run whose last step expects the backlight to be OFF.
    const PropertyResult &light = report.requirements[0];
    ASSERT_EQ(light.verdict, VERDICT_VIOLATED);
    ASSERT_EQ(light.runs.size(), 1u);
    EXPECT_EQ(light.runs[0].expectName, "backlight");
    EXPECT_EQ(light.runs[0].expectValue, OFF);
    /* The password's four digits and the pass after: the light of the setting phase goes out at the fourth. */
    EXPECT_LE(light.runs[0].steps.size(), 6u);
    const PropertyResult &tone = report.requirements[1];
    // The maximum-duration break also ends in an expect, here that the alarm channel is already
    // OFF at a moment the bound says it should be.
    ASSERT_EQ(tone.verdict, VERDICT_VIOLATED);
    EXPECT_EQ(tone.runs[0].expectName, "h_alarm1");
    EXPECT_EQ(tone.runs[0].expectValue, OFF);
}

TEST(RequirementsOnTheRealLock, aTriggerOrScopeNeverMetHoldsVacuouslyNamingIt)
{
    // Both of these are asserted vacuous below, which depends on the lock never being OPENED while
    // lock_state is STATE_LOCK_CLOSE in any reachable state.
    const Prop impossible = both(is("lock", OPENED), is("lock_state", STATE_LOCK_CLOSE));
    const Prop anything = is("lock", OPENED);
    const CheckReport report = checkRealLock({
        requirement("never-triggered", SCOPE_GLOBALLY, PATTERN_RESPONSE, impossible, anything),
        scoped(requirement("never-opened", SCOPE_AFTER, PATTERN_ABSENCE, anything), impossible),
        scoped(requirement("never-closed", SCOPE_BEFORE, PATTERN_ABSENCE, anything), impossible),
        scoped(requirement("trigger-outside-its-scope", SCOPE_AFTER, PATTERN_BOUNDED_RESPONSE,
                           negated(derived("passwordSet")), anything, 1000),
               derived("passwordSet")),
        requirement("met", SCOPE_GLOBALLY, PATTERN_PRECEDENCE, becomes("lock", OPENED), anyKey()),
    });
    // The first four are vacuous in different ways: a trigger that is never met, an opening scope
    // prop that is never met, a closing one that is never met, and a trigger that can hold only
    // outside its scope.
    ASSERT_EQ(report.requirements.size(), 5u);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(report.requirements[static_cast<size_t>(i)].verdict, VERDICT_VACUOUS) << i;
    }
    // For a vacuous result, neverMet carries the text of the prop that never held. For the
    // response that is its trigger, and for the after scope it is the scope's opening prop.
    EXPECT_EQ(report.requirements[0].neverMet, impossible.text);
    EXPECT_EQ(report.requirements[1].neverMet, impossible.text);
    // The trigger !passwordSet can only hold before passwordSet opens the scope, so it is the
    // trigger, not the scope, that neverMet names here.
    EXPECT_EQ(report.requirements[3].neverMet, negated(derived("passwordSet")).text);
    // The control row: a precedence whose props do occur must still be decided as holding, not as
    // vacuous.
    EXPECT_EQ(report.requirements[4].verdict, VERDICT_HOLDS);
}

TEST(RequirementsOnTheRealLock, anObligationThatCanStayOpenForeverIsACycleUnlessAKeyEndsIt)
{
    /* Left alone in the setting phase the lock stays open forever; once set, idle passes lock a closed door. */
    const Prop locked = is("lock", CLOSED);
    // Response here is only owed once the password is set, the lock is open and the door is shut.
    const Prop openWithDoorShut = both(both(is("lock", OPENED), is("door", CLOSED)), derived("passwordSet"));
    const CheckReport report = checkRealLock({
        requirement("locks-some-day", SCOPE_GLOBALLY, PATTERN_EXISTENCE, locked),
        requirement("shut-door-locks", SCOPE_GLOBALLY, PATTERN_RESPONSE, openWithDoorShut, locked),
        unlessKey(
            requirement("shut-door-locks-when-left-alone", SCOPE_GLOBALLY, PATTERN_RESPONSE, openWithDoorShut, locked)),
    });
    ASSERT_EQ(report.requirements.size(), 3u);
    // Existence of a locked state fails along a loop that can repeat forever. The note says so,
    // and its run still ends in an expect on the lock.
    EXPECT_EQ(report.requirements[0].verdict, VERDICT_VIOLATED);
    EXPECT_NE(report.requirements[0].note.find("repeat forever"), std::string::npos);
    EXPECT_EQ(report.requirements[0].runs.at(0).expectName, "lock");
    /* Keys can hold the lock open forever (the mechanical key again and again): */
    EXPECT_EQ(report.requirements[1].verdict, VERDICT_VIOLATED);
    // The same response holds once a key ends the obligation, because the loop that broke it
    // without unlessKey needed keys.
    EXPECT_EQ(report.requirements[2].verdict, VERDICT_HOLDS);
}

TEST(RequirementsOnTheRealLock, recoverabilityAndEveryListedSpacingAreDecided)
{
    const std::vector<Requirement> requirements = {
        requirement("can-always-open", SCOPE_GLOBALLY, PATTERN_RECOVERABLE, is("lock", OPENED)),
        requirement("can-always-sound-channel-2", SCOPE_GLOBALLY, PATTERN_RECOVERABLE,
                    both(is("h_alarm2", ON), negated(derived("passwordSet")))),
        scoped(unlessKey(requirement("auto-lock-in-time", SCOPE_AFTER, PATTERN_BOUNDED_RESPONSE,
                                     both(becomes("door", CLOSED), is("lock", OPENED)), is("lock", CLOSED),
                                     AUTO_LOCK_MS + 2999)),
               derived("passwordSet")),
    };
    // Two periods are listed, so every requirement must be decided under each listed pass spacing.
    const CheckReport report = checkRealLock(requirements, {200, 2999});
    ASSERT_EQ(report.requirements.size(), 3u);
    EXPECT_EQ(report.requirements[0].verdict, VERDICT_HOLDS);
    // Channel 2 sounding while the password is unset is expected to be out of reach from some
    // state, so recoverability fails for it.
    EXPECT_EQ(report.requirements[1].verdict, VERDICT_VIOLATED);
    EXPECT_EQ(report.requirements[2].verdict, VERDICT_HOLDS);
}

TEST(RequirementsOnTheRealLock, requirementsDecidedTogetherBreakWhereEachBreaksAlone)
{
    /* Read pass by pass in one sweep (never and always, globally), walked, and one left out by --property. */
    std::vector<Requirement> together = {
        requirement("never-open-with-door-shut", SCOPE_GLOBALLY, PATTERN_ABSENCE,
                    both(is("lock", OPENED), is("door", CLOSED))),
        requirement("light-never-on", SCOPE_GLOBALLY, PATTERN_ABSENCE,
                    both(is("backlight", ON), derived("passwordSet"))),
        requirement("lock-agrees-too", SCOPE_GLOBALLY, PATTERN_UNIVERSALITY,
                    either(is("lock", OPENED), is("lock_state", STATE_LOCK_CLOSE))),
        requirement("left-out", SCOPE_GLOBALLY, PATTERN_ABSENCE, is("lock", OPENED)),
        requirement("always-closed", SCOPE_GLOBALLY, PATTERN_UNIVERSALITY, is("lock", CLOSED)),
        requirement("tone-shorter-than-it-is", SCOPE_GLOBALLY, PATTERN_MAXIMUM_DURATION, is("h_alarm1", ON), Prop(),
                    ALARM_TIMEOUT_MS - 200),
    };
    // A requirement left unselected stays in the report, with VERDICT_SKIPPED in its slot, so the
    // indices still line up.
    together[3].selected = false;
    const CheckReport report = checkRealLock(together);
    ASSERT_EQ(report.requirements.size(), together.size());
    EXPECT_EQ(report.requirements[3].verdict, VERDICT_SKIPPED);
    for (size_t i = 0; i < together.size(); i++) {
        if (!together[i].selected) {
            continue;
        }
        // Each selected requirement is checked again on its own. Its verdict, count, note and
        // counterexample runs must match what the shared sweep found, down to the length and final
        // expect of every run.
        const CheckReport alone = checkRealLock({together[i]});
        const PropertyResult &a = alone.requirements.at(0);
        const PropertyResult &b = report.requirements[i];
        EXPECT_EQ(b.verdict, a.verdict) << together[i].name;
        EXPECT_EQ(b.checked, a.checked) << together[i].name;
        EXPECT_EQ(b.note, a.note) << together[i].name;
        ASSERT_EQ(b.runs.size(), a.runs.size()) << together[i].name;
        for (size_t k = 0; k < a.runs.size(); k++) {
            EXPECT_EQ(b.runs[k].steps.size(), a.runs[k].steps.size()) << together[i].name;
            EXPECT_EQ(b.runs[k].expectName, a.runs[k].expectName) << together[i].name;
            EXPECT_EQ(b.runs[k].expectValue, a.runs[k].expectValue) << together[i].name;
        }
    }
    /* The sweep reads on past the first break for the others: the one that holds counted every pass. */
    EXPECT_EQ(report.requirements[2].verdict, VERDICT_HOLDS);
    EXPECT_EQ(report.requirements[0].verdict, VERDICT_VIOLATED);
    EXPECT_EQ(report.requirements[4].verdict, VERDICT_VIOLATED);
}

TEST(RequirementsOnTheRealLock, aBoundedResponseThatAKeyEndsIsDecidedAlongTheIdlePassesAsTheWalkDecidesIt)
{
    /* At one spacing it is decided along the idle passes; the same spacing listed twice makes the walk decide it. */
    const Prop lightOn = both(is("backlight", ON), derived("passwordSet"));
    const std::vector<Requirement> responses = {
        unlessKey(requirement("light-dims-too-soon", SCOPE_GLOBALLY, PATTERN_BOUNDED_RESPONSE, lightOn,
                              is("backlight", OFF), BACKLIGHT_MS - 200)),
        unlessKey(requirement("light-dims", SCOPE_GLOBALLY, PATTERN_BOUNDED_RESPONSE, lightOn, is("backlight", OFF),
                              BACKLIGHT_MS)),
        unlessKey(requirement("tone-ends-at-once", SCOPE_GLOBALLY, PATTERN_BOUNDED_RESPONSE, is("h_alarm1", ON),
                              is("h_alarm1", OFF), 1)),
        unlessKey(requirement("never-triggered", SCOPE_GLOBALLY, PATTERN_BOUNDED_RESPONSE,
                              both(is("lock", OPENED), is("lock_state", STATE_LOCK_CLOSE)), is("lock", OPENED), 200)),
    };
    // One spacing against the same spacing listed twice: the two reports are expected to agree
    // item by item.
    const CheckReport alongIdle = checkRealLock(responses, {200});
    const CheckReport walked = checkRealLock(responses, {200, 200});
    // Expected verdicts in the order of responses: the bound 200 ms short of BACKLIGHT_MS breaks,
    // BACKLIGHT_MS itself holds, the 1 ms alarm bound breaks, and the impossible trigger is
    // vacuous.
    const int wanted[] = {VERDICT_VIOLATED, VERDICT_HOLDS, VERDICT_VIOLATED, VERDICT_VACUOUS};
    for (size_t i = 0; i < responses.size(); i++) {
        const PropertyResult &a = alongIdle.requirements.at(i);
        const PropertyResult &b = walked.requirements.at(i);
        EXPECT_EQ(a.verdict, wanted[i]) << responses[i].name;
        EXPECT_EQ(b.verdict, wanted[i]) << responses[i].name;
        EXPECT_EQ(a.note, b.note) << responses[i].name;
        ASSERT_EQ(a.runs.size(), b.runs.size()) << responses[i].name;
        // Only the first run is compared, so a vacuous or holding result with no runs skips this
        // step.
        if (!a.runs.empty()) {
            /* The shortest run: as long as the walk's, ending in the same expect. */
            EXPECT_EQ(a.runs[0].steps.size(), b.runs[0].steps.size()) << responses[i].name;
            EXPECT_EQ(a.runs[0].expectName, b.runs[0].expectName) << responses[i].name;
            EXPECT_EQ(a.runs[0].expectValue, b.runs[0].expectValue) << responses[i].name;
        }
    }
}

TEST(BorrowedClocks, anObligationBorrowsOnlyTimersAtLeastAsOldAsItself)
{
    // Default states serve as the starting point. An open obligation sets pending; an age of 0
    // means it began in this pass and an age of 1 means it was already running. The plain default
    // state stands for no obligation.
    ObserverState open;
    open.pending = true;
    ObserverState begun = open;
    begun.age = 0;
    ObserverState running = open;
    running.age = 1;
    const ObserverState none;
    const uint32_t ALL = 0xF;
    struct Case {
        const char *what;
        uint32_t before;
        ObserverState next;
        TimersAtPass timers;
        uint32_t eligible, wanted;
    } const cases[] = {
        {"no obligation open: nothing borrowed", 0x3, none, {ALL, 0, false}, ALL, 0},
        {"begun: every timer running after the pass", 0, begun, {0x7, 0x2, false}, ALL, 0x7},
        {"begun: only timers whose ages are told apart up to the bound", 0, begun, {0x7, 0, false}, 0x5, 0x5},
        {"begun at -1: not a timer started there (1 ms behind)", 0, begun, {0x7, 0x2, true}, ALL, 0x5},
        {"begun at -1, every running timer started there: none", 0, begun, {0x2, 0x2, true}, ALL, 0},
        {"runs on: a timer started again is dropped", 0x7, running, {0x7, 0x4, false}, ALL, 0x3},
        {"runs on: a timer that stopped is dropped", 0x7, running, {0x5, 0, false}, ALL, 0x5},
        {"runs on: a timer running that was not borrowed stays out", 0x1, running, {0x3, 0, false}, ALL, 0x1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(borrowedAfter(c.before, c.next, c.timers, c.eligible), c.wanted) << c.what;
    }
}

TEST(RequirementsUnderSpacing, aBoundedResponseIsDecidedByBorrowedClocksAsByAClockOfItsOwn)
{
    /* Borrowed clocks decide what holds; a break, or an obligation with no timer to borrow, is walked again. */
    const Prop lightOn = both(is("backlight", ON), derived("passwordSet"));
    const std::vector<Requirement> responses = {
        unlessKey(requirement("light-dims", SCOPE_GLOBALLY, PATTERN_BOUNDED_RESPONSE,
                              both(lightOn, negated(derived("countMinusOne"))), is("backlight", OFF), BACKLIGHT_MS)),
        unlessKey(requirement("light-dims-too-soon", SCOPE_GLOBALLY, PATTERN_BOUNDED_RESPONSE, lightOn,
                              is("backlight", OFF), BACKLIGHT_MS - 200)),
        unlessKey(requirement("light-dims-in-four-seconds", SCOPE_GLOBALLY, PATTERN_BOUNDED_RESPONSE, lightOn,
                              is("backlight", OFF), 4000)),
        unlessKey(requirement("never-triggered", SCOPE_GLOBALLY, PATTERN_BOUNDED_RESPONSE,
                              both(is("lock", OPENED), is("lock_state", STATE_LOCK_CLOSE)), is("lock", OPENED), 200)),
    };
    const int wanted[] = {VERDICT_HOLDS, VERDICT_VIOLATED, VERDICT_HOLDS, VERDICT_VACUOUS};
    for (const SpacingRange range : {SpacingRange{200, 200}, SpacingRange{150, 250}}) {
        // One digit, the period 200 and one spacing range per round: first a fixed 200 ms, then
        // anything from 150 to 250 ms.
        const CheckReport timed = checkRealLock(responses, {200}, 1, false, {range});
        for (size_t i = 0; i < responses.size(); i++) {
            const PropertyResult &r = timed.requirements.at(i);
            EXPECT_EQ(r.verdict, wanted[i]) << responses[i].name << " at " << range.low << "-" << range.high;
            // A violation found through borrowed clocks has to come back as exactly one run,
            // ending in the expect that the backlight is already OFF.
            if (wanted[i] == VERDICT_VIOLATED) {
                /* Confirmed on the real loop, ending in the expect of the light still on. */
                ASSERT_EQ(r.runs.size(), 1u) << responses[i].name;
                EXPECT_EQ(r.runs[0].expectName, "backlight");
                EXPECT_EQ(r.runs[0].expectValue, OFF);
            }
        }
    }
}

TEST(RequirementsOnTheRealLock, aSearchKeepingEveryStateDecidesThemOverFourDigitsAsTheReducedOneDoes)
{
    /* Four digits, every state kept, edges kept: decided, as one state per class of renamings decides it. */
    const std::vector<Requirement> any = {requirement("any", SCOPE_GLOBALLY, PATTERN_ABSENCE, is("lock", OPENED))};
    // With symmetry reduction off, every state is kept. The same requirement must still be
    // violated with four digits, and the reduced search below must agree.
    const CheckReport report = checkRealLock(any, {200}, 4, true);
    ASSERT_EQ(report.requirements.size(), 1u);
    EXPECT_EQ(report.requirements[0].verdict, VERDICT_VIOLATED);
    const CheckReport reduced = checkRealLock(any, {200}, 4);
    ASSERT_EQ(reduced.requirements.size(), 1u);
    EXPECT_EQ(reduced.requirements[0].verdict, VERDICT_VIOLATED);
}

namespace {

/* One pass read from the variables before and after it, as the timed search reads its passes. */
struct SnapshotPass {
    // Both snapshots are value-initialised, so any variable a test does not set reads as zero.
    SharedSnapshot before{}, after{};

    bool holds(const Prop &prop) const
    {
        // One empty graph serves every read. Its indices are zero or -1 and its derived pass is
        // default, so a prop can get its values only from the two snapshots.
        static const Graph none;
        const PassRead pass{none, 0, 0, -1, DerivedPass{}, true, &before, &after};
        return propHolds(prop, pass);
    }
};

// A single-node prop that is always true or always false, with text to match. It lets constants be
// mixed into the props tested below.
Prop constant(bool value)
{
    PropNode node;
    node.op = value ? PROP_TRUE : PROP_FALSE;
    return single(node, value ? "true" : "false");
}

} // namespace

// The terms are a (lock OPENED), b (door OPENED) and c (the backlight becoming ON). Each case
// pairs a prop with the plain boolean it should equal.
TEST(RequirementProps, aPropHoldsAsItsAndOrNotAndConstantsSayForEveryValueOfItsTerms)
{
    const Prop a = is("lock", OPENED);
    const Prop b = is("door", OPENED);
    const Prop c = becomes("backlight", ON);
    const struct {
        Prop prop;
        bool (*wanted)(bool a, bool b, bool c);
    } cases[] = {
        {both(a, either(b, negated(c))), [](bool x, bool y, bool z) { return x && (y || !z); }},
        {either(both(a, b), both(negated(a), c)), [](bool x, bool y, bool z) { return (x && y) || (!x && z); }},
        {negated(either(a, negated(both(b, c)))), [](bool x, bool y, bool z) { return !(x || !(y && z)); }},
        {both(either(a, b), either(negated(a), negated(b))), [](bool x, bool y, bool) { return x != y; }},
        {either(constant(false), both(constant(true), c)), [](bool, bool, bool z) { return z; }},
        {either(negated(constant(true)), negated(negated(both(a, constant(false))))),
         [](bool, bool, bool) { return false; }},
        {either(a, constant(true)), [](bool, bool, bool) { return true; }},
    };
    /* Each prop read again and again on other passes: its steps are made once, at the first read. */
    for (int values = 0; values < 8; values++) {
        // Bits 0, 1 and 2 of values give x, y and z, so the eight rounds cover every combination
        // of the three terms.
        const bool x = (values & 1) != 0;
        const bool y = (values & 2) != 0;
        const bool z = (values & 4) != 0;
        SnapshotPass pass;
        pass.after.values[sharedVariableFind("lock")] = x ? OPENED : CLOSED;
        pass.after.values[sharedVariableFind("door")] = y ? OPENED : CLOSED;
        // The backlight is OFF before every pass, so becomes holds exactly when it is ON after the
        // pass, that is, exactly when z is true.
        pass.before.values[sharedVariableFind("backlight")] = OFF;
        pass.after.values[sharedVariableFind("backlight")] = z ? ON : OFF;
        for (const auto &one : cases) {
            EXPECT_EQ(pass.holds(one.prop), one.wanted(x, y, z)) << one.prop.text << " with the terms " << x << y << z;
        }
    }
}

TEST(RequirementProps, aCopyOfAReadPropThatIsChangedReadsItsOwnTerms)
{
    SnapshotPass pass;
    pass.after.values[sharedVariableFind("lock")] = OPENED;
    const Prop opened = is("lock", OPENED);
    ASSERT_TRUE(pass.holds(opened));
    // The copy shares the original's text but gets its own node value.
    Prop closed = opened;
    closed.nodes[0].value = CLOSED;
    // The copy must read its own changed node, and reading it must leave the original reading as
    // before.
    EXPECT_FALSE(pass.holds(closed));
    EXPECT_TRUE(pass.holds(opened));
    /* Joined after its first read, into a prop that reads it and more. */
    const Prop neither = negated(either(opened, is("door", OPENED)));
    EXPECT_FALSE(pass.holds(neither));
    // With the variable changed, the same prop must be read afresh, so the cached steps hold no
    // answer from an earlier pass.
    pass.after.values[sharedVariableFind("lock")] = CLOSED;
    EXPECT_TRUE(pass.holds(neither));
}

TEST(RequirementProps, everyVariableOfEveryStoredStateReadsTheSameFromTheDecodedTable)
{
    // Keys are KEYS_NONE, the period is 200 and there are two digits, enough to yield more than a
    // thousand stored states.
    CheckOptions options;
    options.keys = KEYS_NONE;
    options.periods = {200};
    options.digits = 2;
    Graph graph;
    std::string error;
    ASSERT_TRUE(graphPrepare(graph, options, error)) << error;
    // Full edges are kept so that every state has an action to read a pass along.
    graph.fullEdges = true;
    Progress progress = progressStart(false);
    exploreInputCodes(graph, progress);
    ASSERT_GT(graph.states(), 1000u);
    /* Read from the states themselves first, then through the table: a pass from each state to the one after. */
    std::vector<int> fromStates;
    // Two sweeps over the same states in the same order. The first records every value read
    // straight from the states; the second, after graphReadablePrepare, must read the same value
    // at each position.
    for (const bool decoded : {false, true}) {
        if (decoded) {
            graphReadablePrepare(graph);
        }
        size_t at = 0;
        for (uint32_t s = 0; s < graph.states(); s++) {
            // Each pass runs from state s along action (0, 0), so the before and after values both
            // come from stored data.
            const PassRead pass = passRead(graph, s, graph.action(0, 0));
            for (int v = 0; v < SHARED_VARIABLE_COUNT; v++) {
                // Variables of kind SHARED_COUNT are skipped in both sweeps alike, so the
                // positions in fromStates still line up.
                if (sharedVariable(v).kind == SHARED_COUNT) {
                    continue;
                }
                for (const int value : {pass.valueBefore(v), pass.valueAfter(v)}) {
                    if (!decoded) {
                        fromStates.push_back(value);
                    } else {
                        ASSERT_EQ(value, fromStates[at]) << sharedVariable(v).name << " of state " << s;
                    }
                    // The at index advances once per value in both sweeps, pairing each decoded
                    // value with the one recorded from the states.
                    at++;
                }
            }
        }
    }
}
