#include "boot/packaging/host_io.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <iostream>

std::string hex(uint32_t value) {
  return text("0x", std::hex, std::setfill('0'), std::setw(8), value);
}

std::string grouped(uint64_t value) {
  std::string digits = std::to_string(value);
  for (size_t end = digits.size(); end > 3; end -= 3) digits.insert(end - 3, 1, ',');
  return digits;
}

std::string size_limit(uint32_t size) { return text(grouped(size), " bytes (", hex(size), ")"); }

uint32_t mebibytes(const std::string& number) {
  return static_cast<uint32_t>(std::stoul(number) << 20);
}

void append_big_endian(bytes& to, uint32_t value, int width) {
  while (width-- > 0) to.push_back(static_cast<uint8_t>(value >> 8 * width));
}

bytes read_file(const std::string& path, size_t limit) {
  std::ifstream file(path, std::ios::binary);
  bytes content;
  std::array<char, 0x10000> chunk{};
  while (file && content.size() < limit) {
    const size_t wanted = std::min(chunk.size(), limit - content.size());
    file.read(chunk.data(), static_cast<std::streamsize>(wanted));
    content.insert(content.end(), chunk.begin(), chunk.begin() + file.gcount());
  }
  if (!file && !file.eof()) {
    fail(path, ": cannot be read: ", std::strerror(errno), ".\nGive the path of a readable file.");
  }
  return content;
}

void write_file(const std::string& path, std::span<const uint8_t> content) {
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(content.data()), std::ssize(content));
  file.close();
  if (!file) fail(path, ": cannot be written: ", std::strerror(errno), ".");
}

int run_program(int argc, char** argv, const arguments& usage, void (*body)(const arguments&)) {
  const arguments args(argv + 1, argv + argc);
  if (args.size() != usage.size()) {
    std::cerr << "usage: " << argv[0];
    for (const std::string& name : usage) std::cerr << ' ' << name;
    std::cerr << '\n';
    return 2;
  }
  try {
    body(args);
    return 0;
  } catch (const std::exception& error) {
    std::cerr << "error: " << error.what() << '\n';
    return 1;
  }
}
