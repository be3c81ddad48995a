#include "console/hardware.h"

namespace {

volatile uint32_t* uart_register(uint32_t offset) {
  return reinterpret_cast<volatile uint32_t*>(UART_BASE + offset);
}

}  // namespace

uint32_t uart_read_lsr() { return *uart_register(UART_LSR); }

void uart_write_thr(uint32_t word) { *uart_register(UART_THR) = word; }

// Not inlined, so that a debugger names the place where a board has stopped.
[[gnu::noinline]] void system_halt() {
  // A loop without a side effect is undefined behaviour, which the compiler may remove.
  for (;;) asm volatile("");
}
