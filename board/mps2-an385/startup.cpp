/*
 * startup.cpp - the vector table and the reset code of the MPS2 board
 * (AN385 image, Cortex-M3).
 *
 * At reset the processor loads its stack pointer and the address of
 * Reset_Handler from the table at address 0. Reset_Handler copies the
 * initial values of the variables from where they are stored (after the
 * code) to RAM, then hands over to the C library's own start-up, _start:
 * it clears the zero-initialised variables, runs the constructors and calls
 * main (for a semihosted program, newlib's rdimon start-up also fetches the
 * command line from the debugger and exits through it).
 *
 * Interrupts without a handler of their own, faults among them, stop the
 * program where it is: a fault is a bug, and a stopped board is the safe
 * state for a lock's controller to be found in.
 */
#include <stdint.h>
#include <string.h>

extern "C" {

/* Set by the linker script. */
extern uint32_t __data_start__[];
extern uint32_t __data_end__[];
extern const uint32_t __data_load__[];
extern uint32_t __stack[];

/* The C library's start-up (crt0). */
[[noreturn]] void _start();

void Reset_Handler();
void Default_Handler();

/* The handlers that the drivers define; those not linked in stay Default_Handler. */
void SysTick_Handler() __attribute__((weak, alias("Default_Handler")));
void UART0_RX_Handler() __attribute__((weak, alias("Default_Handler")));

} // extern "C"

void Default_Handler()
{
    for (;;) {
    }
}

void Reset_Handler()
{
    /* Linker symbols mark addresses; they are compared as numbers, not as objects. */
    const uintptr_t start = reinterpret_cast<uintptr_t>(__data_start__);
    const uintptr_t end = reinterpret_cast<uintptr_t>(__data_end__);
    memcpy(__data_start__, __data_load__, end - start);
    _start();
}

namespace {

using Handler = void (*)();

/* The sixteen entries of the processor, then the board's interrupt 0 (UART0 receive). */
__attribute__((section(".vectors"), used)) const Handler vectors[] = {
    reinterpret_cast<Handler>(__stack),
    Reset_Handler,
    Default_Handler, /* NMI */
    Default_Handler, /* HardFault */
    Default_Handler, /* MemManage */
    Default_Handler, /* BusFault */
    Default_Handler, /* UsageFault */
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    Default_Handler, /* SVCall */
    Default_Handler, /* DebugMonitor */
    nullptr,
    Default_Handler, /* PendSV */
    SysTick_Handler,
    UART0_RX_Handler, /* interrupt 0 */
};

} // namespace
