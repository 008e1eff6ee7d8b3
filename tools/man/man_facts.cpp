/*
 * man_facts - the parts of the manual pages that list facts, written from
 * the tables that hold them, so that a page can never leave one out: the
 * shared variables with every value name an expect takes (the registry),
 * and the checker's properties with their numbers and sentences (the
 * property table). The build runs it (tools/man/make-page.cmake) and puts
 * its roff text in place of a page's marker line
 * (.\" @facts variables@, .\" @facts properties@).
 *
 *   man_facts variables|properties        the roff text
 *   man_facts check variables|properties PAGE
 *                                          whether the page (roff) names every
 *                                          variable and value name, or every
 *                                          property; status 1 with the missing
 *
 * The checker's objects take printf and puts for its trace lines, so this
 * program writes with fprintf.
 */
#include "../../check/properties.h"
#include "../../sim/registry.h"
#include "../../src/Defind.h"

#include <stdio.h>
#include <string.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

/* Text in roff: a backslash doubled, a minus sign for '-'. */
std::string roff(const std::string &text)
{
    std::string out;
    for (char c : text) {
        if (c == '\\') {
            out += "\\e";
        } else if (c == '-') {
            out += "\\-";
        } else {
            out += c;
        }
    }
    return out;
}

/* The names the variable's expect takes, in order: its states, its two levels, the digit keys. */
std::vector<std::string> valueNames(const SharedVariable &variable)
{
    std::vector<std::string> names;
    int first = 0;
    int last = -1;
    switch (variable.kind) {
    case SHARED_CODE:
        sharedCodeRange(variable, first, last);
        break;
    case SHARED_DIGIT:
        first = INPUT_0;
        last = INPUT_9;
        break;
    case SHARED_LEVEL:
        names.emplace_back(variable.level0);
        names.emplace_back(variable.level1);
        return names;
    default:
        return names;
    }
    for (int code = first; code <= last; code++) {
        names.emplace_back(codeName(code));
    }
    return names;
}

const char *kindText(int kind)
{
    switch (kind) {
    case SHARED_COUNT:
        return "The millisecond count of the pass";
    case SHARED_FLAG:
        return "1 while a redraw is requested, else 0";
    case SHARED_CODE:
        return "A state of its own state machine";
    case SHARED_STAMP:
        return "A timer stamp: \\-1 while the timer is idle, else the count it started at";
    case SHARED_DIGIT:
        return "A password digit: \\-1 while unset, else the digit key's code";
    default:
        return "A level: 0 or 1";
    }
}

void printVariables()
{
    for (int v = 0; v < SHARED_VARIABLE_COUNT; v++) {
        const SharedVariable &variable = sharedVariable(v);
        fprintf(stdout, ".TP\n.B %s\n", roff(variable.name).c_str());
        std::string text = kindText(variable.kind);
        if (variable.note != nullptr) {
            text += " (" + roff(variable.note) + ")";
        }
        const std::vector<std::string> names = valueNames(variable);
        if (names.empty()) {
            fprintf(stdout, "%s; a number.\n", text.c_str());
            continue;
        }
        fprintf(stdout, "%s; a number, or one of:\n", text.c_str());
        for (size_t n = 0; n < names.size(); n++) {
            int value = 0;
            sharedValueFind(variable, names[n].c_str(), value);
            fprintf(stdout, ".BR %s \" (%d)%s\"\n", roff(names[n]).c_str(), value, n + 1 < names.size() ? "," : ".");
        }
    }
}

void printProperties()
{
    for (int p = 0; p < PROPERTY_COUNT; p++) {
        fprintf(stdout, ".TP\n.BR \"%d \" %s\n%s.\n", propertyRow(p).number, roff(propertyName(p)).c_str(),
                roff(propertySentence(p)).c_str());
    }
}

/* The names a page must hold, each as it is written in roff. */
std::vector<std::string> requiredNames(const std::string &kind)
{
    std::vector<std::string> names;
    if (kind == "variables") {
        for (int v = 0; v < SHARED_VARIABLE_COUNT; v++) {
            const SharedVariable &variable = sharedVariable(v);
            names.push_back(roff(variable.name));
            for (const std::string &name : valueNames(variable)) {
                names.push_back(roff(variable.name) + " / " + roff(name));
            }
        }
    } else {
        for (int p = 0; p < PROPERTY_COUNT; p++) {
            names.push_back(roff(propertyName(p)));
        }
    }
    return names;
}

/*
 * Whether the page names each one: a variable as the tag of its own entry
 * (".B NAME"), each value name within that entry; a property by its name.
 */
int checkPage(const std::string &kind, const char *path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        fprintf(stderr, "man_facts: error: %s: cannot open\n", path);
        return 2;
    }
    std::stringstream text;
    text << file.rdbuf();
    const std::string page = text.str();
    int missing = 0;
    for (const std::string &required : requiredNames(kind)) {
        const size_t slash = required.find(" / ");
        bool found = false;
        if (kind == "variables") {
            const std::string tag = ".TP\n.B " + required.substr(0, slash) + "\n";
            const size_t entry = page.find(tag);
            if (entry != std::string::npos && slash == std::string::npos) {
                found = true;
            } else if (entry != std::string::npos) {
                const size_t end = page.find(".TP\n", entry + tag.size());
                const std::string body = page.substr(entry, end == std::string::npos ? std::string::npos : end - entry);
                found = body.find(".BR " + required.substr(slash + 3) + " ") != std::string::npos;
            }
        } else {
            found = page.find(required) != std::string::npos;
        }
        if (!found) {
            fprintf(stdout, "%s lacks %s\n", path, required.c_str());
            missing++;
        }
    }
    return missing == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    const std::string what = argc > 1 ? argv[1] : "";
    if (argc == 2 && what == "variables") {
        printVariables();
        return 0;
    }
    if (argc == 2 && what == "properties") {
        printProperties();
        return 0;
    }
    if (argc == 4 && what == "check" && (strcmp(argv[2], "variables") == 0 || strcmp(argv[2], "properties") == 0)) {
        return checkPage(argv[2], argv[3]);
    }
    fprintf(stderr, "usage: man_facts variables|properties\n       man_facts check variables|properties PAGE\n");
    return 2;
}
