/*
 * Packages a kernel in a fresh temporary folder and reads the results back through shell commands.
 * The constructor writes the input, runs the package script and, unless that refuses, fills the
 * symbol table from nm. Each command goes through run, which first changes to folder_, so folder_
 * must be set before.
 */
#include "tests/shipped.h"

#include <cstdio>
#include <cstdlib>

#include "boot/memory_map.h"

namespace {

// Closes the quotes around an inner quote and reopens them: it's becomes 'it'\''s'.
std::string shell_word(const std::string& word) {
  std::string quoted = "'";
  for (const char ch : word) quoted += ch == '\'' ? "'\\''" : std::string(1, ch);
  return quoted + "'";
}

}  // namespace

shipped::shipped(const bytes& kernel, uint32_t ram_mib, const std::string& name) {
  std::string pattern = std::filesystem::temp_directory_path() / "velorin.XXXXXX";
  // mkdtemp replaces the X's in place, so pattern holds the real name only afterwards.
  if (mkdtemp(pattern.data()) == nullptr) fail("cannot make ", pattern);
  folder_ = pattern;
  write_file(folder_ / name, kernel);

  refused_ = !run(text(shell_word(SOURCE_DIR "/boot/packaging/package"), ' ', shell_word(TREE_DIR),
                       " . ", ram_mib, ' ', shell_word(name)),
                  messages_);
  // After a refusal symbols_ stays empty, and address_of throws.
  if (refused_) return;

  std::istringstream table(output_of("mips-linux-gnu-nm -P loader.debug.elf | grep -v ' N '"));
  for (std::string row; std::getline(table, row);) {
    std::string symbol;
    char type = 0;
    uint64_t address = 0;
    std::istringstream(row) >> symbol >> type >> std::hex >> address;
    symbols_[symbol] = static_cast<uint32_t>(address);
  }
}

shipped::~shipped() {
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

size_t shipped::offset_of(const std::string& symbol) const {
  return IMAGE_OFFSET + address_of(symbol) - LINK_ADDRESS;
}

std::string shipped::output_of(const std::string& command) const {
  std::string output;
  if (!run(command, output)) fail(command, " failed: ", output);
  return output;
}

bool shipped::run(const std::string& command, std::string& output) const {
  // The braces make 2>&1 cover every part of a compound command.
  FILE* const pipe =
      popen(text("cd ", shell_word(folder_), " && { ", command, "; } 2>&1").c_str(), "r");
  if (pipe == nullptr) fail("cannot run ", command);
  // ch is an int so that a 0xff byte differs from EOF.
  for (int ch = 0; (ch = fgetc(pipe)) != EOF;) output += static_cast<char>(ch);
  return pclose(pipe) == 0;
}
