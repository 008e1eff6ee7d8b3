/*
 * uart.cpp - UART0 of the MPS2 board, a CMSDK APB UART: one byte of
 * transmit buffer and one of receive buffer, no FIFO.
 *
 * Received bytes are taken by the receive interrupt into a small ring, each
 * with the millisecond count of its arrival, so that none is overwritten
 * while the program sleeps through its pause. When the ring is full the
 * interrupt is switched off and the byte waits in the port (under QEMU the
 * sender waits too); uartTake empties the ring and switches it on again.
 */
#include "board.h"

namespace {

/* CMSDK APB UART registers, UART0 at 0x40004000. */
const uintptr_t UART0 = 0x40004000;
const uintptr_t DATA = UART0 + 0x00;
const uintptr_t STATE = UART0 + 0x04;
const uintptr_t CTRL = UART0 + 0x08;
const uintptr_t INT_CLEAR = UART0 + 0x0C;
const uintptr_t BAUD_DIV = UART0 + 0x10;

const uint32_t STATE_TX_FULL = 1u << 0;
const uint32_t STATE_RX_FULL = 1u << 1;
const uint32_t CTRL_TX_ENABLE = 1u << 0;
const uint32_t CTRL_RX_ENABLE = 1u << 1;
const uint32_t CTRL_RX_INTERRUPT = 1u << 3;
const uint32_t INT_RX = 1u << 1;

/* 25 MHz / 217: 115200 baud on the board; QEMU takes any divider of 16 or more. */
const uint32_t BAUD_DIVIDER = 217;

/* NVIC: UART0's receive interrupt is the board's interrupt 0. */
const uintptr_t NVIC_ENABLE_0 = 0xE000E100;
const uint32_t UART0_RX_IRQ_BIT = 1u << 0;

/* The ring: written by the interrupt at head, read by uartTake at tail. */
const uint32_t RING_SIZE = 32; /* a power of two */
unsigned char ringBytes[RING_SIZE];
uint32_t ringArrivals[RING_SIZE];
volatile uint32_t ringHead = 0;
volatile uint32_t ringTail = 0;

void disableInterrupts()
{
    __asm volatile("cpsid i" ::: "memory");
}

void enableInterrupts()
{
    __asm volatile("cpsie i" ::: "memory");
}

} // namespace

extern "C" void UART0_RX_Handler()
{
    boardRegister(INT_CLEAR) = INT_RX;
    while ((boardRegister(STATE) & STATE_RX_FULL) != 0) {
        if (ringHead - ringTail == RING_SIZE) {
            boardRegister(CTRL) = boardRegister(CTRL) & ~CTRL_RX_INTERRUPT; /* full: the byte waits in the port */
            return;
        }
        ringBytes[ringHead % RING_SIZE] = static_cast<unsigned char>(boardRegister(DATA));
        ringArrivals[ringHead % RING_SIZE] = systickMilliseconds();
        ringHead = ringHead + 1;
    }
}

void uartStart()
{
    boardRegister(BAUD_DIV) = BAUD_DIVIDER;
    boardRegister(CTRL) = CTRL_TX_ENABLE | CTRL_RX_ENABLE | CTRL_RX_INTERRUPT;
    boardRegister(NVIC_ENABLE_0) = UART0_RX_IRQ_BIT;
}

void uartWrite(unsigned char byte)
{
    while ((boardRegister(STATE) & STATE_TX_FULL) != 0) {
    }
    boardRegister(DATA) = byte;
}

size_t uartTake(unsigned char *bytes, uint32_t *arrivals, size_t room)
{
    size_t taken = 0;
    disableInterrupts();
    while (taken < room && ringTail != ringHead) {
        bytes[taken] = ringBytes[ringTail % RING_SIZE];
        arrivals[taken] = ringArrivals[ringTail % RING_SIZE];
        ringTail = ringTail + 1;
        taken++;
    }
    /* A byte held back while the ring was full: taken now, and the interrupt back on. */
    if ((boardRegister(CTRL) & CTRL_RX_INTERRUPT) == 0) {
        while (taken < room && (boardRegister(STATE) & STATE_RX_FULL) != 0) {
            bytes[taken] = static_cast<unsigned char>(boardRegister(DATA));
            arrivals[taken] = systickMilliseconds();
            taken++;
        }
        if (ringTail == ringHead) {
            boardRegister(CTRL) = boardRegister(CTRL) | CTRL_RX_INTERRUPT;
        }
    }
    enableInterrupts();
    return taken;
}
