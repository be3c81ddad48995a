// An LZMA encoder that is told each symbol, so it can write what no compressor would. It shares no
// code and no constant with the decoder.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "boot/memory_map.h"
#include "boot/packaging/host_io.h"

class stream_writer {
 public:
  explicit stream_writer(const stream_properties& props = {.lc = 3, .lp = 0, .pb = 2});

  stream_writer& literal(uint8_t byte);
  stream_writer& literals(std::string_view letters);
  stream_writer& match(uint32_t bytes_back, uint32_t count);
  stream_writer& repeat(uint32_t index, uint32_t count);
  stream_writer& repeat_one_byte();
  stream_writer& end_marker();

  // Valid symbols of every kind, chosen by `seed`, until the data have at least `size` bytes.
  stream_writer& random_symbols(size_t size, uint32_t seed = 1);

  // The stream so far, with no byte to spare. Its header declares `size`, or that of data().
  [[nodiscard]] bytes stream(uint64_t size) const;
  [[nodiscard]] bytes stream() const { return stream(data_.size()); }

  // What the symbols mean. A copy from before the start counts as zeros.
  [[nodiscard]] const bytes& data() const { return data_; }
  [[nodiscard]] const std::vector<uint32_t>& cells() const { return cells_; }

 private:
  void add_to_low(uint32_t amount);
  void normalize();
  void bit(uint32_t cell, bool value);
  void tree(uint32_t first_cell, uint32_t bits, uint32_t value);
  void reverse_tree(uint32_t first_cell, uint32_t bits, uint32_t value);
  void length(uint32_t model, uint32_t count);
  void new_distance(uint32_t value, uint32_t count);
  void copy(uint32_t count);
  [[nodiscard]] uint32_t pos_state() const;
  [[nodiscard]] uint8_t byte_back(uint32_t distance) const;

  stream_properties props_;
  std::vector<uint32_t> cells_;
  bytes low_ = bytes(5);  // the interval's lower end, as one long number: the coded data
  uint32_t range_ = 0xffffffff;
  uint32_t state_ = 0;
  std::array<uint32_t, 4> recent_ = {1, 1, 1, 1};
  bytes data_;
};
