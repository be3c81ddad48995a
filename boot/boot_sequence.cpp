// The boot from the start-up's jump to the kernel's first instruction.

#include "boot/limits.h"
#include "boot/memory_map.h"
#include "boot/processor.h"
#include "console/hardware.h"
#include "console/print.h"
#include "decoder/decode_stream.h"
#include "decoder/stream_header.h"

namespace {

uint32_t address_of(const void* symbol) { return reinterpret_cast<uintptr_t>(symbol); }

[[noreturn]] void halt_with(const char* reason) {
  console_print(reason);
  console_print("\nSystem halted!\n");
  system_halt();
}

[[noreturn]] void properties_error_halt() { halt_with("Incorrect LZMA stream properties!\n"); }

[[noreturn]] void header_range_halt() { halt_with("LZMA stream header out of range!\n"); }

[[noreturn]] void data_error_halt() {
  console_print("failed, ");
  halt_with("data error!\n");
}

bool header_in_range() {
  return kernel_size_fits(kernel_image_size) &&
         workspace_end(address_of(STACK_TOP), decoder_props) <= address_of(RAM_END);
}

// The kernel may still sit in the data cache, and the instruction cache may still hold the
// start-up, which ran at the same addresses.
void make_kernel_coherent(uint32_t base, uint32_t size) {
  const uint32_t end = base + size;
  for (uint32_t line = base & ~(CACHE_LINE_SIZE - 1); line < end; line += CACHE_LINE_SIZE) {
    make_line_coherent(line);
  }
}

}  // namespace

extern "C" [[noreturn, gnu::used]] void run_boot_sequence(uint32_t a0, uint32_t a1, uint32_t a2,
                                                          uint32_t a3) {
  // Volatile keeps the words in this frame, where a debugger finds them throughout the boot.
  const volatile uint32_t boot_loader_args[] = {a0, a1, a2, a3};

  console_print("\n\nVelorin kernel loader for AR7XXX/AR9XXX\n");
  console_print("MIPS32 LZMA boot stage\n");

  kernel_load_address = KERNEL_LOAD_ADDRESS;
  stream_cursor.stream_read_pointer = compressed_kernel;
  stream_cursor.stream_bytes_left = address_of(IMAGE_END) - address_of(compressed_kernel);
  if (!read_stream_header()) properties_error_halt();
  if (!header_in_range()) header_range_halt();

  console_print("Decompressing kernel... ");
  if (decode_stream() != DECODE_SUCCESS) data_error_halt();
  console_print("done!\n");

  const uint32_t entry = kernel_load_address;
  make_kernel_coherent(entry, kernel_image_size);
  console_print("Starting kernel at %08x...\n\n", entry);
  jump_with_args(entry, boot_loader_args);
}
