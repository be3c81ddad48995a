/* The demo kernel's link layout. It goes through the C preprocessor first. */

#include "boot/memory_map.h"

ENTRY(demo_entry)

SECTIONS {
  .text KERNEL_LOAD_ADDRESS : { *(.entry) *(.text .text.*) *(.rodata .rodata.*) }
  demo_stack_pointer = ALIGN(8) + STACK_SIZE - ARGUMENT_SAVE_AREA;
  /DISCARD/ : { *(*) }
}

ASSERT(demo_entry == KERNEL_LOAD_ADDRESS, "a kernel is entered at its first byte")
