/*
 * Checks the boot file byte by byte as wrap_boot_file returns it, then runs the whole packaging
 * and examines what it leaves on disk. Those runs go through shipped, whose constructor does the
 * packaging in a folder of its own; the tests then query its files, symbols and messages. The MIPS
 * binutils serve as an independent reader of the results. The last test feeds in payloads that
 * must be refused and checks both the reason given and the state of the folder.
 */
#include <gmock/gmock.h>

#include "boot/packaging/boot_file.h"
#include "boot/packaging/compress.h"
#include "tests/samples.h"
#include "tests/shipped.h"
#include "tests/stream_writer.h"

namespace {

using testing::ContainsRegex;
using testing::HasSubstr;

void append_words(bytes& to, std::initializer_list<uint32_t> words) {
  for (const uint32_t word : words) append_big_endian(to, word);
}

TEST(BootFile, HasExactlyThisFormForEachAlignmentOfTheImagesEnd) {
  using namespace std::string_view_literals;
  constexpr uint32_t A = 0x80060000;
  // File offset of the symbol table: the image begins at 0x1000, and each length from 101 to 104
  // rounds up to 104.
  constexpr uint32_t S = 0x1000 + 104;
  for (uint32_t length = 101; length <= 104; ++length) {
    bytes expected;
    append_words(expected, {0x7f454c46, 0x01020100, 0, 0, 0x00020008, 1, A, 0x34, S + 0xd4, 0,
                            0x00340020, 0x00010028, 0x00050004});
    append_words(expected, {1, 0x1000, A, A, length, length, 5, 0x1000});
    expected.resize(0x1000);
    std::ranges::copy(noise(length), std::back_inserter(expected));
    // Zeros fill up the image to S, then form the empty first symbol of 16 bytes.
    expected.resize(S + 16);
    append_words(expected, {0x00, A, 0, 0x03000001});
    append_words(expected, {0x01, A, 0, 0x10000001});
    // 0xfff1 marks an absolute symbol, so its value is the length itself and not an address.
    append_words(expected, {0x09, length, 0, 0x1000fff1});
    append_words(expected, {0x21, A, 0, 0x10000001});
    append_words(expected, {0x3a, A + length, 0, 0x10000001});
    std::ranges::copy(
        "\0startup\0_binary_loader_bin_size\0_binary_loader_bin_start\0_binary_loader_bin_end\0"
        "\0.symtab\0.strtab\0.shstrtab\0.text\0"sv,
        std::back_inserter(expected));
    // The name tables end at S + 0xd2. Two zeros align the section headers to S + 0xd4, and 40
    // more make the empty first header.
    expected.resize(S + 0xd4 + 40);
    append_words(expected, {0x1b, 1, 6, A, 0x1000, length, 0, 0, 1, 0});
    // The 2 after the link to section 3 counts the local symbols, the empty one and the section's,
    // which must precede the global ones.
    append_words(expected, {0x01, 2, 0, 0, S, 0x60, 3, 2, 4, 0x10});
    append_words(expected, {0x09, 3, 0, 0, S + 0x60, 0x51, 0, 0, 1, 0});
    append_words(expected, {0x11, 3, 0, 0, S + 0xb1, 0x21, 0, 0, 1, 0});
    EXPECT_EQ(wrap_boot_file(noise(length), A), expected);
  }
}

TEST(BootFile, IsReadBackByBinutils) {
  const shipped build(noise(100), 32, "kernel.bin");
  const std::string report = build.output_of("LC_ALL=C mips-linux-gnu-readelf -aW loader.elf");
  EXPECT_THAT(report, ContainsRegex("Entry point address: +0x80060000"));
  EXPECT_THAT(report, ContainsRegex("LOAD +0x001000 0x80060000 0x80060000 .* R E 0x1000"));
  EXPECT_THAT(report, ContainsRegex("80060000 +0 NOTYPE +GLOBAL DEFAULT +1 startup"));
  EXPECT_THAT(report, testing::Not(ContainsRegex("Warning|Error")));
  // cmp prints nothing for equal files; a difference gives a failing status, and output_of throws.
  EXPECT_EQ(build.output_of("mips-linux-gnu-objcopy -O binary loader.elf x && cmp x loader.bin"),
            "");
}

TEST(Layout, EndsInAlignedStringsAndTheUnchangedStream) {
  const bytes stream = stream_writer().random_symbols(100).stream();
  const shipped build(stream);
  const bytes image = build.image();
  EXPECT_EQ(build.address_of("startup"), 0x81800000);
  const auto stream_start = image.begin() + (build.address_of("compressed_kernel") - 0x81800000);
  EXPECT_EQ(bytes(stream_start, image.end()), stream);

  ASSERT_EQ(build.output_of("mips-linux-gnu-objcopy -O binary -j .strings loader.debug.elf x"), "");
  const bytes area = read_file(build.folder() / "x");
  std::vector<std::string> strings;
  bytes laid_out;
  while (laid_out.size() < area.size()) {
    const auto start = area.begin() + std::ssize(laid_out);
    strings.emplace_back(start, std::find(start, area.end(), 0));
    std::ranges::copy(strings.back(), std::back_inserter(laid_out));
    // Appends one to four zeros: a string of 3 letters takes 4 bytes, one of 4 letters takes 8.
    // Text that starts off this grid makes the rebuilt area differ from the image.
    laid_out.resize(laid_out.size() / 4 * 4 + 4);
  }
  EXPECT_EQ(laid_out, bytes(stream_start - std::ssize(area), stream_start));
  EXPECT_THAT(strings, testing::SizeIs(12));
  EXPECT_THAT(strings, testing::IsSupersetOf({"", "fatal error in lp_Print!"}));
}

TEST(Packaging, CompressesARawKernelWithItsTrueSize) {
  const shipped build(noise(0x1234), 32, "kernel.bin");
  const bytes file = build.boot_file();
  const auto header = std::span(file).subspan(build.offset_of("compressed_kernel"), 13);
  // 0x6d is 109 = (2 * 5 + 2) * 9 + 1, so lc is 1, lp 2 and pb 2.
  EXPECT_EQ(header[0], 0x6d);
  EXPECT_THAT(bytes(header.begin() + 5, header.end()),
              testing::ElementsAre(0x34, 0x12, 0, 0, 0, 0, 0, 0));
}

TEST(Packaging, RefusesAPayloadThatCouldNotBootAndSaysWhy) {
  const auto writer = stream_writer().random_symbols(100);
  const bytes good = writer.stream();
  bytes bad_properties = good;
  bad_properties[0] = 225;
  // The size of all that precedes the stream in an image, needed below to make an image exactly
  // one byte too large.
  const size_t code_size = shipped(good).image().size() - good.size();

  // SIZE_LIMIT is 24,772,608. The size (1ULL << 32) + 16 has a low word of 16, which alone would
  // be within the limit, so the check must see all 64 bits. In the last case lc 8 and lp 4 ask for
  // 768 << 12 = 3,145,728 literal cells, so a kernel of a single byte already needs more than 32
  // MiB.
  const struct {
    const char* name;
    bytes content;
    uint32_t ram_mib;
    const char* message;
  } cases[] = {
      {"k.bin", {}, 32, "is empty"},
      {"k.lzma", {}, 32, "is empty"},
      {"vmlinux", resized({0x7f, 'E', 'L', 'F'}, 2 * SIZE_LIMIT), 32, "ELF.*objcopy -O binary"},
      {"k.bin", bytes(SIZE_LIMIT + 1), 32, "larger than .*24,772,608.*smaller"},
      {"k.lzma", resized(good, 12), 32, "12 bytes, fewer than the 13"},
      {"k.lzma", bad_properties, 32, "properties byte is 225.*below 225"},
      {"k.lzma", writer.stream(0), 32, "size is 0.*24,772,608"},
      {"k.lzma", writer.stream(~0ULL), 32, "size is unstated.*raw kernel"},
      {"k.lzma", writer.stream(SIZE_LIMIT + 1), 32, "size is 24,772,609.*24,772,608"},
      {"k.lzma", writer.stream((1ULL << 32) + 16), 32, "size is 4,294,967,312"},
      {"k.lzma", resized(good, good.size() - 1), 32, "data error"},
      {"k.lzma", resized(good, SIZE_LIMIT + 1), 64, "stream alone.*24,772,608"},
      {"k.lzma", resized(good, SIZE_LIMIT + 1 - code_size), 64, "24,772,609.*24,772,608"},
      {"k.lzma", good, 24, "has 24 MiB.*--ram-mib 25"},
      {"k.lzma", stream_writer({8, 4, 0}).literal(1).stream(), 32, "has 32 MiB.*--ram-mib 37"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const shipped build(c.content, c.ram_mib, c.name);
    EXPECT_TRUE(build.refused());
    EXPECT_THAT(build.messages(), HasSubstr(text("error: ", c.name, ": ")));
    EXPECT_THAT(build.messages(), ContainsRegex(c.message));
    // Only the input may remain, so a refusal must clear away or never create any output.
    EXPECT_EQ(build.output_of("ls"), text(c.name, '\n'));
    EXPECT_EQ(read_file(build.folder() / c.name), c.content);
  }
}

}  // namespace
