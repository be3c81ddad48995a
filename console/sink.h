#pragma once

#include <stdint.h>

// Sends the character in the low 8 bits of `ch`, and waits, without a time-out, until the UART has
// taken it.
void uart_send_byte(uint32_t ch);

// Sends a run of bytes, with a carriage return after each line feed. A run of one NUL, the
// formatter's end marker, is dropped. `context` is not used.
void console_sink_write(uint32_t context, const char* buffer, int32_t length);
