#pragma once

enum decode_result { DECODE_SUCCESS, DECODE_DATA_ERROR };

// Decodes the bytes left at stream_cursor into kernel_output(), until kernel_image_size bytes are
// written or an end marker comes. read_stream_header() must have accepted the header, and the
// output and prob_workspace() must have the room that it asks for.
//
// Whatever the data, it reads only the stream and writes only the output and the workspace. It
// stops at the first data error: input that runs out, or a copy from before the output's start.
[[nodiscard]] decode_result decode_stream();
