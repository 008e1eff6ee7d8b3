/*
 * premise_main.cpp - doorlock-check-premise, run by the build of every
 * doorlock-check: scans the system's sources (premise.h) and either stops
 * the build, naming file and line of every use of time the premise does
 * not allow, or writes the source of the checker's table of limit tests
 * (timer_sites.h). Each limit is written as a constant of its own, under a
 * #line of the call's place, so a limit that is no constant fails the
 * build there too.
 *
 * usage: doorlock-check-premise SOURCE_DIR SITES_HEADER OUTPUT
 */
#include "premise.h"
#include "source_tokens.h"

#include "../sim/registry.h"

#include <stdio.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

/* The stamp variables' names, as the registry has them. */
std::vector<std::string> stampNames()
{
    std::vector<std::string> stamps;
    for (int v = 0; v < SHARED_VARIABLE_COUNT; v++) {
        if (sharedVariable(v).kind == SHARED_STAMP) {
            stamps.push_back(sharedVariable(v).name);
        }
    }
    return stamps;
}

/* Scans every .cpp and .h file of the folder, in name order; false, with the error written, when one cannot be read. */
bool scanFolder(const std::string &dir, PremiseScan &scan)
{
    std::vector<SourceFile> files;
    std::string error;
    if (!readSourceFolder(dir, files, error)) {
        fprintf(stderr, "doorlock-check-premise: error: %s\n", error.c_str());
        return false;
    }
    const std::vector<std::string> stamps = stampNames();
    for (const SourceFile &file : files) {
        premiseScan(file.text, file.path, stamps, scan);
    }
    return true;
}

/* The source of TIMER_SITES: every limit test found, each at its own file and line for the compiler. */
std::string sitesSource(const std::string &dir, const char *header, const char *output, const PremiseScan &scan)
{
    std::ostringstream out;
    out << "/* Written by doorlock-check-premise from " << dir << ": every limit test of the system. */\n"
        << "#include \"" << quotedForSource(dir) << "/Defind.h\"\n"
        << "#include \"" << quotedForSource(header) << "\"\n\n";
    for (size_t k = 0; k < scan.sites.size(); k++) {
        const TimerTestSite &s = scan.sites[k];
        out << "#line " << s.line << " \"" << quotedForSource(s.file) << "\"\n"
            << "static constexpr int LIMIT_" << k << " = (" << s.limit << ");\n";
    }
    /* Back to this file's own lines for what follows. */
    const std::string sofar = out.str();
    out << "#line " << std::count(sofar.begin(), sofar.end(), '\n') + 2 << " \"" << quotedForSource(output) << "\"\n"
        << "extern const TimerSite TIMER_SITES[] = {\n";
    for (size_t k = 0; k < scan.sites.size(); k++) {
        const TimerTestSite &s = scan.sites[k];
        out << "    {\"" << s.stamp << "\", LIMIT_" << k << ", \"" << quotedForSource(s.file) << "\", " << s.line
            << "},\n";
    }
    out << "    {nullptr, 0, nullptr, 0},\n};\n"
        << "extern const int TIMER_SITE_COUNT = " << scan.sites.size() << ";\n";
    return out.str();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4) {
        fprintf(stderr, "usage: doorlock-check-premise SOURCE_DIR SITES_HEADER OUTPUT\n");
        return 2;
    }
    const std::string dir = argv[1];
    PremiseScan scan;
    if (!scanFolder(dir, scan)) {
        return 2;
    }
    for (const PremiseBreak &b : scan.breaks) {
        fprintf(stderr,
                "%s:%d: error: %s (the timed search's premise: the system uses time only through its timer "
                "stamps, docs/checker.md)\n",
                b.file.c_str(), b.line, b.what.c_str());
    }
    if (!scan.breaks.empty()) {
        return 1;
    }
    if (!writeSourceIfChanged(argv[3], sitesSource(dir, argv[2], argv[3], scan))) {
        fprintf(stderr, "doorlock-check-premise: error: cannot write %s\n", argv[3]);
        return 2;
    }
    return 0;
}
