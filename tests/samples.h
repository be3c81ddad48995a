#pragma once

#include <random>
#include <string_view>

#include "boot/packaging/host_io.h"

inline bytes bytes_of(std::string_view letters) { return {letters.begin(), letters.end()}; }

inline bytes noise(size_t size) {
  std::mt19937 generator(7);
  bytes data(size);
  for (uint8_t& byte : data) byte = static_cast<uint8_t>(generator());
  return data;
}

// `data` cut, or filled up with zeros, to `size` bytes, in a buffer with no room to spare.
inline bytes resized(const bytes& data, size_t size) {
  bytes result(size);
  std::copy_n(data.begin(), std::min(size, data.size()), result.begin());
  return result;
}
