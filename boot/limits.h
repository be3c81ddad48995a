// What a payload must respect. The build refuses one that does not; the image tests the header
// again, in case it was damaged later.
#pragma once

#include <stdint.h>

#include "boot/memory_map.h"
#include "decoder/prob_model.h"

// Both the kernel and the image as placed must end below the running copy.
constexpr uint32_t MAX_KERNEL_SIZE = LINK_ADDRESS - KERNEL_LOAD_ADDRESS;
constexpr uint32_t MAX_IMAGE_SIZE = LINK_ADDRESS - LOAD_ADDRESS;

// With a size of 0 nothing would be decoded, and the hand-off would start the image over again.
constexpr bool kernel_size_fits(uint64_t size) { return size >= 1 && size <= MAX_KERNEL_SIZE; }

// The end of all the RAM that a boot uses. The sum cannot wrap: an image within its limit ends
// below 48 MiB, and a workspace takes at most 13 MiB.
constexpr uint32_t workspace_end(uint32_t stack_top, const stream_properties& props) {
  return stack_top + prob_workspace_size(props.lc, props.lp);
}
