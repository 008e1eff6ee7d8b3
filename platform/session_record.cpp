/*
 * session_record.cpp - a live session written down as a scenario
 * (session_record.h).
 */
#include "session_record.h"

#include "../tables/keys.h"
#include "../tables/timing.h"

namespace {

/* Text into a fixed buffer; formatted by hand, so that a signal handler may use it. */
struct Text {
    char *out;
    size_t length;
};

void textAdd(Text &text, const char *piece)
{
    while (*piece != 0) {
        text.out[text.length++] = *piece++;
    }
}

void textAddNumber(Text &text, uint64_t value)
{
    char digits[24];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count > 0) {
        text.out[text.length++] = digits[--count];
    }
}

void textLine(Text &text, const char *word, uint64_t value)
{
    textAdd(text, word);
    textAdd(text, " ");
    textAddNumber(text, value);
    textAdd(text, "\n");
}

void closeRun(const SessionRecord *record, Text &text)
{
    if (record->openRun == 1) {
        textAdd(text, "pass\n");
    } else if (record->openRun > 1) {
        textLine(text, "pass", record->openRun);
    }
}

} // namespace

void sessionRecordInit(SessionRecord *record)
{
    record->lastCount = 0;
    record->period = DEFAULT_PERIOD_MS;
    record->openRun = 0;
}

// NOLINTNEXTLINE(readability-non-const-parameter): text is written through the Text made of it
size_t sessionRecordPass(SessionRecord *record, uint32_t count, int keyCode, char *text)
{
    Text written = {text, 0};
    const char *const keyName = sessionRecordKeyName(keyCode);
    if (record->openRun == 0) {
        textAdd(written, "# doorlock session record: doorlock-replay plays it back\n");
        textLine(written, "start", count);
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
        if (spacing != record->period || keyName != nullptr || record->openRun == PASS_RUN_MAX) {
            closeRun(record, written);
            record->openRun = 0;
        }
        if (spacing != record->period) {
            textLine(written, "period", spacing);
            record->period = spacing;
        }
    }
    if (keyName != nullptr) {
        textAdd(written, "tap ");
        textAdd(written, keyName);
        textAdd(written, "\n");
    }
    record->lastCount = count;
    record->openRun++;
    return written.length;
}

// NOLINTNEXTLINE(readability-non-const-parameter): text is written through the Text made of it
size_t sessionRecordEnd(const SessionRecord *record, char *text)
{
    Text written = {text, 0};
    closeRun(record, written);
    return written.length;
}

const char *sessionRecordKeyName(int keyCode)
{
    const int row = keyRowOfCode(keyCode);
    return row >= 0 ? KEY_TABLE[row].name : nullptr;
}
