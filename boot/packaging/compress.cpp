#include "boot/packaging/compress.h"

#include <lzma.h>

#include <algorithm>
#include <array>

#include "boot/packaging/host_io.h"
#include "decoder/stream_header.h"

bytes compress(std::span<const uint8_t> data, const stream_properties& props) {
  lzma_options_lzma options{};
  lzma_lzma_preset(&options, 9);
  options.lc = props.lc;
  options.lp = props.lp;
  options.pb = props.pb;
  // The decoder can reach back to the first byte at no cost, so the dictionary spans all the data.
  options.dict_size = std::max(static_cast<uint32_t>(data.size()), LZMA_DICT_SIZE_MIN);

  lzma_stream encoder = LZMA_STREAM_INIT;
  lzma_ret status = lzma_alone_encoder(&encoder, &options);
  encoder.next_in = data.data();
  encoder.avail_in = data.size();
  bytes stream;
  std::array<uint8_t, 0x10000> chunk{};
  while (status == LZMA_OK) {
    encoder.next_out = chunk.data();
    encoder.avail_out = chunk.size();
    status = lzma_code(&encoder, LZMA_FINISH);
    stream.insert(stream.end(), chunk.data(), encoder.next_out);
  }
  lzma_end(&encoder);
  if (status != LZMA_STREAM_END) fail("compression failed with liblzma error ", status);

  set_declared_size(stream, data.size());  // liblzma leaves it unstated
  return stream;
}

uint64_t declared_size(std::span<const uint8_t> stream) {
  uint64_t size = 0;
  for (size_t i = 0; i < sizeof size; ++i)
    size |= uint64_t{stream[STREAM_SIZE_OFFSET + i]} << 8 * i;
  return size;
}

void set_declared_size(std::span<uint8_t> stream, uint64_t size) {
  for (size_t i = 0; i < sizeof size; ++i) {
    stream[STREAM_SIZE_OFFSET + i] = static_cast<uint8_t>(size >> 8 * i);
  }
}
