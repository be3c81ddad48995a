/*
 * Checks that a boot file is a 32-bit big-endian MIPS ELF file with one loadable segment, and
 * picks out that segment. Fields are assembled byte by byte at their offsets, so the host's own
 * byte order does not matter.
 */
#include "emulator/boot_loader.h"

#include <elf.h>

#include <cstddef>
#include <cstring>

#include "boot/packaging/host_io.h"

namespace {

void require(bool condition) {
  if (!condition) fail("not a big-endian MIPS32 boot file with one segment");
}

}  // namespace

boot_segment read_boot_segment(std::span<const uint8_t> file) {
  require(file.size() >= sizeof(Elf32_Ehdr) && std::memcmp(file.data(), ELFMAG, SELFMAG) == 0);
  require(file[EI_CLASS] == ELFCLASS32 && file[EI_DATA] == ELFDATA2MSB);
  require(load_big_endian(file, offsetof(Elf32_Ehdr, e_machine), 2) == EM_MIPS);
  require(load_big_endian(file, offsetof(Elf32_Ehdr, e_phnum), 2) == 1);

  // Where size_t has 64 bits, the sums of these 32-bit fields cannot wrap around and slip past the
  // checks.
  const size_t header = load_big_endian(file, offsetof(Elf32_Ehdr, e_phoff));
  require(header + sizeof(Elf32_Phdr) <= file.size());
  require(load_big_endian(file, header + offsetof(Elf32_Phdr, p_type)) == PT_LOAD);
  const size_t offset = load_big_endian(file, header + offsetof(Elf32_Phdr, p_offset));
  const size_t size = load_big_endian(file, header + offsetof(Elf32_Phdr, p_filesz));
  require(offset + size <= file.size());

  // The image is a view into `file`, which must outlive it.
  return {.image = file.subspan(offset, size),
          .address = load_big_endian(file, header + offsetof(Elf32_Phdr, p_paddr)),
          .entry = load_big_endian(file, offsetof(Elf32_Ehdr, e_entry))};
}
