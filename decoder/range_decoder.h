// From range-coded bytes to bits, and from bits to lengths and distances.
//
// Each decoding step returns false if it needs an input byte and none is left. Its result then has
// no value, and the decode must stop.
#pragma once

#include <stdint.h>

#include "boot/memory_map.h"
#include "decoder/prob_model.h"

// The whole decode is expanded into one function, which keeps its variables in registers. Each
// call of a step is thus one more copy of its code.
#define DECODE_STEP [[nodiscard, gnu::always_inline]] inline

constexpr uint32_t RANGE_FLOOR_BITS = 24;
constexpr uint32_t RANGE_FLOOR = 1 << RANGE_FLOOR_BITS;

struct range_decoder {
  uint32_t range;  // the width of the coding interval
  uint32_t code;   // where the data lie within it
  const uint8_t* input_pos;
  const uint8_t* input_end;
};

DECODE_STEP bool input_exhausted(const range_decoder& rc) { return rc.input_pos == rc.input_end; }

DECODE_STEP bool shift_in_byte(range_decoder& rc) {
  if (input_exhausted(rc)) [[unlikely]] {
    return false;
  }
  rc.code = rc.code << 8 | *rc.input_pos++;
  return true;
}

// Starts on the bytes left at stream_cursor. The first of the five falls out of `code` unexamined.
DECODE_STEP bool range_decoder_start(range_decoder& rc) {
  rc.range = 0xffffffff;
  rc.code = 0;
  rc.input_pos = stream_cursor.stream_read_pointer;
  rc.input_end = rc.input_pos + stream_cursor.stream_bytes_left;
  for (int i = 0; i < 5; ++i) {
    if (!shift_in_byte(rc)) return false;
  }
  return true;
}

// Runs before each bit, and lifts the range to RANGE_FLOOR or above. One byte is always enough: no
// bit narrows the range 256-fold. The test is a shift because that needs no register for the floor.
DECODE_STEP bool range_normalize(range_decoder& rc) {
  if (rc.range >> RANGE_FLOOR_BITS != 0) [[likely]] {
    return true;
  }
  rc.range <<= 8;
  return shift_in_byte(rc);
}

// Splits the range in the proportion that `cell` expects, sees which part holds the code, and
// adapts the cell. Once expanded, each arm leads straight to the caller's code for that bit.
DECODE_STEP bool decode_bit(range_decoder& rc, prob& cell, bool& bit) {
  const prob p = cell;  // loaded early, so that the multiplication need not wait for it
  if (!range_normalize(rc)) return false;
  const uint32_t bound = (rc.range >> PROB_SCALE_BITS) * p;
  if (rc.code >= bound) {
    rc.range -= bound;
    rc.code -= bound;
    cell = after_one_bit(p);
    bit = true;
  } else {
    rc.range = bound;
    cell = after_zero_bit(p);
    bit = false;
  }
  return true;
}

// A place in a bit tree. The root is node 1 and the children of node m are 2m and 2m + 1, so a
// node's number spells the bits so far behind a leading 1. It is kept as the byte offset of the
// node's cell, which saves a shift on every bit.
using tree_node = uint32_t;
constexpr tree_node TREE_ROOT = sizeof(prob);

constexpr tree_node first_leaf(uint32_t bits) { return TREE_ROOT << bits; }

constexpr uint32_t leaf_value(tree_node leaf, uint32_t bits) {
  return (leaf - first_leaf(bits)) / TREE_ROOT;
}

// Decodes the bit of `node` and moves to the child that it selects.
// NOLINTNEXTLINE(readability-non-const-parameter): the cast hides that the tree is written
DECODE_STEP bool descend(range_decoder& rc, prob* tree, tree_node& node, bool& bit) {
  prob& cell = *reinterpret_cast<prob*>(reinterpret_cast<char*>(tree) + node);
  if (!decode_bit(rc, cell, bit)) return false;
  node *= 2;
  if (bit) node += TREE_ROOT;
  return true;
}

// Most significant bit first.
DECODE_STEP bool decode_bit_tree(range_decoder& rc, prob* tree, uint32_t bits, uint32_t& value) {
  tree_node node = TREE_ROOT;
  do {
    bool bit;
    if (!descend(rc, tree, node, bit)) return false;
  } while (node < first_leaf(bits));
  value = leaf_value(node, bits);
  return true;
}

// Least significant bit first.
DECODE_STEP bool decode_reverse_bit_tree(range_decoder& rc, prob* tree, uint32_t bits,
                                         uint32_t& value) {
  tree_node node = TREE_ROOT;
  uint32_t weight = 1;
  value = 0;
  do {
    bool bit;
    if (!descend(rc, tree, node, bit)) return false;
    if (bit) value += weight;
    weight *= 2;
  } while (weight != 1U << bits);
  return true;
}

// Bits that are as likely 0 as 1, most significant first. No branch depends on them, as none could
// be predicted. They are gathered inverted, the way the comparison yields them, behind a marker
// bit that counts the turns by moving to the top of the word.
DECODE_STEP bool decode_direct_bits(range_decoder& rc, uint32_t bits, uint32_t& value) {
  constexpr uint32_t TOP_BIT = 0x80000000;
  uint32_t inverted = TOP_BIT >> bits;
  do {
    if (!range_normalize(rc)) return false;
    rc.range >>= 1;
    const bool is_zero = rc.code < rc.range;
    inverted = inverted * 2 + static_cast<uint32_t>(is_zero);
    rc.code -= is_zero ? 0 : rc.range;
  } while (inverted < TOP_BIT);
  value = ~inverted & ((1U << bits) - 1);
  return true;
}

// The length of a copy, less MATCH_LEN_BASE: 0 to 271.
DECODE_STEP bool decode_length(range_decoder& rc, length_model& model, uint32_t pos_state,
                               uint32_t& length) {
  prob* tree = model.len_low[pos_state];
  uint32_t bits = LEN_SHORT_BITS;
  uint32_t shortest = 0;
  bool above_7;
  if (!decode_bit(rc, model.len_choice, above_7)) return false;
  if (above_7) {
    bool above_15;
    if (!decode_bit(rc, model.len_choice2, above_15)) return false;
    tree = above_15 ? model.len_high : model.len_mid[pos_state];
    bits = above_15 ? LEN_HIGH_BITS : LEN_SHORT_BITS;
    shortest = above_15 ? 16 : 8;
  }
  if (!decode_bit_tree(rc, tree, bits, length)) return false;
  length += shortest;
  return true;
}

// How far back a new match starts, less 1. A slot gives the value's top two bits and the count of
// bits below them; those follow:
//
//   slots 0 to 3      none: the slot is the value
//   slots 4 to 13     1 to 5 bits, from the slot's own reverse tree
//   slots 14 to 63    2 to 26 direct bits, then 4 bits from a reverse tree that these slots share
DECODE_STEP bool decode_distance(range_decoder& rc, prob_model& model, uint32_t length,
                                 uint32_t& distance) {
  constexpr uint32_t LAST_CLASS = LENGTH_CLASSES - 1;
  prob* tree =
      length < LAST_CLASS ? model.dist_slot_probs[length] : model.dist_slot_probs[LAST_CLASS];
  uint32_t slot;
  if (!decode_bit_tree(rc, tree, DIST_SLOT_BITS, slot)) return false;
  if (slot < 4) {
    distance = slot;
    return true;
  }

  uint32_t bits = slot / 2 - 1;
  distance = (2 | (slot & 1)) << bits;
  if (slot < 14) {
    // The trees of the lower slots take distance - slot cells; the unused cell 0 lies before that.
    tree = model.dist_mid_probs + (distance - slot) - 1;
  } else {
    uint32_t middle;
    if (!decode_direct_bits(rc, bits - DIST_LOW_BITS, middle)) return false;
    distance += middle << DIST_LOW_BITS;
    tree = model.dist_low_probs;
    bits = DIST_LOW_BITS;
  }
  uint32_t low;
  if (!decode_reverse_bit_tree(rc, tree, bits, low)) return false;
  distance += low;
  return true;
}
