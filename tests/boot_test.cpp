// The boot file as shipped, on the emulated board.

#include <gmock/gmock.h>

#include <cstring>
#include <set>

#include "boot/packaging/compress.h"
#include "emulator/board.h"
#include "emulator/boot_loader.h"
#include "tests/samples.h"
#include "tests/shipped.h"
#include "tests/stream_writer.h"

namespace {

using event = control_event::kind;
using events = std::vector<control_event>;

// The cached, unmapped window on physical memory: an address less KSEG0 is an index into
// report.ram.
constexpr uint32_t KSEG0 = 0x80000000;
constexpr uint32_t KERNEL = 0x80060000;
// Where the image runs, 24 MiB into RAM. Unless it was loaded here, it first copies itself to this
// address.
constexpr uint32_t LINK = 0x81800000;

const std::string BANNER =
    "\n\r\n\rVelorin kernel loader for AR7XXX/AR9XXX\n\rMIPS32 LZMA boot stage\n\r";
const std::string HALTED = "\n\rSystem halted!\n\r";

bytes ram_at(const boot_report& report, uint32_t address, size_t size) {
  const auto region = std::span(report.ram).subspan(address - KSEG0, size);
  return {region.begin(), region.end()};
}

// Whether the bytes from `begin` up to `end` still hold their power-on junk. Junk is never 0, so
// cleared memory counts as touched. `end` is a size_t because callers pass sums with ram.size().
bool untouched(const boot_report& report, uint32_t begin, size_t end) {
  for (uint32_t at = begin - KSEG0; at < end - KSEG0; ++at) {
    if (report.ram[at] != junk_at(at)) return false;
  }
  return true;
}

// Boots the file and checks what each successful boot must show: the console text, the arguments
// passed on unchanged and the kernel's bytes in place. The checks don't stop the test, so the
// caller gets the report even after a failure.
boot_report expect_hand_off(const bytes& file, const bytes& kernel, const board_setup& setup = {}) {
  boot_report report = boot(file, setup);
  EXPECT_EQ(report.end, ending::hand_off) << report.reason;
  EXPECT_EQ(report.console,
            BANNER + "Decompressing kernel... done!\n\rStarting kernel at 80060000...\n\r\n\r");
  EXPECT_EQ(report.kernel_args, setup.args);
  EXPECT_EQ(ram_at(report, KERNEL, kernel.size()), kernel);
  return report;
}

boot_report expect_halt(const bytes& file, const std::string& message) {
  boot_report report = boot(file, {});
  EXPECT_EQ(report.end, ending::halt) << report.reason;
  EXPECT_EQ(report.console, BANNER + message + HALTED);
  EXPECT_EQ(report.events.back().what, event::sync) << "no cache pass may follow the start-up's";
  return report;
}

// The coprocessor-0 writes that open each start-up, in their exact order: WatchLo, WatchHi, Cause,
// Status, Config, Count and Compare, with an ehb after Status and another at the end.
events processor_setup(uint32_t status, uint32_t config) {
  return {{event::mtc0, 18, 0},      {event::mtc0, 19, 0}, {event::mtc0, 13, 0},
          {event::mtc0, 12, status}, {event::ehb},         {event::mtc0, 16, config},
          {event::mtc0, 9, 0},       {event::mtc0, 11, 0}, {event::ehb}};
}

// Each line is written back before it is invalidated, or the instruction cache could refill from
// old memory. Two lines from 0x80060000 give a pair of events for that address and a pair for
// 0x80060020. A closing sync is the caller's to add.
void add_cache_pass(events& to, uint32_t first_line, uint32_t lines) {
  for (uint32_t n = 0; n < lines; ++n) {
    to.push_back({event::write_back_data, first_line + 32 * n});
    to.push_back({event::invalidate_instructions, first_line + 32 * n});
  }
}

constexpr uint32_t CONFIG_OF_THE_24KC = 0x80008480;  // less its kseg0 cache mode

TEST(Boot, KeepsToTheMemoryMapForEachAlignmentOfImageAndStack) {
  const auto writer = stream_writer({1, 2, 3}).random_symbols(20'000);
  std::set<uint32_t> alignments;
  // Each spare byte moves the image's end by one, so the eight rounds meet each remainder modulo
  // 8. The check after the loop proves it.
  for (size_t spare = 0; spare < 8; ++spare) {
    const bytes stream = resized(writer.stream(), writer.stream().size() + spare);
    const shipped build(stream);
    const bytes image = build.image();
    const auto image_end = static_cast<uint32_t>(LINK + image.size());
    SCOPED_TRACE(hex(image_end));
    alignments.insert(image_end % 8);

    const boot_report report = expect_hand_off(build.boot_file(), writer.data());
    EXPECT_EQ(ram_at(report, LINK, image.size()), image);

    // Rounds up to a whole word: an end of 0x81801235 gives 0x81801238.
    const uint32_t bss_start = (image_end + 3) / 4 * 4;
    // An LZMA header has 13 bytes: one of properties, four of dictionary size and eight of decoded
    // size. The stream is the last thing in the image, so its data starts at image_end -
    // data_size.
    const auto data_size = static_cast<uint32_t>(stream.size() - 13);
    bytes variables;
    for (const uint32_t word : {data_size, image_end - data_size, 1U, 2U, 3U, 0U,
                                static_cast<uint32_t>(writer.data().size()), KERNEL}) {
      append_big_endian(variables, word);
    }
    EXPECT_EQ(ram_at(report, bss_start, 32), variables);

    // The stack's 8 KiB lie between the 32 bytes of variables and the workspace. The stack grows
    // down from this address and the workspace up from it.
    const uint32_t stack_top = bss_start + 32 + 0x2000;
    bytes workspace;
    for (const uint32_t cell : writer.cells()) append_big_endian(workspace, cell);
    EXPECT_EQ(report.stack_top, stack_top);
    EXPECT_EQ(ram_at(report, stack_top, workspace.size()), workspace);

    // With the regions compared above, these ranges account for all of RAM but the bytes that
    // align the variables and the part of the stack in use.
    EXPECT_TRUE(untouched(report, KSEG0, KERNEL));
    // The image was first loaded at KERNEL, so this holds only while the decoded kernel is long
    // enough to cover that copy.
    EXPECT_TRUE(untouched(report, KERNEL + static_cast<uint32_t>(writer.data().size()), LINK));
    EXPECT_TRUE(untouched(report, bss_start + 32, stack_top - report.stack_depth));
    EXPECT_TRUE(untouched(report, stack_top - 16, stack_top));
    EXPECT_TRUE(untouched(report, stack_top + static_cast<uint32_t>(workspace.size()),
                          KSEG0 + report.ram.size()));
  }
  EXPECT_EQ(alignments.size(), 8);
}

TEST(Boot, StartsFromAnyPlaceAndAnyProcessorState) {
  const auto writer = stream_writer().random_symbols(1000);
  const shipped build(writer.stream());
  // Rounds up, so that a last partial line counts: 1000 bytes take 32 lines.
  const auto kernel_lines = static_cast<uint32_t>((writer.data().size() + 31) / 32);

  // `status` is what the image must write, given what the boot loader left in setup.status. Bit 28
  // gets set, the low mode and interrupt-enable bits get cleared and the rest stays: 0x1040ff17
  // becomes 0x1040ff00.
  const struct {
    board_setup setup;
    uint32_t status;
  } cases[] = {
      {{.args = {0, 0, 0, 0}, .status = 0, .kseg0_cache_mode = 0}, 0x10000000},
      {{.args = {~0U, ~0U, ~0U, ~0U}, .status = 0x1040ff17, .kseg0_cache_mode = 7}, 0x1040ff00},
      {{.uart_busy_reads = 5, .kseg0_cache_mode = 3, .placement = LINK}, 0x10400000},
      {{.placement = 0x80401234}, 0x10400000},
      {{.placement = 0x81f00000}, 0x10400000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(hex(c.setup.placement.value_or(KERNEL)));
    const boot_report report = expect_hand_off(build.boot_file(), writer.data(), c.setup);
    // The sixth variable. RAM starts with junk that is never 0, so a 0 here was written by the
    // image.
    EXPECT_EQ(load_big_endian(ram_at(report, build.address_of("BSS_START"), 32), 20), 0);

    // Whatever cache mode the boot loader left, the image must select mode 3.
    events expected = processor_setup(c.status, CONFIG_OF_THE_24KC | 3);
    // An image loaded where it runs has nothing to copy, so neither a cache pass nor a sync is
    // due. The line count rounds down: a last partial line holds compressed data, which is read
    // but not fetched.
    if (c.setup.placement != LINK) {
      add_cache_pass(expected, LINK, (build.address_of("BSS_START") - LINK) / 32);
      expected.push_back({event::sync});
    }
    add_cache_pass(expected, KERNEL, kernel_lines);
    EXPECT_EQ(report.events, expected);
  }
}

TEST(Boot, MakesEveryLineOfTheDeclaredSizeCoherentEvenAfterAnEarlyEndMarker) {
  const auto writer = stream_writer().literals(std::string(40, 'k')).end_marker();
  const shipped build(writer.stream());
  // The pass must follow the declared size, not the 40 bytes that come before the end marker: 33
  // bytes take 2 lines, and 4000 take 125.
  for (const auto& [size, lines] : {std::pair{1U, 1U}, {32, 1}, {33, 2}, {4000, 125}}) {
    bytes file = build.boot_file();
    set_declared_size(std::span(file).subspan(build.offset_of("compressed_kernel")), size);
    const events seen = expect_hand_off(file, bytes(std::min(size, 40U), 'k')).events;

    events expected = {{event::sync}};
    add_cache_pass(expected, KERNEL, lines);
    // Compares everything from the first sync on, so an extra event after the kernel's pass fails
    // too.
    EXPECT_EQ(events(std::ranges::find(seen, expected[0]), seen.end()), expected);
  }
}

TEST(Boot, TakesTheLargestKernelInTheLargestImage) {
  stream_writer writer;
  writer.random_symbols(1000);
  while (writer.data().size() < SIZE_LIMIT - 1000) writer.repeat(0, 273);
  // Reaches back over the whole output so far, then adds more symbols than fit. The decoder has to
  // stop at the declared size, not at the end of its input.
  writer.match(static_cast<uint32_t>(writer.data().size()), 273).random_symbols(SIZE_LIMIT);
  const bytes stream = writer.stream(SIZE_LIMIT);
  const size_t code_size = shipped(stream).image().size() - stream.size();

  // code_size is what the build adds to a stream, so this image has exactly SIZE_LIMIT bytes.
  const shipped build(resized(stream, SIZE_LIMIT - code_size), 48);
  expect_hand_off(build.boot_file(), resized(writer.data(), SIZE_LIMIT), {.ram_size = 48 << 20});
}

TEST(Boot, TakesTheLargestWorkspaceUpToTheLastByteOfRam) {
  const auto writer = stream_writer({8, 4, 4}).random_symbols(5000);
  // The properties {8, 4, 4} need the most cells: 1846 + 768 * 2^(8 + 4) = 3,147,574, of four
  // bytes each.
  const size_t end = shipped(writer.stream(), 37).address_of("STACK_TOP") + 12'590'296;
  const size_t longest = writer.stream().size() + (KSEG0 + (37 << 20) - end);
  // The variables start on a word, so a stream can grow to the next multiple of 4 without moving
  // them. With 4097 bytes and room for 8 more, that is 4108. One byte beyond pushes the workspace
  // past the end of RAM, and the build must refuse.
  const size_t whole_words = (longest + 3) / 4 * 4;

  const shipped build(resized(writer.stream(), whole_words), 37);
  EXPECT_EQ(build.address_of("STACK_TOP") + 12'590'296, KSEG0 + (37 << 20));
  expect_hand_off(build.boot_file(), writer.data(), {.ram_size = 37 << 20});
  EXPECT_TRUE(shipped(resized(writer.stream(), whole_words + 1), 37).refused());
}

TEST(Boot, HaltsOnAHeaderDamagedAfterTheBuildWithNothingFilledOrDecoded) {
  const shipped build(stream_writer().random_symbols(100).stream());
  const char* const bad_properties = "Incorrect LZMA stream properties!\n\r";
  const char* const out_of_range = "LZMA stream header out of range!\n\r";
  // The properties byte is (pb * 5 + lp) * 9 + lc, so 224 is the highest valid one. It still
  // halts, as its workspace of 12,590,296 bytes cannot fit in the 8 MiB from LINK to the end of
  // RAM. The case {255, 0} shows that the properties are judged before the size.
  const struct {
    uint8_t properties;
    uint64_t size;
    const char* message;
  } cases[] = {
      {225, 100, bad_properties},
      {255, 0, bad_properties},
      {0x5d, 0, out_of_range},
      {0x5d, SIZE_LIMIT + 1, out_of_range},
      {0x5d, ~uint64_t{0}, out_of_range},
      {224, 100, out_of_range},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text(int{c.properties}, ", ", c.size));
    bytes file = build.boot_file();
    const auto stream = std::span(file).subspan(build.offset_of("compressed_kernel"));
    stream[0] = c.properties;
    set_declared_size(stream, c.size);

    const boot_report report = expect_halt(file, c.message);
    EXPECT_EQ(report.decoded_bytes, 0);
    EXPECT_TRUE(untouched(report, build.address_of("STACK_TOP"), KSEG0 + report.ram.size()));
  }
}

TEST(Boot, HaltsOnADataError) {
  const auto writer = stream_writer().random_symbols(100);
  const shipped build(writer.stream());
  const char* const message = "Decompressing kernel... failed, data error!\n\r";

  bytes copies_from_before_the_start = build.boot_file();
  // Byte 13 opens the range coder's data and the next four are its first code value. All ones
  // there make the first decoded bits ones, which asks for a copy before there is any output.
  std::memset(&copies_from_before_the_start[build.offset_of("compressed_kernel") + 14], 0xff, 4);
  expect_halt(copies_from_before_the_start, message);

  bytes runs_out = build.boot_file();
  // Declares far more than 100 symbols can yield, so the decoder reaches the end of its input
  // first.
  set_declared_size(std::span(runs_out).subspan(build.offset_of("compressed_kernel")), 100'000);
  expect_halt(runs_out, message);
}

// A change of source, flags or compiler that makes the boot dearer should be a decision.
TEST(Boot, StaysWithinItsCosts) {
  const auto writer = stream_writer({1, 2, 2}).random_symbols(300'000);
  const shipped build(writer.stream());
  const boot_report report = expect_hand_off(build.boot_file(), writer.data());
  EXPECT_LE(build.address_of("compressed_kernel") - LINK, 5644);
  EXPECT_LE(report.stack_depth, 480);
  // At most 1.4 instructions per image byte, multiplied before dividing to stay in integers.
  EXPECT_LE(report.startup_instructions, build.image().size() * 14 / 10);
  EXPECT_LE(report.later_instructions, 12'000'000);  // 5% above what GCC 12.2 gives
}

}  // namespace
