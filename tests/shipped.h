// Boot files made by the same steps as in scripts/build.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "boot/packaging/host_io.h"

constexpr size_t IMAGE_OFFSET = 0x1000;    // of the raw image in a boot file
constexpr size_t SIZE_LIMIT = 0x017a0000;  // of a kernel, and of an image

// One run of the packaging steps, in a folder that lasts as long as this object.
class shipped {
 public:
  explicit shipped(const bytes& kernel, uint32_t ram_mib = 32,
                   const std::string& name = "kernel.lzma");
  shipped(const shipped&) = delete;
  shipped& operator=(const shipped&) = delete;
  ~shipped();

  [[nodiscard]] bool refused() const { return refused_; }
  [[nodiscard]] const std::string& messages() const { return messages_; }
  [[nodiscard]] const std::filesystem::path& folder() const { return folder_; }

  [[nodiscard]] bytes boot_file() const { return read_file(folder_ / "loader.elf"); }
  [[nodiscard]] bytes image() const { return read_file(folder_ / "loader.bin"); }

  // A symbol's link address, and its place in the boot file.
  [[nodiscard]] uint32_t address_of(const std::string& symbol) const { return symbols_.at(symbol); }
  [[nodiscard]] size_t offset_of(const std::string& symbol) const;

  // What a shell command prints in the folder. Throws if it fails.
  [[nodiscard]] std::string output_of(const std::string& command) const;

 private:
  [[nodiscard]] bool run(const std::string& command, std::string& output) const;

  std::filesystem::path folder_;
  bool refused_ = false;
  std::string messages_;
  std::map<std::string, uint32_t> symbols_;
};
