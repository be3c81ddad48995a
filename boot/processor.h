// The instructions that C++ has no word for. The start-up assembly shares the operation codes.
#pragma once

#define HIT_INVALIDATE_I 0x10
#define HIT_WRITEBACK_INV_D 0x15

#ifdef __cplusplus

#include <stdint.h>

// Makes what was stored to a cache line visible to instruction fetch. The data must reach memory
// first, or the instruction cache could fill itself again with the old bytes.
inline void make_line_coherent(uint32_t address) {
  asm volatile("cache %0, 0(%1)" : : "i"(HIT_WRITEBACK_INV_D), "r"(address) : "memory");
  asm volatile("cache %0, 0(%1)" : : "i"(HIT_INVALIDATE_I), "r"(address) : "memory");
}

[[noreturn]] inline void jump_with_args(uint32_t entry, const volatile uint32_t (&args)[4]) {
  register uint32_t a0 asm("$4") = args[0];
  register uint32_t a1 asm("$5") = args[1];
  register uint32_t a2 asm("$6") = args[2];
  register uint32_t a3 asm("$7") = args[3];
  asm volatile("jr %0" : : "r"(entry), "r"(a0), "r"(a1), "r"(a2), "r"(a3) : "memory");
  __builtin_unreachable();
}

#endif
