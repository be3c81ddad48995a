#include "boot/memory_map.h"

uint8_t* kernel_output() { return reinterpret_cast<uint8_t*>(KERNEL_LOAD_ADDRESS); }

uint32_t* prob_workspace() { return STACK_TOP; }
