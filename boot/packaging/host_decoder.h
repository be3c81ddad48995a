// The image's own decoder, run on the host.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "decoder/decode_stream.h"

// Points stream_cursor at `stream` and calls read_stream_header().
[[nodiscard]] bool open_stream(std::span<const uint8_t> stream);

struct host_decode {
  decode_result result;
  std::vector<uint8_t> output;  // kernel_image_size bytes; UNWRITTEN where the decoder wrote none
  std::vector<uint32_t> workspace;
};

constexpr uint8_t UNWRITTEN = 0xa5;

// Decodes the stream that open_stream() accepted, into buffers of exactly the size it asks for.
host_decode decode_open_stream();
