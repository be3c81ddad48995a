#include "console/print.h"

#include "console/hardware.h"
#include "console/number_field.h"
#include "console/sink.h"

namespace {

constexpr char FATAL_MESSAGE[] = "fatal error in lp_Print!";
constexpr char END_MARKER[] = "";  // sent with its NUL

struct directive {
  bool left_justify;
  char pad;
  int32_t width;
  char conversion;
};

void send_run(const char* run, int32_t length) { console_sink_write(0, run, length); }

void halt_if_too_long(int32_t length) {
  if (length <= FIELD_BUFFER_SIZE) return;
  send_run(FATAL_MESSAGE, sizeof FATAL_MESSAGE - 1);
  system_halt();
}

// The length of `text` up to its first `stop` or NUL, which must not be too long.
int32_t measure(const char* text, char stop) {
  int32_t length = 0;
  while (text[length] != stop && text[length] != '\0') halt_if_too_long(++length);
  return length;
}

bool is_digit(char ch) { return ch >= '0' && ch <= '9'; }

int lower_case(char letter) { return letter | ('a' - 'A'); }

bool skip(const char*& format, char ch) {
  if (*format != ch) return false;
  ++format;
  return true;
}

// Takes `format` from behind the '%' to behind the conversion character, but never past the NUL.
directive parse_directive(const char*& format) {
  directive parsed{};
  skip(format, 'l');
  parsed.left_justify = skip(format, '-');
  parsed.pad = skip(format, '0') ? '0' : ' ';
  for (; is_digit(*format); ++format) {
    // A width that is already too long stops growing, so it cannot wrap round to a small one.
    if (parsed.width <= FIELD_BUFFER_SIZE) parsed.width = parsed.width * 10 + (*format - '0');
  }
  if (skip(format, '.')) {
    while (is_digit(*format)) ++format;
  }
  parsed.conversion = *format;
  if (parsed.conversion != '\0') ++format;
  return parsed;
}

// The base of a numeric conversion, or 0 for any other character.
uint32_t number_base(char conversion) {
  if (conversion == 'b') return 2;
  switch (lower_case(conversion)) {
    case 'o':
      return 8;
    case 'd':
    case 'u':
      return 10;
    case 'x':
      return 16;
    default:
      return 0;
  }
}

int32_t format_text_field(char* field, const char* text, int32_t text_length, int32_t width,
                          bool left_justify) {
  char* end = field;
  int32_t blanks = width - text_length;
  if (!left_justify) {
    for (; blanks > 0; --blanks) *end++ = ' ';
  }
  while (text_length-- > 0) *end++ = *text++;
  for (; blanks > 0; --blanks) *end++ = ' ';
  return static_cast<int32_t>(end - field);
}

}  // namespace

void lp_Print(const char* format, va_list args) {
  char field[FIELD_BUFFER_SIZE];
  for (;;) {
    const int32_t literal_length = measure(format, '%');
    send_run(format, literal_length);
    format += literal_length;
    if (!skip(format, '%')) break;

    const directive how = parse_directive(format);
    const char conversion = how.conversion;
    if (conversion == '\0') continue;  // the format ends inside the directive

    const uint32_t base = number_base(conversion);
    if (base == 0 && conversion != 'c' && conversion != 's') {
      send_run(format - 1, 1);
      continue;
    }

    halt_if_too_long(how.width);
    int32_t length = 0;
    if (base != 0) {
      const uint32_t word = va_arg(args, uint32_t);
      const bool negative = lower_case(conversion) == 'd' && static_cast<int32_t>(word) < 0;
      length = format_number_field(field, negative ? -word : word, base, negative, how.width,
                                   how.left_justify, how.pad, conversion == 'X');
    } else if (conversion == 'c') {
      const char ch = static_cast<char>(va_arg(args, int));
      length = format_text_field(field, &ch, 1, how.width, how.left_justify);
    } else {
      const char* const text = va_arg(args, const char*);
      length = format_text_field(field, text, measure(text, '\0'), how.width, how.left_justify);
    }
    send_run(field, length);
  }
  send_run(END_MARKER, sizeof END_MARKER);
}

void console_print(const char* format, ...) {
  va_list args;
  va_start(args, format);
  lp_Print(format, args);
  va_end(args);
}
