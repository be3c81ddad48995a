#include "console/number_field.h"

namespace {

void reverse(char* first, char* last) {
  for (; first < last; ++first, --last) {
    const char held = *first;
    *first = *last;
    *last = held;
  }
}

}  // namespace

int32_t format_number_field(char* buffer, uint32_t value, uint32_t base, bool negative,
                            int32_t width, bool left_justify, char pad, bool upper_case) {
  // Division yields the last digit first, so the field is written backwards and then turned round.
  int32_t length = 0;
  do {
    const uint32_t digit = value % base;
    const auto letter_a = static_cast<uint8_t>(upper_case ? 'A' : 'a');
    buffer[length++] = static_cast<char>(digit < 10 ? '0' + digit : letter_a + digit - 10);
    value /= base;
  } while (value != 0);

  if (negative) {
    if (pad == '0' && !left_justify) {
      while (length + 1 < width) buffer[length++] = '0';  // zeros go between sign and digits
    }
    buffer[length++] = '-';
  }

  const int32_t number_length = length;
  while (length < width) buffer[length++] = left_justify ? ' ' : pad;
  reverse(buffer, buffer + (left_justify ? number_length : length) - 1);
  return length;
}
