// The layout of prob_workspace: one adaptive probability for each decision that LZMA codes.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "boot/memory_map.h"

// A cell: the probability that its next bit is 0, in 2048ths. It stays within 31 to 2017.
using prob = uint32_t;

constexpr uint32_t PROB_SCALE_BITS = 11;
constexpr uint32_t PROB_MOVE_BITS = 5;
constexpr prob PROB_INIT = 1 << (PROB_SCALE_BITS - 1);
constexpr int32_t PROB_MAX = (1 << PROB_SCALE_BITS) - (1 << PROB_MOVE_BITS) + 1;

// Each bit moves its cell 1/32 of the way towards certainty.
constexpr prob after_one_bit(prob p) { return p - (p >> PROB_MOVE_BITS); }

// p + ((2048 - p) >> 5), in a form that needs no register for the constant: the signed shift rounds
// the negative difference down, and PROB_MAX makes up for that.
constexpr prob after_zero_bit(prob p) {
  return p - static_cast<prob>((static_cast<int32_t>(p) - PROB_MAX) >> PROB_MOVE_BITS);
}

constexpr uint32_t STATES = 12;
constexpr uint32_t POS_STATES = 16;
constexpr uint32_t LENGTH_CLASSES = 4;

// A tree of n bits keeps node m, 1 <= m < 2^n, in cell m. Cell 0 is unused.
constexpr uint32_t LITERAL_BITS = 8;
constexpr uint32_t LEN_SHORT_BITS = 3;
constexpr uint32_t LEN_HIGH_BITS = 8;
constexpr uint32_t DIST_SLOT_BITS = 6;
constexpr uint32_t DIST_LOW_BITS = 4;

// Three trees of the same shape, so that a walk can change from one to another at any node: the
// plain one, then one for bits guessed to be 0 and one for bits guessed to be 1.
using literal_coder = prob[3 << LITERAL_BITS];
constexpr uint32_t GUESSED_ZERO_TREE = 1 << LITERAL_BITS;
constexpr uint32_t GUESSED_ONE_TREE = 2 << LITERAL_BITS;

struct length_model {
  prob len_choice;   // 0 to 7, or more?
  prob len_choice2;  // 8 to 15, or more?
  prob len_low[POS_STATES][1 << LEN_SHORT_BITS];
  prob len_mid[POS_STATES][1 << LEN_SHORT_BITS];
  prob len_high[1 << LEN_HIGH_BITS];
};

struct prob_model {
  prob match_flag_probs[STATES * POS_STATES];      // a literal, or a copy?
  prob rep_flag_probs[STATES];                     // a new distance, or a recent one?
  prob rep_is_first_probs[STATES];                 // recent_dist[0], or an older one?
  prob rep_is_second_probs[STATES];                // recent_dist[1], or an older one?
  prob rep_is_third_probs[STATES];                 // recent_dist[2], or recent_dist[3]?
  prob rep_first_long_probs[STATES * POS_STATES];  // one byte from recent_dist[0], or more?
  prob dist_slot_probs[LENGTH_CLASSES][1 << DIST_SLOT_BITS];
  prob dist_mid_probs[114];  // the trees of slots 4 to 13, packed without their unused cells
  prob dist_low_probs[1 << DIST_LOW_BITS];
  length_model match_len_probs;
  length_model rep_len_probs;
  __extension__ literal_coder literal_probs[];  // one for each of 2^(lc + lp) contexts
};

static_assert(offsetof(prob_model, dist_slot_probs) == 432 * sizeof(prob));
static_assert(offsetof(prob_model, match_len_probs) == 818 * sizeof(prob));
static_assert(offsetof(prob_model, literal_probs) == 1846 * sizeof(prob));

// In bytes.
constexpr uint32_t prob_workspace_size(uint32_t lc, uint32_t lp) {
  return uint32_t{sizeof(prob_model)} + (uint32_t{sizeof(literal_coder)} << (lc + lp));
}

inline prob_model& init_prob_workspace(uint32_t lc, uint32_t lp) {
  prob* const cells = prob_workspace();
  const prob* const end = cells + prob_workspace_size(lc, lp) / sizeof(prob);
  for (prob* cell = cells; cell != end; ++cell) *cell = PROB_INIT;
  return *reinterpret_cast<prob_model*>(cells);
}
