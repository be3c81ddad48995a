// The payload of a build that names no kernel. It shows the words that it was handed, and stops.

#include <stdint.h>

#include "console/hardware.h"
#include "console/print.h"

// A kernel is entered at its first byte, and is handed no stack.
asm(R"(
        .pushsection .entry, "ax"
        .globl  demo_entry
demo_entry:
        la      $sp, demo_stack_pointer
        j       demo_main
        .popsection
)");

extern "C" [[noreturn, gnu::used]] void demo_main(uint32_t a0, uint32_t a1, uint32_t a2,
                                                  uint32_t a3) {
  console_print("Demo kernel running: a0=%08x a1=%08x a2=%08x a3=%08x\n", a0, a1, a2, a3);
  system_halt();
}
