#include "console/sink.h"

#include "console/hardware.h"

namespace {

void wait_for_transmitter() {
  while ((uart_read_lsr() & UART_LSR_THRE) == 0) continue;
}

}  // namespace

void uart_send_byte(uint32_t ch) {
  wait_for_transmitter();
  uart_write_thr(ch);
  wait_for_transmitter();
}

// One copy, with the UART's routines expanded into it: it ends the deepest chain of calls, and this
// way needs no stack frame.
[[gnu::flatten, gnu::noinline]] void console_sink_write(uint32_t /*context*/, const char* buffer,
                                                        int32_t length) {
  if (length == 1 && buffer[0] == '\0') return;
  for (int32_t i = 0; i < length; ++i) {
    const auto byte = static_cast<int8_t>(buffer[i]);  // widened with its sign on every machine
    uart_send_byte(static_cast<uint32_t>(byte));
    if (byte == '\n') uart_send_byte('\r');
  }
}
