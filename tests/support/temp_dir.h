#ifndef BTNDIM_TESTS_SUPPORT_TEMP_DIR_H_
#define BTNDIM_TESTS_SUPPORT_TEMP_DIR_H_

#include <filesystem>
#include <string>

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

}  // namespace btndim::testing

#endif  // BTNDIM_TESTS_SUPPORT_TEMP_DIR_H_
