// The data are a run of symbols, each opened by a few bits that tell its kind:
//
//   0        literal            one byte
//   1 0      match              a length and a new distance: copy from there
//   1 1 0 0  one-byte repeat    copy one byte from the last distance
//   1 1 0 1  long repeat        a length: copy from the last distance
//   1 1 1 .  long repeat        a length: copy from one of the three distances before it
//
// Each step returns false on a data error.

#include "decoder/decode_stream.h"

#include "boot/memory_map.h"
#include "decoder/prob_model.h"
#include "decoder/range_decoder.h"

namespace {

constexpr uint32_t MATCH_LEN_BASE = 2;
constexpr uint32_t END_MARKER_DISTANCE = 0xffffffff;

// The coder state, 0 to 11, sums up the kinds of the last few symbols.
constexpr bool follows_copy(uint32_t state) { return state >= 7; }
constexpr uint32_t after_match(uint32_t state) { return follows_copy(state) ? 10 : 7; }
constexpr uint32_t after_long_repeat(uint32_t state) { return follows_copy(state) ? 11 : 8; }
constexpr uint32_t after_one_byte_repeat(uint32_t state) { return follows_copy(state) ? 11 : 9; }
constexpr uint32_t after_literal(uint32_t state) {
  if (follows_copy(state)) return state < 10 ? state - 3 : state - 6;
  return state < 4 ? 0 : state - 3;
}

struct decoder {
  prob_model& model;
  const uint32_t lc;
  const uint32_t literal_pos_mask;
  const uint32_t pos_state_mask;
  uint8_t* const output;
  uint32_t output_size;  // an end marker cuts it to out_pos

  range_decoder rc = {};
  uint32_t state = 0;
  uint32_t out_pos = 0;
  uint32_t last_byte = 0;
  // In bytes back, the latest first. Once a byte is written, recent_dist[0] is at most out_pos at
  // the start of each symbol, because copy_match tests whatever comes to the front.
  uint32_t recent_dist[4] = {1, 1, 1, 1};
};

DECODE_STEP uint32_t byte_at_last_dist(const decoder& d) {
  return d.output[d.out_pos - d.recent_dist[0]];
}

[[gnu::always_inline]] inline void put_byte(decoder& d, uint32_t byte) {
  d.last_byte = byte;
  d.output[d.out_pos++] = static_cast<uint8_t>(byte);
}

// The first bits of a literal that follows a copy. The byte that would have been copied next is a
// good guess: while the literal agrees with it, the guess's next bit picks one of two trees.
DECODE_STEP bool follow_guess(range_decoder& rc, prob* coder, uint32_t guess, tree_node& node) {
  for (guess <<= 24; node < first_leaf(LITERAL_BITS); guess <<= 1) {
    bool bit;
    if (guess >> 31 == 0) {
      if (!descend(rc, coder + GUESSED_ZERO_TREE, node, bit)) return false;
      if (bit) break;
    } else {
      if (!descend(rc, coder + GUESSED_ONE_TREE, node, bit)) return false;
      if (!bit) break;
    }
  }
  return true;
}

DECODE_STEP bool decode_literal(decoder& d) {
  // The low lp bits of the position, then the high lc bits of the byte before.
  const uint32_t context = ((d.out_pos & d.literal_pos_mask) << 8 | d.last_byte) >> (8 - d.lc);
  prob* const coder = d.model.literal_probs[context];
  const bool has_guess = follows_copy(d.state);
  d.state = after_literal(d.state);

  tree_node node = TREE_ROOT;
  if (has_guess && !follow_guess(d.rc, coder, byte_at_last_dist(d), node)) return false;
  while (node < first_leaf(LITERAL_BITS)) {
    bool bit;
    if (!descend(d.rc, coder, node, bit)) return false;
  }
  put_byte(d, leaf_value(node, LITERAL_BITS));
  return true;
}

// Copies from recent_dist[0] bytes back, up to the end of the output at most. It goes upwards byte
// by byte, because a copy that overlaps itself must repeat the bytes that it has just written.
DECODE_STEP bool copy_match(decoder& d, uint32_t length) {
  if (d.recent_dist[0] > d.out_pos) [[unlikely]] {
    return false;
  }
  const uint32_t room = d.output_size - d.out_pos;  // at least 1
  uint32_t count = length + MATCH_LEN_BASE;
  if (count > room) count = room;

  uint8_t* to = d.output + d.out_pos;
  const uint8_t* from = to - d.recent_dist[0];
  const uint8_t* const end = to + count;
#pragma GCC unroll 2
  do {
    d.last_byte = *to++ = *from++;
  } while (to != end);
  d.out_pos += count;
  return true;
}

DECODE_STEP bool repeat_one_byte(decoder& d) {
  if (d.out_pos == 0) return false;
  put_byte(d, byte_at_last_dist(d));
  d.state = after_one_byte_repeat(d.state);
  return true;
}

// Moves recent_dist[1], [2] or [3] to the front.
DECODE_STEP bool decode_older_dist(decoder& d) {
  uint32_t(&recent)[4] = d.recent_dist;
  uint32_t chosen = recent[1];
  bool older;
  if (!decode_bit(d.rc, d.model.rep_is_second_probs[d.state], older)) return false;
  if (older) {
    chosen = recent[2];
    if (!decode_bit(d.rc, d.model.rep_is_third_probs[d.state], older)) return false;
    if (older) {
      chosen = recent[3];
      recent[3] = recent[2];
    }
    recent[2] = recent[1];
  }
  recent[1] = recent[0];
  recent[0] = chosen;
  return true;
}

// The rest of a match or a long repeat. They share one copy of the length decoder's code.
DECODE_STEP bool decode_copy(decoder& d, bool is_repeat, uint32_t pos_state) {
  d.state = is_repeat ? after_long_repeat(d.state) : after_match(d.state);
  length_model& lengths = is_repeat ? d.model.rep_len_probs : d.model.match_len_probs;
  uint32_t length;
  if (!decode_length(d.rc, lengths, pos_state, length)) return false;

  if (!is_repeat) {
    uint32_t distance;
    if (!decode_distance(d.rc, d.model, length, distance)) return false;
    if (distance == END_MARKER_DISTANCE) [[unlikely]] {
      d.output_size = d.out_pos;
      return true;
    }
    d.recent_dist[3] = d.recent_dist[2];
    d.recent_dist[2] = d.recent_dist[1];
    d.recent_dist[1] = d.recent_dist[0];
    d.recent_dist[0] = distance + 1;
  }
  return copy_match(d, length);
}

DECODE_STEP bool decode_symbol(decoder& d) {
  const uint32_t pos_state = d.out_pos & d.pos_state_mask;
  const uint32_t state_and_pos = d.state * POS_STATES + pos_state;

  bool is_copy;
  if (!decode_bit(d.rc, d.model.match_flag_probs[state_and_pos], is_copy)) return false;
  if (!is_copy) return decode_literal(d);

  bool is_repeat;
  if (!decode_bit(d.rc, d.model.rep_flag_probs[d.state], is_repeat)) return false;
  if (is_repeat) {
    bool is_older;
    if (!decode_bit(d.rc, d.model.rep_is_first_probs[d.state], is_older)) return false;
    if (is_older) {
      if (!decode_older_dist(d)) return false;
    } else {
      bool is_long;
      if (!decode_bit(d.rc, d.model.rep_first_long_probs[state_and_pos], is_long)) return false;
      if (!is_long) return repeat_one_byte(d);
    }
  }
  return decode_copy(d, is_repeat, pos_state);
}

}  // namespace

decode_result decode_stream() {
  const auto [lc, lp, pb] = decoder_props;
  decoder d = {.model = init_prob_workspace(lc, lp),
               .lc = lc,
               .literal_pos_mask = (1U << lp) - 1,
               .pos_state_mask = (1U << pb) - 1,
               .output = kernel_output(),
               .output_size = kernel_image_size};
  if (!range_decoder_start(d.rc)) return DECODE_DATA_ERROR;

  while (d.out_pos < d.output_size) {
    if (!decode_symbol(d)) return DECODE_DATA_ERROR;
  }

  // A whole stream holds the byte that the next bit would need, although that bit never comes.
  const bool cut_short = d.rc.range < RANGE_FLOOR && input_exhausted(d.rc);
  return cut_short ? DECODE_DATA_ERROR : DECODE_SUCCESS;
}
