#pragma once

#include <stdint.h>

// Writes `value` in `base` (2 or more) as a field of at least `width` bytes, with no NUL behind it,
// and returns the field's length. `buffer` must hold the greater of `width` and 33 bytes.
//
//   left-justified     "-42  "    blanks, whatever `pad` is
//   pad '0'            "-0042"
//   any other pad      "  -42"
int32_t format_number_field(char* buffer, uint32_t value, uint32_t base, bool negative,
                            int32_t width, bool left_justify, char pad, bool upper_case);
