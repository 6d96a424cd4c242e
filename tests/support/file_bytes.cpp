/*
 * Moves whole files between disk and memory, and lists a folder in sorted order so that two
 * snapshots compare equal however the file system orders its entries.
 */
#include "tests/support/file_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "tools/tga_bytes.h"

namespace btndim::testing {

std::optional<std::vector<std::uint8_t>> ReadBytes(const std::filesystem::path& path) {
  // Sized up front and read in one go: byte-wise stream iteration is slow in sanitized builds.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return std::nullopt;
  const std::streamoff size = in.tellg();
  // The stream was opened at its end to learn the size, so it must go back to the start before
  // reading.
  if (size < 0 || !in.seekg(0)) return std::nullopt;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
    return std::nullopt;
  }
  return bytes;
}

// A failed ASSERT_TRUE returns from this function only; the calling test runs on.
void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  ASSERT_TRUE(tools::WriteBytes(path.string(), bytes)) << path;
}

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> Snapshot(
    const std::filesystem::path& dir) {
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    // is_regular_file() follows links, so a link to a file needs its own test.
    if (!entry.is_regular_file() || entry.is_symlink()) continue;
    files.emplace_back(entry.path().filename().string(),
                       ReadBytes(entry.path()).value_or(std::vector<std::uint8_t>{}));
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace btndim::testing
