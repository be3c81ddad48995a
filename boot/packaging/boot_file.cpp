#include "boot/packaging/boot_file.h"

#include <elf.h>

#include <string_view>

#include "boot/packaging/host_io.h"

namespace {

using namespace std::string_view_literals;

constexpr uint32_t SEGMENT_ALIGNMENT = 0x1000;
constexpr uint32_t IMAGE_OFFSET = SEGMENT_ALIGNMENT;

enum section_index : uint16_t { NO_SECTION, TEXT, SYMTAB, STRTAB, SHSTRTAB, SECTION_COUNT };

constexpr auto SECTION_NAMES = "\0.symtab\0.strtab\0.shstrtab\0.text\0"sv;
constexpr auto SYMBOL_NAMES =
    "\0startup\0_binary_loader_bin_size\0_binary_loader_bin_start\0_binary_loader_bin_end\0"sv;

constexpr uint32_t name_in(std::string_view table, std::string_view name) {
  return static_cast<uint32_t>(table.find(name));
}

// Each field is as wide as its type.
template <typename... Fields>
void append_fields(bytes& file, Fields... fields) {
  (append_big_endian(file, fields, sizeof fields), ...);
}

void append(bytes& file, const Elf32_Ehdr& h) {
  for (const uint8_t byte : h.e_ident) file.push_back(byte);
  append_fields(file, h.e_type, h.e_machine, h.e_version, h.e_entry, h.e_phoff, h.e_shoff,
                h.e_flags, h.e_ehsize, h.e_phentsize, h.e_phnum, h.e_shentsize, h.e_shnum,
                h.e_shstrndx);
}

void append(bytes& file, const Elf32_Phdr& h) {
  append_fields(file, h.p_type, h.p_offset, h.p_vaddr, h.p_paddr, h.p_filesz, h.p_memsz, h.p_flags,
                h.p_align);
}

void append(bytes& file, const Elf32_Shdr& h) {
  append_fields(file, h.sh_name, h.sh_type, h.sh_flags, h.sh_addr, h.sh_offset, h.sh_size,
                h.sh_link, h.sh_info, h.sh_addralign, h.sh_entsize);
}

void append(bytes& file, const Elf32_Sym& s) {
  append_fields(file, s.st_name, s.st_value, s.st_size, s.st_info, s.st_other, s.st_shndx);
}

Elf32_Sym global_symbol(std::string_view name, uint32_t value, uint16_t section) {
  return {.st_name = name_in(SYMBOL_NAMES, name),
          .st_value = value,
          .st_info = ELF32_ST_INFO(STB_GLOBAL, STT_NOTYPE),
          .st_shndx = section};
}

Elf32_Shdr string_section(std::string_view name, uint32_t offset, std::string_view content) {
  return {.sh_name = name_in(SECTION_NAMES, name),
          .sh_type = SHT_STRTAB,
          .sh_offset = offset,
          .sh_size = static_cast<uint32_t>(content.size()),
          .sh_addralign = 1};
}

}  // namespace

bytes wrap_boot_file(std::span<const uint8_t> image, uint32_t address) {
  const auto length = static_cast<uint32_t>(image.size());
  const Elf32_Sym symbols[] = {
      {},
      {.st_value = address, .st_info = ELF32_ST_INFO(STB_LOCAL, STT_SECTION), .st_shndx = TEXT},
      global_symbol("startup", address, TEXT),
      global_symbol("_binary_loader_bin_size", length, SHN_ABS),
      global_symbol("_binary_loader_bin_start", address, TEXT),
      global_symbol("_binary_loader_bin_end", address + length, TEXT),
  };

  const uint32_t symtab_offset = word_aligned(IMAGE_OFFSET + length);
  const uint32_t strtab_offset = symtab_offset + uint32_t{sizeof symbols};
  const uint32_t shstrtab_offset = strtab_offset + uint32_t{SYMBOL_NAMES.size()};
  const uint32_t sections_offset = word_aligned(shstrtab_offset + SECTION_NAMES.size());

  const Elf32_Ehdr header = {
      .e_ident = {ELFMAG0, ELFMAG1, ELFMAG2, ELFMAG3, ELFCLASS32, ELFDATA2MSB, EV_CURRENT},
      .e_type = ET_EXEC,
      .e_machine = EM_MIPS,
      .e_version = EV_CURRENT,
      .e_entry = address,
      .e_phoff = sizeof(Elf32_Ehdr),
      .e_shoff = sections_offset,
      .e_ehsize = sizeof(Elf32_Ehdr),
      .e_phentsize = sizeof(Elf32_Phdr),
      .e_phnum = 1,
      .e_shentsize = sizeof(Elf32_Shdr),
      .e_shnum = SECTION_COUNT,
      .e_shstrndx = SHSTRTAB};
  const Elf32_Phdr segment = {.p_type = PT_LOAD,
                              .p_offset = IMAGE_OFFSET,
                              .p_vaddr = address,
                              .p_paddr = address,
                              .p_filesz = length,
                              .p_memsz = length,
                              .p_flags = PF_R | PF_X,
                              .p_align = SEGMENT_ALIGNMENT};
  const Elf32_Shdr sections[SECTION_COUNT] = {
      {},
      {.sh_name = name_in(SECTION_NAMES, ".text"),
       .sh_type = SHT_PROGBITS,
       .sh_flags = SHF_ALLOC | SHF_EXECINSTR,
       .sh_addr = address,
       .sh_offset = IMAGE_OFFSET,
       .sh_size = length,
       .sh_addralign = 1},
      {.sh_name = name_in(SECTION_NAMES, ".symtab"),
       .sh_type = SHT_SYMTAB,
       .sh_offset = symtab_offset,
       .sh_size = sizeof symbols,
       .sh_link = STRTAB,
       .sh_info = 2,  // the first global symbol
       .sh_addralign = 4,
       .sh_entsize = sizeof(Elf32_Sym)},
      string_section(".strtab", strtab_offset, SYMBOL_NAMES),
      string_section(".shstrtab", shstrtab_offset, SECTION_NAMES),
  };

  bytes file;
  append(file, header);
  append(file, segment);
  file.resize(IMAGE_OFFSET);
  file.insert(file.end(), image.begin(), image.end());
  file.resize(symtab_offset);
  for (const Elf32_Sym& symbol : symbols) append(file, symbol);
  file.insert(file.end(), SYMBOL_NAMES.begin(), SYMBOL_NAMES.end());
  file.insert(file.end(), SECTION_NAMES.begin(), SECTION_NAMES.end());
  file.resize(sections_offset);
  for (const Elf32_Shdr& section : sections) append(file, section);
  return file;
}
