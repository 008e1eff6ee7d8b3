/*
 * mps2-an385.ld - where the program lies on the MPS2 board with the AN385
 * image (a Cortex-M3).
 *
 * Code and constants go to the first 4 MB memory at address 0, where the
 * processor finds its vector table at reset (FLASH below: on the board it is
 * static RAM that the board's controller loads before reset; it is not
 * written while the program runs). Variables go to the 4 MB memory at
 * 0x20000000. Initialised variables are stored after the code and copied at
 * reset (startup.cpp), so the program also runs from memory that is loaded
 * once and never written back.
 *
 * The main stack is a fixed block of its own below the variables, so its
 * size is a number in this file and its use can be measured.
 */
MEMORY
{
    FLASH (rx)  : ORIGIN = 0x00000000, LENGTH = 4M
    RAM   (rwx) : ORIGIN = 0x20000000, LENGTH = 4M
}

/* The main stack. */
STACK_SIZE = 2K;

ENTRY(Reset_Handler)

SECTIONS
{
    .text :
    {
        KEEP(*(.vectors))
        *(.text .text.*)
        *(.rodata .rodata.*)
        KEEP(*(.init))
        KEEP(*(.fini))
        . = ALIGN(4);
    } > FLASH

    .ARM.extab : { *(.ARM.extab* .gnu.linkonce.armextab.*) } > FLASH
    .ARM.exidx :
    {
        __exidx_start = .;
        *(.ARM.exidx* .gnu.linkonce.armexidx.*)
        __exidx_end = .;
    } > FLASH

    .preinit_array :
    {
        PROVIDE_HIDDEN(__preinit_array_start = .);
        KEEP(*(.preinit_array))
        PROVIDE_HIDDEN(__preinit_array_end = .);
    } > FLASH
    .init_array :
    {
        PROVIDE_HIDDEN(__init_array_start = .);
        KEEP(*(SORT(.init_array.*)))
        KEEP(*(.init_array))
        PROVIDE_HIDDEN(__init_array_end = .);
    } > FLASH
    .fini_array :
    {
        PROVIDE_HIDDEN(__fini_array_start = .);
        KEEP(*(SORT(.fini_array.*)))
        KEEP(*(.fini_array))
        PROVIDE_HIDDEN(__fini_array_end = .);
    } > FLASH

    /*
     * First in RAM: a stack that overflows runs off the start of the RAM,
     * not into the variables.
     */
    .stack (NOLOAD) :
    {
        . = ALIGN(8);
        __stack_limit__ = .;
        . += STACK_SIZE;
        . = ALIGN(8);
        __stack = .;
    } > RAM

    .data :
    {
        . = ALIGN(4);
        __data_start__ = .;
        *(.data .data.*)
        . = ALIGN(4);
        __data_end__ = .;
    } > RAM AT > FLASH
    __data_load__ = LOADADDR(.data);

    .bss (NOLOAD) :
    {
        . = ALIGN(4);
        __bss_start__ = .;
        *(.bss .bss.*)
        *(COMMON)
        . = ALIGN(4);
        __bss_end__ = .;
    } > RAM

    /* The C library's names for the end of the variables: a heap, where a program has one, starts here. */
    end = .;
    __end__ = .;
}
