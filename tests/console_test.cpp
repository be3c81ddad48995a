/*
 * Runs the console code on the host, with fakes in place of the UART's registers and the halt. The
 * fakes log each access and each stored word in the one global `uart`, which the tests compare
 * with the expected text. That state outlives a test, so a test must reset it before it prints,
 * either itself or through printed(). A halt becomes an exception, which lets a test go on after a
 * call that never returns on the board.
 */
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "console/hardware.h"
#include "console/number_field.h"
#include "console/print.h"
#include "console/sink.h"

using namespace std::string_literals;

// The host's stand-in for the hardware.
namespace {

struct halted {};

struct {
  int busy_reads;              // after each store
  int busy_left;               // of the wait under way
  std::string accesses;        // 'b' read busy, 'r' read ready, 'W' store
  std::vector<uint32_t> sent;  // the words stored
} uart;

}  // namespace

// Every bit but the one that matters says the opposite.
uint32_t uart_read_lsr() {
  // Keeps counting below zero once idle, where each further read still finds the UART ready. Only
  // a store starts a new wait.
  const bool busy = uart.busy_left-- > 0;
  uart.accesses += busy ? 'b' : 'r';
  return busy ? ~0x20U : 0x20U;
}

void uart_write_thr(uint32_t word) {
  uart.accesses += 'W';
  uart.sent.push_back(word);
  uart.busy_left = uart.busy_reads;
}

// Must not return, since the callers rely on a halt being final.
void system_halt() { throw halted{}; }

namespace {

const std::string FATAL = "fatal error in lp_Print!<halt>";

std::string line() { return {uart.sent.begin(), uart.sent.end()}; }

std::string blanks(size_t count) { return std::string(count, ' '); }

// Returns what one console_print call sent, with "<halt>" added if it halted. Bytes sent before
// the halt are kept, so a test can tell how far the call got.
template <typename... Args>
std::string printed(const std::string& format, Args... args) {
  uart = {};
  try {
    console_print(format.c_str(), args...);
  } catch (halted) {
    return line() + "<halt>";
  }
  return line();
}

TEST(Sink, WaitsForTheTransmitterBeforeAndAfterEachByte) {
  uart = {.busy_reads = 2, .busy_left = 3};
  console_sink_write(0, "\n", 1);
  // Reads as "bbbr W bbr" for the line feed and "r W bbr" for its carriage return. The second byte
  // checks again before its store, though the wait after the first had just ended.
  EXPECT_EQ(uart.accesses, "bbbrWbbrrWbbr");
}

TEST(Sink, AddsACarriageReturnAfterEachLineFeedAndDropsOnlyTheEndMarker) {
  // A NUL is dropped only when it is the whole run: "" with length 1 sends nothing, but two NULs
  // are both sent. A null pointer is allowed when the length is 0 or less.
  const struct {
    const char* run;
    int32_t length;
    std::string line;
  } cases[] = {
      {"a\nb\r\nc", 6, "a\n\rb\r\n\rc"},
      {"\n\n", 2, "\n\r\n\r"},
      {"abc", 2, "ab"},
      {"", 1, ""},
      {"\0", 2, "\0\0"s},
      {nullptr, 0, ""},
      {nullptr, -1, ""},
  };
  for (const auto& c : cases) {
    uart = {};
    console_sink_write(0x1234, c.run, c.length);
    EXPECT_EQ(line(), c.line);
  }
}

TEST(Sink, StoresEachByteWidenedWithItsSign) {
  uart = {};
  console_sink_write(0, "\x80\xff\x7f", 3);
  // Looks at the words themselves, because line() narrows them to characters and would hide the
  // upper 24 bits.
  EXPECT_THAT(uart.sent, testing::ElementsAre(0xffffff80, 0xffffffff, 0x7f));
}

TEST(NumberField, LaysOutSignPaddingAndDigitsAndWritesNothingElse) {
  // Zeros go between the sign and the digits, while any other padding goes before the sign. A
  // left-justified field is filled with blanks whatever `pad` says. The width counts the sign and
  // never cuts digits, so -7 in a width of 2 gets no padding.
  const struct {
    uint32_t value, base;
    bool negative;
    int32_t width;
    bool left_justify;
    char pad;
    bool upper_case;
    std::string field;
  } cases[] = {
      {42, 10, true, 5, false, '0', false, "-0042"},
      {42, 10, true, 5, true, '0', false, "-42  "},
      {42, 10, true, 5, false, '*', false, "**-42"},
      {42, 10, false, 5, false, '0', false, "00042"},
      {7, 10, true, 2, false, '0', false, "-7"},
      {7, 10, true, 3, false, '0', false, "-07"},
      {42, 10, true, INT32_MIN, false, '0', false, "-42"},
      {0, 10, true, 0, false, ' ', false, "-0"},
      {0x9abcdef, 16, false, 3, false, ' ', false, "9abcdef"},
      {0xffffffff, 16, true, 12, false, '0', true, "-000FFFFFFFF"},
      {0xffffffff, 2, true, 0, false, ' ', false, "-" + std::string(32, '1')},
      {7, 8, false, 256, true, ' ', false, "7" + blanks(255)},
  };
  for (const auto& c : cases) {
    // Exactly as long as the field, so that a memory checker can catch a byte written past it.
    std::vector<char> buffer(c.field.size());
    EXPECT_EQ(format_number_field(buffer.data(), c.value, c.base, c.negative, c.width,
                                  c.left_justify, c.pad, c.upper_case),
              c.field.size());
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), c.field);
  }
}

struct word_case {
  std::string format;
  // Wide enough to list both -42 and 0x80000000. The cast to 32 bits passes -42 as 0xffffffd6.
  int64_t word;
  std::string line;
};

void expect_lines(const std::vector<word_case>& cases) {
  for (const auto& c : cases) {
    EXPECT_EQ(printed(c.format, static_cast<uint32_t>(c.word)), c.line) << c.format;
  }
}

TEST(Print, ConvertsNumbersAndCharacters) {
  // A precision is read and ignored, and %c takes the low byte of its word and pads with blanks
  // even when the format asks for zeros: 0x41424344 under %03c gives "  D".
  expect_lines({
      {"at %08x...\n\n", 0x80060000, "at 80060000...\n\r\n\r"},
      {"%d", 0x80000000, "-2147483648"},
      {"%5D", -42, "  -42"},
      {"%05d", -42, "-0042"},
      {"%-05d", -42, "-42  "},
      {"%0005d", 7, "00007"},
      {"%l-5d", 7, "7    "},
      {"%u", -1, "4294967295"},
      {"%U", -2, "4294967294"},
      {"%o", -1, "37777777777"},
      {"%O", 511, "777"},
      {"%X", 0xabcdef, "ABCDEF"},
      {"%5.39x", 255, "   ff"},
      {"%.b", 5, "101"},
      {"%03c", 0x41424344, "  D"},
      {"%-3c", 'A', "A  "},
      {"%c", '\n', "\n\r"},
      {"%c", 0, ""},
      {"%2c", 0, " \0"s},
  });
}

TEST(Print, PadsStringsWithBlanksAndNeverCutsThem) {
  EXPECT_EQ(printed("%06s|%-6s|%2s|%.2s", "abc", "abc", "abc", "abc"), "   abc|abc   |abc|abc");
  // A string argument is sent as it stands, so the "%d" inside it is not converted.
  EXPECT_EQ(printed("%s|%3s|%s", "", "", "%d"), "|   |%d");
  EXPECT_EQ(printed("%d %s %c %x", 1, "two", '3', 4), "1 two 3 4");
}

TEST(Print, PrintsAnyOtherConversionAsItselfAndTakesNoWord) {
  // The %d after an odd conversion shows that the word was not used up. In "%300%" the width is
  // ignored, so it does not halt for being over 256. The expected text with \xe4 is split in two
  // because the 7 would otherwise join the escape.
  expect_lines({
      {"x%%y%300%%d", 7, "x%y%7"},
      {"%08lx %d", 7, "lx 7"},
      {"%-l5d %0-5d %--5d %ll5d %..x %d", 7, "l5d -5d -5d l5d .x 7"},
      {"%i%B%C%S%+d%\xe4%d", 7,
       "iBCS+d\xe4"
       "7"},
      {"abc%", 7, "abc"},
      {"%l-0300.", 7, ""},
  });
}

TEST(Print, HaltsBeforeSendingARunOrFieldOfMoreThan256Bytes) {
  const std::string longest(256, 'a');
  // The limit holds for each run or field and not for the whole line, so 513 bytes can pass in
  // three pieces. Pieces before the long one are already sent when the halt comes, hence "xy5".
  // The width 4294967297 is 2^32 + 1, which would pass as 1 if it wrapped around.
  expect_lines({
      {longest + "%d" + longest, 5, longest + "5" + longest},
      {"xy%d" + longest + "a", 5, "xy5" + FATAL},
      {"%256d", 7, blanks(255) + "7"},
      {"[%257d]", 7, "[" + FATAL},
      {"%-256c", 'A', "A" + blanks(255)},
      {"%257c", 'A', FATAL},
      {"%2560x", 7, FATAL},
      {"%4294967297x", 7, FATAL},
  });
  EXPECT_EQ(printed("%s", longest.c_str()), longest);
  EXPECT_EQ(printed("%s", (longest + "a").c_str()), FATAL);
  EXPECT_EQ(printed("%256s", "abc"), blanks(253) + "abc");
  EXPECT_EQ(printed("%257s", "abc"), FATAL);
  // This width is 2^31, which would turn negative in a signed 32-bit integer and must still halt.
  EXPECT_EQ(printed("%2147483648s", "abc"), FATAL);
}

}  // namespace
