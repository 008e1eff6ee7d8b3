/*
 * scenario.cpp - parses doorlock-replay scenarios. The whole file is checked
 * before anything runs, so a scenario either runs from its start or is
 * rejected with the line of its first fault.
 */
#include "scenario.h"

#include "../src/Defind.h"
#include "registry.h"

#include <errno.h>
#include <string.h>

#include <algorithm>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

/*
 * The length of the UTF-8 sequence of two to four bytes at text[at] when it
 * is well formed and shows as a character of its own: not one of the C1
 * control characters (U+0080 to U+009F, which some terminals obey) nor a
 * byte-order mark (U+FEFF, which shows as nothing). 0 otherwise.
 */
size_t shownSequence(const std::string &text, size_t at)
{
    uint32_t code = 0;
    const size_t length = utf8Sequence(text, at, code);
    return code <= 0x9F || code == 0xFEFF ? 0 : length;
}

/*
 * A word of the scenario as an error message shows it: at most
 * SCENARIO_WORD_SHOWN of its bytes, then "..." when there are more, so a
 * huge word cannot flood the terminal; control bytes, DEL and bytes that
 * are not well-formed UTF-8 escaped (\0, \t, \r, \x1b, ...), and a
 * backslash doubled, so that nothing in a word can move the cursor, change
 * the colours or cut the message short, and what is shown reads back
 * unambiguously. A character is never cut in two.
 */
std::string shown(const std::string &word)
{
    return scenarioShown(word, SCENARIO_WORD_SHOWN);
}

/* A word in quotes, as shown(). */
std::string quoted(const std::string &word)
{
    return "'" + shown(word) + "'";
}

bool isDigits(const std::string &word)
{
    if (word.empty()) {
        return false;
    }
    for (char c : word) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

/* A plain decimal number within [min, max]; a message on failure. */
bool parseNumber(const std::string &word, uint64_t min, uint64_t max, uint64_t &out, std::string &message)
{
    if (!isDigits(word)) {
        message = quoted(word) + " is not a number";
        return false;
    }
    uint64_t value = 0;
    for (char c : word) {
        value = value * 10 + static_cast<uint64_t>(c - '0');
        if (value > max) {
            break;
        }
    }
    if (value < min || value > max) {
        message = shown(word) + " is out of range (" + std::to_string(min) + " to " + std::to_string(max) + ")";
        return false;
    }
    out = value;
    return true;
}

/* What a variable's value may be written as, for a message. */
std::string valuesTaken(const SharedVariable &variable)
{
    switch (variable.kind) {
    case SHARED_LEVEL:
        return std::string(variable.level0) + ", " + variable.level1 + " or a number";
    case SHARED_CODE: {
        /* Its states' names, at most ten of them, then an ellipsis. */
        int first = 0;
        int last = -1;
        sharedCodeRange(variable, first, last);
        std::string names;
        for (int code = first; code <= last && code < first + 10; code++) {
            names += std::string(codeName(code)) + ", ";
        }
        if (last - first + 1 > 10) {
            names += "\xe2\x80\xa6, ";
        }
        return names.substr(0, names.size() - 2) + " or a number";
    }
    case SHARED_DIGIT:
        return std::string(codeName(INPUT_0)) + " to " + codeName(INPUT_9) + " or a number";
    default:
        return "a number";
    }
}

/*
 * The value of an expect line for the variable: a 32-bit decimal number, or
 * the name of a constant that the variable holds; false with a message
 * otherwise. The name of a constant that belongs to other variables (a
 * level for a state, another pair's level) is a mistake, never a number.
 */
bool parseValue(const SharedVariable &variable, const std::string &word, int32_t &out, std::string &message)
{
    const bool plain = word.find('\0') == std::string::npos;
    int named = 0;
    if (plain && sharedValueFind(variable, word.c_str(), named)) {
        out = named;
        return true;
    }
    const bool negative = !word.empty() && word[0] == '-';
    const std::string digits = negative ? word.substr(1) : word;
    if (!isDigits(digits)) {
        /* Another variable's name, a misspelt one, or no name at all: the names this one takes. */
        message = std::string(variable.name) + " takes " + valuesTaken(variable) + ", not " + quoted(word);
        return false;
    }
    message = "bad value " + quoted(word) + " (a 32-bit decimal number)";
    const uint64_t limit = negative ? 2147483648u : 2147483647u;
    uint64_t value = 0;
    for (char c : digits) {
        value = value * 10 + static_cast<uint64_t>(c - '0');
        if (value > limit) {
            return false;
        }
    }
    out = negative ? static_cast<int32_t>(-static_cast<int64_t>(value)) : static_cast<int32_t>(value);
    message.clear();
    return true;
}

} // namespace

bool scenarioValue(const SharedVariable &variable, const std::string &word, int32_t &out, std::string &message)
{
    return parseValue(variable, word, out, message);
}

int scenarioKeyFind(const std::string &word)
{
    for (int k = 0; k < SCENARIO_KEY_COUNT; k++) {
        if (word == KEY_TABLE[k].name) {
            return k;
        }
    }
    return -1;
}

std::string scenarioKeyNameList()
{
    std::string list = std::string(KEY_TABLE[SCENARIO_KEY_0].name) + " to " + KEY_TABLE[SCENARIO_KEY_0 + 9].name;
    for (int k = SCENARIO_KEY_0 + 10; k < SCENARIO_KEY_COUNT; k++) {
        list += ", ";
        list += KEY_TABLE[k].name;
    }
    return list;
}

namespace {

/* The registry's index of the variable named by word, or -1. */
int findVariable(const std::string &word)
{
    return word.find('\0') == std::string::npos ? sharedVariableFind(word.c_str()) : -1;
}

std::vector<std::string> splitWords(const std::string &line)
{
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) {
            i++;
        }
        const size_t begin = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') {
            i++;
        }
        if (i > begin) {
            words.push_back(line.substr(begin, i - begin));
        }
    }
    return words;
}

/* Checks one line's words and appends its step; false with a message on a fault. */
bool parseLine(const std::vector<std::string> &words, int line, Scenario &out, bool &startSeen, bool &passSeen,
               std::string &message)
{
    const std::string &word = words[0];
    const size_t args = words.size() - 1;
    ScenarioStep step = {};
    step.line = line;

    auto wantArgs = [&](size_t least, size_t most, const char *what) {
        if (args < least || args > most) {
            message = word + (args < least ? " needs " : " takes only ") + what;
            return false;
        }
        return true;
    };

    if (word == "start") {
        if (!wantArgs(1, 1, "one count")) {
            return false;
        }
        if (startSeen) {
            message = "start given twice";
            return false;
        }
        if (passSeen) {
            message = "start must come before the first pass";
            return false;
        }
        uint64_t count = 0;
        if (!parseNumber(words[1], 0, UINT32_MAX, count, message)) {
            return false;
        }
        out.start = static_cast<uint32_t>(count);
        startSeen = true;
        return true;
    }
    uint64_t number = 0;
    if (word == "period") {
        step.kind = STEP_PERIOD;
        if (!wantArgs(1, 1, "one time in ms") || !parseNumber(words[1], 1, PERIOD_MAX_MS, number, message)) {
            return false;
        }
        step.number = static_cast<uint32_t>(number);
    } else if (word == "press" || word == "release" || word == "tap") {
        step.kind = static_cast<uint8_t>(word == "press" ? STEP_PRESS : word == "release" ? STEP_RELEASE : STEP_TAP);
        if (!wantArgs(1, SIZE_MAX, "at least one key")) {
            return false;
        }
        for (size_t a = 1; a < words.size(); a++) {
            const int k = scenarioKeyFind(words[a]);
            if (k < 0) {
                message = "unknown key " + quoted(words[a]) + " (keys: " + scenarioKeyNameList() + ")";
                return false;
            }
            step.keys = static_cast<uint16_t>(step.keys | (1u << k));
        }
    } else if (word == "pass") {
        step.kind = STEP_PASS;
        number = 1;
        if (!wantArgs(0, 1, "one count") || (args == 1 && !parseNumber(words[1], 1, PASS_RUN_MAX, number, message))) {
            return false;
        }
        step.number = static_cast<uint32_t>(number);
        passSeen = true;
    } else if (word == "wait") {
        step.kind = STEP_WAIT;
        if (!wantArgs(1, 1, "one time in ms") || !parseNumber(words[1], 1, PERIOD_MAX_MS, number, message)) {
            return false;
        }
        step.number = static_cast<uint32_t>(number);
        passSeen = true;
    } else if (word == "type") {
        step.kind = STEP_TYPE;
        if (!wantArgs(1, 1, "one word of digits")) {
            return false;
        }
        if (!isDigits(words[1]) || words[1].size() > static_cast<size_t>(SCENARIO_TYPE_MAX)) {
            message = "type needs 1 to " + std::to_string(SCENARIO_TYPE_MAX) + " digits, not " + quoted(words[1]);
            return false;
        }
        step.number = static_cast<uint32_t>(words[1].size());
        step.value = static_cast<int32_t>(out.digits.size());
        out.digits += words[1];
        passSeen = true;
    } else if (word == "expect") {
        step.kind = STEP_EXPECT;
        if (!wantArgs(2, 2, "a variable and a value")) {
            return false;
        }
        const int variable = findVariable(words[1]);
        if (variable < 0) {
            message = "unknown variable " + quoted(words[1]);
            return false;
        }
        step.variable = static_cast<uint8_t>(variable);
        if (!parseValue(sharedVariable(variable), words[2], step.value, message)) {
            return false;
        }
    } else {
        message = "unknown step " + quoted(word);
        return false;
    }
    out.steps.push_back(step);
    return true;
}

} // namespace

size_t textFirstLine(const std::string &text)
{
    const char byteOrderMark[] = "\xEF\xBB\xBF";
    return text.compare(0, 3, byteOrderMark) == 0 ? 3 : 0;
}

bool textLine(const std::string &text, size_t begin, const char *whole, TextLine &line, std::string &message)
{
    size_t end = text.find('\n', begin);
    if (end == std::string::npos) {
        end = text.size();
    }
    line.length = end - begin - (end > begin && text[end - 1] == '\r' ? 1 : 0);
    line.next = end + 1;
    if (line.length > SCENARIO_LINE_MAX) {
        message = "the line is longer than " + std::to_string(SCENARIO_LINE_MAX) + " bytes";
        return false;
    }
    if (end >= SCENARIO_SIZE_MAX && text.size() > SCENARIO_SIZE_MAX) {
        message = std::string(whole) + " is longer than " + std::to_string(SCENARIO_SIZE_MAX) + " bytes (16 MiB)";
        return false;
    }
    return true;
}

bool parseScenario(const std::string &text, const std::string &fileName, Scenario &out, std::string &error)
{
    out = Scenario();
    /*
     * The shortest step ("pass" and its line end) takes 5 bytes, so this is
     * room for every step: the list never grows by copying itself, which
     * for millions of steps would briefly take half as much again.
     */
    out.steps.reserve((std::min(text.size(), SCENARIO_SIZE_MAX) + 1) / 5);
    bool startSeen = false;
    bool passSeen = false;
    int line = 0;
    size_t begin = textFirstLine(text);
    while (begin < text.size()) {
        line++;
        TextLine at;
        std::string message;
        if (textLine(text, begin, "the scenario", at, message)) {
            std::string content = text.substr(begin, at.length);
            const size_t comment = content.find('#');
            if (comment != std::string::npos) {
                content.erase(comment);
            }
            const std::vector<std::string> words = splitWords(content);
            if (words.empty() || parseLine(words, line, out, startSeen, passSeen, message)) {
                begin = at.next;
                continue;
            }
        }
        error = fileName;
        error += ":" + std::to_string(line) + ": error: ";
        error += message;
        return false;
    }
    return true;
}

namespace {

/* read(2), in the spelling of the platform. */
long readSome(int fd, char *buffer, size_t size)
{
#ifdef _WIN32
    return _read(fd, buffer, static_cast<unsigned>(size));
#else
    return static_cast<long>(read(fd, buffer, size));
#endif
}

} // namespace

bool readScenarioText(int fd, std::string &text)
{
    char buffer[65536];
    size_t lineLength = 0; /* the bytes since the latest line end */
    /*
     * A line of more than SCENARIO_LINE_MAX + 1 bytes (a carriage return
     * may end it) or a text past SCENARIO_SIZE_MAX is refused whatever
     * comes after it.
     */
    while (text.size() <= SCENARIO_SIZE_MAX && lineLength <= SCENARIO_LINE_MAX + 1) {
        const size_t room = SCENARIO_SIZE_MAX + 1 - text.size();
        const long got = readSome(fd, buffer, std::min(sizeof buffer, room));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return false;
        }
        if (got == 0) {
            return true;
        }
        const char *at = buffer;
        const char *const end = buffer + got;
        while (at < end && lineLength <= SCENARIO_LINE_MAX + 1) {
            const char *lineEnd = static_cast<const char *>(memchr(at, '\n', static_cast<size_t>(end - at)));
            if (lineEnd == nullptr) {
                lineLength += static_cast<size_t>(end - at);
                break;
            }
            lineLength += static_cast<size_t>(lineEnd - at);
            if (lineLength <= SCENARIO_LINE_MAX + 1) {
                lineLength = 0;
            }
            at = lineEnd + 1;
        }
        text.append(buffer, static_cast<size_t>(got));
    }
    return true;
}

const char *scenarioKeyName(int scenarioKey)
{
    return scenarioKey >= 0 && scenarioKey < SCENARIO_KEY_COUNT ? KEY_TABLE[scenarioKey].name : "?";
}

uint64_t scenarioPassCount(const Scenario &scenario)
{
    uint64_t passes = 0;
    uint64_t period = DEFAULT_PERIOD_MS;
    for (const ScenarioStep &step : scenario.steps) {
        if (step.kind == STEP_PERIOD) {
            period = step.number;
        } else if (step.kind == STEP_PASS || step.kind == STEP_TYPE) {
            passes += step.number;
        } else if (step.kind == STEP_WAIT) {
            passes += (step.number + period - 1) / period;
        }
    }
    return passes;
}

std::string scenarioShown(const std::string &text, size_t shownMax)
{
    std::string out;
    size_t at = 0;
    while (at < text.size()) {
        const size_t sequence = shownSequence(text, at);
        const size_t length = sequence != 0 ? sequence : 1;
        if (at + length > shownMax) {
            out += "...";
            break;
        }
        const unsigned char byte = static_cast<unsigned char>(text[at]);
        if (sequence != 0) {
            out.append(text, at, sequence);
        } else if (byte == '\\') {
            out += "\\\\";
        } else if (byte >= 0x20 && byte < 0x7F) {
            out += static_cast<char>(byte);
        } else if (byte == 0) {
            out += "\\0";
        } else if (byte == '\t') {
            out += "\\t";
        } else if (byte == '\r') {
            out += "\\r";
        } else {
            const char hex[] = "0123456789abcdef";
            out += "\\x";
            out += hex[byte >> 4];
            out += hex[byte & 0x0Fu];
        }
        at += length;
    }
    return out;
}

size_t utf8Sequence(const std::string &text, size_t at, uint32_t &code)
{
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    size_t length = 0;
    uint32_t least = 0;
    code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1Fu;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0Fu;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07u;
        least = 0x10000;
    } else {
        return 0;
    }
    if (text.size() - at < length) {
        code = 0;
        return 0;
    }
    for (size_t i = 1; i < length; i++) {
        const unsigned char next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0u) != 0x80u) {
            code = 0;
            return 0;
        }
        code = (code << 6) | (next & 0x3Fu);
    }
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    if (code < least || code > 0x10FFFF || surrogate) {
        code = 0;
        return 0;
    }
    return length;
}
