// An emulated board: a 24Kc processor, RAM, the UART's transmitter and a boot loader.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct board_setup {
  uint32_t ram_size = 32 << 20;
  // How many reads of the line status find the UART busy, at entry and after each byte.
  uint32_t uart_busy_reads = 0;

  // What the boot loader leaves.
  std::array<uint32_t, 4> args = {0x00000002, 0x80001000, 0x80002000, 0x00000020};
  uint32_t status = 0x00400000;
  uint32_t kseg0_cache_mode = 2;
  std::optional<uint32_t> placement;  // in place of the address that the boot file asks for

  // Whether to go on after the hand-off, until the kernel enters an endless loop.
  bool run_kernel = false;
  std::function<void(char)> on_console;
};

// An executed instruction that controls the processor or its caches.
struct control_event {
  enum class kind : uint8_t { mtc0, ehb, sync, write_back_data, invalidate_instructions };

  kind what;
  uint32_t target = 0;  // a coprocessor-0 register's number, or an address
  uint32_t value = 0;   // what mtc0 wrote

  bool operator==(const control_event&) const = default;
};

enum class ending { hand_off, halt, fault };

struct boot_report {
  ending end = ending::fault;
  std::string reason;  // of a halt or a fault
  std::string console;
  std::vector<uint8_t> ram;
  std::array<uint32_t, 4> kernel_args{};

  // These cover the image alone, from its entry to the hand-off.
  std::vector<control_event> events;
  uint64_t startup_instructions = 0;
  uint64_t later_instructions = 0;
  uint32_t decoded_bytes = 0;
  uint32_t stack_top = 0;
  uint32_t stack_depth = 0;
};

// Loads `boot_file` and runs it. Always returns: an image that makes no progress is a fault.
// Throws std::runtime_error if the file cannot be loaded.
boot_report boot(std::span<const uint8_t> boot_file, const board_setup& setup);

// What RAM holds at power-on. Never 0, so that nothing can pass for cleared.
constexpr uint8_t junk_at(uint32_t physical_address) {
  return static_cast<uint8_t>(physical_address * 0x9e3779b1 >> 24 | 1);
}
