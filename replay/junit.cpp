/*
 * junit.cpp - the JUnit XML report of a scenario suite; see suite.h.
 */
#include "suite.h"

#include "../sim/scenario.h"

#include <stdint.h>
#include <stdio.h>

namespace {

/* The length of the well-formed UTF-8 sequence at text[at] that XML 1.0 may hold, or 0. */
size_t xmlSequence(const std::string &text, size_t at)
{
    // U+FFFE and U+FFFF fall outside the characters XML 1.0 allows, so their sequences count as 0
    // and are written out byte by byte by the caller instead.
    uint32_t code = 0;
    const size_t length = utf8Sequence(text, at, code);
    return code == 0xFFFE || code == 0xFFFF ? 0 : length;
}

// Any outcome but SUITE_FAILED gives "error"; it is only asked for cases that did not pass.
const char *outcomeElement(int outcome)
{
    return outcome == SUITE_FAILED ? "failure" : "error";
}

} // namespace

// Well-formed UTF-8 is copied whole; any other high byte becomes visible text, so a lone 0xC3
// turns into "\xc3" and the report stays valid XML whatever the input.
std::string xmlEscaped(const std::string &text, bool attribute)
{
    std::string out;
    size_t at = 0;
    while (at < text.size()) {
        const unsigned char byte = static_cast<unsigned char>(text[at]);
        if (byte >= 0x80) {
            // A zero here falls through to the switch, whose default writes the byte in hex.
            const size_t sequence = xmlSequence(text, at);
            if (sequence != 0) {
                out.append(text, at, sequence);
                at += sequence;
                continue;
            }
        }
        switch (byte) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        case '\t':
            // In an attribute, tab and newline become character references, because XML
            // attribute-value normalization would read a literal one as a space.
            out += attribute ? "&#9;" : "\t";
            break;
        case '\n':
            out += attribute ? "&#10;" : "\n";
            break;
        case '\r':
            // A carriage return is always a reference, since XML parsers fold literal line ends
            // into newlines.
            out += "&#13;";
            break;
        default:
            // Control bytes other than tab, newline and carriage return, and 0x7F, are written as
            // hex: 0x1B becomes "\x1b".
            if (byte >= 0x20 && byte < 0x7F) {
                out += static_cast<char>(byte);
            } else {
                char hex[8];
                snprintf(hex, sizeof hex, "\\x%02x", byte);
                out += hex;
            }
            break;
        }
        at++;
    }
    return out;
}

std::string junitReport(const std::vector<const char *> &groups, const std::vector<SuiteCase> &cases)
{
    // Indexed by outcome directly, so every outcome must be below 3.
    size_t counts[3] = {0, 0, 0};
    double seconds = 0;
    for (const SuiteCase &c : cases) {
        counts[c.result.outcome]++;
        seconds += c.result.seconds;
    }
    char number[64];
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    snprintf(number, sizeof number, "%.3f", seconds);
    xml += "<testsuites name=\"doorlock-replay\" tests=\"" + std::to_string(cases.size()) + "\" failures=\"" +
           std::to_string(counts[SUITE_FAILED]) + "\" errors=\"" + std::to_string(counts[SUITE_ERROR]) + "\" time=\"" +
           number + "\">\n";
    // Each group scans all cases; a group with no cases still gets an empty testsuite with zero
    // counts.
    for (size_t g = 0; g < groups.size(); g++) {
        size_t groupCounts[3] = {0, 0, 0};
        size_t groupTests = 0;
        double groupSeconds = 0;
        for (const SuiteCase &c : cases) {
            if (c.group == g) {
                groupCounts[c.result.outcome]++;
                groupTests++;
                groupSeconds += c.result.seconds;
            }
        }
        const std::string group = xmlEscaped(groups[g], true);
        snprintf(number, sizeof number, "%.3f", groupSeconds);
        xml += "  <testsuite name=\"" + group + "\" tests=\"" + std::to_string(groupTests) + "\" failures=\"" +
               std::to_string(groupCounts[SUITE_FAILED]) + "\" errors=\"" + std::to_string(groupCounts[SUITE_ERROR]) +
               "\" skipped=\"0\" time=\"" + number + "\">\n";
        for (const SuiteCase &c : cases) {
            if (c.group != g) {
                continue;
            }
            const SuiteResult &r = c.result;
            snprintf(number, sizeof number, "%.3f", r.seconds);
            xml += "    <testcase classname=\"" + group + "\" name=\"" + xmlEscaped(c.name, true) + "\" file=\"" +
                   xmlEscaped(c.name, true) + "\"";
            // The line attribute is left out when the result has no line, that is, 0.
            if (r.line > 0) {
                xml += " line=\"" + std::to_string(r.line) + "\"";
            }
            xml += " time=\"" + std::string(number) + "\"";
            if (r.outcome == SUITE_PASSED) {
                xml += "/>\n";
                continue;
            }
            // Gives the body text, e.g. "door.scn:12: " followed by the message, or just
            // "door.scn: " when there is no line.
            const std::string where = c.name + (r.line > 0 ? ":" + std::to_string(r.line) : std::string());
            // A failure gets type "expect" and an error gets type "scenario"; the message is
            // escaped for the attribute and again, with literal tabs and newlines, for the body.
            xml += ">\n      <" + std::string(outcomeElement(r.outcome)) + " message=\"" + xmlEscaped(r.message, true) +
                   "\" type=\"" + (r.outcome == SUITE_FAILED ? "expect" : "scenario") + "\">" +
                   xmlEscaped(where + ": " + r.message, false) + "</" + outcomeElement(r.outcome) +
                   ">\n    </testcase>\n";
        }
        xml += "  </testsuite>\n";
    }
    xml += "</testsuites>\n";
    return xml;
}
