/*
 * session_record.cpp - a live session written down as a scenario
 * (session_record.h).
 */
#include "session_record.h"

#include "../src/Defind.h"

namespace {

/* The period a scenario starts with: the program's own pause. */
const uint32_t DEFAULT_PERIOD = 200;

/* Text into a fixed buffer; formatted by hand, so that a signal handler may use it. */
struct Text {
    char *out;
    size_t length;

    void add(const char *piece)
    {
        while (*piece != 0) {
            out[length++] = *piece++;
        }
    }

    void addNumber(uint64_t value)
    {
        char digits[24];
        int count = 0;
        do {
            digits[count++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0);
        while (count > 0) {
            out[length++] = digits[--count];
        }
    }

    void line(const char *word, uint64_t value)
    {
        add(word);
        add(" ");
        addNumber(value);
        add("\n");
    }
};

void closeRun(const SessionRecord *record, Text &text)
{
    if (record->openRun == 1) {
        text.add("pass\n");
    } else if (record->openRun > 1) {
        text.line("pass", record->openRun);
    }
}

} // namespace

void sessionRecordInit(SessionRecord *record)
{
    record->lastCount = 0;
    record->period = DEFAULT_PERIOD;
    record->openRun = 0;
}

size_t sessionRecordPass(SessionRecord *record, uint32_t count, int keyCode, char *out)
{
    Text text = {out, 0};
    const char *const keyName = sessionRecordKeyName(keyCode);
    if (record->openRun == 0) {
        text.add("# doorlock session record: doorlock-replay plays it back\n");
        text.line("start", count);
    } else {
        /*
         * The count goes on modulo 2^32, so the spacing does too. A count
         * that stood still cannot be replayed (a period is at least 1 ms);
         * the live clocks move at least the pause between two passes.
         */
        uint32_t spacing = count - record->lastCount;
        if (spacing == 0) {
            spacing = 1;
        }
        if (spacing != record->period || keyName != nullptr || record->openRun == SESSION_RECORD_RUN_MAX) {
            closeRun(record, text);
            record->openRun = 0;
        }
        if (spacing != record->period) {
            text.line("period", spacing);
            record->period = spacing;
        }
    }
    if (keyName != nullptr) {
        text.add("tap ");
        text.add(keyName);
        text.add("\n");
    }
    record->lastCount = count;
    record->openRun++;
    return text.length;
}

size_t sessionRecordEnd(const SessionRecord *record, char *out)
{
    Text text = {out, 0};
    closeRun(record, text);
    return text.length;
}

const char *sessionRecordKeyName(int keyCode)
{
    static const char *const digitNames[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    if (keyCode >= KEYCODE_0 && keyCode < KEYCODE_0 + 10) {
        return digitNames[keyCode - KEYCODE_0];
    }
    switch (keyCode) {
    case KEYCODE_LEFT:
        return "left";
    case KEYCODE_DOWN:
        return "down";
    case KEYCODE_UP:
        return "up";
    case KEYCODE_RIGHT:
        return "right";
    default:
        return nullptr;
    }
}
