/*
 * Takes the 13 header bytes through stream_cursor one at a time, which leaves the cursor on the
 * first range-coded byte.
 */
#include "decoder/stream_header.h"

#include "boot/memory_map.h"

namespace {

uint32_t read_little_endian_word() {
  uint32_t word = 0;
  for (uint32_t shift = 0; shift < 32; shift += 8) word |= stream_next_byte() << shift;
  return word;
}

}  // namespace

uint32_t stream_next_byte() {
  if (stream_cursor.stream_bytes_left == 0) return 0;
  --stream_cursor.stream_bytes_left;
  return *stream_cursor.stream_read_pointer++;
}

bool read_stream_header() {
  if (stream_cursor.stream_bytes_left < STREAM_HEADER_SIZE) return false;

  const uint32_t properties = stream_next_byte();
  read_little_endian_word();  // the dictionary size
  kernel_image_size = read_little_endian_word();
  read_little_endian_word();  // the decoded size's high word

  if (properties >= PROPS_LIMIT) return false;
  // A byte of 93 gives lc = 3, lp = 10 % 5 = 0 and pb = 10 / 5 = 2.
  decoder_props = {.lc = properties % 9, .lp = properties / 9 % 5, .pb = properties / 9 / 5};
  return true;
}
