#include "boot/packaging/host_decoder.h"

#include <utility>

#include "boot/memory_map.h"
#include "decoder/prob_model.h"
#include "decoder/stream_header.h"

namespace {

host_decode running;

}  // namespace

uint8_t* kernel_output() { return running.output.data(); }

uint32_t* prob_workspace() { return running.workspace.data(); }

bool open_stream(std::span<const uint8_t> stream) {
  stream_cursor.stream_read_pointer = stream.data();
  stream_cursor.stream_bytes_left = static_cast<uint32_t>(stream.size());
  return read_stream_header();
}

host_decode decode_open_stream() {
  running.output.assign(kernel_image_size, UNWRITTEN);
  running.workspace.resize(prob_workspace_size(decoder_props.lc, decoder_props.lp) / sizeof(prob));
  running.result = decode_stream();
  return std::exchange(running, {});
}
