// The header of an LZMA stream:
//
//   byte 0        properties, (pb * 5 + lp) * 9 + lc
//   bytes 1-4     dictionary size; unused, because the whole output is the dictionary
//   bytes 5-12    decoded size, little-endian; only the low 32 bits are kept
#pragma once

#include <stdint.h>

constexpr uint32_t STREAM_HEADER_SIZE = 13;
constexpr uint32_t STREAM_SIZE_OFFSET = 5;
constexpr uint32_t PROPS_LIMIT = 9 * 5 * 5;

// Takes one byte through stream_cursor. With none left it returns 0 and leaves the cursor alone.
uint32_t stream_next_byte();

// Consumes the header at stream_cursor and sets kernel_image_size. If the properties byte is valid
// it also sets decoder_props and returns true. A stream shorter than a header is rejected unread.
[[nodiscard]] bool read_stream_header();
