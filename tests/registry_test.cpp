/*
 * The registry of the shared state against the system itself: it lists every
 * shared variable that Defind.h declares, names every code as the panel and
 * the GTKWave translate file do, and its snapshot covers the whole state.
 */
#include "../sim/registry.h"
#include "../src/Defind.h"
#include "scenario_runner.h"
#include "system_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <sstream>
#include <string>

namespace {

/* The names Defind.h declares with `extern int`, an array as its elements. */
std::set<std::string> declaredSharedVariables()
{
    // The header's text is read rather than compiled against, so any variable declared there but
    // missing from the registry fails the next test.
    const std::string header = readFile(DOORLOCK_SOURCE_DIR "/src/Defind.h");
    std::set<std::string> names;
    const std::string keyword = "extern int ";
    // Each occurrence of the keyword begins one declaration, which runs to the next ';' and may
    // list several names separated by commas.
    for (size_t at = header.find(keyword); at != std::string::npos; at = header.find(keyword, at + 1)) {
        const size_t end = header.find(';', at);
        EXPECT_NE(end, std::string::npos) << "a declaration without its end";
        // Only the text between the keyword and the ';' is split.
        std::stringstream list(header.substr(at + keyword.size(), end - at - keyword.size()));
        std::string item;
        while (std::getline(list, item, ',')) {
            // All white space is removed from the item, so spacing around names and brackets does
            // not matter.
            item.erase(std::remove_if(item.begin(), item.end(),
                                      [](char c) { return isspace(static_cast<unsigned char>(c)) != 0; }),
                       item.end());
            const size_t bracket = item.find('[');
            if (bracket == std::string::npos) {
                names.insert(item);
                continue;
            }
            // stoi reads the count that follows the '[', so a declaration x[3] gives the names
            // x[0], x[1] and x[2].
            const int elements = std::stoi(item.substr(bracket + 1));
            for (int element = 0; element < elements; element++) {
                names.insert(item.substr(0, bracket) + "[" + std::to_string(element) + "]");
            }
        }
    }
    return names;
}

TEST(TheRegistry, ListsEverySharedVariableThatDefindDeclaresAndNoOther)
{
    const std::set<std::string> declared = declaredSharedVariables();
    // An empty parse would make the comparison of sets pass without checking anything.
    ASSERT_FALSE(declared.empty());
    std::set<std::string> registered;
    for (int v = 0; v < SHARED_VARIABLE_COUNT; v++) {
        // The second of insert's result is false for a name already seen, which catches duplicates
        // that a set comparison alone would hide.
        EXPECT_TRUE(registered.insert(sharedVariable(v).name).second) << sharedVariable(v).name << " is listed twice";
    }
    EXPECT_EQ(registered, declared);
}

TEST(TheRegistry, HoldsEachVariablesOwnAddressAndLevelNames)
{
    for (int v = 0; v < SHARED_VARIABLE_COUNT; v++) {
        const SharedVariable &variable = sharedVariable(v);
        // Looking up a variable by its own name gives back its index.
        EXPECT_EQ(sharedVariableFind(variable.name), v);
        /* A value written through the registry is the one the system reads. */
        const int saved = *variable.address;
        *variable.address = 1000 + v;
        SharedSnapshot snapshot;
        sharedSnapshotTake(snapshot);
        EXPECT_EQ(snapshot.values[v], 1000 + v) << variable.name;
        *variable.address = saved;
        const bool level = variable.kind == SHARED_LEVEL;
        // Only level variables carry names for both levels; every other kind has at least one of
        // the two null.
        EXPECT_EQ(level, variable.level0 != nullptr && variable.level1 != nullptr) << variable.name;
    }
    // The whole array has no entry; only its elements have one.
    EXPECT_EQ(sharedVariableFind("password"), -1);
    EXPECT_EQ(sharedVariable(sharedVariableFind("num_7")).address, &num_7);
    EXPECT_EQ(sharedVariable(sharedVariableFind("password[2]")).address, &password[2]);
}

/* The level names go with the constants the system uses for that variable. */
TEST(TheRegistry, NamesEachLevelAsTheConstantOfItsValue)
{
    for (int v = 0; v < SHARED_VARIABLE_COUNT; v++) {
        const SharedVariable &variable = sharedVariable(v);
        if (variable.kind != SHARED_LEVEL) {
            continue;
        }
        int value = -1;
        // Each level name maps back to its value: level0 to 0 and level1 to 1.
        ASSERT_TRUE(levelFind(variable.level0, value)) << variable.name;
        EXPECT_EQ(value, 0) << variable.name;
        ASSERT_TRUE(levelFind(variable.level1, value)) << variable.name;
        EXPECT_EQ(value, 1) << variable.name;
    }
}

TEST(TheRegistry, SnapshotRestoresTheWholeState)
{
    SharedSnapshot before;
    sharedSnapshotTake(before);
    SharedSnapshot scrambled;
    for (int v = 0; v < SHARED_VARIABLE_COUNT; v++) {
        // 3v - 7 gives every variable a distinct value, negative for the first three: -7, -4 and
        // -1.
        scrambled.values[v] = 3 * v - 7;
    }
    sharedSnapshotRestore(scrambled);
    // The scrambled values reach the variables themselves, arrays included.
    EXPECT_EQ(password[3], 3 * sharedVariableFind("password[3]") - 7);
    EXPECT_EQ(lock, 3 * sharedVariableFind("lock") - 7);
    // The state from before is put back, so later tests run against an unchanged system.
    sharedSnapshotRestore(before);
    SharedSnapshot after;
    sharedSnapshotTake(after);
    EXPECT_TRUE(std::equal(before.values, before.values + SHARED_VARIABLE_COUNT, after.values));
}

TEST(TheRegistry, NamesEveryCodeByItsValueAndFindsItBack)
{
    // Every value from 0 to MY_INPUT_VALUE_STATE_END has a name, so the codes leave no gaps.
    for (int code = 0; code <= MY_INPUT_VALUE_STATE_END; code++) {
        ASSERT_NE(codeName(code), nullptr) << code;
        int found = -1;
        EXPECT_TRUE(codeFind(codeName(code), found));
        EXPECT_EQ(found, code);
    }
    EXPECT_STREQ(codeName(STATE_PW_SET_3), "STATE_PW_SET_3");
    EXPECT_STREQ(codeName(INPUT_DOOR_SENSOR_CLOSE), "INPUT_DOOR_SENSOR_CLOSE");
    EXPECT_EQ(codeName(-1), nullptr);
    // Values just outside that range have no name.
    EXPECT_EQ(codeName(MY_INPUT_VALUE_STATE_END + 1), nullptr);
}

using PanelStateNames = FreshSystem;

/* The panel prints the password and lock states by the names the registry gives them. */
TEST_F(PanelStateNames, AreTheRegistrysNames)
{
    // For a password state the lock state is held at STATE_LOCK_OPEN; for a lock state the
    // password state is held at STATE_PW_SET.
    for (int state = STATE_PW_UNSET; state <= STATE_LOCK_CLOSE; state++) {
        const bool lockState = state >= STATE_LOCK_OPEN;
        password_state = lockState ? STATE_PW_SET : state;
        lock_state = lockState ? state : STATE_LOCK_OPEN;
        const std::string panel = traceOf([] { hardwareDraw(); });
        // The state line is the panel's fourth line, everything after the third line end.
        const std::string stateLine = panel.substr(panel.find('\n', panel.find('\n', panel.find('\n') + 1) + 1) + 1);
        // The line must begin with the two names, each followed by a tab.
        const std::string expected = std::string(codeName(password_state)) + "\t" + codeName(lock_state) + "\t";
        EXPECT_EQ(stateLine.compare(0, expected.size(), expected), 0) << codeName(state) << ": " << stateLine;
    }
}

/* GTKWave's translate file names the states as the registry does. */
TEST(TheGtkwaveTranslateFile, NamesEveryStateAsTheRegistryDoes)
{
    std::string expected;
    for (int state = STATE_PW_UNSET; state <= STATE_LOCK_CLOSE; state++) {
        // One line per state: its value, a space, then its name.
        expected += std::to_string(state) + " " + codeName(state) + "\n";
    }
    std::string listed;
    std::stringstream file(readFile(DOORLOCK_SOURCE_DIR "/tools/gtkwave/states.txt"));
    std::string line;
    while (std::getline(file, line)) {
        // Blank lines and lines that begin with '#' are skipped.
        if (!line.empty() && line[0] != '#') {
            listed += line + "\n";
        }
    }
    EXPECT_EQ(listed, expected);
}

} // namespace
