// Wraps a raw image into a boot file, if it fits the board, and prints the memory that it uses.

#include <iostream>

#include "boot/limits.h"
#include "boot/packaging/boot_file.h"
#include "boot/packaging/host_decoder.h"
#include "boot/packaging/host_io.h"

namespace {

// The spare bytes behind an image cannot take it over a limit that is a whole number of words.
static_assert(MAX_IMAGE_SIZE % 4 == 0);

// The RAM that a boot needs, counted from physical address 0.
uint32_t ram_needed(size_t image_size, const stream_properties& props) {
  const uint32_t bss_start = word_aligned(LINK_ADDRESS + image_size);
  return workspace_end(bss_start + BSS_SIZE + STACK_SIZE, props) - RAM_START;
}

std::string share(uint64_t used, uint32_t limit) {
  return text(grouped(used), " of ", grouped(limit), " bytes (", used * 100 / limit, "%)");
}

void make_boot_file(const arguments& args) {
  const std::string& kernel_name = args[0];
  const bytes stream = read_file(args[1]);
  const bytes image = read_file(args[2]);
  const uint32_t ram_size = mebibytes(args[3]);
  if (!open_stream(stream)) fail(args[1], ": has no valid LZMA header.");

  if (image.size() > MAX_IMAGE_SIZE) {
    fail(kernel_name, ": makes an image of ", grouped(image.size()), " bytes, over the limit of ",
         size_limit(MAX_IMAGE_SIZE), ".", SHRINK_KERNEL);
  }
  const uint32_t needed = ram_needed(image.size(), decoder_props);
  if (needed > ram_size) {
    fail(kernel_name, ": the image, its stack and its workspace need ", grouped(needed),
         " bytes of RAM, but the board has ", ram_size >> 20,
         " MiB.\nIf it has more, say so: ", "--ram-mib ", ((needed - 1) >> 20) + 1,
         " is enough. The image starts at ", (LINK_ADDRESS - RAM_START) >> 20,
         " MiB; a smaller kernel or a smaller lc + lp (now ", decoder_props.lc + decoder_props.lp,
         ") needs less above that.");
  }
  write_file(args[4], wrap_boot_file(image, LOAD_ADDRESS));

  std::cout << "Kernel         " << share(kernel_image_size, MAX_KERNEL_SIZE) << '\n'
            << "Image          " << share(image.size(), MAX_IMAGE_SIZE) << ": "
            << grouped(image.size() - stream.size()) << " of code and strings, "
            << grouped(stream.size()) << " of stream\n"
            << "RAM            " << share(needed, ram_size) << '\n';
}

}  // namespace

int main(int argc, char** argv) {
  return run_program(argc, argv, {"KERNEL_NAME", "STREAM", "RAW_IMAGE", "RAM_MIB", "BOOT_FILE"},
                     make_boot_file);
}
