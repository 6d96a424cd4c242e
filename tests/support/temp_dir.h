#ifndef BTNDIM_TESTS_SUPPORT_TEMP_DIR_H_
#define BTNDIM_TESTS_SUPPORT_TEMP_DIR_H_

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace btndim::testing {

// A fresh, empty folder under the system's temporary directory, removed with all it holds when
// the object goes.
class TempDir {
 public:
  TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir();

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }
  [[nodiscard]] std::filesystem::path operator/(const std::string& name) const {
    return path_ / name;
  }

 private:
  std::filesystem::path path_;
};

// Makes `dir` the current directory for the object's lifetime.
class ScopedChdir {
 public:
  explicit ScopedChdir(const std::filesystem::path& dir);
  ScopedChdir(const ScopedChdir&) = delete;
  ScopedChdir& operator=(const ScopedChdir&) = delete;
  ~ScopedChdir();

 private:
  std::filesystem::path previous_;
};

// The whole content of the file at `path`, or nothing if it can't be read.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> ReadBytes(const std::filesystem::path& path);

// Writes `bytes` to `path`, replacing it; fails the current test if that does not work.
void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

// Every regular file below `dir` with its content, keyed by name.
[[nodiscard]] std::vector<std::pair<std::string, std::vector<std::uint8_t>>> Snapshot(
    const std::filesystem::path& dir);

}  // namespace btndim::testing

#endif  // BTNDIM_TESTS_SUPPORT_TEMP_DIR_H_
