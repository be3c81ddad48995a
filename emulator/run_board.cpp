// Boots a boot file on the emulated board, showing its console and then what the boot cost.

#include <iomanip>
#include <iostream>

#include "boot/memory_map.h"
#include "boot/packaging/host_io.h"
#include "emulator/board.h"
#include "emulator/boot_loader.h"

namespace {

// Gives two decimals: 7 instructions over 2 bytes make "3.50".
std::string ratio(uint64_t instructions, size_t byte_count) {
  const double per_byte = static_cast<double>(instructions) / static_cast<double>(byte_count);
  return text(std::fixed, std::setprecision(2), per_byte);
}

void print_cost(const boot_report& report, size_t image_size) {
  const uint64_t total = report.startup_instructions + report.later_instructions;
  std::cout << "Instructions   " << grouped(total) << " from entry to hand-off\n"
            << "  start-up     " << grouped(report.startup_instructions) << " ("
            << ratio(report.startup_instructions, image_size) << " per image byte)\n"
            << "  the rest     " << grouped(report.later_instructions);
  // With nothing decoded the ratio would divide by zero, so it is left out.
  if (report.decoded_bytes != 0) {
    std::cout << " (" << ratio(report.later_instructions, report.decoded_bytes)
              << " per decoded byte)";
  }
  std::cout << "\nDeepest stack  " << report.stack_depth << " of " << grouped(STACK_SIZE)
            << " bytes\n";
}

void run_board(const arguments& args) {
  const bytes boot_file = read_file(args[0]);
  board_setup setup;
  setup.ram_size = mebibytes(args[1]);
  // Only the exact word "run" goes on into the kernel.
  setup.run_kernel = args[2] == "run";
  // Shows the console as it comes, flushed at each character, which is why report.console is not
  // printed again below.
  setup.on_console = [](char ch) { std::cout << ch << std::flush; };

  const boot_report report = boot(boot_file, setup);
  // fail() throws, so the costs are printed only when the run ended in neither a halt nor a fault.
  if (report.end == ending::halt) fail(report.reason);
  if (report.end == ending::fault) fail("fault on the emulated board: ", report.reason);

  if (!setup.run_kernel) {
    std::cout << "Stopped at the hand-off: the emulated board does not run your kernel.\n";
  }
  std::cout << '\n';
  // The file is parsed again for the size of its segment, which leaves out the ELF headers: the
  // instruction counts, too, cover the image alone.
  print_cost(report, read_boot_segment(boot_file).image.size());
}

}  // namespace

int main(int argc, char** argv) {
  return run_program(argc, argv, {"BOOT_FILE", "RAM_MIB", "run|stop"}, run_board);
}
