#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "boot/memory_map.h"

// These suit code made of aligned 32-bit instructions.
constexpr stream_properties KERNEL_PROPERTIES = {.lc = 1, .lp = 2, .pb = 2};

// A stream with the true size in its header. liblzma takes no lc + lp above 4.
std::vector<uint8_t> compress(std::span<const uint8_t> data,
                              const stream_properties& props = KERNEL_PROPERTIES);

// The 64-bit decoded size in the header of `stream`.
uint64_t declared_size(std::span<const uint8_t> stream);
void set_declared_size(std::span<uint8_t> stream, uint64_t size);
