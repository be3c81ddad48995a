/*
 * Turns symbols into range-coded LZMA data while tracking what a decoder would know. Each symbol
 * is first broken into bits, which narrow the interval held in low_ and range_ and adapt the
 * cells; only then do state_, recent_ and data_ change. That order matters, because the choice of
 * cells depends on the state and data before the symbol. low_ is complete after every bit, so
 * stream() can be called at any time and coding can go on afterwards.
 */
#include "tests/stream_writer.h"

#include <algorithm>
#include <bit>
#include <random>

namespace {

// Each table starts where the last one ends. Flags chosen by state and position take 12 * 16 = 192
// cells, those chosen by state alone 12, the four slot trees 4 * 64 = 256, and a length model 2 +
// 128 + 128 + 256 = 514.
enum first_cell : uint32_t {
  MATCH_FLAG = 0,
  REP_FLAG = 192,
  REP_IS_FIRST = 204,
  REP_IS_SECOND = 216,
  REP_IS_THIRD = 228,
  REP_FIRST_LONG = 240,
  DIST_SLOT = 432,
  DIST_MID = 688,
  DIST_LOW = 802,
  MATCH_LEN = 818,
  REP_LEN = 1332,
  LITERAL = 1846,
};

constexpr std::array<uint32_t, 12> AFTER_LITERAL = {0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 4, 5};

constexpr bool bit_of(uint32_t value, uint32_t n) { return (value >> n & 1) != 0; }
constexpr uint32_t child(uint32_t node, bool bit) { return 2 * node + (bit ? 1 : 0); }

}  // namespace

stream_writer::stream_writer(const stream_properties& props)
    : props_(props), cells_(LITERAL + (768U << (props.lc + props.lp)), 1024) {}

// Adds at the last byte and carries towards the front: 01 ff plus 1 becomes 02 00. The interval
// only ever shrinks within its first bounds, so no carry gets into the leading byte.
void stream_writer::add_to_low(uint32_t amount) {
  uint64_t carry = amount;
  for (auto byte = low_.rbegin(); carry != 0; ++byte, carry >>= 8) {
    carry += *byte;
    *byte = static_cast<uint8_t>(carry);
  }
}

// One shift is enough. Cells stay within 31 to 2017, so a bit leaves a range of at least 31 << 13
// = 253,952, and 256 times that is above 1 << 24.
void stream_writer::normalize() {
  if (range_ >= 1U << 24) return;
  range_ <<= 8;
  low_.push_back(0);
}

void stream_writer::bit(uint32_t cell, bool value) {
  uint32_t& p = cells_.at(cell);
  const uint32_t bound = (range_ >> 11) * p;
  if (value) add_to_low(bound);
  range_ = value ? range_ - bound : bound;
  // Moves p, the chance of a 0 in 2048ths, by a 32nd of the way: from 1024 to 992 after a 1, or to
  // 1056 after a 0.
  p = value ? p - (p >> 5) : p + ((2048 - p) >> 5);
  normalize();
}

// Codes the highest bit first, each in the cell of the node reached so far: 5 in 3 bits uses nodes
// 1, 3 and 6. Node 0 is never used.
void stream_writer::tree(uint32_t first_cell, uint32_t bits, uint32_t value) {
  for (uint32_t node = 1; bits-- > 0; node = child(node, bit_of(value, bits))) {
    bit(first_cell + node, bit_of(value, bits));
  }
}

// Codes the lowest bit first by mirroring the value: 2 in 4 bits goes through the tree as 4. Bits
// above the given number are ignored, so callers can pass a whole distance.
void stream_writer::reverse_tree(uint32_t first_cell, uint32_t bits, uint32_t value) {
  uint32_t reversed = 0;
  for (uint32_t n = 0; n < bits; ++n) reversed = child(reversed, bit_of(value, n));
  tree(first_cell, bits, reversed);
}

// Takes counts from 2 to 273 in three ranges, 2 to 9, 10 to 17 and the rest: 12 codes the flags 1
// and 0, then 2 in a 3-bit tree.
void stream_writer::length(uint32_t model, uint32_t count) {
  bit(model, count >= 10);
  if (count < 10) return tree(model + 2 + 8 * pos_state(), 3, count - 2);
  bit(model + 1, count >= 18);
  if (count < 18) return tree(model + 130 + 8 * pos_state(), 3, count - 10);
  tree(model + 258, 8, count - 18);
}

void stream_writer::new_distance(uint32_t value, uint32_t count) {
  bit(MATCH_FLAG + 16 * state_ + pos_state(), true);
  bit(REP_FLAG + state_, false);
  length(MATCH_LEN, count);

  const uint32_t slot_tree = DIST_SLOT + 64 * std::min(count - 2, 3U);
  if (value < 4) return tree(slot_tree, 6, value);
  const uint32_t low_bits = std::bit_width(value) - 2;
  // The slot holds the bit width and the second highest bit: 20 is 10100 in binary, so low_bits is
  // 3 and the slot 2 * 3 + 2 = 8, leaving 100 to code.
  const uint32_t slot = 2 * low_bits + (value >> low_bits);
  tree(slot_tree, 6, slot);
  if (slot < 14) {
    // The last 1 allows for nodes counting from 1: slot 4 starts at distance 4, and its first cell
    // is DIST_MID itself.
    return reverse_tree(DIST_MID + (value >> low_bits << low_bits) - slot - 1, low_bits, value);
  }
  // The bits above the lowest four halve the range and use no cell.
  for (uint32_t n = low_bits - 1; n >= 4; --n) {
    range_ >>= 1;
    if (bit_of(value, n)) add_to_low(range_);
    normalize();
  }
  reverse_tree(DIST_LOW, 4, value);
}

uint32_t stream_writer::pos_state() const {
  return static_cast<uint32_t>(data_.size()) % (1U << props_.pb);
}

uint8_t stream_writer::byte_back(uint32_t distance) const {
  return distance <= data_.size() ? data_[data_.size() - distance] : 0;
}

void stream_writer::copy(uint32_t count) {
  while (count-- > 0) data_.push_back(byte_back(recent_[0]));
}

stream_writer& stream_writer::literal(uint8_t byte) {
  bit(MATCH_FLAG + 16 * state_ + pos_state(), false);
  const uint32_t position = static_cast<uint32_t>(data_.size()) % (1U << props_.lp);
  const uint32_t context = (position << props_.lc) + (uint32_t{byte_back(1)} >> (8 - props_.lc));
  bool matched = state_ >= 7;
  for (uint32_t node = 1, n = 8; n-- > 0; node = child(node, bit_of(byte, n))) {
    // After a copy, the byte at the latest distance selects the tree until the first bit that
    // differs from it; the remaining bits use the plain tree.
    const bool match_bit = bit_of(byte_back(recent_[0]), n);
    const uint32_t matched_tree = match_bit ? 0x200 : 0x100;
    bit(LITERAL + 768 * context + (matched ? matched_tree : 0) + node, bit_of(byte, n));
    matched = matched && match_bit == bit_of(byte, n);
  }
  state_ = AFTER_LITERAL[state_];
  data_.push_back(byte);
  return *this;
}

stream_writer& stream_writer::literals(std::string_view letters) {
  for (const char letter : letters) literal(static_cast<uint8_t>(letter));
  return *this;
}

stream_writer& stream_writer::match(uint32_t bytes_back, uint32_t count) {
  new_distance(bytes_back - 1, count);
  recent_ = {bytes_back, recent_[0], recent_[1], recent_[2]};
  state_ = state_ < 7 ? 7 : 10;
  copy(count);
  return *this;
}

// An index above 0 needs a count of at least 2, since only index 0 has a flag for a single byte.
stream_writer& stream_writer::repeat(uint32_t index, uint32_t count) {
  bit(MATCH_FLAG + 16 * state_ + pos_state(), true);
  bit(REP_FLAG + state_, true);
  bit(REP_IS_FIRST + state_, index > 0);
  if (index == 0) bit(REP_FIRST_LONG + 16 * state_ + pos_state(), count > 1);
  if (index > 0) bit(REP_IS_SECOND + state_, index > 1);
  if (index > 1) bit(REP_IS_THIRD + state_, index > 2);
  if (count > 1) length(REP_LEN, count);
  // Moves the chosen distance to the front and keeps the others in order: index 2 turns a, b, c, d
  // into c, a, b, d.
  std::rotate(recent_.begin(), recent_.begin() + index, recent_.begin() + index + 1);
  const uint32_t after_literals = count > 1 ? 8 : 9;
  state_ = state_ < 7 ? after_literals : 11;
  copy(count);
  return *this;
}

stream_writer& stream_writer::repeat_one_byte() { return repeat(0, 1); }

stream_writer& stream_writer::end_marker() {
  new_distance(0xffffffff, 2);
  return *this;
}

stream_writer& stream_writer::random_symbols(size_t size, uint32_t seed) {
  std::mt19937 generator(seed);
  const auto below = [&](size_t limit) { return static_cast<uint32_t>(generator() % limit); };
  while (data_.size() < size) {
    const uint32_t count = 2 + below(below(16) == 0 ? 272 : 12);
    // The first symbol must be a literal, as a copy needs data behind it.
    const uint32_t kind = data_.empty() ? 0 : below(8);
    if (kind < 3) {
      literal(static_cast<uint8_t>(below(256)));
    } else if (kind == 3) {  // shares any number of its leading bits with the match byte
      literal(static_cast<uint8_t>(byte_back(recent_[0]) ^ (128U >> below(9))));
    } else if (kind < 6) {
      const uint32_t bytes_back = below(data_.size());
      // bytes_back is below the data's size, so the distance stays valid; the random shift makes
      // short ones frequent.
      match(1 + (bytes_back >> below(12)), count);
    } else if (kind == 6) {
      repeat(below(4), count);
    } else {
      repeat_one_byte();
    }
  }
  return *this;
}

bytes stream_writer::stream(uint64_t size) const {
  // Bytes 1 to 4 stay zero. low_ begins with five bytes and gains one per shift, so no final flush
  // is needed.
  bytes all(13 + low_.size());
  all[0] = static_cast<uint8_t>((props_.pb * 5 + props_.lp) * 9 + props_.lc);
  for (size_t i = 0; i < 8; ++i) all[5 + i] = static_cast<uint8_t>(size >> 8 * i);
  std::ranges::copy(low_, all.begin() + 13);
  return all;
}
