/*
 * mps2_board.cpp - the platform services on the MPS2 board (AN385 image,
 * Cortex-M3), as firmware: the lock's own board, with a serial terminal
 * for its keyboard and its console.
 *
 * - Clock: SysTick counts milliseconds at 1 kHz.
 * - Pause: the processor sleeps (WFI) from interrupt to interrupt until the
 *   count has moved on by the pause; received bytes wake it too, and wait in
 *   the UART driver's ring until the next pass asks about keys.
 * - Console: the panel and the trace lines go out on UART0 as UTF-8, every
 *   line end as CR LF, as a serial terminal wants them. The C library's
 *   stdio is not used: it would buffer through the heap, and this firmware
 *   has none. puts, putchar and printf are given here, printf with the two
 *   conversions that the system writes, %s and %d.
 * - Keys: the bytes received on UART0 go through the terminal key decoder
 *   (key_decoder.h), so a key reads the same here as on a POSIX terminal;
 *   bytes that make no key are dropped by the decoder's rules. The keys go
 *   into the key queue (key_queue.h) with the time each byte arrived, and
 *   the passes take them one each, in the order typed.
 */
#include "../board/mps2-an385/board.h"
#include "../src/Defind.h"
#include "key_decoder.h"
#include "key_queue.h"

#include <stdarg.h>

namespace {

KeyDecoder decoder;
KeyQueue keys;
uint32_t lastInputMs = 0; /* when the latest byte arrived */

void writeByte(char byte)
{
    if (byte == '\n') {
        uartWrite('\r');
    }
    uartWrite(static_cast<unsigned char>(byte));
}

void writeString(const char *text)
{
    while (*text != 0) {
        writeByte(*text++);
    }
}

void writeDecimal(int value)
{
    char digits[12];
    int count = 0;
    /* Unsigned, so that the most negative int has a magnitude too. */
    uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) {
        writeByte('-');
    }
    while (count > 0) {
        writeByte(digits[--count]);
    }
}

/* Decodes the bytes that have arrived into the key queue, each key at its byte's arrival. */
void takeInput()
{
    unsigned char bytes[16];
    uint32_t arrivals[16];
    size_t taken = 0;
    while ((taken = uartTake(bytes, arrivals, sizeof bytes)) > 0) {
        for (size_t i = 0; i < taken; i++) {
            if (keyDecoderPending(&decoder) != 0 && arrivals[i] - lastInputMs >= KEY_SEQUENCE_WAIT_MS) {
                keyDecoderPause(&decoder);
            }
            lastInputMs = arrivals[i];
            const int decoded = keyDecoderByte(&decoder, bytes[i]);
            if (decoded != KEY_NONE) {
                keyQueueArrive(&keys, decoded, arrivals[i], KEY_ARRIVAL_UNKNOWN);
            }
        }
    }
    if (keyDecoderPending(&decoder) != 0 && systickMilliseconds() - lastInputMs >= KEY_SEQUENCE_WAIT_MS) {
        keyDecoderPause(&decoder);
    }
}

int startUp()
{
    keyDecoderInit(&decoder);
    keyQueueInit(&keys);
    systickStart();
    uartStart();
    return 0;
}

const int started = startUp();

} // namespace

int puts(const char *text)
{
    writeString(text);
    writeByte('\n');
    return 1;
}

int putchar(int byte)
{
    writeByte(static_cast<char>(byte));
    return byte;
}

int printf(const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    for (const char *p = format; *p != 0; p++) {
        if (p[0] == '%' && p[1] == 's') {
            writeString(va_arg(arguments, const char *));
            p++;
        } else if (p[0] == '%' && p[1] == 'd') {
            writeDecimal(va_arg(arguments, int));
            p++;
        } else {
            writeByte(*p);
        }
    }
    va_end(arguments);
    return 0;
}

/* The loop never ends; were main to return, the C library's exit ends here and the board stops. */
extern "C" void _exit(int status)
{
    (void)status;
    for (;;) {
        boardWaitForInterrupt();
    }
}

int platformKeyPressed(int keyCode)
{
    return keyQueuePressed(&keys, keyCode);
}

/* Read once at the start of every pass: the pass takes the next key typed. */
uint32_t platformTickCount()
{
    const uint32_t now = systickMilliseconds();
    takeInput();
    keyQueueNextPass(&keys);
    return now;
}

/* Sleeps from interrupt to interrupt; received bytes wait, stamped, in the UART driver's ring. */
void platformSleep(int milliseconds)
{
    const uint32_t start = systickMilliseconds();
    while (systickMilliseconds() - start < static_cast<uint32_t>(milliseconds)) {
        boardWaitForInterrupt();
    }
}

int platformTextEncoding()
{
    (void)started;
    return TEXT_UTF8;
}
