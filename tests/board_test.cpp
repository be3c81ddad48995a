// The boot tests are worth only as much as the board's power to fail them. Here it gets images
// that would hang a real board.

#include "emulator/board.h"

#include <gmock/gmock.h>

#include "boot/packaging/boot_file.h"
#include "emulator/boot_loader.h"
#include "tests/shipped.h"
#include "tests/stream_writer.h"

// Unicorn never frees its map of a code page that the guest has written to.
// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" const char* __lsan_default_suppressions() { return "leak:libunicorn"; }

namespace {

using testing::HasSubstr;

std::string fault_of(const bytes& file, const board_setup& setup = {}) {
  const boot_report report = boot(file, setup);
  return report.end == ending::fault ? report.reason : "no fault";
}

// Where the code has the instructions that equal `pattern` under `mask`.
std::vector<size_t> find_instructions(const shipped& build, uint32_t mask, uint32_t pattern) {
  const bytes file = build.boot_file();
  std::vector<size_t> offsets;
  for (size_t at = IMAGE_OFFSET; at < build.offset_of("compressed_kernel"); at += 4) {
    if ((load_big_endian(file, at) & mask) == pattern) offsets.push_back(at);
  }
  return offsets;
}

bytes with_word(bytes file, size_t offset, uint32_t word) {
  for (size_t i = 0; i < 4; ++i) file[offset + i] = static_cast<uint8_t>(word >> (24 - 8 * i));
  return file;
}

TEST(Board, FaultsOnACachePassThatIsMissingMisorderedOrShort) {
  const shipped build(stream_writer().random_symbols(100).stream());
  const bytes file = build.boot_file();
  const auto data_ops = find_instructions(build, 0xfc1f0000, 0xbc150000);
  const auto instruction_ops = find_instructions(build, 0xfc1f0000, 0xbc100000);
  ASSERT_EQ(data_ops.size(), 2);
  ASSERT_EQ(instruction_ops.size(), 2);

  for (size_t pass = 0; pass < 2; ++pass) {
    const auto stale = HasSubstr(pass == 0 ? "stale at the jump" : "stale at the hand-off");
    const size_t d = data_ops[pass];
    const size_t i = instruction_ops[pass];
    const uint32_t d_op = load_big_endian(file, d);
    const uint32_t i_op = load_big_endian(file, i);
    constexpr uint32_t OTHER_CACHE = (0x15 ^ 0x10) << 16;
    const uint32_t one_line_lower = (i_op & 0xffff0000) | ((i_op - 32) & 0xffff);

    EXPECT_THAT(fault_of(with_word(file, d, 0)), stale);
    EXPECT_THAT(fault_of(with_word(file, i, 0)), stale);
    EXPECT_THAT(fault_of(with_word(with_word(file, d, d_op ^ OTHER_CACHE), i, i_op ^ OTHER_CACHE)),
                stale);
    EXPECT_THAT(fault_of(with_word(file, i, one_line_lower)), stale);
  }
  const size_t sync = find_instructions(build, ~0U, 0x0000000f).at(0);
  EXPECT_THAT(fault_of(with_word(file, sync, 0)), HasSubstr("no sync"));
}

TEST(Board, FaultsOnMisuseOfRamOrTheUartAndNeverHangs) {
  const struct {
    std::vector<uint32_t> code;
    const char* fault;
  } cases[] = {
      {{0x3c088200, 0x8d090000}, "outside RAM"},          // lui t0, 0x8200; lw t1, 0(t0)
      {{0x3c088200, 0xa1090000}, "outside RAM"},          // lui t0, 0x8200; sb t1, 0(t0)
      {{0x3c088200, 0xbd150000}, "outside RAM"},          // lui t0, 0x8200; cache 0x15, 0(t0)
      {{0x3c08b802, 0xad090000}, "UART was busy"},        // lui t0, 0xb802; sw t1, 0(t0)
      {{0x3c089802, 0xad090000}, "through the cache"},    // lui t0, 0x9802; sw t1, 0(t0)
      {{0x3c08b802, 0xad09000c}, "UART write"},           // lui t0, 0xb802; sw t1, 12(t0)
      {{0x3c08b802, 0x91090017}, "UART read"},            // lui t0, 0xb802; lbu t1, 23(t0)
      {{0x0000000d}, "exception"},                        // break
      {{0x25080001, 0x1000fffe, 0}, "no progress"},       // 1: addiu t0, 1; b 1b; nop
      {{0x3c088100, 0x01000008, 0}, "left the running"},  // lui t0, 0x8100; jr t0; nop
  };
  for (const auto& c : cases) {
    bytes image;
    for (const uint32_t word : c.code) append_big_endian(image, word);
    image.resize(64);
    EXPECT_THAT(fault_of(wrap_boot_file(image, 0x80060000), {.uart_busy_reads = 1}),
                HasSubstr(c.fault));
  }
}

}  // namespace
