// The emulated processor has no caches, so this keeps the books that they would. It assumes the
// worst: the data cache never writes a line back unasked, and the instruction cache holds an old
// copy of every line until it is invalidated after the write-back. Addresses are physical.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

class cache_model {
 public:
  explicit cache_model(uint32_t ram_size) : lines_(ram_size / LINE_BYTES, state::coherent) {}

  void store(uint32_t address) { line(address) = state::dirty; }

  void write_back_data(uint32_t address) {
    if (line(address) == state::dirty) line(address) = state::written_back;
    synced_ = false;
  }

  void invalidate_instructions(uint32_t address) {
    if (line(address) == state::written_back) line(address) = state::coherent;
    synced_ = false;
  }

  void sync() { synced_ = true; }

  // Whether a sync has come since the last cache operation.
  [[nodiscard]] bool synced() const { return synced_; }

  // The first whole line from `begin` to `end` where a fetch could see old bytes.
  [[nodiscard]] std::optional<uint32_t> first_stale_line(uint32_t begin, uint32_t end) const {
    for (uint32_t i = begin / LINE_BYTES; i < end / LINE_BYTES; ++i) {
      if (lines_[i] != state::coherent) return i * LINE_BYTES;
    }
    return std::nullopt;
  }

 private:
  static constexpr uint32_t LINE_BYTES = 32;  // the board's, whatever the image believes

  enum class state : uint8_t { coherent, dirty, written_back };

  state& line(uint32_t address) { return lines_[address / LINE_BYTES]; }

  std::vector<state> lines_;
  bool synced_ = true;
};
