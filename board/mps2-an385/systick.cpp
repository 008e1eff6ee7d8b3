/*
 * systick.cpp - the Cortex-M3's SysTick timer as a 1 kHz millisecond count.
 *
 * The MPS2 board clocks the processor at 25 MHz; SysTick counts processor
 * clocks and interrupts once every 25000 of them.
 */
#include "board.h"

namespace {

const uint32_t CORE_CLOCK_HZ = 25000000;
const uint32_t TICKS_PER_SECOND = 1000;

const uintptr_t SYST_CSR = 0xE000E010; /* control and status */
const uintptr_t SYST_RVR = 0xE000E014; /* reload value */
const uintptr_t SYST_CVR = 0xE000E018; /* current value */

const uint32_t CTRL_ENABLE = 1u << 0;
const uint32_t CTRL_INTERRUPT = 1u << 1;
const uint32_t CTRL_PROCESSOR_CLOCK = 1u << 2;

volatile uint32_t milliseconds = 0;

} // namespace

extern "C" void SysTick_Handler()
{
    milliseconds = milliseconds + 1;
}

void systickStart()
{
    boardRegister(SYST_RVR) = CORE_CLOCK_HZ / TICKS_PER_SECOND - 1;
    boardRegister(SYST_CVR) = 0;
    boardRegister(SYST_CSR) = CTRL_ENABLE | CTRL_INTERRUPT | CTRL_PROCESSOR_CLOCK;
}

uint32_t systickMilliseconds()
{
    return milliseconds;
}

void boardWaitForInterrupt()
{
    __asm volatile("wfi" ::: "memory");
}
