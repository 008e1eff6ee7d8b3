/*
 * board.h - the few parts of the MPS2 board (AN385 image, Cortex-M3) that
 * the door lock uses: the serial port UART0 and the SysTick timer.
 */
#ifndef DOORLOCK_BOARD_H
#define DOORLOCK_BOARD_H

#include <stddef.h>
#include <stdint.h>

/* A memory-mapped register of the processor or the board. */
inline volatile uint32_t &boardRegister(uintptr_t address)
{
    return *reinterpret_cast<volatile uint32_t *>(address);
}

/* UART0 (uart.cpp): 8 data bits; the baud rate is the terminal's business under QEMU. */
void uartStart();
/* Sends one byte, waiting while the transmitter is full. */
void uartWrite(unsigned char byte);
/*
 * Moves the bytes received since the last call into bytes (at most room of
 * them), with the millisecond count at which each arrived into arrivals.
 * Returns how many. Bytes beyond room wait in the port for the next call.
 */
size_t uartTake(unsigned char *bytes, uint32_t *arrivals, size_t room);

/* SysTick (systick.cpp): a millisecond count, wrapping modulo 2^32. */
void systickStart();
uint32_t systickMilliseconds();
/* Sleeps until the next interrupt (a timer tick or a received byte). */
void boardWaitForInterrupt();

#endif
