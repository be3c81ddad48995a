// The stand-in for the board's resident boot loader.
#pragma once

#include <array>
#include <cstdint>
#include <span>

// A boot file's one loadable segment.
struct boot_segment {
  std::span<const uint8_t> image;
  uint32_t address;
  uint32_t entry;
};

// Throws std::runtime_error unless `file` is a big-endian MIPS32 executable with one segment.
boot_segment read_boot_segment(std::span<const uint8_t> file);

// The boot loader's last instructions. They are guest code because nothing else can set Config.
constexpr uint32_t BOOT_ROM_ADDRESS = 0xbfc00000;
constexpr std::array<uint32_t, 4> BOOT_ROM = {
    0x40886000,  // mtc0 t0, Status
    0x40898000,  // mtc0 t1, Config
    0x03200008,  // jr   t9
    0x00000000,  //  nop
};

inline uint32_t load_big_endian(std::span<const uint8_t> from, size_t offset, size_t width = 4) {
  uint32_t value = 0;
  for (const uint8_t byte : from.subspan(offset, width)) value = value << 8 | byte;
  return value;
}
