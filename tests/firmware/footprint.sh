#!/usr/bin/env bash
# usage: tests/firmware/footprint.sh BUILD_DIR
#
# The firmware's footprint (BUILD_DIR/doorlock.elf, cmake/arm-none-eabi.cmake):
# flash (code, constants and the initial values of the variables), static
# RAM (variables) and the worst stack depth of the main loop with an
# interrupt on top (tools/stack-depth.py, from the compiler's call graphs).
# Fails above the budgets, and if the C library's heap (malloc, _sbrk) was
# linked in at all: the firmware has none.
set -euo pipefail
cd "$(dirname "$0")/../.."

if [ $# -ne 1 ]; then
    echo "usage: $0 BUILD_DIR" >&2
    exit 2
fi
build=$1
elf=$build/doorlock.elf
map=$build/doorlock.map

# Budgets (the goals are 16 kB, 1 kB and 1 kB).
flash_budget=$((24 * 1024))
ram_budget=$((2 * 1024))
stack_budget=$((2 * 1024))

sizes=$(arm-none-eabi-size -A "$elf")
section() { echo "$sizes" | awk -v name="$1" '$1 == name { print $2; found = 1 } END { if (!found) print 0 }'; }
text=$(section .text)
data=$(section .data)
bss=$(section .bss)
other=$(($(section .ARM.exidx) + $(section .ARM.extab) + $(section .preinit_array) + $(section .init_array) + $(section .fini_array)))
flash=$((text + other + data))
ram=$((data + bss))
stack_report=$(tools/stack-depth.py "$build" main SysTick_Handler UART0_RX_Handler)
stack=$(echo "$stack_report" | sed -n 's/^worst stack depth: \([0-9]*\) bytes$/\1/p')
reserved=$(section .stack)

echo "$stack_report"
printf '%-12s %6s  %s\n' "" bytes "budget"
printf '%-12s %6d  %d (code and constants %d, tables %d, initial values %d)\n' flash "$flash" "$flash_budget" "$text" "$other" "$data"
printf '%-12s %6d  %d (data %d, bss %d)\n' "static RAM" "$ram" "$ram_budget" "$data" "$bss"
printf '%-12s %6d  %d (the stack block reserved: %d)\n' stack "$stack" "$stack_budget" "$reserved"

failed=0
if grep -Eq '^ *\.text\.(_?malloc|_malloc_r|_sbrk|_sbrk_r|free|_free_r)( |$)' "$map" ||
    grep -Eq 'lib_a-(nano-)?(malloc|mallocr|sbrkr|freer)\.o' "$map"; then
    echo "error: the C library's heap is linked in; the firmware must not allocate ($map)" >&2
    failed=1
fi
if [ "$flash" -gt "$flash_budget" ]; then
    echo "error: flash $flash bytes, over the budget of $flash_budget" >&2
    failed=1
fi
if [ "$ram" -gt "$ram_budget" ]; then
    echo "error: static RAM $ram bytes, over the budget of $ram_budget" >&2
    failed=1
fi
if [ "$stack" -gt "$stack_budget" ] || [ "$stack" -gt "$reserved" ]; then
    echo "error: stack depth $stack bytes, over the budget of $stack_budget or the block of $reserved" >&2
    failed=1
fi
exit "$failed"
