/*
 * Checks what open_stream leaves in the globals decoder_props, kernel_image_size and
 * stream_cursor, and how reading behaves at the end of the input. The globals outlast each call,
 * so tests about kept or replaced values first set them to something recognizable.
 */
#include "decoder/stream_header.h"

#include <gmock/gmock.h>

#include "boot/memory_map.h"
#include "boot/packaging/host_decoder.h"
#include "tests/samples.h"

namespace {

using testing::FieldsAre;

// Its size has bytes with the top bit set, and a high word that must be dropped.
bytes header_with(uint32_t properties) {
  // The size starts at byte 5, lowest byte first: 85 b9 ef 80 gives the low word 0x80efb985.
  return {
      static_cast<uint8_t>(properties), 0xff, 0, 0x80, 0xff, 0x85, 0xb9, 0xef, 0x80, 1, 0, 0, 9};
}

TEST(StreamHeader, SplitsEveryValidPropertiesByte) {
  // lc varies fastest, then lp, then pb, so counting up from 0 to 224 matches (pb * 5 + lp) * 9 +
  // lc.
  uint32_t properties = 0;
  for (uint32_t pb = 0; pb <= 4; ++pb) {
    for (uint32_t lp = 0; lp <= 4; ++lp) {
      for (uint32_t lc = 0; lc <= 8; ++lc) {
        ASSERT_TRUE(open_stream(header_with(properties++)));
        EXPECT_THAT(decoder_props, FieldsAre(lc, lp, pb));
      }
    }
  }
}

TEST(StreamHeader, RejectsTheOtherBytesAndKeepsTheProperties) {
  // No valid byte yields these values, as lp and pb end at 4.
  decoder_props = {7, 7, 7};
  for (uint32_t properties = 225; properties <= 255; ++properties) {
    EXPECT_FALSE(open_stream(header_with(properties)));
    EXPECT_THAT(decoder_props, FieldsAre(7, 7, 7));
  }
}

TEST(StreamHeader, ConsumesThirteenBytesAndKeepsTheLowWordWhateverTheVerdict) {
  for (const uint32_t properties : {0x6dU, 0xffU}) {
    const bytes stream = resized(header_with(properties), 20);
    kernel_image_size = 0;
    EXPECT_EQ(open_stream(stream), properties == 0x6d);
    EXPECT_EQ(kernel_image_size, 0x80efb985);
    EXPECT_THAT(stream_cursor, FieldsAre(7, &stream[13]));
  }
}

TEST(StreamHeader, NeverReadsPastTheEndOfAShortStream) {
  for (size_t size = 0; size < 13; ++size) EXPECT_FALSE(open_stream(resized(header_with(0), size)));

  const bytes last = {0xff};
  stream_cursor = {1, last.data()};
  EXPECT_EQ(stream_next_byte(), 255);
  // At the end a read gives 0 and must leave the cursor unmoved.
  EXPECT_EQ(stream_next_byte(), 0);
  EXPECT_THAT(stream_cursor, FieldsAre(0, last.data() + 1));
}

}  // namespace
