// Files, messages and the frame of a program: what the host programs share.
#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using bytes = std::vector<uint8_t>;
using arguments = std::vector<std::string>;

template <typename... Words>
std::string text(const Words&... words) {
  std::ostringstream out;
  (out << ... << words);
  return out.str();
}

template <typename... Words>
[[noreturn]] void fail(const Words&... words) {
  throw std::runtime_error(text(words...));
}

std::string hex(uint32_t value);        // "0x80060000"
std::string grouped(uint64_t value);    // "24,772,608"
std::string size_limit(uint32_t size);  // "24,772,608 bytes (0x017a0000)"

// The way out of every refusal for size.
constexpr const char* SHRINK_KERNEL = "\nMake the kernel, or its initramfs, smaller.";

// The bytes in a number of MiB that the caller has checked.
uint32_t mebibytes(const std::string& number);

constexpr uint32_t word_aligned(size_t offset) { return static_cast<uint32_t>(offset + 3) & ~3U; }

void append_big_endian(bytes& to, uint32_t value, int width = 4);

// Reads no more than `limit` bytes. Both throw std::runtime_error, naming the file.
bytes read_file(const std::string& path, size_t limit = std::numeric_limits<size_t>::max());
void write_file(const std::string& path, std::span<const uint8_t> content);

// Runs `body` on as many arguments as `usage` names, and turns an exception into a message and an
// exit status.
int run_program(int argc, char** argv, const arguments& usage, void (*body)(const arguments&));
