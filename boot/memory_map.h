// Where everything lies in RAM. Read by C++, by the start-up assembly and by the link layout.
//
//   LOAD_ADDRESS         the image as the boot loader placed it; later the decoded kernel
//   LINK_ADDRESS         the running copy: code, strings, compressed_kernel
//   IMAGE_END            0 to 3 spare bytes
//   BSS_START            the eight variable words
//   BSS_END              the stack, growing down from STACK_TOP
//   STACK_TOP            prob_workspace, sized by the stream's header
#pragma once

#ifdef __cplusplus
#include <stdint.h>
#define MAP_WORD(value) (uint32_t{value})
#else
#define MAP_WORD(value) (value)
#endif

#define RAM_START MAP_WORD(0x80000000)  // physical address 0, seen through the caches (kseg0)
#define LOAD_ADDRESS MAP_WORD(0x80060000)
#define KERNEL_LOAD_ADDRESS MAP_WORD(0x80060000)
#define LINK_ADDRESS MAP_WORD(0x81800000)
#define BSS_SIZE MAP_WORD(32)
#define STACK_SIZE MAP_WORD(0x2000)
#define CACHE_LINE_SIZE MAP_WORD(32)

// The calling convention lets a function save a0 to a3 above the stack pointer it was given.
#define ARGUMENT_SAVE_AREA MAP_WORD(16)

#ifdef __cplusplus

// Addresses that follow from the payload and the board. The link layout defines them, so they
// exist in the image only.
extern "C" const uint8_t compressed_kernel[], IMAGE_END[], RAM_END[];
extern "C" uint32_t BSS_START[], BSS_END[], STACK_TOP[];

// The two regions that the decoder writes: fixed addresses in the image, buffers on a host.
uint8_t* kernel_output();
uint32_t* prob_workspace();

// The variable words. The link layout puts them in this order, with one reserved word behind
// decoder_props, and the start-up clears them.

struct stream_position {
  uint32_t stream_bytes_left;
  const uint8_t* stream_read_pointer;
};

struct stream_properties {
  uint32_t lc;  // literal context bits, 0 to 8
  uint32_t lp;  // literal position bits, 0 to 4
  uint32_t pb;  // position bits, 0 to 4
};

inline stream_position stream_cursor;
inline stream_properties decoder_props;
inline uint32_t kernel_image_size;
inline uint32_t kernel_load_address;

#endif
