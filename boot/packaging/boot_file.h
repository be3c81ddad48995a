#pragma once

#include <cstdint>
#include <span>
#include <vector>

// Wraps a raw image into an ELF executable whose one segment is loaded and entered at `address`, a
// multiple of 0x1000. It is written by hand so that no version of a linker can change a byte.
std::vector<uint8_t> wrap_boot_file(std::span<const uint8_t> image, uint32_t address);
