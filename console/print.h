// Formatted output. A directive is
//
//   % [l] [-] [0] [width] [.precision] conversion
//
// in exactly this order; the "l" and the precision have no effect. The conversions are d D (signed
// decimal), u U, o O, x X, b (binary), c and s. Any other byte in their place is printed as itself
// and takes no argument: "%%" prints "%", and "%08lx" prints "lx".
//
// A field or a run of literal text longer than FIELD_BUFFER_SIZE is fatal: a message, then
// system_halt().
#pragma once

#include <stdarg.h>
#include <stdint.h>

constexpr int32_t FIELD_BUFFER_SIZE = 256;

void lp_Print(const char* format, va_list args);

// Each argument is a 32-bit integer, a character or a string.
void console_print(const char* format, ...);
