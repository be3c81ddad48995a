// Turns a kernel file into a stream that the image can decode, or says why it cannot.

#include <elf.h>

#include <cstring>
#include <filesystem>

#include "boot/limits.h"
#include "boot/packaging/compress.h"
#include "boot/packaging/host_decoder.h"
#include "boot/packaging/host_io.h"
#include "decoder/stream_header.h"

namespace {

constexpr uint64_t UNSTATED_SIZE = ~uint64_t{0};
constexpr const char* USE_RAW_KERNEL =
    "\nGive the raw kernel binary instead, under a name that does not end in .lzma: the build "
    "compresses it.";

void check_raw_kernel(const std::string& name, const bytes& kernel) {
  if (kernel.size() >= SELFMAG && std::memcmp(kernel.data(), ELFMAG, SELFMAG) == 0) {
    fail(name, ": is an ELF file, but the kernel must be a raw binary.\n",
         "Make one with: mips-linux-gnu-objcopy -O binary vmlinux vmlinux.bin");
  }
  if (!kernel_size_fits(kernel.size())) {
    fail(name, ": the kernel is larger than the limit of ", size_limit(MAX_KERNEL_SIZE), ".",
         SHRINK_KERNEL);
  }
}

void check_stream(const std::string& name, const bytes& stream) {
  if (stream.size() < STREAM_HEADER_SIZE) {
    fail(name, ": has ", stream.size(), " bytes, fewer than the ", STREAM_HEADER_SIZE,
         " of an LZMA header.", USE_RAW_KERNEL);
  }
  if (stream.size() > MAX_IMAGE_SIZE) {
    fail(name, ": the stream alone is longer than the image's limit of ",
         size_limit(MAX_IMAGE_SIZE), ".", SHRINK_KERNEL);
  }
  if (!open_stream(stream)) {
    fail(name, ": the properties byte is ", int{stream[0]}, ", but an LZMA stream's is below ",
         PROPS_LIMIT, ".", USE_RAW_KERNEL);
  }

  const uint64_t size = declared_size(stream);
  if (!kernel_size_fits(size)) {
    const bool unstated = size == UNSTATED_SIZE;
    fail(name, ": the header's decoded size is ", unstated ? "unstated" : grouped(size),
         ", but must be from 1 to ", size_limit(MAX_KERNEL_SIZE), ".",
         unstated || size == 0 ? USE_RAW_KERNEL : SHRINK_KERNEL);
  }
  if (decode_open_stream().result != DECODE_SUCCESS) {
    fail(name, ": data error: the stream is cut short or damaged, and does not decode to its ",
         grouped(size), " bytes.", USE_RAW_KERNEL);
  }
}

void make_stream(const arguments& args) {
  const std::string& name = args[0];
  if (std::error_code ignored; std::filesystem::is_other(name, ignored)) {  // it could block
    fail(name, ": is a pipe or a device.\nSave the kernel to a file first.");
  }
  // One byte more than the limits is enough to refuse a file of any length.
  bytes content = read_file(name, std::max(MAX_KERNEL_SIZE, MAX_IMAGE_SIZE) + 1);
  if (content.empty()) {
    fail(name, ": is empty, but a kernel has at least 1 byte.\nCheck the step that wrote it.");
  }
  if (!name.ends_with(".lzma")) {
    check_raw_kernel(name, content);
    content = compress(content);
  }
  check_stream(name, content);
  write_file(args[1], content);
}

}  // namespace

int main(int argc, char** argv) {
  return run_program(argc, argv, {"KERNEL", "STREAM"}, make_stream);
}
