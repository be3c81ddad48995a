// All that the console needs of the machine. hardware_board.cpp serves the board; a host links a
// stand-in.
#pragma once

#include <stdint.h>

// A 16550-compatible UART with registers 4 bytes apart, seen uncached (kseg1). The boot loader has
// set it up.
constexpr uint32_t UART_BASE = 0xb8020000;
constexpr uint32_t UART_THR = 0x00;       // transmit holding register
constexpr uint32_t UART_LSR = 0x14;       // line status register
constexpr uint32_t UART_LSR_THRE = 0x20;  // set while UART_THR can take a character

uint32_t uart_read_lsr();
void uart_write_thr(uint32_t word);

// The endless loop that ends every fatal path.
[[noreturn]] void system_halt();
